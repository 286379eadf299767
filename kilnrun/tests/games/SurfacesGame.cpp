// Surfaces copied into one another and read back: a 4 x 4 red surface, part of it and then the
// whole of it copied onto an 8 x 8 blue one (the second copy clipped at its edges), read pixel
// by pixel, resized and freed. Colours as scripts give them: red 255, blue 16711680.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

constexpr int kRed = 255, kBlue = 16711680;

std::string Filled(const std::string& surface, int colour) {
    return Do("surface_set_target", {surface}) + Do("draw_clear", {Num(colour)}) + Do("surface_reset_target");
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame SurfacesGame() {
    using namespace KW_LOCAL;
    SampleGame g("surfaces");
    GameBuilder& b = g.game;
    const int32_t painter = b.Object("obj_painter");
    const std::string red = Get("red"), blue = Get("blue");
    const auto pixel = [&](int x, int y) {
        return SayAs(std::to_string(x) + "," + std::to_string(y) + " ", Call("surface_getpixel", {blue, Num(x), Num(y)}));
    };
    b.Event(painter, 8, 0,
            Set("red", Call("surface_create", {Num(4), Num(4)})) + Set("blue", Call("surface_create", {Num(8), Num(8)})) +
                Filled(red, kRed) + Filled(blue, kBlue) +
                // the top-left 2 x 2 of red at (2, 2); all of red at (6, 6), of which 2 x 2 fits
                Do("surface_copy_part", {blue, Num(2), Num(2), red, Num(0), Num(0), Num(2), Num(2)}) +
                Do("surface_copy", {blue, Num(6), Num(6), red}) + pixel(1, 1) + pixel(2, 2) + pixel(3, 3) +
                pixel(4, 4) + pixel(5, 6) + pixel(6, 6) + pixel(7, 7) + pixel(-5, 3) +
                SayAs("past the edge ", Call("surface_getpixel_ext", {blue, Num(100), Num(0)})) +
                SayAs("alpha and red ", Call("surface_getpixel_ext", {blue, Num(2), Num(2)})) +
                SayAs("resized ", Call("surface_resize", {blue, Num(16), Num(12)})) +
                Say(Text({Str("size "), Call("surface_get_width", {blue}), Str(" x "), Call("surface_get_height", {blue})})) +
                Do("surface_free", {red}) + SayAs("red exists ", Call("surface_exists", {red})) + Do("game_end"));
    b.Room("rm_surfaces", {{0, 0, painter}});
    g.expected = {"1,1 16711680", "2,2 255",      "3,3 255",      "4,4 16711680", "5,6 16711680", "6,6 255",
                  "7,7 255",      "-5,3 16711680", "past the edge 0",
                  // 0xFF0000FF: opaque, red in the low byte
                  "alpha and red 4278190335", "resized 1", "size 16 x 12", "red exists 0"};
    return g;
}

}  // namespace games
