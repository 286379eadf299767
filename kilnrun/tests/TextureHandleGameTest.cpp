// Texture handles in a game that kilnrun loads and runs: the value sprite_get_texture answers (of
// the pointer kind) names its page's texture in every built-in that takes a texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "tools/datafile/PngEncode.h"

namespace {

constexpr double kWhite = 16777215;   // c_white
constexpr int kPageWidth = 8, kPageHeight = 4;
constexpr int kColumn = 8;            // each way of drawing fills a column 8 wide and 16 high
constexpr double kTriangleList = 4;   // pr_trianglelist

// A page of 8 x 4 red texels, all of it the sprite's one frame.
std::vector<uint8_t> RedPage() {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < kPageWidth * kPageHeight; ++i) rgba.insert(rgba.end(), {255, 0, 0, 255});
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_TRUE(kwdata::EncodePngRGBA(kPageWidth, kPageHeight, rgba, png, &error)) << error;
    return png;
}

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

// The six corners (x, y, u, v) of two triangles covering column c with the whole texture.
std::vector<std::vector<double>> Corners(int c) {
    const double l = c * kColumn, r = l + kColumn, b = 16;
    return {{l, 0, 0, 0}, {r, 0, 1, 0}, {l, b, 0, 1}, {r, 0, 1, 0}, {r, b, 1, 1}, {l, b, 0, 1}};
}

// The arguments of a floor over column c at z 0: what comes first (a model's floor takes the
// model), the two corners, the texture (a model's floor takes none) and the repeats 1 and 1.
std::vector<std::string> FloorArgs(int c, const std::string& first, const std::string& texture) {
    std::vector<std::string> args;
    if (!first.empty()) args.push_back(first);
    for (double v : {c * kColumn + 0.0, 0.0, 0.0, c * kColumn + kColumn + 0.0, 16.0, 0.0}) args.push_back(AsmNumber(v));
    if (!texture.empty()) args.push_back(texture);
    args.push_back(AsmNumber(1));
    args.push_back(AsmNumber(1));
    return args;
}

std::vector<std::string> Numbers(const std::vector<double>& values) {
    std::vector<std::string> args;
    for (double v : values) args.push_back(AsmNumber(v));
    return args;
}

// A white vertex buffer over column c, in the global buf<c>.
std::string Buffer(int c) {
    const std::string buf = "buf" + std::to_string(c);
    std::string text = AsmCall("vertex_create_buffer", {}, buf) + AsmCall("vertex_begin", {AsmVariable(buf), AsmVariable("fmt")});
    for (const auto& p : Corners(c)) {
        text += AsmCall("vertex_position", {AsmVariable(buf), AsmNumber(p[0]), AsmNumber(p[1])});
        text += AsmCall("vertex_colour", {AsmVariable(buf), AsmNumber(kWhite), AsmNumber(1)});
        text += AsmCall("vertex_texcoord", {AsmVariable(buf), AsmNumber(p[2]), AsmNumber(p[3])});
    }
    return text + AsmCall("vertex_end", {AsmVariable(buf)});
}

std::string Submit(int c, const std::string& texture) {
    return AsmCall("vertex_submit", {AsmVariable("buf" + std::to_string(c)), AsmNumber(kTriangleList), texture});
}

// Column c drawn vertex by vertex, in the draw colour, through the begin built-in and the
// vertex built-in given (the 3-D one takes a z of 0).
std::string Primitive(int c, const std::string& begin, const std::string& vertex, bool withZ) {
    std::string text = AsmCall(begin, {AsmNumber(kTriangleList), AsmVariable("tex")});
    for (const auto& p : Corners(c)) {
        std::vector<double> values = {p[0], p[1], p[2], p[3]};
        if (withZ) values.insert(values.begin() + 2, 0.0);
        text += AsmCall(vertex, Numbers(values));
    }
    return text + AsmCall(begin == "draw_primitive_begin_texture" ? "draw_primitive_end" : "d3d_primitive_end", {});
}

// A way of drawing with the handle; the n-th fills column n.
struct Way {
    const char* name;
    std::string code;
};

std::vector<Way> Ways() {
    return {
        {"vertex_submit", Submit(0, AsmVariable("tex"))},
        {"vertex_submit with checks off",
         AsmCall("ksc_release_mode", {AsmNumber(1)}) + Submit(1, AsmVariable("tex")) +
             AsmCall("ksc_release_mode", {AsmNumber(0)})},
        {"texture_set_stage on a shader's sampler",
         AsmCall("shader_set", {AsmNumber(0)}) + AsmCall("shader_get_sampler_index", {AsmNumber(0), "push.s \"s_extra\"\nconv.s.v\n"}, "stage") +
             AsmCall("texture_set_stage", {AsmVariable("stage"), AsmVariable("tex")}) + Submit(2, AsmNumber(-1)) +
             AsmCall("shader_reset", {})},
        {"draw_primitive_begin_texture", Primitive(3, "draw_primitive_begin_texture", "draw_vertex_texture", false)},
        {"d3d_primitive_begin_texture", Primitive(4, "d3d_primitive_begin_texture", "d3d_vertex_texture", true)},
        {"d3d_draw_floor", AsmCall("d3d_draw_floor", FloorArgs(5, "", AsmVariable("tex")))},
        {"d3d_model_draw", AsmCall("d3d_model_create", {}, "model") +
                               AsmCall("d3d_model_floor", FloorArgs(6, AsmVariable("model"), "")) +
                               AsmCall("d3d_model_draw", {AsmVariable("model"), AsmNumber(0), AsmNumber(0),
                                                          AsmNumber(0), AsmVariable("tex")})},
    };
}

class TextureHandleGame : public KilnRunProcess {};

TEST_F(TextureHandleGame, EveryBuiltInThatTakesATextureDrawsThePagesTexture) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    AssembledGame game;
    for (const char* name : {"tex", "fmt", "surf", "stage", "value", "model", "buf0", "buf1", "buf2", "buf7"})
        game.Declare(name, kwdata::kScopeGlobal);
    for (const char* text : {"s_extra", "pixels"}) game.AddString(text);
    const std::vector<Way> ways = Ways();
    std::string draw = AsmCall("sprite_get_texture", {AsmNumber(0), AsmNumber(0)}, "tex") +
                       AsmCall("vertex_format_begin", {}) + AsmCall("vertex_format_add_position", {}) +
                       AsmCall("vertex_format_add_colour", {}) + AsmCall("vertex_format_add_textcoord", {}) +
                       AsmCall("vertex_format_end", {}, "fmt") + Buffer(0) + Buffer(1) + Buffer(2) + Buffer(7) +
                       AsmCall("surface_create", {AsmNumber(64), AsmNumber(16)}, "surf") +
                       AsmCall("surface_set_target", {AsmVariable("surf")}) + AsmCall("draw_clear", {AsmNumber(0)}) +
                       AsmCall("draw_set_colour", {AsmNumber(kWhite)});
    for (const Way& way : ways) draw += way.code;
    // The last column: no texture, white.
    draw += Submit(7, AsmNumber(-1)) + AsmCall("surface_reset_target", {}) + AsmLog("push.s \"pixels\"\nconv.s.v\n");
    for (int c = 0; c <= 7; ++c)
        draw += AsmCall("surface_getpixel", {AsmVariable("surf"), AsmNumber(c * kColumn + 4), AsmNumber(8)}, "value") +
                AsmLog(AsmVariable("value"));
    // The texel sizes of the handle's texture (logged as their reciprocals), and its share of
    // the texture, which only a texture index has.
    for (const char* f : {"texture_get_texel_width", "texture_get_texel_height"})
        draw += AsmCall(f, {AsmVariable("tex")}, "value") + AsmLog(AsmNumber(1) + AsmVariable("value") + "div.v.v\n");
    draw += AsmCall("texture_get_width", {AsmVariable("tex")}, "value") + AsmLog(AsmVariable("value")) +
            AsmCall("game_end", {});
    const int32_t code = game.Code("ksc_Object_obj_draw_8_0", {"arguments"}, draw);
    std::string error;
    ASSERT_TRUE(game.Assemble(&error)) << error;

    kwdata::DataFileWriter& w = game.Writer();
    w.Header().windowWidth = 64;
    w.Header().windowHeight = 16;
    w.AddTexturePage(kwdata::TexturePage{0, RedPage()});
    w.AddPageEntry({0, 0, kPageWidth, kPageHeight, 0, 0, kPageWidth, kPageHeight, kPageWidth, kPageHeight, 0});
    kwdata::Sprite sprite;
    sprite.name = "spr_red";
    sprite.width = kPageWidth, sprite.height = kPageHeight;
    sprite.bboxRight = kPageWidth - 1, sprite.bboxBottom = kPageHeight - 1;
    sprite.frames = {0};
    w.AddSprite(sprite);
    w.AddShader(ExtraSamplerShader());
    kwdata::GameObject drawer;
    drawer.name = "obj_draw";
    drawer.events.push_back(kwdata::ObjectEvent{8, 0, {code}});
    kwdata::Room room;
    room.name = "start";
    room.width = 64, room.height = 16;
    room.instances.push_back(kwdata::RoomInstance{});
    room.instances.back().object = w.AddObject(drawer);
    w.AddRoom(room);

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(w, "texture.win"), "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // "pixels", a pixel of each column, the texel sizes' reciprocals, texture_get_width.
    std::vector<std::string> lines = LinesFrom(r.log, "pixels", ways.size() + 5);
    lines.resize(ways.size() + 5);
    for (size_t c = 0; c < ways.size(); ++c) EXPECT_EQ(lines[1 + c], "255") << ways[c].name << "\n" << r.log;
    const std::vector<std::string> rest(lines.begin() + 1 + static_cast<ptrdiff_t>(ways.size()), lines.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"16777215", "8", "4", "1"})) << r.log;
}

}  // namespace
