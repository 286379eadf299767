// Keys and the mouse as a player uses them, through the window: the test holds A long enough for
// the keyboard to repeat it, then presses the left button over an 8 x 8 button at (12, 8) of
// the 32 x 24 room, which a view doubles into the 64 x 48 window, and lets it go. The game tells
// the test where it stands through files (each holding its own name): "ready.txt" once it runs
// its steps, "held.txt" 90 steps (1.5 seconds at the room's 60 steps a second) after the step
// that saw A pressed, counted by the step event alone, "clicked.txt" when the button is
// pressed. The keyboard event counts the steps it saw A down, on its own: when A is released,
// the count must cover those 90 steps, however the key's repeats reached the game.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kKeyA = 65;

// A file whose text is its name (the test waits for a file with some text).
std::string Touch(const std::string& name) { return WriteTextFile(name, Str(name)); }

}  // namespace KW_LOCAL
}  // namespace

SampleGame InputGame() {
    using namespace KW_LOCAL;
    SampleGame g("input");
    GameBuilder& b = g.game;
    const int32_t keys = b.Object("obj_keys");
    const int32_t button = b.Object("obj_button", b.Sprite("spr_button", 8, 8, 0xFF2060C0));
    b.Event(keys, 0, 0,
            Set("frame", Num(0)) + Set("downs", Num(0)) + Set("presses", Num(0)) + Set("pressed_at", Num(-1000)));
    b.Event(keys, 3, 1,
            Increment("frame") + IfEqual(Get("frame"), Num(2), Touch("ready.txt")) +
                IfEqual(Get("frame"), Op(Get("pressed_at"), "add.v.v", Num(90)), Touch("held.txt")));
    b.Event(keys, 9, kKeyA,
            Increment("presses") + SayAs("press A, pressed ", Call("keyboard_check_pressed", {Num(kKeyA)})) +
                IfEqual(Get("presses"), Num(1), Set("pressed_at", Get("frame"))));
    b.Event(keys, 5, kKeyA, Increment("downs"));
    b.Event(keys, 10, kKeyA,
            SayAs("release A after 90 steps down: ", Compare(Get("downs"), ">=", Num(90))) +
                SayAs("presses ", Get("presses")) +
                SayAs("down ", Call("keyboard_check", {Num(kKeyA)})) +
                SayAs("released ", Call("keyboard_check_released", {Num(kKeyA)})));
    b.Event(keys, 6, 53, SayText("global left pressed"));
    b.Event(keys, 6, 56, SayText("global left released") + Do("game_end"));
    b.Event(button, 6, 4,
            Say(Text({Str("button pressed at "), Get("mouse_x"), Str(","), Get("mouse_y")})) + Touch("clicked.txt"));
    b.Event(button, 6, 7, SayText("button released"));
    const int32_t room = b.Room("rm_input", {{0, 0, keys}, {12, 8, button}});
    b.View(room, 32, 24, 64, 48);
    g.expected = {// one press however long the key is held: the repeats only keep it down
                  "press A, pressed 1", "release A after 90 steps down: 1", "presses 1", "down 0", "released 1",
                  // the window's (30, 20) through the view; the instance's event before the global one, on
                  // pressing and on releasing
                  "button pressed at 15,10", "global left pressed", "button released", "global left released"};
    return g;
}

}  // namespace games
