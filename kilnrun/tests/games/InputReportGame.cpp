// A game that tells, step by step, the input it reads: the A key (down, pressed, released), the
// B key held, the last and current key, the last character, the typed text, the left button
// (down, pressed, released), the current and last button, the wheel (up, down), device 2's right
// button and the pointer in the room. It ends after four steps. When it acts, it also makes
// input for the steps after: A goes down and "hé€" is typed in at step 1, the last key
// becomes B and A goes up at step 2.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame InputReportGame(bool acts) {
    SampleGame g("input report");
    GameBuilder& b = g.game;
    const int32_t reporter = b.Object("obj_reporter");
    b.Event(reporter, 0, 0, Ksc("steps = 0"));
    const std::string actions = acts ? R"(
        if steps == 1 {
            keyboard_key_press(65)
            keyboard_string = "hé€"
        }
        if steps == 2 {
            keyboard_lastkey = 66
            keyboard_key_release(65)
        }
    )"
                                     : "";
    b.Event(reporter, 3, 0, Ksc(R"(
        steps += 1
        show_debug_message("@ step " + string(steps)
            + ": A " + string(keyboard_check(65)) + string(keyboard_check_pressed(65))
            + string(keyboard_check_released(65)) + " B " + string(keyboard_check(66))
            + " last " + string(keyboard_lastkey) + " key " + string(keyboard_key)
            + " char [" + keyboard_lastchar + "] text [" + keyboard_string + "]"
            + " left " + string(mouse_check_button(mb_left)) + string(mouse_check_button_pressed(mb_left))
            + string(mouse_check_button_released(mb_left))
            + " button " + string(mouse_button) + " last " + string(mouse_lastbutton)
            + " wheel " + string(mouse_wheel_up()) + string(mouse_wheel_down())
            + " device 2 right " + string(device_mouse_check_button(2, mb_right))
            + " at " + string(mouse_x) + "," + string(mouse_y))
    )" + actions + R"(
        if steps == 4 game_end()
    )"));
    b.Room("rm_report", {{0, 0, reporter}});
    return g;
}

}  // namespace games
