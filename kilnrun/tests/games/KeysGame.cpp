// Keys beyond letters as a player presses them: Num Lock, Left, F5, keypad 7 and the left Shift,
// each logged by its virtual-key code in the any-key press event and told to the test by a file
// "<count>.txt"; the fifth press ends the game. "ready.txt" tells the test the game steps.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame KeysGame() {
    SampleGame g("keys");
    GameBuilder& b = g.game;
    const int32_t listener = b.Object("obj_listener");
    b.Event(listener, 0, 0, StartSteps() + Set("presses", Num(0)));
    b.Event(listener, 3, 0, CountStep() + ReadyAtFirstStep());
    b.Event(listener, 9, 1,
            Increment("presses") + SayAs("key ", Get("keyboard_lastkey")) +
                // "<presses>.txt" tells the test the press was seen
                Set("told", Call("file_text_open_write", {Op(Call("string", {Get("presses")}), "add.v.v", Str(".txt"))})) +
                Do("file_text_write_string", {Get("told"), Str("seen")}) + Do("file_text_close", {Get("told")}) +
                IfEqual(Get("presses"), Num(5), Do("game_end")));
    b.Room("rm_keys", {{0, 0, listener}});
    // Num Lock 144, vk_left 37, vk_f5 116, vk_numpad7 103; a Shift is recorded as vk_shift (16)
    // and then as its side's own key, vk_lshift (160), which stays the last key
    g.expected = {"key 144", "key 37", "key 116", "key 103", "key 160"};
    return g;
}

}  // namespace games
