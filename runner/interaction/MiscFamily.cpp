// The miscellaneous family's registration, in its fixed order. The external-library names are
// left out while the externals are disabled.
#include "game/GameHeader.h"
#include "interaction/Families.h"
#include "interaction/FamilyTable.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/MiscHandlers.h"

namespace {
namespace KW_LOCAL {

// Each entry holds the script name, its handler and the argument count it is registered with, so
// event_perform_object takes 3. A handler that indexes its arguments relies on this number, so
// change the two together. In the external table below, external_define and external_call carry -1
// in place of a count, while external_call0 to external_call8 carry one more than the number in
// their name: external_call3 has 4.
const FamilyEntry kEventNames[] = {
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};

// The external-library calls, left out while the externals are disabled.
const FamilyEntry kExternalNames[] = {
    {"external_define", F_ExternalDefine, -1}, {"external_call", F_ExternalCall, -1},  {"external_free", F_ExternalFree, 1},
    {"external_define0", F_ExternalDefine0, 3}, {"external_call0", F_ExternalCall0, 1}, {"external_define1", F_ExternalDefine1, 4},
    {"external_call1", F_ExternalCall1, 2},   {"external_define2", F_ExternalDefine2, 5}, {"external_call2", F_ExternalCall2, 3},
    {"external_define3", F_ExternalDefine3, 6}, {"external_call3", F_ExternalCall3, 4}, {"external_define4", F_ExternalDefine4, 7},
    {"external_call4", F_ExternalCall4, 5},   {"external_define5", F_ExternalDefine5, 3}, {"external_call5", F_ExternalCall5, 6},
    {"external_define6", F_ExternalDefine6, 3}, {"external_call6", F_ExternalCall6, 7}, {"external_define7", F_ExternalDefine7, 3},
    {"external_call7", F_ExternalCall7, 8},   {"external_define8", F_ExternalDefine8, 3}, {"external_call8", F_ExternalCall8, 9},
};

// The names registered whether or not the externals are enabled. Several names may share a
// handler: date_current_datetime, date_current_date and date_current_time all run
// F_DateCurrentDatetime, so a change to that handler reaches all three. The order of the entries
// is the order in which they are handed to registration, so a new name placed in the middle shifts
// the ones after it.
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

    {"date_current_datetime", F_DateCurrentDatetime, 0},
    {"date_current_date", F_DateCurrentDatetime, 0},
    {"date_current_time", F_DateCurrentDatetime, 0},
    {"date_create_datetime", F_DateCreateDatetime, 6},
    {"date_create_date", F_DateCreateDate, 3},
    {"date_create_time", F_DateCreateTime, 3},
    {"date_valid_datetime", F_DateValidDatetime, 6},
    {"date_valid_date", F_DateValidDate, 3},
    {"date_valid_time", F_DateValidTime, 3},
    {"date_inc_year", F_DateIncYear, 2},
    {"date_inc_month", F_DateIncMonth, 2},
    {"date_inc_week", F_DateIncWeek, 2},
    {"date_inc_day", F_DateIncDay, 2},
    {"date_inc_hour", F_DateIncHour, 2},
    {"date_inc_minute", F_DateIncMinute, 2},
    {"date_inc_second", F_DateIncSecond, 2},
    {"date_get_year", F_DateGetYear, 1},
    {"date_get_month", F_DateGetMonth, 1},
    {"date_get_week", F_DateGetWeek, 1},
    {"date_get_day", F_DateGetDay, 1},
    {"date_get_hour", F_DateGetHour, 1},
    {"date_get_minute", F_DateGetMinute, 1},
    {"date_get_second", F_DateGetSecond, 1},
    {"date_get_weekday", F_DateGetWeekday, 1},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1},
    {"date_get_hour_of_year", F_DateGetHourOfYear, 1},
    {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1},
    {"date_get_second_of_year", F_DateGetSecondOfYear, 1},
    {"date_year_span", F_DateYearSpan, 2},
    {"date_month_span", F_DateMonthSpan, 2},
    {"date_week_span", F_DateWeekSpan, 2},
    {"date_day_span", F_DateDaySpan, 2},
    {"date_hour_span", F_DateHourSpan, 2},
    {"date_minute_span", F_DateMinuteSpan, 2},
    {"date_second_span", F_DateSecondSpan, 2},
    {"date_compare_datetime", F_DateCompareDatetime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateDatetimeString, 1},
    {"date_date_string", F_DateDateString, 1},
    {"date_time_string", F_DateTimeString, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};

// Takes the table by reference so that its type keeps the array length; passed as a pointer,
// sizeof would give the pointer's size instead. With a 4-entry table it divides the size of 4
// entries by that of one and gives 4.
constexpr size_t Count(const auto& table) { return sizeof(table) / sizeof(table[0]); }
// Checked at compile time over all three tables: 4 event names, 21 external names and 74 others
// make 99. Adding or dropping an entry stops the build until the number is changed too. The
// external names count here even when they are left out at run time.
static_assert(Count(kEventNames) + Count(kExternalNames) + Count(kOtherNames) == 99,
              "the miscellaneous family has 99 names");

}  // namespace KW_LOCAL
}  // namespace

// Hands the tables over in the order events, externals, others. With the externals disabled 78 of
// the 99 names are registered, and the names of the last table then come directly after
// event_perform_object.
void InitMiscFunctions() {
    using namespace KW_LOCAL;
    Family_Register(kEventNames);
    // The flag is read once, at this call, so it has to hold its final value before registration;
    // changing it later neither adds nor removes names.
    if (!g_ExternalsDisabled) Family_Register(kExternalNames);
    Family_Register(kOtherNames);
}
