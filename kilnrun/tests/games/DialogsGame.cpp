// The asynchronous dialogs as a player answers them, in the real dialog windows: once the test
// has written "go.txt" beside the data file, the game asks for a number and shows two messages
// at once, and steps on while they are open ("waiting.txt" thirty steps later). Each answer
// comes back through the asynchronous dialog event; the second message ends the game.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame DialogsGame() {
    SampleGame g("dialogs");
    GameBuilder& b = g.game;
    const int32_t asker = b.Object("obj_asker");
    const std::string id = Loaded("id"), status = Loaded("status");
    b.Event(asker, 0, 0, StartSteps() + Set("asked", Num(-1)) + WriteTextFile("ready.txt", Str("ready")));
    b.Event(asker, 3, 0,
            CountStep() +
                IfEqual(Get("asked"), Num(-1),
                        IfEqual(Call("file_exists", {Str("go.txt")}), Num(1),
                                Set("asked", Get("steps")) +
                                    Set("number", Call("get_integer_async", {Str("how many?"), Num(3)})) +
                                    Set("first", Call("show_message_async", {Str("first")})) +
                                    Set("second", Call("show_message_async", {Str("second")})) +
                                    SayAs("ids apart ", Op(Get("second"), "sub.v.v", Get("first"))))) +
                IfEqual(Get("steps"), Op(Get("asked"), "add.v.v", Num(30)),
                        WriteTextFile("waiting.txt", Str("waiting"))));
    b.Event(asker, 7, 63,
            IfEqual(id, Get("number"),
                    Say(Text({Str("number "), Loaded("result"), Str(" "), Loaded("value"), Str(" "), status}))) +
                IfEqual(id, Get("first"), SayAs("first ", status)) +
                IfEqual(id, Get("second"), SayAs("second ", status) + Do("game_end")));
    b.Room("rm_dialogs", {{0, 0, asker}});
    g.expected = {"ids apart 1", "number 12abc 12 1", "first 1", "second 1"};
    return g;
}

}  // namespace games
