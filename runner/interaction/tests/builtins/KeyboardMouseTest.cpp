// The keyboard and mouse built-ins of the interaction family, on the input tables.
#include "BuiltinFixture.h"

#include "interaction/KeyboardCheck.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Feeds key, button and wheel input into the input tables and asks the built-ins what they see.
// Input arrives through the IO_On calls and becomes visible with the next IO_StartFrame, which
// also ends the pressed, released and wheel states of the step before. Held keys and buttons stay
// down from step to step until they are released or cleared.
class KeyboardMouse : public BuiltinTest {};

TEST_F(KeyboardMouse, KeyChecksOfNoKeyAnyKeyAndOneKey) {
    struct Case {
        const char* name;
        double key;
        double idle, pressedStep, heldStep;  // no key; A pressed this step; A held from before
    };
    // Key 0 asks whether no key is in the state and key 1 whether any is. So
    // keyboard_check_pressed with 0 is true again while A is merely held, and
    // keyboard_check_released with 0 is true throughout, as nothing is let go. Codes outside the
    // table, such as -1, 256 and 300, answer 0.
    const Case cases[] = {
        {"keyboard_check", 0, 1, 0, 0},         {"keyboard_check", 1, 0, 1, 1},
        {"keyboard_check", 'A', 0, 1, 1},       {"keyboard_check", 'B', 0, 0, 0},
        {"keyboard_check", 256, 0, 0, 0},       {"keyboard_check", -1, 0, 0, 0},
        {"keyboard_check_pressed", 0, 1, 0, 1}, {"keyboard_check_pressed", 1, 0, 1, 0},
        {"keyboard_check_pressed", 'A', 0, 1, 0}, {"keyboard_check_pressed", 300, 0, 0, 0},
        {"keyboard_check_released", 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.key));
        // A stays held at the end of each pass; without this the idle check of the next case would
        // find it down.
        ClearInput();
        EXPECT_EQ(Call(c.name, {c.key}).Real(), c.idle);
        IO_OnKeyDown('A', false);
        IO_StartFrame();
        EXPECT_EQ(Call(c.name, {c.key}).Real(), c.pressedStep);
        // A second frame without new input turns the press into a hold.
        IO_StartFrame();
        EXPECT_EQ(Call(c.name, {c.key}).Real(), c.heldStep);
    }
    // The typed entry compiled code calls answers as keyboard_check does.
    ClearInput();
    EXPECT_TRUE(Keyboard_CheckKey(0));
    IO_OnKeyDown(13, false);
    IO_StartFrame();
    EXPECT_FALSE(Keyboard_CheckKey(0));
    EXPECT_TRUE(Keyboard_CheckKey(1));
    EXPECT_TRUE(Keyboard_CheckKey(13));
    EXPECT_FALSE(Keyboard_CheckKey(300));
}

TEST_F(KeyboardMouse, ReleasedKeysAreSeenForOneStep) {
    IO_OnKeyDown('Z', false);
    IO_StartFrame();
    IO_OnKeyUp('Z');
    // The press and the release need a frame each, so that Z is seen down before it is seen
    // released.
    IO_StartFrame();
    EXPECT_EQ(Call("keyboard_check_released", {Value('Z')}).Real(), 1);
    EXPECT_EQ(Call("keyboard_check_released", {Value(1.0)}).Real(), 1);
    EXPECT_EQ(Call("keyboard_check_released", {Value(0.0)}).Real(), 0);
    IO_StartFrame();
    EXPECT_EQ(Call("keyboard_check_released", {Value('Z')}).Real(), 0);
}

TEST_F(KeyboardMouse, KeyMapCoversCodesUpTo255) {
    Call("keyboard_set_map", {Value('A'), Value('B')});
    Call("keyboard_set_map", {Value(300.0), Value('C')});
    EXPECT_EQ(Call("keyboard_get_map", {Value('A')}).Real(), 'B');
    // Code 300 has no place in the map: setting it does nothing, and reading it gives the code
    // back unchanged, as it does for -5.
    EXPECT_EQ(Call("keyboard_get_map", {Value(300.0)}).Real(), 300);
    EXPECT_EQ(Call("keyboard_get_map", {Value(-5.0)}).Real(), -5);
    // A mapped key arrives as its target.
    IO_OnKeyDown('A', false);
    IO_StartFrame();
    EXPECT_EQ(Call("keyboard_check", {Value('B')}).Real(), 1);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {Value('A')}).Real(), 'A');
}

TEST_F(KeyboardMouse, ClearingOneKeyOneButtonOrEverything) {
    IO_OnKeyDown('A', false);
    IO_OnKeyDown('B', false);
    for (int32_t b = 1; b <= 3; ++b) IO_OnMouseDown(b, 0, 0);
    IO_StartFrame();
    Call("keyboard_clear", {Value('A')});
    EXPECT_EQ(Call("keyboard_check", {Value('A')}).Real(), 0);
    EXPECT_EQ(Call("keyboard_check", {Value('B')}).Real(), 1);
    Call("mouse_clear", {Value(2.0)});
    EXPECT_EQ(Call("mouse_check_button", {Value(2.0)}).Real(), 0);
    EXPECT_EQ(Call("mouse_check_button", {Value(1.0)}).Real(), 1);
    // For the mouse -1 means any button and 0 none, so after clearing -1 the check of 0 answers 1.
    Call("mouse_clear", {Value(-1.0)});
    EXPECT_EQ(Call("mouse_check_button", {Value(-1.0)}).Real(), 0);
    EXPECT_EQ(Call("mouse_check_button", {Value(0.0)}).Real(), 1);
    // The incoming side is cleared too: nothing comes back with the next step.
    IO_StartFrame();
    EXPECT_EQ(Call("mouse_check_button", {Value(-1.0)}).Real(), 0);
    // Clearing the mouse leaves the keyboard alone; B, spared by the clearing of A, is still held.
    EXPECT_EQ(Call("keyboard_check", {Value('B')}).Real(), 1);
    Call("io_clear");
    EXPECT_EQ(Call("keyboard_check", {Value(1.0)}).Real(), 0);
    // As with the mouse, a new frame must not bring the cleared keys back.
    IO_StartFrame();
    EXPECT_EQ(Call("keyboard_check", {Value(1.0)}).Real(), 0);
}

TEST_F(KeyboardMouse, WheelFlagsLastOneStep) {
    IO_OnWheelUp();
    IO_StartFrame();
    EXPECT_EQ(Call("mouse_wheel_up").Real(), 1);
    EXPECT_EQ(Call("mouse_wheel_down").Real(), 0);
    IO_OnWheelDown();
    IO_StartFrame();
    // The flag of the step before is gone although only the other direction moved since.
    EXPECT_EQ(Call("mouse_wheel_up").Real(), 0);
    EXPECT_EQ(Call("mouse_wheel_down").Real(), 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
