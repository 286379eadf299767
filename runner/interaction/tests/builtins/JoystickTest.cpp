// Joysticks read from virtual SDL joysticks: the events of a pushed stick and held buttons, the
// direction code, positions, the point of view, the buttons' range, and a joystick plugged in
// after the game started.
#include "DeviceFixture.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

using Lines = std::vector<std::string>;

// SDL's axis value for a position 0-65535.
int16_t At(int32_t position) { return static_cast<int16_t>(position - 32768); }

// Moves virtual joysticks and checks both ways they reach a game: the mouse events of type 6 run
// by a step, and the joystick built-ins, which ask the device directly and need no step. StartGame
// registers the stick and button events and throws away those of the start, so TakeStepEvents
// later returns only what a test caused. Steps look for joysticks at the first step and after a
// device change, which is why one plugged in later needs TakeDeviceChanges before its events run.
class Joysticks : public DeviceTest {
protected:
    void StartGame() {
        // Events 16 to 19 and 21 to 28 belong to the first joystick, 31 and 36 to the second; only
        // events listed here can show up in the log.
        std::initializer_list<std::pair<uint32_t, uint32_t>> mouse = {
            {6, 16}, {6, 17}, {6, 18}, {6, 19}, {6, 21}, {6, 22}, {6, 23}, {6, 28}, {6, 31}, {6, 36}};
        StartWithEvents({}, mouse);
        TakeStepEvents();
    }
    static double Call1(const char* name, double joystick) { return Call(name, {Value(joystick)}).Real(); }
};

TEST_F(Joysticks, APushedStickAndHeldButtonsRunTheirEventsEveryStep) {
    VirtualStick stick(2, 8, 1);
    StartGame();
    stick.Axis(0, At(10000));
    stick.Axis(1, At(50000));
    // Run twice because a stick held to the side repeats its events on every step, not only when
    // it moves.
    for (int step = 0; step < 2; ++step) {
        DoAStep();
        EXPECT_EQ(TakeStepEvents(), (Lines{"E6.16:100001", "E6.19:100001"})) << step;
    }
    EXPECT_EQ(Call1("joystick_direction", 1), 97);
    // The axes take SDL's signed value here, so 0 is the centre, position 32768.
    stick.Axis(0, 0);
    stick.Axis(1, 0);
    stick.Button(0, true);
    stick.Button(2, true);
    stick.Button(7, true);
    DoAStep();
    // The event number is 21 plus the button's index: 0, 2 and 7 give 21, 23 and 28.
    EXPECT_EQ(TakeStepEvents(), (Lines{"E6.21:100001", "E6.23:100001", "E6.28:100001"}));
    EXPECT_EQ(Call1("joystick_direction", 1), 101);
    stick.Button(0, false);
    stick.Button(2, false);
    stick.Button(7, false);
    DoAStep();
    EXPECT_TRUE(TakeStepEvents().empty());
}

TEST_F(Joysticks, TheDirectionIsLaidOutLikeTheNumericKeypad) {
    VirtualStick stick(2, 4, 0);
    StartGame();
    struct Case {
        int32_t x, y;
        double key;
    };
    // The centre is 101; left takes 1 away and right adds 1, up adds 3 and down takes 3 away, so
    // 0,0 is 101 - 1 + 3 = 103. Positions 20000 to 44000 count as centred with both ends included;
    // 19999 and 44001 are already to the side.
    const Case cases[] = {{0, 0, 103},         {32768, 0, 104},     {65535, 0, 105},      {0, 32768, 100},
                          {20000, 44000, 101}, {44001, 32768, 102}, {19999, 44001, 97},   {32768, 65535, 98},
                          {65535, 65535, 99}};
    for (const Case& c : cases) {
        stick.Axis(0, At(c.x));
        stick.Axis(1, At(c.y));
        EXPECT_EQ(Call1("joystick_direction", 1), c.key) << c.x << "," << c.y;
    }
    // Joystick 2 is missing: centred. The direction truncates its argument, the others do not.
    EXPECT_EQ(Call1("joystick_direction", 2), 101);
    // The stick was left at the lower right, 99, so 101 shows that 2.7 became the missing joystick
    // 2. joystick_exists instead answers 2.7 from the joystick that is there.
    EXPECT_EQ(Call1("joystick_direction", 2.7), 101);
    EXPECT_EQ(Call1("joystick_exists", 2.7), 1);
    EXPECT_EQ(Call1("joystick_exists", 2), 0);
}

TEST_F(Joysticks, PositionsPointOfViewAndButtons) {
    VirtualStick stick(3, 4, 1, "Stick Three");
    StartGame();
    stick.Axis(0, -32768);
    // SDL's -1 is position 32767, which reads as exactly 0.
    stick.Axis(1, -1);
    stick.Axis(2, 32767);
    EXPECT_EQ(Call1("joystick_xpos", 1), -1.0);
    EXPECT_EQ(Call1("joystick_ypos", 1), 0.0);
    EXPECT_NEAR(Call1("joystick_zpos", 1), 1.0, 1e-4);
    EXPECT_EQ(Call1("joystick_rpos", 1), 0.0);  // no such axis
    EXPECT_EQ(Call1("joystick_xpos", 2), 0.0);  // no such joystick
    // A centred hat answers -1; otherwise the angle runs clockwise from up, so right is 90 and
    // left-up 315.
    EXPECT_EQ(Call1("joystick_pov", 1), -1);
    stick.Hat(SDL_HAT_RIGHT);
    EXPECT_EQ(Call1("joystick_pov", 1), 90);
    stick.Hat(SDL_HAT_LEFTUP);
    EXPECT_EQ(Call1("joystick_pov", 1), 315);
    stick.Button(0, true);
    struct Case {
        double button, held;
    };
    // Buttons count from 1, so SDL's button 0 is button 1 here. 1.4 is taken as 1, and numbers
    // outside the range answer 0.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1.4, 1}, Case{2, 0}, Case{33, 0}, Case{-1, 0}}) {
        EXPECT_EQ(Call("joystick_check_button", {Value(1.0), Value(c.button)}).Real(), c.held) << c.button;
    }
    EXPECT_EQ(Call("joystick_name", {Value(1.0)}).Text(), "Stick Three");
    EXPECT_EQ(Call1("joystick_axes", 1), 3);
    EXPECT_EQ(Call1("joystick_buttons", 1), 4);
    EXPECT_EQ(Call1("joystick_has_pov", 1), 1);
    EXPECT_EQ(Call("joystick_name", {Value(2.0)}).Text(), "");
    EXPECT_EQ(Call1("joystick_axes", 2), 0);
}

TEST_F(Joysticks, HasPovMeansAHatOrMoreThanTwoAxes) {
    StartGame();
    struct Case {
        int axes, hats;
        double hasPov;
    };
    for (const Case& c : {Case{2, 0, 0}, Case{2, 1, 1}, Case{3, 0, 1}}) {
        // Lives for one pass of the loop, so each new stick is again joystick 1.
        VirtualStick stick(c.axes, 2, c.hats);
        EXPECT_EQ(Call1("joystick_has_pov", 1), c.hasPov) << c.axes << " axes, " << c.hats << " hats";
    }
}

TEST_F(Joysticks, AStickPluggedInLaterRunsEventsOnlyAfterTheDeviceChange) {
    StartGame();
    DoAStep();  // the first step tests for joysticks: none
    VirtualStick stick(2, 2, 0);
    stick.Axis(0, At(0));
    DoAStep();
    EXPECT_TRUE(TakeStepEvents().empty());
    EXPECT_EQ(Call1("joystick_exists", 1), 1) << "the built-ins ask the device itself";
    TakeDeviceChanges();
    DoAStep();
    EXPECT_EQ(TakeStepEvents(), (Lines{"E6.16:100001"}));
}

TEST_F(Joysticks, TheSecondJoystickHasEventsOfItsOwn) {
    VirtualStick first(2, 2, 0);
    VirtualStick second(2, 2, 0);
    StartGame();
    second.Axis(0, At(0));
    second.Button(0, true);
    DoAStep();
    // The same movements as the first joystick's events 16 and 21, each 15 higher.
    EXPECT_EQ(TakeStepEvents(), (Lines{"E6.31:100001", "E6.36:100001"}));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
