// Texture handles in a game that kilnrun loads and runs: the value sprite_get_texture answers (of
// the pointer kind) names its page's texture in every built-in that takes a texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"

namespace {
namespace KW_LOCAL {

constexpr int kWhite = 16777215;   // c_white
constexpr int kColumn = 8;         // each way of drawing fills a column 8 wide and 16 high
constexpr int kTriangleList = 4;   // pr_trianglelist

// A shader whose pixels are what its own sampler s_extra holds; it has no base texture.
kwdata::Shader ExtraSamplerShader() {
    kwdata::Shader s;
    s.name = "sh_extra";
    s.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    s.glslVertex =
        "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nattribute vec2 in_TextureCoord;\n"
        "varying vec2 v_uv;\nuniform mat4 kw_Matrices[5];\n"
        "void main() { gl_Position = kw_Matrices[4] * vec4(in_Position, 1.0); v_uv = in_TextureCoord; }\n";
    s.glslFragment = "precision mediump float;\nvarying vec2 v_uv;\nuniform sampler2D s_extra;\n"
                     "void main() { gl_FragColor = texture2D(s_extra, v_uv); }\n";
    return s;
}

// A KSC call of the function with the arguments, as a statement.
std::string Call(const std::string& function, const std::vector<std::string>& args) {
    std::string text = function + "(";
    for (size_t i = 0; i < args.size(); ++i) text += (i ? ", " : "") + args[i];
    return text + ")\n";
}
std::string N(int value) { return std::to_string(value); }

// The six corners (x, y, u, v) of two triangles covering column c with the whole texture.
std::vector<std::vector<int>> Corners(int c) {
    const int l = c * kColumn, r = l + kColumn, b = 16;
    return {{l, 0, 0, 0}, {r, 0, 1, 0}, {l, b, 0, 1}, {r, 0, 1, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
}

// The arguments of a floor over column c at z 0: what comes first (a model's floor takes the
// model), the two corners, the texture (a model's floor takes none) and the repeats 1 and 1.
std::vector<std::string> FloorArgs(int c, const std::string& first, const std::string& texture) {
    std::vector<std::string> args;
    if (!first.empty()) args.push_back(first);
    for (int v : {c * kColumn, 0, 0, c * kColumn + kColumn, 16, 0}) args.push_back(N(v));
    if (!texture.empty()) args.push_back(texture);
    args.push_back("1");
    args.push_back("1");
    return args;
}

// A white vertex buffer over column c, in buf<c>.
std::string Buffer(int c) {
    const std::string buf = "buf" + std::to_string(c);
    std::string text = buf + " = vertex_create_buffer()\n" + Call("vertex_begin", {buf, "fmt"});
    for (const auto& p : Corners(c)) {
        text += Call("vertex_position", {buf, N(p[0]), N(p[1])});
        text += Call("vertex_colour", {buf, N(kWhite), "1"});
        text += Call("vertex_texcoord", {buf, N(p[2]), N(p[3])});
    }
    return text + Call("vertex_end", {buf});
}

std::string Submit(int c, const std::string& texture) {
    return Call("vertex_submit", {"buf" + std::to_string(c), N(kTriangleList), texture});
}

// Column c drawn vertex by vertex, in the draw colour, through the begin built-in and the
// vertex built-in given (the 3-D one takes a z of 0).
std::string Primitive(int c, const std::string& begin, const std::string& vertex, bool withZ) {
    std::string text = Call(begin, {N(kTriangleList), "tex"});
    for (const auto& p : Corners(c)) {
        std::vector<std::string> values = {N(p[0]), N(p[1]), N(p[2]), N(p[3])};
        if (withZ) values.insert(values.begin() + 2, "0");
        text += Call(vertex, values);
    }
    return text + Call(begin == "draw_primitive_begin_texture" ? "draw_primitive_end" : "d3d_primitive_end", {});
}

// A way of drawing with the handle; the n-th fills column n.
struct Way {
    const char* name;
    std::string code;
};

std::vector<Way> Ways() {
    return {
        {"vertex_submit", Submit(0, "tex")},
        {"vertex_submit with checks off",
         Call("ksc_release_mode", {"1"}) + Submit(1, "tex") + Call("ksc_release_mode", {"0"})},
        {"texture_set_stage on a shader's sampler",
         Call("shader_set", {"0"}) + "stage = shader_get_sampler_index(0, \"s_extra\")\n" +
             Call("texture_set_stage", {"stage", "tex"}) + Submit(2, "-1") + Call("shader_reset", {})},
        {"draw_primitive_begin_texture", Primitive(3, "draw_primitive_begin_texture", "draw_vertex_texture", false)},
        {"d3d_primitive_begin_texture", Primitive(4, "d3d_primitive_begin_texture", "d3d_vertex_texture", true)},
        {"d3d_draw_floor", Call("d3d_draw_floor", FloorArgs(5, "", "tex"))},
        {"d3d_model_draw", "model = d3d_model_create()\n" + Call("d3d_model_floor", FloorArgs(6, "model", "")) +
                               Call("d3d_model_draw", {"model", "0", "0", "0", "tex"})},
    };
}

class TextureHandleGame : public KilnRunProcess {};

TEST_F(TextureHandleGame, EveryBuiltInThatTakesATextureDrawsThePagesTexture) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    games::GameSettings window;
    window.windowWidth = 64, window.windowHeight = 16;
    games::GameBuilder game("texture", window);
    // A page of 8 x 4 red texels, all of it the sprite's one frame.
    game.Sprite("spr_red", 8, 4, 0xFFFF0000);
    game.Writer().AddShader(ExtraSamplerShader());
    const std::vector<Way> ways = Ways();
    std::string draw = "tex = sprite_get_texture(0, 0)\n" + Call("vertex_format_begin", {}) +
                       Call("vertex_format_add_position", {}) + Call("vertex_format_add_colour", {}) +
                       Call("vertex_format_add_textcoord", {}) + "fmt = vertex_format_end()\n" + Buffer(0) +
                       Buffer(1) + Buffer(2) + Buffer(7) + "surf = surface_create(64, 16)\n" +
                       Call("surface_set_target", {"surf"}) + Call("draw_clear", {"0"}) +
                       Call("draw_set_colour", {N(kWhite)});
    for (const Way& way : ways) draw += way.code;
    // The last column: no texture, white.
    draw += Submit(7, "-1") + Call("surface_reset_target", {}) + Call("show_debug_message", {"\"pixels\""});
    for (int c = 0; c <= 7; ++c)
        draw += Call("show_debug_message", {"surface_getpixel(surf, " + N(c * kColumn + 4) + ", 8)"});
    // The texel sizes of the handle's texture (logged as their reciprocals), and its share of
    // the texture, which only a texture index has.
    for (const char* f : {"texture_get_texel_width", "texture_get_texel_height"})
        draw += Call("show_debug_message", {"1 / " + std::string(f) + "(tex)"});
    draw += Call("show_debug_message", {"texture_get_width(tex)"}) + Call("game_end", {});
    kwdata::RoomInstance drawer;
    drawer.object = game.Object("obj_draw");
    game.Event(drawer.object, 8, 0, games::Ksc(draw));
    game.Room("start", {drawer});

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "texture.win"), "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // "pixels", a pixel of each column, the texel sizes' reciprocals, texture_get_width.
    std::vector<std::string> lines = LinesFrom(r.log, "pixels", ways.size() + 5);
    lines.resize(ways.size() + 5);
    for (size_t c = 0; c < ways.size(); ++c) EXPECT_EQ(lines[1 + c], "255") << ways[c].name << "\n" << r.log;
    const std::vector<std::string> rest(lines.begin() + 1 + static_cast<ptrdiff_t>(ways.size()), lines.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"16777215", "8", "4", "1"})) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
