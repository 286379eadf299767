// Alarms and the room's edge in the order of a step: a 16 x 16 walker starts at x 4 in a room
// 100 wide and moves 4 left a step. Alarm 0 is set to 1, alarm 1 to 0 and alarm 2 to 3 (which
// sets itself to 2 again). The alarms run before the step, the edge events after the move, and
// each step's end logs where the walker stands.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame StepGroupsGame() {
    SampleGame g("step groups");
    GameBuilder& b = g.game;
    const int32_t block = b.Sprite("spr_walker", 16, 16, 0xFF20A020);
    const int32_t walker = b.Object("obj_walker", block);
    b.Event(walker, 0, 0,
            StartSteps() + Set("hspeed", Num(-4)) + Do("alarm_set", {Num(0), Num(1)}) +
                Do("alarm_set", {Num(1), Num(0)}) + Do("alarm_set", {Num(2), Num(3)}));
    b.Event(walker, 2, 0, SayText("alarm 0"));
    b.Event(walker, 2, 1, SayText("alarm 1"));
    b.Event(walker, 2, 2, SayText("alarm 2") + Do("alarm_set", {Num(2), Num(2)}));
    b.Event(walker, 3, 0, CountStep() + AtStep(7, Do("game_end")));
    b.Event(walker, 7, 0, SayText("outside"));
    b.Event(walker, 7, 1, SayText("intersect"));
    b.Event(walker, 3, 2, Say(Text({Get("steps"), Str(": x "), Get("x")})));
    const int32_t room = b.Room("rm_steps", {{4, 40, walker}});
    b.Writer().RoomAt(room).width = 100;
    b.Writer().RoomAt(room).height = 100;
    g.expected = {// an alarm set to 1 fires in the next step; one set to 0 never does
                  "alarm 0", "1: x 0",
                  // the box leaves the room's left edge (x 0 .. 15 is still inside)
                  "intersect", "2: x -4",
                  "alarm 2", "intersect", "3: x -8",
                  "intersect", "4: x -12",
                  // the box's right edge passes 0: outside, once
                  "alarm 2", "outside", "intersect", "5: x -16",
                  "intersect", "6: x -20",
                  // the game ends in the step event, after this step's alarms
                  "alarm 2"};
    return g;
}

}  // namespace games
