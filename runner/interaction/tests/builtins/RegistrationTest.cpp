// The families' names, argument counts and flags in registration order.
#include "BuiltinFixture.h"

#include <algorithm>

#include "game/GameHeader.h"
#include "interaction/Gamepads.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Checks what the registration functions put into the table of built-ins: the names, their order,
// their argument counts and their flags. A test empties the table, runs the registration functions
// it is about, copies the result out as plain rows, and compares those rows by position with a
// list of expected names or searches them by name. The table is global, so it must be emptied
// before a registration; otherwise rows left from before would shift the positions the tests count
// on.
struct Registered {
    std::string name;
    int argc;
    int flag;
};

// Reads the indexes from 0 up to Function_Count(), so a row's position here is the function's
// index in the table, and the order checks depend on that. The names are copied into strings, so
// the rows stay valid after the table is freed and filled again. The handler is fetched only
// because the call hands it out.
std::vector<Registered> Table() {
    std::vector<Registered> table;
    for (int i = 0; i < Function_Count(); ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        int argc = 0, flag = 0;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        table.push_back({name, argc, flag});
    }
    return table;
}

// Answers the position of the first row with the name, or -1 when there is none, so a result of 0
// or more doubles as the test for being registered.
int IndexOf(const std::vector<Registered>& table, const std::string& name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name) return static_cast<int>(i);
    return -1;
}

// The interaction family as its registration lists it: name and argument count; the first
// nineteen carry the flag 1.
const std::vector<std::pair<const char*, int>> kInteraction = {
    {"splash_set_caption", 1}, {"splash_set_fullscreen", 1}, {"splash_set_border", 1}, {"splash_set_size", 2},
    {"splash_set_adapt", 1}, {"splash_set_top", 1}, {"splash_set_color", 1}, {"splash_set_main", 1},
    {"splash_set_scale", 1}, {"splash_set_cursor", 1}, {"splash_set_interrupt", 1}, {"splash_set_stop_key", 1},
    {"splash_set_stop_mouse", 1}, {"splash_show_video", 2}, {"splash_show_image", 2}, {"splash_show_text", 2},
    {"show_image", 3}, {"show_video", 3}, {"show_text", 4},
    {"show_message", 1}, {"show_question", 1}, {"show_message_async", 1}, {"show_question_async", 1},
    {"show_error", 2}, {"show_info", 0}, {"load_info", 1},
    {"highscore_show", 1}, {"highscore_set_background", 1}, {"highscore_set_border", 1}, {"highscore_set_font", 3},
    {"highscore_set_strings", 3}, {"highscore_set_colors", 3}, {"highscore_show_ext", 7}, {"highscore_clear", 0},
    {"highscore_add", 2}, {"highscore_add_current", 0}, {"highscore_value", 1}, {"highscore_name", 1},
    {"draw_highscore", 4},
    {"show_message_ext", 4}, {"message_background", 1}, {"message_button", 1}, {"message_alpha", 1},
    {"message_text_font", 4}, {"message_button_font", 4}, {"message_input_font", 4}, {"message_mouse_color", 1},
    {"message_input_color", 1}, {"message_position", 2}, {"message_size", 2}, {"message_caption", 2},
    {"show_menu", 2}, {"show_menu_pos", 4}, {"get_integer", 2}, {"get_integer_async", 2}, {"get_string", 2},
    {"get_string_async", 2}, {"get_login_async", 2}, {"get_color", 1},
    {"get_open_filename", 2}, {"get_save_filename", 2}, {"get_open_filename_ext", 4}, {"get_save_filename_ext", 4},
    {"get_directory", 1}, {"get_directory_alt", 2},
    {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1}, {"keyboard_key_press", 1}, {"keyboard_key_release", 1},
    {"keyboard_set_map", 2}, {"keyboard_get_map", 1}, {"keyboard_unset_map", 0}, {"keyboard_check", 1},
    {"keyboard_check_pressed", 1}, {"keyboard_check_released", 1}, {"keyboard_check_direct", 1},
    {"mouse_check_button", 1}, {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1},
    {"mouse_wheel_up", 0}, {"mouse_wheel_down", 0},
    {"joystick_exists", 1}, {"joystick_direction", 1}, {"joystick_name", 1}, {"joystick_axes", 1},
    {"joystick_buttons", 1}, {"joystick_has_pov", 1}, {"joystick_check_button", 2}, {"joystick_xpos", 1},
    {"joystick_ypos", 1}, {"joystick_zpos", 1}, {"joystick_rpos", 1}, {"joystick_upos", 1}, {"joystick_vpos", 1},
    {"joystick_pov", 1},
    {"keyboard_clear", 1}, {"mouse_clear", 1}, {"io_clear", 0}, {"io_handle", 0}, {"device_mouse_dbclick_enable", 0},
    {"keyboard_wait", 0}, {"mouse_wait", 0}, {"browser_input_capture", 1},
};

class Registration : public BuiltinTest {
protected:
    // Fills the table afresh with the interaction family first and the miscellaneous one behind
    // it. That order is what lets the tests find event_inherited right after the last interaction
    // name.
    void RegisterAgain(bool externalsDisabled) {
        Function_FreeAll();
        // Set before the families register, because the switch decides which rows are made, and
        // put back to false below so that later registrations are not affected.
        g_ExternalsDisabled = externalsDisabled;
        InitInteractionFunctions();
        InitMiscFunctions();
        g_ExternalsDisabled = false;
    }
};

TEST_F(Registration, InteractionNamesComeInOrderWithTheirCountsAndFlags) {
    RegisterAgain(false);
    const std::vector<Registered> table = Table();
    // The loop indexes the table by position, so a shorter table has to end the test here.
    ASSERT_GE(table.size(), kInteraction.size());
    for (size_t i = 0; i < kInteraction.size(); ++i) {
        SCOPED_TRACE(kInteraction[i].first);
        EXPECT_EQ(table[i].name, kInteraction[i].first);
        EXPECT_EQ(table[i].argc, kInteraction[i].second);
        // Positions 0 to 18 are flagged, which is splash_set_caption to show_text; show_message at
        // position 19 is the first with 0.
        EXPECT_EQ(table[i].flag, i < 19 ? 1 : 0);
    }
    // The second family starts directly behind the first, with nothing in between.
    EXPECT_EQ(table[kInteraction.size()].name, "event_inherited");
}

TEST_F(Registration, MiscellaneousFamilyLeavesTheExternalsOutWhenDisabled) {
    // Each round empties and refills the table, so the second does not see the externals of the
    // first.
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled);
        RegisterAgain(disabled);
        const std::vector<Registered> table = Table();
        const int first = IndexOf(table, "event_inherited");
        ASSERT_GE(first, 0);
        // Counts the rows from event_inherited to the end of the table. The difference of 99 - 78
        // = 21 rows is what the switch takes out.
        EXPECT_EQ(static_cast<int>(table.size()) - first, disabled ? 78 : 99);
        EXPECT_EQ(IndexOf(table, "external_define") >= 0, !disabled);
        EXPECT_EQ(IndexOf(table, "external_call8") >= 0, !disabled);
        // Events first, then the externals, window and debug names, alarms, variables, the
        // clipboard and the dates, the last being date_get_timezone.
        EXPECT_EQ(table[first + 3].name, "event_perform_object");
        // The fifth row of the family is where the externals begin; without them window_handle
        // moves up into that place. The two also differ in argument count, -1 against 0.
        EXPECT_EQ(table[first + 4].name, disabled ? "window_handle" : "external_define");
        EXPECT_EQ(table[first + 4].argc, disabled ? 0 : -1);
        EXPECT_EQ(table.back().name, "date_get_timezone");
        // Only the relative order is compared here, so the same check holds with and without the
        // externals.
        EXPECT_LT(IndexOf(table, "show_debug_message"), IndexOf(table, "alarm_set"));
        EXPECT_LT(IndexOf(table, "variable_local_array2_set"), IndexOf(table, "clipboard_has_text"));
    }
}

TEST_F(Registration, SystemQueriesTakeTheirPlacesWithTheSurfaceSwitchesFlagged) {
    // Only this one registration runs, so the rows come from it alone.
    Function_FreeAll();
    InitZunaFunctions();
    // The number beside each name is the expected flag here, not the argument count as in
    // kInteraction.
    const std::vector<std::pair<const char*, int>> expected = {
        {"Zuna_GetTimer", 0}, {"Zuna_GetConfig", 0}, {"get_timer", 0}, {"os_get_config", 0}, {"os_get_info", 0},
        {"os_get_language", 0}, {"os_get_region", 0}, {"code_is_compiled", 0}, {"display_get_dpi_x", 0},
        {"display_get_dpi_y", 0}, {"display_set_gui_size", 0}, {"display_get_gui_width", 0},
        {"display_get_gui_height", 0}, {"display_set_gui_maximise", 0}, {"Zuna_OSPauseEvent", 0}, {"os_is_paused", 0},
        {"window_has_focus", 0}, {"os_is_network_connected", 0}, {"ksc_release_mode", 1},
        {"application_surface_draw_enable", 1}, {"application_get_position", 0}, {"application_surface_enable", 1},
        {"application_surface_is_enabled", 1},
    };
    // The queries among the other platform services, in their order (the GUI conversions of
    // the device mouse and the first of each shared name aside).
    std::vector<Registered> table;
    for (const Registered& r : Table()) {
        // Keeps a row only if its name is expected and not yet taken. When a name is registered
        // twice the first row stays and the later one is dropped, so the sizes can be compared
        // below.
        const bool listed = std::any_of(expected.begin(), expected.end(), [&](const auto& e) { return r.name == e.first; });
        const bool seen = std::any_of(table.begin(), table.end(), [&](const Registered& t) { return t.name == r.name; });
        if (listed && !seen) table.push_back(r);
    }
    // Since no name is taken twice, equal sizes mean that every expected name was found; the loop
    // then checks that they came in the expected order.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].first);
        EXPECT_EQ(table[i].flag, expected[i].second) << expected[i].first;
    }
}

TEST_F(Registration, GamepadFamilyHasEighteenNamesFlaggedAndStartsFourPads) {
    // The family is registered alone, so the size of the table is the size of the family.
    Function_FreeAll();
    InitGamepadFunctions();
    const std::vector<Registered> table = Table();
    const std::vector<std::pair<const char*, int>> expected = {
        {"gamepad_is_supported", 0}, {"gamepad_get_device_count", 0}, {"gamepad_is_connected", 1},
        {"gamepad_get_description", 1}, {"gamepad_get_button_threshold", 1}, {"gamepad_set_button_threshold", 2},
        {"gamepad_get_axis_deadzone", 1}, {"gamepad_set_axis_deadzone", 2}, {"gamepad_button_count", 1},
        {"gamepad_button_check", 2}, {"gamepad_button_check_pressed", 2}, {"gamepad_button_check_released", 2},
        {"gamepad_button_value", 2}, {"gamepad_axis_count", 1}, {"gamepad_axis_value", 2},
        {"gamepad_set_vibration", 3}, {"gamepad_set_color", 2}, {"gamepad_set_colour", 2},
    };
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(table[i].name, expected[i].first);
        EXPECT_EQ(table[i].argc, expected[i].second);
        EXPECT_EQ(table[i].flag, 1);
    }
    // Registering the family also starts the pads, so the count is 4 without any further call.
    EXPECT_EQ(Call("gamepad_get_device_count").Real(), 4);
    // An address follows the 0x and differs from run to run, so only the text before it is
    // searched for.
    EXPECT_NE(MainLog().find("GAMEPAD: 4 axis values (last) at 0x"), std::string::npos) << MainLog();
    // The logged colour has its three bytes in reverse order with a 1 in front: 0x123456 has the
    // bytes 12, 34, 56, which become 563412 and then 0x1563412.
    Call("gamepad_set_colour", {Value(0.0), Value(static_cast<double>(0x123456))});
    EXPECT_NE(MainLog().find("setting pad color to 0x1563412\n"), std::string::npos) << MainLog();
    // Shutting down stops the pads but leaves the functions registered, so the count can still be
    // asked for and is now 0.
    Gamepad_Shutdown();
    EXPECT_EQ(Call("gamepad_get_device_count").Real(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
