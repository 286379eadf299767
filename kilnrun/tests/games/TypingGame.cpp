// A player types into the game: the typed text gathers in keyboard_string, backspace takes the
// last character off, characters outside ASCII come whole, and Enter (a control character, not
// added) ends the game, which logs the text and the last key. A key typed while the game starts
// (its create event, having written "starting.txt", waits for one) comes before the game's first
// step, which drops it: what is typed after it counts from the start of the text. "ready.txt"
// tells the test the game steps.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame TypingGame() {
    SampleGame g("typing");
    GameBuilder& b = g.game;
    const int32_t typist = b.Object("obj_typist");
    constexpr int kEnter = 13;
    b.Event(typist, 0, 0, StartSteps() + WriteTextFile("starting.txt", Str("starting")) + Do("keyboard_wait"));
    b.Event(typist, 3, 0,
            CountStep() + ReadyAtFirstStep() +
                IfEqual(Call("keyboard_check_pressed", {Num(kEnter)}), Num(1),
                        Say(Op(Op(Str("typed ["), "add.v.v", Get("keyboard_string")), "add.v.v", Str("]"))) +
                            SayAs("last key ", Get("keyboard_lastkey")) + Do("game_end")));
    b.Room("rm_typing", {{0, 0, typist}});
    g.expected = {"typed [sky \xC3\xA9t\xC3\xA9]", "last key 13"};
    return g;
}

}  // namespace games
