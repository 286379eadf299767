// Tiles drawn among instances by depth, read back from what each frame has drawn. A background
// of three 16 x 16 squares, red, green and blue, gives the tiles; two white blocks stand at depth
// 0 at (16, 0) and (32, 0); an eye at depth -1000, drawn last, reads the pixels (4, 4), (20, 4),
// (36, 4) and (4, 20) in its draw event.
// Frame 1: red at (0, 0) and green under the first block, both at depth 100; blue over the second
//          block at depth -100; the room's own tile, green, at (0, 16) at depth 50.
// Step 2:  the layer at 100 moves to -50, in front of the blocks; the layer at -100 is hidden;
//          the room's tile is deleted by a point inside it; the red tile is deleted, and the
//          others keep their order.
// Step 3:  the game ends.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame TilesGame() {
    SampleGame g("tiles");
    GameBuilder& b = g.game;
    const int32_t squares = b.Background("bg_squares", 16, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    const int32_t white = b.Sprite("spr_white", 16, 16, 0xFFFFFFFF);
    const int32_t block = b.Object("obj_block", white);
    kwdata::GameObject eyeObject;
    eyeObject.name = "obj_eye";
    eyeObject.depth = -1000;
    const int32_t eye = b.Object(eyeObject);
    const std::string red = Get("red", -5), green = Get("green", -5), blue = Get("blue", -5);
    const auto add = [&](const std::string& name, int left, int x, int depth) {
        return Set(name, Call("tile_add", {Num(squares), Num(left), Num(0), Num(16), Num(16), Num(x), Num(0), Num(depth)}),
                   -5);
    };
    const std::string roomCode =
        add("red", 0, 0, 100) + add("green", 16, 16, 100) + add("blue", 32, 32, -100) +
        Say(Text({Str("ids "), Op(green, "sub.v.v", red), Str(" "), Op(blue, "sub.v.v", green), Str(" count "),
                  Call("tile_get_count"), Str(" first "), Call("tile_get_x", {Call("tile_get_id", {Num(0)})}), Str(","),
                  Call("tile_get_y", {Call("tile_get_id", {Num(0)})})}));
    b.Event(eye, 0, 0, StartSteps());
    b.Event(eye, 3, 0,
            CountStep() +
                AtStep(2, Do("tile_layer_depth", {Num(100), Num(-50)}) + Do("tile_layer_hide", {Num(-100)}) +
                              Say(Text({Str("depth "), Call("tile_get_depth", {red}), Str(" find "),
                                        Compare(Call("tile_layer_find", {Num(-50), Num(20), Num(4)}), "==", green),
                                        Str(" edge "), Call("tile_layer_find", {Num(-50), Num(32), Num(4)})})) +
                              Do("tile_layer_delete_at", {Num(-50), Num(4), Num(20)}) +
                              SayAs("other depth kept ", Call("tile_get_count")) +
                              Do("tile_layer_delete_at", {Num(50), Num(4), Num(20)}) +
                              SayAs("room tile deleted ", Call("tile_get_count")) + Do("tile_delete", {red}) +
                              Say(Text({Str("after "), Call("tile_get_count"), Str(" "),
                                        Compare(Call("tile_get_id", {Num(0)}), "==", green), Str(" "),
                                        Compare(Call("tile_get_id", {Num(1)}), "==", blue), Str(" "),
                                        Call("tile_exists", {red})}))) +
                // a game ended by a step is not drawn again
                AtStep(3, Do("game_end")));
    b.Event(eye, 8, 0,
            Say(Text({Get("steps"), Str(": "), Call("draw_getpixel", {Num(4), Num(4)}), Str(" "),
                      Call("draw_getpixel", {Num(20), Num(4)}), Str(" "), Call("draw_getpixel", {Num(36), Num(4)}),
                      Str(" "), Call("draw_getpixel", {Num(4), Num(20)})})));
    const int32_t room = b.Room("rm_tiles", {{16, 0, block}, {32, 0, block}, {0, 0, eye}}, roomCode);
    kwdata::RoomTile own;
    own.x = 0, own.y = 16, own.background = squares, own.sourceX = 16, own.depth = 50;
    b.Writer().RoomAt(room).tiles.push_back(own);
    constexpr int kRed = 255, kGreen = 65280, kBlue = 16711680, kWhite = 16777215;
    const auto pixels = [](int step, int a, int b, int c, int d) {
        return std::to_string(step) + ": " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
               " " + std::to_string(d);
    };
    g.expected = {// the room's tile comes first, then the three added with consecutive ids
                  "ids 1 1 count 4 first 0,16",
                  pixels(1, kRed, kWhite, kBlue, kGreen),
                  "depth -50 find 1 edge -1", "other depth kept 4", "room tile deleted 3",
                  "after 2 1 1 0",
                  // the green layer now in front of the first block, the blue one hidden
                  pixels(2, 0, kGreen, kWhite, 0)};
    return g;
}

}  // namespace games
