// The interaction family's registration, in its fixed order. The first nineteen names carry
// the flag 1, every other one 0.
#include "game/GameHeader.h"
#include "game/Input.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "interaction/FamilyTable.h"
#include "interaction/InteractionHandlers.h"
#include "interaction/Joysticks.h"

namespace {
namespace KW_LOCAL {

// Splash settings: flag 1.
const FamilyEntry kSplashNames[] = {
    {"splash_set_caption", F_SplashSetCaption, 1, 1},
    {"splash_set_fullscreen", F_SplashSetFullscreen, 1, 1},
    {"splash_set_border", F_SplashSetBorder, 1, 1},
    {"splash_set_size", F_SplashSetSize, 2, 1},
    {"splash_set_adapt", F_SplashSetAdapt, 1, 1},
    {"splash_set_top", F_SplashSetTop, 1, 1},
    {"splash_set_color", F_SplashSetColor, 1, 1},
    {"splash_set_main", F_SplashSetMain, 1, 1},
    {"splash_set_scale", F_SplashSetScale, 1, 1},
    {"splash_set_cursor", F_SplashSetCursor, 1, 1},
    {"splash_set_interrupt", F_SplashSetInterrupt, 1, 1},
    {"splash_set_stop_key", F_SplashSetStopKey, 1, 1},
    {"splash_set_stop_mouse", F_SplashSetStopMouse, 1, 1},
    {"splash_show_video", F_SplashShowFile, 2, 1},
    {"splash_show_image", F_SplashShowFile, 2, 1},
    {"splash_show_text", F_SplashShowFile, 2, 1},
    {"show_image", F_ShowImage, 3, 1},
    {"show_video", F_ShowImage, 3, 1},
    {"show_text", F_ShowText, 4, 1},
};

// These rows leave out the fourth value, which the splash rows give as 1. The number after the
// handler is 2 for joystick_check_button, whose handler reads a joystick and a button. Two names
// can share a handler, as get_integer_async and get_string_async share F_GetStringAsync; the
// parameters of a handler do not include the name it was called by, so a shared one can tell its
// callers apart only by their arguments. Adding, removing or moving a row alters the family's
// order, and adding or removing one also breaks the total checked below.
const FamilyEntry kOtherNames[] = {
    {"show_message", F_ShowMessage, 1},
    {"show_question", F_ShowQuestion, 1},
    {"show_message_async", F_ShowMessageAsync, 1},
    {"show_question_async", F_ShowQuestionAsync, 1},
    {"show_error", F_ShowError, 2},
    {"show_info", F_ShowInfo, 0},
    {"load_info", F_LoadInfo, 1},

    {"highscore_show", F_HighscoreShow, 1},
    {"highscore_set_background", F_HighscoreSetBackground, 1},
    {"highscore_set_border", F_HighscoreSetBorder, 1},
    {"highscore_set_font", F_HighscoreSetFont, 3},
    {"highscore_set_strings", F_HighscoreSetStrings, 3},
    {"highscore_set_colors", F_HighscoreSetColors, 3},
    {"highscore_show_ext", F_HighscoreShowExt, 7},
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
    {"draw_highscore", F_DrawHighscore, 4},

    {"show_message_ext", F_ShowMessageExt, 4},
    {"message_background", F_MessageBackground, 1},
    {"message_button", F_MessageButton, 1},
    {"message_alpha", F_MessageAlpha, 1},
    {"message_text_font", F_MessageTextFont, 4},
    {"message_button_font", F_MessageButtonFont, 4},
    {"message_input_font", F_MessageInputFont, 4},
    {"message_mouse_color", F_MessageMouseColor, 1},
    {"message_input_color", F_MessageInputColor, 1},
    {"message_position", F_MessagePosition, 2},
    {"message_size", F_MessageSize, 2},
    {"message_caption", F_MessageCaption, 2},

    {"show_menu", F_ShowMenu, 2},
    {"show_menu_pos", F_ShowMenuPos, 4},
    {"get_integer", F_GetInteger, 2},
    {"get_integer_async", F_GetStringAsync, 2},
    {"get_string", F_GetString, 2},
    {"get_string_async", F_GetStringAsync, 2},
    {"get_login_async", F_GetLoginAsync, 2},
    {"get_color", F_GetColor, 1},

    {"get_open_filename", F_GetOpenFilename, 2},
    {"get_save_filename", F_GetSaveFilename, 2},
    {"get_open_filename_ext", F_GetOpenFilenameExt, 4},
    {"get_save_filename_ext", F_GetSaveFilenameExt, 4},
    {"get_directory", F_GetDirectory, 1},
    {"get_directory_alt", F_GetDirectoryAlt, 2},

    {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
    {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
    {"keyboard_key_press", F_KeyboardKeyPress, 1},
    {"keyboard_key_release", F_KeyboardKeyRelease, 1},
    {"keyboard_set_map", F_KeyboardSetMap, 2},
    {"keyboard_get_map", F_KeyboardGetMap, 1},
    {"keyboard_unset_map", F_KeyboardUnsetMap, 0},
    {"keyboard_check", F_KeyboardCheck, 1},
    {"keyboard_check_pressed", F_KeyboardCheckPressed, 1},
    {"keyboard_check_released", F_KeyboardCheckReleased, 1},
    {"keyboard_check_direct", F_KeyboardCheckDirect, 1},

    {"mouse_check_button", F_MouseCheckButton, 1},
    {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
    {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
    {"mouse_wheel_up", F_MouseWheelUp, 0},
    {"mouse_wheel_down", F_MouseWheelDown, 0},

    {"joystick_exists", F_JoystickExists, 1},
    {"joystick_direction", F_JoystickDirection, 1},
    {"joystick_name", F_JoystickName, 1},
    {"joystick_axes", F_JoystickAxes, 1},
    {"joystick_buttons", F_JoystickButtons, 1},
    {"joystick_has_pov", F_JoystickHasPov, 1},
    {"joystick_check_button", F_JoystickCheckButton, 2},
    {"joystick_xpos", F_JoystickXpos, 1},
    {"joystick_ypos", F_JoystickYpos, 1},
    {"joystick_zpos", F_JoystickZpos, 1},
    {"joystick_rpos", F_JoystickRpos, 1},
    {"joystick_upos", F_JoystickUpos, 1},
    {"joystick_vpos", F_JoystickVpos, 1},
    {"joystick_pov", F_JoystickPov, 1},

    {"keyboard_clear", F_KeyboardClear, 1},
    {"mouse_clear", F_MouseClear, 1},
    {"io_clear", F_IoClear, 0},
    {"io_handle", F_IoHandle, 0},
    {"device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0},
    {"keyboard_wait", F_KeyboardWait, 0},
    {"mouse_wait", F_MouseWait, 0},
    {"browser_input_capture", F_BrowserInputCapture, 1},
};
// Worked out at compile time from the sizes of both arrays: 19 splash rows and 84 others make 103.
// A row lost or entered twice in either table stops the build, but two rows swapped or a wrong
// handler would pass, since only the sum is compared. A new built-in needs this number raised in
// the same change.
static_assert(sizeof(kSplashNames) / sizeof(kSplashNames[0]) + sizeof(kOtherNames) / sizeof(kOtherNames[0]) == 103,
              "the interaction family has 103 names");

}  // namespace KW_LOCAL
}  // namespace

// Sets up the window caption and the joystick bits before handing over the two tables, so by the
// time the names are registered no presence found in an earlier run is left.
void InitInteractionFunctions() {
    Window_SetCaption(Game_DisplayName());
    // Leaves only the pending bit set, so neither joystick counts as present until the next
    // Joystick_DispatchEvents, which clears that bit and polls both devices. A direct call of
    // Joystick_PollPresence finds them earlier but leaves the bit set, so the dispatch polls once
    // more.
    Joystick_Reset();
    // The table is passed as the array itself, with neither a count nor an end row beside it; a
    // pointer to its first row would lose the number of rows. It goes before the other table so
    // that the splash names stay at the front of the family.
    Family_Register(KW_LOCAL::kSplashNames);
    Family_Register(KW_LOCAL::kOtherNames);
}
