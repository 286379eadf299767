// Two rooms, the first persistent, and a persistent object that walks between them, saves the
// game and loads it again. Its step counter lives in a list, which a saved game does not hold.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame RoomsGame() {
    SampleGame g("rooms");
    GameBuilder& b = g.game;
    const int32_t counter = b.Object("obj_counter");
    kwdata::GameObject driverObject;
    driverObject.name = "obj_driver";
    driverObject.persistent = true;
    const int32_t driver = b.Object(driverObject);
    const int32_t visitor = b.Object("obj_visitor");
    const std::string roomName = Call("room_get_name", {Get("room")});
    b.Event(counter, 0, 0, SayText("counter create") + Set("visits", Num(0)));
    b.Event(counter, 7, 4,
            Increment("visits") + SayAs("counter visit ", Get("visits")));
    b.Event(visitor, 0, 0, SayText("visitor create"));
    b.Event(driver, 0, 0, SayText("driver create") + Set("progress", Call("ds_list_create"), -5));
    b.Event(driver, 7, 4, Say(Op(Str("driver in "), "add.v.v", roomName)));
    b.Event(driver, 7, 5, Say(Op(Str("driver leaves "), "add.v.v", roomName)));
    const std::string n = Get("n", -7);
    b.Event(driver, 3, 0,
            Set("n", Call("ds_list_size", {Get("progress", -5)}), -7) + Do("ds_list_add", {Get("progress", -5), n}) +
                IfEqual(n, Num(0), SayText("to second") + Do("room_goto", {Num(1)})) +
                IfEqual(n, Num(1), SayText("to first") + Do("room_goto", {Num(0)})) +
                IfEqual(n, Num(2), Set("marker", Str("saved")) + Do("game_save", {Str("game.sav")}) + SayText("saved")) +
                IfEqual(n, Num(3), Set("marker", Str("changed")) + Do("game_load", {Str("game.sav")}) +
                                       Say(Op(Str("load queued, marker "), "add.v.v", Get("marker")))) +
                IfEqual(n, Num(4), Say(Op(Str("marker "), "add.v.v", Get("marker"))) +
                                       Say(Op(Str("room "), "add.v.v", roomName)) + Do("game_end")),
            {"n"});
    b.Room("rm_first", {{0, 0, counter}, {0, 0, driver}}, "", true);
    b.Room("rm_second", {{0, 0, visitor}});
    // A room change waits for the step's end; the persistent room keeps its counter (no second
    // create, its visits go on), the persistent driver comes along (no second create); the load
    // waits for the next step and brings back what the save held, running no event.
    g.expected = {"counter create", "driver create", "counter visit 1", "driver in rm_first",
                  "to second", "driver leaves rm_first", "visitor create", "driver in rm_second",
                  "to first", "driver leaves rm_second", "counter visit 2", "driver in rm_first",
                  "saved", "load queued, marker changed", "marker saved", "room rm_first",
                  "driver leaves rm_first"};
    return g;
}

}  // namespace games
