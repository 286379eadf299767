// The miscellaneous family's registration, in its fixed order. The external-library names are
// left out while the externals are disabled.
#include "game/GameHeader.h"
#include "interaction/Families.h"
#include "interaction/FamilyTable.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/NotBuilt.h"

namespace {

const FamilyEntry kEventNames[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};

// The external-library calls and the dates are not part of this build: their names raise a
// run-time error naming themselves.
const FamilyEntry kExternalNames[] = {
    {"external_define", F_NotBuilt, -1}, {"external_call", F_NotBuilt, -1},  {"external_free", F_NotBuilt, 1},
    {"external_define0", F_NotBuilt, 3}, {"external_call0", F_NotBuilt, 1}, {"external_define1", F_NotBuilt, 4},
    {"external_call1", F_NotBuilt, 2},   {"external_define2", F_NotBuilt, 5}, {"external_call2", F_NotBuilt, 3},
    {"external_define3", F_NotBuilt, 6}, {"external_call3", F_NotBuilt, 4}, {"external_define4", F_NotBuilt, 7},
    {"external_call4", F_NotBuilt, 5},   {"external_define5", F_NotBuilt, 3}, {"external_call5", F_NotBuilt, 6},
    {"external_define6", F_NotBuilt, 3}, {"external_call6", F_NotBuilt, 7}, {"external_define7", F_NotBuilt, 3},
    {"external_call7", F_NotBuilt, 8},   {"external_define8", F_NotBuilt, 3}, {"external_call8", F_NotBuilt, 9},
};

const FamilyEntry kOtherNames[] = {
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"show_debug_overlay", F_ShowDebugOverlay, 1},
    {"set_program_priority", F_SetProgramPriority, 1},
    {"set_application_title", F_SetApplicationTitle, 1},

    {"alarm_set", F_AlarmSet, 2},
    {"alarm_get", F_AlarmGet, 1},

    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_array_get", F_VariableGlobalArrayGet, 2},
    {"variable_global_array2_get", F_VariableGlobalArray2Get, 3},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_global_array_set", F_VariableGlobalArraySet, 3},
    {"variable_global_array2_set", F_VariableGlobalArray2Set, 4},
    {"variable_local_exists", F_VariableLocalExists, 1},
    {"variable_local_get", F_VariableLocalGet, 1},
    {"variable_local_array_get", F_VariableLocalArrayGet, 2},
    {"variable_local_array2_get", F_VariableLocalArray2Get, 3},
    {"variable_local_set", F_VariableLocalSet, 2},
    {"variable_local_array_set", F_VariableLocalArraySet, 3},
    {"variable_local_array2_set", F_VariableLocalArray2Set, 4},

    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},

    {"date_current_datetime", F_NotBuilt, 0},
    {"date_current_date", F_NotBuilt, 0},
    {"date_current_time", F_NotBuilt, 0},
    {"date_create_datetime", F_NotBuilt, 6},
    {"date_create_date", F_NotBuilt, 3},
    {"date_create_time", F_NotBuilt, 3},
    {"date_valid_datetime", F_NotBuilt, 6},
    {"date_valid_date", F_NotBuilt, 3},
    {"date_valid_time", F_NotBuilt, 3},
    {"date_inc_year", F_NotBuilt, 2},
    {"date_inc_month", F_NotBuilt, 2},
    {"date_inc_week", F_NotBuilt, 2},
    {"date_inc_day", F_NotBuilt, 2},
    {"date_inc_hour", F_NotBuilt, 2},
    {"date_inc_minute", F_NotBuilt, 2},
    {"date_inc_second", F_NotBuilt, 2},
    {"date_get_year", F_NotBuilt, 1},
    {"date_get_month", F_NotBuilt, 1},
    {"date_get_week", F_NotBuilt, 1},
    {"date_get_day", F_NotBuilt, 1},
    {"date_get_hour", F_NotBuilt, 1},
    {"date_get_minute", F_NotBuilt, 1},
    {"date_get_second", F_NotBuilt, 1},
    {"date_get_weekday", F_NotBuilt, 1},
    {"date_get_day_of_year", F_NotBuilt, 1},
    {"date_get_hour_of_year", F_NotBuilt, 1},
    {"date_get_minute_of_year", F_NotBuilt, 1},
    {"date_get_second_of_year", F_NotBuilt, 1},
    {"date_year_span", F_NotBuilt, 2},
    {"date_month_span", F_NotBuilt, 2},
    {"date_week_span", F_NotBuilt, 2},
    {"date_day_span", F_NotBuilt, 2},
    {"date_hour_span", F_NotBuilt, 2},
    {"date_minute_span", F_NotBuilt, 2},
    {"date_second_span", F_NotBuilt, 2},
    {"date_compare_datetime", F_NotBuilt, 2},
    {"date_compare_date", F_NotBuilt, 2},
    {"date_compare_time", F_NotBuilt, 2},
    {"date_date_of", F_NotBuilt, 1},
    {"date_time_of", F_NotBuilt, 1},
    {"date_datetime_string", F_NotBuilt, 1},
    {"date_date_string", F_NotBuilt, 1},
    {"date_time_string", F_NotBuilt, 1},
    {"date_days_in_month", F_NotBuilt, 1},
    {"date_days_in_year", F_NotBuilt, 1},
    {"date_leap_year", F_NotBuilt, 1},
    {"date_is_today", F_NotBuilt, 1},
    {"date_set_timezone", F_NotBuilt, 1},
    {"date_get_timezone", F_NotBuilt, 0},
};

constexpr size_t Count(const auto& table) { return sizeof(table) / sizeof(table[0]); }
static_assert(Count(kEventNames) + Count(kExternalNames) + Count(kOtherNames) == 99,
              "the miscellaneous family has 99 names");

}  // namespace

void InitMiscFunctions() {
    Family_Register(kEventNames);
    if (!g_ExternalsDisabled) Family_Register(kExternalNames);
    Family_Register(kOtherNames);
}
