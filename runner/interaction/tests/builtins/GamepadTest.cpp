// Gamepads read from a virtual SDL game controller: sticks, triggers and buttons through the
// gamepad constants, thresholds and dead zones, pads coming and going, vibration, and a platform
// without controllers.
#include "DeviceFixture.h"

#include "core/Constants.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

using Lines = std::vector<std::string>;
using loader_test::Reports;

// Drives a virtual controller and reads it back through the gamepad built-ins. A test moves the
// pad's sticks or buttons, then runs DoAStep, because the built-ins answer from the state taken in
// by a step. Plugging and unplugging go through TakeDeviceChanges before the steps that queue
// event 75, whose text TakeEvents returns and clears. StartGame sets the game's gamepad option
// first; one test leaves it out to show that no pad connects then.
constexpr double kAxisLV = 32786, kAxisLH = 32785, kShoulderLB = 32775, kFace1 = 32769;

class Gamepads : public DeviceTest {
protected:
    // The option bit has to be in place before the game starts. Event 75 is the one that receives
    // the discovered and lost notices.
    void StartGame() {
        optionBits_ = GAMEPAD_OPTION_BIT;
        StartWithEvents({75});
    }
    static double Axis(double axis) { return Call("gamepad_axis_value", {Value(0.0), Value(axis)}).Real(); }
    static double Check(const char* which, double button) {
        return Call(which, {Value(0.0), Value(button)}).Real();
    }
};

TEST_F(Gamepads, APadPluggedBeforeTheGameReadsItsSticksTriggersAndButtons) {
    // Created before StartGame, so the pad is found at the start and its discovery event waits for
    // the first step.
    VirtualPad pad("Virtual Test Pad");
    StartGame();
    EXPECT_EQ(Call("gamepad_is_supported").Real(), 1);
    EXPECT_EQ(Call("gamepad_is_connected", {Value(0.0)}).Real(), 1);
    EXPECT_EQ(Call("gamepad_get_description", {Value(0.0)}).Text(), "Virtual Test Pad");
    EXPECT_EQ(Call("gamepad_button_count", {Value(0.0)}).Real(), 16);
    EXPECT_EQ(Call("gamepad_axis_count", {Value(0.0)}).Real(), 4);
    EXPECT_EQ(Call("gamepad_is_connected", {Value(1.0)}).Real(), 0);
    DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"75 event_type=\"gamepad discovered\" pad_index=0"}));

    // Half up on the left stick: the vertical constant reads up as negative.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -16384);
    // The left trigger is an axis to SDL but is read below as a shoulder button, which gives it
    // both a value and a pressed state.
    pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    DoAStep();
    // Axis values are divided by 32768: -16384 gives exactly -0.5, so no tolerance is needed.
    EXPECT_EQ(Axis(kAxisLV), -0.5);
    EXPECT_EQ(Axis(kAxisLH), 0.0);
    // A trigger pulled all the way stops just short of 1, at 255/256, which is still above the
    // default threshold of 0.5 and so counts as pressed.
    EXPECT_EQ(Check("gamepad_button_value", kShoulderLB), 255.0 / 256.0);
    EXPECT_EQ(Check("gamepad_button_check", kShoulderLB), 1);
    // Codes outside the named constants are not refused: with the D-pad's up button held, all
    // three read as pressed.
    for (double raw : {0.0, 32768.0, 40000.0}) EXPECT_EQ(Check("gamepad_button_check", raw), 1) << raw;
    EXPECT_EQ(Check("gamepad_button_check", 1.0), 0);  // pad down
    EXPECT_EQ(Check("gamepad_button_check", kFace1), 0);

    // Axes read as buttons: 0x1000 + axis pushed its positive way, 0x3000 + axis the other.
    struct Case {
        int16_t leftX;
        double right, left;
    };
    // 26214 is about 0.8 of the range, beyond the 0.5 threshold, so exactly one of the two
    // directions reads as pressed; a centred stick presses neither.
    for (const Case& c : {Case{26214, 1, 0}, Case{-26214, 0, 1}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.leftX);
        pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, c.leftX);
        DoAStep();
        EXPECT_EQ(Check("gamepad_button_check", 0x1000), c.right);
        EXPECT_EQ(Check("gamepad_button_check", 0x3000), c.left);
    }
}

TEST_F(Gamepads, ADeadZoneCutsSmallValuesAndRescalesTheRest) {
    VirtualPad pad;
    StartGame();
    Call("gamepad_set_axis_deadzone", {Value(0.0), Value(0.2)});
    EXPECT_NEAR(Call("gamepad_get_axis_deadzone", {Value(0.0)}).Real(), 0.2, 1e-7);
    struct Case {
        int16_t value;  // about 0.1, 0.6, -0.6 of the range
        double expected;
    };
    // What is left after the dead zone is stretched back over the whole range: 19661 is 0.6, and
    // (0.6 - 0.2) / (1 - 0.2) = 0.5, with the sign kept. 3277 is 0.1, inside the zone, and gives
    // 0.
    for (const Case& c : {Case{3277, 0.0}, Case{19661, 0.5}, Case{-19661, -0.5}}) {
        SCOPED_TRACE(c.value);
        pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, c.value);
        DoAStep();
        EXPECT_NEAR(Axis(kAxisLH), c.expected, 1e-4);
    }
    // A dead zone of the whole range leaves nothing, not 0 / 0 at the end of the range.
    Call("gamepad_set_axis_deadzone", {Value(0.0), Value(1.0)});
    // -32768 is exactly -1, the one raw value whose size reaches a dead zone of 1; 32767 would
    // stop at about 0.99997 and never meet the division by zero.
    pad.Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    DoAStep();
    EXPECT_EQ(Axis(kAxisLH), 0.0);
}

TEST_F(Gamepads, PressedAndReleasedLastOneStepEach) {
    VirtualPad pad;
    StartGame();
    DoAStep();
    struct Step {
        bool down;
        double held, pressed, released;
    };
    // One press and one release, each kept for two steps: the second step of each shows that
    // pressed and released fall back to 0 while held keeps its value.
    const Step steps[] = {{true, 1, 1, 0}, {true, 1, 0, 0}, {false, 0, 0, 1}, {false, 0, 0, 0}};
    for (const Step& s : steps) {
        pad.Button(SDL_CONTROLLER_BUTTON_A, s.down);
        DoAStep();
        EXPECT_EQ(Check("gamepad_button_check", kFace1), s.held);
        EXPECT_EQ(Check("gamepad_button_check_pressed", kFace1), s.pressed);
        EXPECT_EQ(Check("gamepad_button_check_released", kFace1), s.released);
    }
}

TEST_F(Gamepads, ValuesOutsideTheirRangeAreReportedAndChangeNothing) {
    VirtualPad pad;
    StartGame();
    // Both values are refused whole rather than clamped, so the threshold stays at its default of
    // 0.5 and the dead zone at 0. The reports are not fatal and the game goes on.
    Call("gamepad_set_button_threshold", {Value(0.0), Value(1.5)});
    Call("gamepad_set_axis_deadzone", {Value(0.0), Value(-0.1)});
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].message, "Button threshold is outside the accepted range");
    EXPECT_EQ(Reports()[1].message, "Axis dead zone is outside the accepted range");
    EXPECT_FALSE(Reports()[0].fatal);
    EXPECT_EQ(Call("gamepad_get_button_threshold", {Value(0.0)}).Real(), 0.5);
    EXPECT_EQ(Call("gamepad_get_axis_deadzone", {Value(0.0)}).Real(), 0.0);
    // Pads outside the table answer 0 or an empty description, without a message.
    for (double bad : {-1.0, 4.0}) {
        EXPECT_EQ(Call("gamepad_is_connected", {Value(bad)}).Real(), 0);
        EXPECT_EQ(Call("gamepad_get_button_threshold", {Value(bad)}).Real(), 0);
        EXPECT_EQ(Call("gamepad_get_description", {Value(bad)}).Text(), "");
    }
    EXPECT_EQ(Reports().size(), 2u);
}

TEST_F(Gamepads, UnpluggingAndRepluggingAPadQueueOneEventEach) {
    VirtualPad pad;
    StartGame();
    DoAStep();
    // Drops the discovery event of the start, so that the next check sees only the loss.
    TakeEvents();
    // The button is still down when the pad goes, to show that its state does not outlive the pad.
    pad.Button(SDL_CONTROLLER_BUTTON_B, true);
    DoAStep();
    pad.Unplug();
    TakeDeviceChanges();
    // Several steps run so that an event repeated on every step would show up as extra lines.
    for (int i = 0; i < 3; ++i) DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"75 event_type=\"gamepad lost\" pad_index=0"}));
    EXPECT_EQ(Call("gamepad_is_connected", {Value(0.0)}).Real(), 0);
    EXPECT_EQ(Call("gamepad_get_description", {Value(0.0)}).Text(), "");
    EXPECT_EQ(Check("gamepad_button_value", 13.0), 0);
    pad.Plug();
    TakeDeviceChanges();
    for (int i = 0; i < 3; ++i) DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"75 event_type=\"gamepad discovered\" pad_index=0"}));
    // A restart announces the pads already there.
    Hooks_Input().PostGamepadsDiscovered();
    // Posting only queues the event; it runs in the following step.
    DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"75 event_type=\"gamepad discovered\" pad_index=0"}));
}

TEST_F(Gamepads, TheVibrationIsClampedAndSentEveryFrame) {
    VirtualPad pad;
    StartGame();
    Call("gamepad_set_vibration", {Value(0.0), Value(1.0), Value(0.5)});
    DoAStep();
    // Strengths from 0 to 1 are scaled to 65535 and the fraction dropped: 0.5 gives 32767.5, sent
    // as 32767. Below, 2 is cut to 1 and -1 to 0 before scaling.
    EXPECT_EQ(pad.lowRumble, 65535);
    EXPECT_EQ(pad.highRumble, 32767);
    Call("gamepad_set_vibration", {Value(0.0), Value(2.0), Value(-1.0)});
    DoAStep();
    EXPECT_EQ(pad.lowRumble, 65535);
    EXPECT_EQ(pad.highRumble, 0);
}

TEST_F(Gamepads, WithoutTheGamesGamepadBitNoPadConnects) {
    VirtualPad pad;
    // Called directly instead of through StartGame, which would set the option bit.
    StartWithEvents({75});
    DoAStep();
    EXPECT_EQ(Call("gamepad_is_connected", {Value(0.0)}).Real(), 0);
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(Gamepads, WithoutControllerSupportTheWarningIsLoggedOnce) {
    StartGame();
    Gamepad_Shutdown();
    // Starts the gamepads again as on a platform without controllers. The device count still
    // answers the size of the table, 4.
    Gamepad_Init(false);
    // Clearing after the new start means that the warning found below was logged by the built-ins
    // themselves.
    guard_.ClearText();
    EXPECT_EQ(Call("gamepad_is_supported").Real(), 0);
    EXPECT_EQ(Call("gamepad_get_device_count").Real(), 4);
    Call("gamepad_button_check", {Value(0.0), Value(0.0)});
    Call("gamepad_axis_value", {Value(0.0), Value(0.0)});
    Call("gamepad_set_vibration", {Value(0.0), Value(0.0), Value(0.0)});
    const std::string log = Log();
    const size_t first = log.find(GAMEPAD_UNSUPPORTED_WARNING);
    EXPECT_NE(first, std::string::npos) << log;
    // Searching again from one past the first hit proves that the later calls did not repeat the
    // warning.
    EXPECT_EQ(log.find(GAMEPAD_UNSUPPORTED_WARNING, first + 1), std::string::npos) << log;
    EXPECT_EQ(std::string(GAMEPAD_UNSUPPORTED_WARNING), "!!!!! xinput1_3.dll not found. Gamepad support disabled\n");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
