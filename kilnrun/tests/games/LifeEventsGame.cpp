// The events of an object's life in the order the step gives them: obj_life logs each of its
// events; obj_victim, which overlaps it at the start, counts its alarm down and destroys itself.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame LifeEventsGame() {
    SampleGame g("life events");
    GameBuilder& b = g.game;
    const int32_t sprite = b.Sprite("spr_box", 8, 8, 0xFFFFFFFF);
    const int32_t a = b.Object("obj_life", sprite);
    const int32_t v = b.Object("obj_victim", sprite);

    b.Event(a, 0, 0, SayText("life create") + StartSteps());
    b.Event(a, 7, 2, SayText("life game start"));
    b.Event(a, 7, 4, SayText("life room start"));
    b.Event(a, 3, 1, SayText("life begin step"));
    b.Event(a, 3, 0,
            CountStep() + SayAs("life step ", Get("steps")) +
                AtStep(3, Do("game_end")));
    b.Event(a, 3, 2, SayText("life end step"));
    // The victim is moved out of the way, so the two meet on one step only.
    b.Event(a, 4, static_cast<uint32_t>(v),
            Say(Op(Str("life collides with "), "add.v.v", Call("object_get_name", {Get("object_index", -2)}))) +
                Set("x", Num(40), -2));
    b.Event(a, 8, 0, SayText("life draw"));
    b.Event(a, 7, 5, SayText("life room end"));
    b.Event(a, 7, 3, SayText("life game end"));
    b.Event(v, 0, 0, SayText("victim create") + Do("alarm_set", {Num(0), Num(2)}));
    b.Event(v, 2, 0, SayText("victim alarm 0") + Do("instance_destroy") + SayText("victim destroyed itself"));
    b.Event(v, 1, 0, SayText("victim destroy"));
    b.Room("rm_life", {{10, 10, a}, {14, 12, v}}, SayText("room creation code"));

    // Creation, the game start, the room's code and its start; then the steps: alarms before
    // the step event, collisions after it, drawing last; game_end in a step event skips the
    // rest of that step, and the room end and game end follow when the loop stops.
    g.expected = {"life create",
                  "victim create",
                  "life game start",
                  "room creation code",
                  "life room start",
                  "life begin step",
                  "life step 1",
                  "life collides with obj_victim",
                  "life end step",
                  "life draw",
                  "life begin step",
                  "victim alarm 0",
                  "victim destroy",
                  "victim destroyed itself",
                  "life step 2",
                  "life end step",
                  "life draw",
                  "life begin step",
                  "life step 3",
                  "life room end",
                  "life game end"};
    return g;
}

}  // namespace games
