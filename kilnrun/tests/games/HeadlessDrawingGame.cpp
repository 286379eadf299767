// A -headless game that draws in its first room's creation code, the last code such a run runs:
// an 8 x 8 surface cleared blue, a 2 x 2 green sprite drawn at (6, 0), a red rectangle from (0, 0)
// to (3, 3), and through a shader that inverts the vertex colour a red rectangle from (4, 4) to
// (7, 7), which comes out cyan; then pixels of the surface are read back.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// Colours as scripts give them, red in the low byte.
constexpr int kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kCyan = 0xFFFF00;

kwdata::Shader InvertingShader() {
    kwdata::Shader shader;
    shader.name = "sh_invert";
    shader.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    shader.glslVertex = "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nvarying vec4 v_vColour;\n"
                        "uniform mat4 kw_Matrices[5];\n"
                        "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_vColour = in_Colour; }\n";
    shader.glslFragment = "precision mediump float;\nvarying vec4 v_vColour;\n"
                          "void main() { gl_FragColor = vec4(1.0 - v_vColour.rgb, v_vColour.a); }\n";
    return shader;
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame HeadlessDrawingGame() {
    using namespace KW_LOCAL;
    SampleGame g("headless drawing");
    g.headless = true;
    GameBuilder& b = g.game;
    b.Writer().AddShader(InvertingShader());
    const int32_t sprite = b.Sprite("spr_green", 2, 2, 0xFF00FF00);
    const std::string surf = Get("surf");
    const auto pixel = [&](int x, int y) {
        return SayAs(std::to_string(x) + "," + std::to_string(y) + " ", Call("surface_getpixel", {surf, Num(x), Num(y)}));
    };
    const auto rectangle = [](int x1, int y1, int x2, int y2) {
        return Do("draw_rectangle", {Num(x1), Num(y1), Num(x2), Num(y2), Num(0)});
    };
    b.Room("rm_headless", {},
           Set("surf", Call("surface_create", {Num(8), Num(8)})) + Do("surface_set_target", {surf}) +
               Do("draw_clear", {Num(kBlue)}) + Do("draw_sprite", {Num(sprite), Num(0), Num(6), Num(0)}) +
               Do("draw_set_colour", {Num(kRed)}) + rectangle(0, 0, 3, 3) + Do("shader_set", {Num(0)}) +
               rectangle(4, 4, 7, 7) + Do("shader_reset") +
               Do("surface_reset_target") + pixel(0, 0) + pixel(3, 3) + pixel(4, 3) + pixel(3, 4) + pixel(4, 4) +
               pixel(7, 7) + pixel(6, 0) + pixel(7, 1) + pixel(5, 1) + pixel(6, 2) +
               SayAs("alpha and cyan ", Call("surface_getpixel_ext", {surf, Num(5), Num(5)})));
    // A filled rectangle covers its corner pixels both ways; the sprite covers (6, 0) to (7, 1).
    g.expected = {"0,0 " + std::to_string(kRed),   "3,3 " + std::to_string(kRed),   "4,3 " + std::to_string(kBlue),
                  "3,4 " + std::to_string(kBlue),  "4,4 " + std::to_string(kCyan),  "7,7 " + std::to_string(kCyan),
                  "6,0 " + std::to_string(kGreen), "7,1 " + std::to_string(kGreen), "5,1 " + std::to_string(kBlue),
                  "6,2 " + std::to_string(kBlue),
                  // 0xFFFFFF00: opaque, cyan
                  "alpha and cyan 4294967040"};
    return g;
}

}  // namespace games
