// A 64 x 48 room, a green block at (0, 0) and a red one at (48, 32) on black, in a window the
// game doubles with window_set_size(128, 96) on its first step. The application surface keeps
// the room's size and is drawn over the whole window, so each room pixel covers 2 x 2 screen
// pixels. The game logs the window's width once it has changed and the room pixels it has drawn,
// writes "resized.txt" and ends once the test has looked at the screen ("seen.txt" beside the
// data file).
//
// Without a pre-draw event the room may be drawn straight into the window; a game with one draws
// through the surface. Both must show the same.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame ResizedWindowGame(bool preDraw) {
    SampleGame g("resized window");
    GameBuilder& b = g.game;
    const int32_t green = b.Object("obj_green", b.Sprite("spr_green", 16, 16, 0xFF00FF00));
    const int32_t red = b.Object("obj_red", b.Sprite("spr_red", 16, 16, 0xFFFF0000));
    kwdata::GameObject eyeObject;
    eyeObject.name = "obj_eye";
    eyeObject.depth = -1000;  // drawn last, over the blocks
    const int32_t eye = b.Object(eyeObject);
    b.Event(eye, 0, 0, Set("told", Num(0)) + WriteTextFile("ready.txt", Str("ready")));
    b.Event(eye, 3, 0,
            IfEqual(Get("told"), Num(0), Do("window_set_size", {Num(128), Num(96)})) +
                IfEqual(Call("file_exists", {Str("seen.txt")}), Num(1), Do("game_end")));
    // Once the window has its new size: the room pixels drawn, then the word to the test.
    b.Event(eye, 8, 0,
            IfEqual(Call("window_get_width"), Num(128),
                    IfEqual(Get("told"), Num(0),
                            Set("told", Num(1)) +
                                Say(Text({Str("width "), Call("window_get_width"), Str(" drawn "),
                                          Call("draw_getpixel", {Num(5), Num(5)}), Str(" "),
                                          Call("draw_getpixel", {Num(50), Num(35)}), Str(" "),
                                          Call("draw_getpixel", {Num(30), Num(20)})})) +
                                WriteTextFile("resized.txt", Str("resized")))));
    if (preDraw) b.Event(eye, 8, 76, Set("predrawn", Num(1)));
    b.Room("rm_resized", {{0, 0, green}, {48, 32, red}, {0, 0, eye}});
    g.expected = {"width 128 drawn 65280 255 0"};
    return g;
}

}  // namespace games
