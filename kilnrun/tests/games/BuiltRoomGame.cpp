// A room built by the game at run time and gone to: room_add, its size, a red background colour,
// an instance and two tiles added to it (one at half alpha), then room_goto. The visitor the
// new room makes logs where it stands and what the room holds, and reads the drawn pixels.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame BuiltRoomGame() {
    SampleGame g("built room");
    GameBuilder& b = g.game;
    const int32_t squares = b.Background("bg_squares", 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    const int32_t builder = b.Object("obj_builder");
    kwdata::GameObject visitorObject;
    visitorObject.name = "obj_visitor";
    visitorObject.depth = -10;
    const int32_t visitor = b.Object(visitorObject);
    const std::string built = Get("built", -5);
    constexpr int kRed = 255;
    b.Event(builder, 0, 0,
            Set("built", Call("room_add"), -5) + SayAs("name ", Call("room_get_name", {built})) +
                Do("room_set_width", {built, Num(64)}) + Do("room_set_height", {built, Num(48)}) +
                Do("room_set_background_colour", {built, Num(kRed), Num(1)}) +
                SayAs("instance ", Compare(Call("room_instance_add", {built, Num(10), Num(20), Num(visitor)}), ">=",
                                           Num(100000))) +
                Do("room_tile_add", {built, Num(squares), Num(16), Num(0), Num(16), Num(16), Num(32), Num(16), Num(10)}) +
                Do("room_tile_add_ext", {built, Num(squares), Num(32), Num(0), Num(16), Num(16), Num(48), Num(16), Num(5),
                                         Num(1), Num(1), Num(0.5)}) +
                Do("room_goto", {built}));
    b.Event(visitor, 0, 0,
            StartSteps() +
                Say(Text({Str("visitor at "), Get("x"), Str(","), Get("y"), Str(" in the built room "),
                          Compare(Get("room"), "==", built), Str(" size "), Get("room_width"), Str("x"),
                          Get("room_height"), Str(" tiles "), Call("tile_get_count"), Str(" alpha "),
                          InHundredths(Call("tile_get_alpha", {Call("tile_get_id", {Num(1)})}))})));
    b.Event(visitor, 3, 0, CountStep() + AtStep(2, Do("game_end")));
    b.Event(visitor, 8, 0,
            Say(Text({Str("drawn "), Call("draw_getpixel", {Num(4), Num(4)}), Str(" "),
                      Call("draw_getpixel", {Num(40), Num(20)})})));
    b.Room("rm_start", {{0, 0, builder}});
    g.expected = {"name __newroom1", "instance 1",
                  // alpha 0.5 is stored as the byte 127
                  "visitor at 10,20 in the built room 1 size 64x48 tiles 2 alpha 50",
                  // the background colour, then the green tile
                  "drawn 255 65280"};
    return g;
}

}  // namespace games
