// Vertex buffers in compiled games that kilnrun runs: release mode (ksc_release_mode) binds the
// unchecked vertex builders and switching it off binds the checked ones again; and a vertex
// format without a position is drawn by a shader that places its vertices by another element.
// Every game runs -headless and ends after its room's creation code; its graphics are drawn
// off-screen and read back from a surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"

namespace {
namespace KW_LOCAL {

// Plays a game of one room whose creation code is `code`, -headless.
class VertexBuilderGame : public KilnRunProcess {
protected:
    RunResult Play(const std::string& code, const std::vector<kwdata::Shader>& shaders = {}) {
        games::GameBuilder game("vertex builders", games::GameSettings{});
        for (const kwdata::Shader& s : shaders) game.Writer().AddShader(s);
        game.Room("start", {}, games::Ksc(code));
        return Run(KILNRUN_PATH,
                   {"-game", Write(game, "vertex.win"), "-headless", "-output", log_, "-debugoutput", log_});
    }
};

// The format {position, colour, texture coordinate} (offsets 0, 8, 12, stride 20) and buffers
// in it: buf begun on nothing yet, done ended on three vertices, frozen frozen, gone deleted.
const char* const kBuffers = R"(
vertex_format_begin()
vertex_format_add_position()
vertex_format_add_colour()
vertex_format_add_textcoord()
fmt = vertex_format_end()
buf = vertex_create_buffer()
done = vertex_create_buffer()
vertex_begin(done, fmt)
repeat (3) { vertex_position(done, 1, 2); vertex_colour(done, c_red, 1); vertex_texcoord(done, 0, 0) }
vertex_end(done)
frozen = vertex_create_buffer()
vertex_begin(frozen, fmt)
vertex_position(frozen, 1, 2); vertex_colour(frozen, c_red, 1); vertex_texcoord(frozen, 0, 0)
vertex_end(frozen)
vertex_freeze(frozen)
gone = vertex_create_buffer()
vertex_delete_buffer(gone)
)";

// What the checks refuse, each with the fatal error it gets with checks on. With checks off the
// same code goes on: an unchecked writer appends its value whatever the format says, and what
// it cannot reach without touching memory that is not the buffer's (no buffer, a frozen one,
// one never begun) it leaves alone, as vertex_submit and vertex_freeze do.
struct Refused {
    const char* what;
    const char* code;
    const char* fatal;
};

// Every writer on a buffer that does not exist: all of them go on with checks off.
const char* const kEveryWriterOnNoBuffer = R"(
vertex_position(99, 1, 2)
vertex_position_3d(99, 1, 2, 3)
vertex_colour(99, c_red, 1)
vertex_argb(99, 255)
vertex_texcoord(99, 0, 1)
vertex_normal(99, 0, 0, 1)
vertex_float1(99, 1)
vertex_float2(99, 1, 2)
vertex_float3(99, 1, 2, 3)
vertex_float4(99, 1, 2, 3, 4)
vertex_ubyte4(99, 1, 2, 3, 4)
)";

const Refused kRefused[] = {
    {"a vertex ended early", "vertex_begin(buf, fmt)\nvertex_position(buf, 1, 2)\nvertex_end(buf)\n",
     "vertex_end: Must finish writing vertex before end."},
    {"every writer on a buffer that does not exist", kEveryWriterOnNoBuffer,
     "VERTEX BUILDER: Illegal vertex buffer specified."},
    {"a writer on a deleted buffer", "vertex_colour(gone, c_red, 1)\n", "VERTEX BUILDER: Illegal vertex buffer specified."},
    {"a writer on a frozen buffer", "vertex_texcoord(frozen, 0, 1)\n", "VERTEX BUILDER: Illegal vertex buffer specified."},
    {"a writer on a buffer never begun", "vertex_normal(buf, 0, 0, 1)\n",
     "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
    {"an element the format does not have", "vertex_begin(buf, fmt)\nvertex_normal(buf, 0, 0, 1)\n",
     "VERTEX BUILDER: Vertex format does not contain selected type.\n\n"},
    {"an element written twice", "vertex_begin(buf, fmt)\nvertex_float2(buf, 1, 2)\nvertex_float2(buf, 3, 4)\nvertex_float2(buf, 5, 6)\n",
     "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"},
    {"a value that is not a number", "vertex_begin(buf, fmt)\nvertex_position(buf, \"left\", 2)\n",
     "VERTEX BUILDER: Illegal argument type"},
    {"a value that is an array", "arr[0] = 1\nvertex_begin(buf, fmt)\nvertex_position(buf, arr, 2)\n",
     "VERTEX BUILDER: Illegal argument type"},
    {"a buffer that is not a number", "vertex_ubyte4(\"buf\", 1, 2, 3, 4)\n", "VERTEX BUILDER: Illegal argument type"},
    {"vertex_submit of a buffer that does not exist", "vertex_submit(99, pr_trianglelist, -1)\n",
     "vertex_submit: Illegal vertex buffer specified."},
    {"vertex_submit of a primitive type that is an array", "arr[0] = 4\nvertex_submit(done, arr, -1)\n",
     "vertex_submit: Illegal argument type"},
    {"vertex_submit of a triangle fan", "vertex_submit(done, pr_trianglefan, -1)\n", "vertex_submit: Primitive type error."},
    {"vertex_submit of a buffer never ended", "vertex_submit(buf, pr_trianglelist, -1)\n",
     "vertex_submit: Must finish with vertex_end() before submitting."},
    {"vertex_freeze of a deleted buffer", "vertex_freeze(gone)\n", "vertex_freeze: Illegal vertex buffer specified."},
    {"vertex_freeze of a frozen buffer", "vertex_freeze(frozen)\n", "vertex_freeze: Illegal vertex buffer specified."},
    {"vertex_freeze of a buffer being written", "vertex_begin(buf, fmt)\nvertex_freeze(buf)\n",
     "vertex_freeze: must end the vertex builder first"},
};

TEST_F(VertexBuilderGame, ReleaseModeLetsWhatTheChecksRefuseGoOnAndSwitchingItOffRefusesItAgain) {
    for (const Refused& c : kRefused) {
        SCOPED_TRACE(c.what);
        const std::string code = std::string(kBuffers) + "ksc_release_mode(1)\n" + c.code +
                                 "show_debug_message(\"went on with checks off\")\n" + "ksc_release_mode(0)\n" + c.code +
                                 "show_debug_message(\"went on with checks on\")\n";
        const RunResult r = Play(code);
        EXPECT_EQ(r.exitCode, 1) << r.log;
        EXPECT_NE(r.log.find("went on with checks off\n"), std::string::npos) << r.log;
        EXPECT_EQ(r.log.find("went on with checks on"), std::string::npos) << r.log;
        const size_t at = r.log.find("ERROR!!! :: ");
        ASSERT_NE(at, std::string::npos) << r.log;
        EXPECT_NE(r.log.find(std::string(c.fatal) + "\n", at), std::string::npos) << r.log;
    }
}

// With checks off the writers append in the order they are called, whatever the format says,
// and count a vertex for each element count of values; the block grows by half its size plus a
// vertex before a value would pass its end. A vertex left unfinished is not counted, and
// vertex_end takes the buffer as it is.
TEST_F(VertexBuilderGame, UncheckedWritersAppendInTheOrderCalledAndGrowTheBlockFirst) {
    const std::string code = std::string(kBuffers) + R"(
ksc_release_mode(1)
vertex_delete_buffer(buf)
buf = vertex_create_buffer_ext(256)
vertex_begin(buf, fmt)
vertex_texcoord(buf, 0.5, 0.25)
vertex_colour(buf, c_red, 1)
vertex_position(buf, 3, 4)
repeat (12) { vertex_position(buf, 1, 2); vertex_colour(buf, c_red, 1); vertex_texcoord(buf, 0, 0) }
vertex_position(buf, 5, 6)
vertex_end(buf)
show_debug_message("vertices " + string(vertex_get_number(buf)))
show_debug_message("block " + string(vertex_get_buffer_size(buf)))
out = buffer_create_from_vertex_buffer(buf, 0, 1)
show_debug_message("bytes " + string(buffer_get_size(out)))
show_debug_message("first " + string(buffer_peek(out, 0, 8)) + " " + string(buffer_peek(out, 4, 8)) + " "
                   + string(buffer_peek(out, 8, 5)) + " " + string(buffer_peek(out, 12, 8)) + " "
                   + string(buffer_peek(out, 16, 8)))
wide = vertex_create_buffer_ext(256)
vertex_begin(wide, fmt)
repeat (17) { vertex_float4(wide, 1, 2, 3, 4) }
show_debug_message("wide block " + string(vertex_get_buffer_size(wide)))
)";
    const RunResult r = Play(code);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // 13 whole vertices of 20 bytes: the value at 252 to 260 passed 256 bytes, which grew by
    // 128 + 20. The first vertex holds its values in the order written: u, v, the colour (red,
    // opaque: 0xFFFF0000), x, y.
    EXPECT_NE(r.log.find("vertices 13\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("block 404\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("bytes 260\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("first 0.50 0.25 4294901760 3 4\n"), std::string::npos) << r.log;
    // Sixteen values of 16 bytes fill 256 bytes; the seventeenth grows the block first.
    EXPECT_NE(r.log.find("wide block 404\n"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
}

// A picture of a w x h surface read back in the game: a line per row, '#' for the colour
// `lit`, '.' for black, '?' for anything else.
std::string ReadBack(const std::string& surface, int w, int h, const std::string& name, int lit) {
    return "show_debug_message(\"" + name + "\")\nfor (yy = 0; yy < " + std::to_string(h) +
           "; yy++) {\n  row = \"\"\n  for (xx = 0; xx < " + std::to_string(w) + "; xx++) {\n" +
           "    p = surface_getpixel(" + surface + ", xx, yy)\n" +
           "    if p == " + std::to_string(lit) + " { row += \"#\" } else { if p == 0 { row += \".\" } else { row += \"?\" } }\n" +
           "  }\n  show_debug_message(row)\n}\n";
}

// The rows of a w x h picture with the pixels x0 <= x < x1, y0 <= y < y1 lit.
std::vector<std::string> Picture(int w, int h, int x0, int y0, int x1, int y1) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += x >= x0 && x < x1 && y >= y0 && y < y1 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// With checks off a triangle fan is drawn: the fan of the square (4, 4)-(12, 12).
TEST_F(VertexBuilderGame, ATriangleFanIsDrawnWithChecksOff) {
    const std::string code = std::string(kBuffers) + R"(
ksc_release_mode(1)
fan = vertex_create_buffer()
vertex_begin(fan, fmt)
vertex_position(fan, 4, 4); vertex_colour(fan, c_white, 1); vertex_texcoord(fan, 0, 0)
vertex_position(fan, 12, 4); vertex_colour(fan, c_white, 1); vertex_texcoord(fan, 0, 0)
vertex_position(fan, 12, 12); vertex_colour(fan, c_white, 1); vertex_texcoord(fan, 0, 0)
vertex_position(fan, 4, 12); vertex_colour(fan, c_white, 1); vertex_texcoord(fan, 0, 0)
vertex_end(fan)
surf = surface_create(16, 16)
surface_set_target(surf)
draw_clear(c_black)
vertex_submit(fan, pr_trianglefan, -1)
surface_reset_target()
)" + ReadBack("surf", 16, 16, "fan", 0xFFFFFF);
    const RunResult r = Play(code);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    std::vector<std::string> rows = LinesFrom(r.log, "fan", 17);
    ASSERT_EQ(rows.size(), 17u) << r.log;
    rows.erase(rows.begin());
    // A room coordinate c lands at c - 0.5 on the surface: the pixels 4 to 11 both ways.
    EXPECT_EQ(rows, Picture(16, 16, 4, 4, 12, 12)) << r.log;
}

// A shader whose vertices take their place from a three-float texture coordinate.
kwdata::Shader PlacedByTexcoord() {
    kwdata::Shader s;
    s.name = "sh_by_texcoord";
    s.attributes = {"in_TextureCoord", "in_Colour"};
    s.glslVertex = "attribute vec3 in_TextureCoord;\nattribute vec4 in_Colour;\nvarying vec4 v_vColour;\n"
                   "uniform mat4 kw_Matrices[5];\n"
                   "void main() { gl_Position = kw_Matrices[4] * vec4(in_TextureCoord, 1.0); v_vColour = in_Colour; }\n";
    s.glslFragment = "precision mediump float;\nvarying vec4 v_vColour;\nvoid main() { gl_FragColor = v_vColour; }\n";
    return s;
}

// The two triangles of the square (x, y)-(x + 24, y + 24) in the buffer, each vertex its place
// as three floats and the colour c, with a position (0, 0) after them when the format has one.
std::string Quad(const std::string& buffer, int x, int y, bool withPosition) {
    std::string code;
    for (auto [cx, cy] : {std::pair{x, y}, {x + 24, y}, {x, y + 24}, {x + 24, y}, {x + 24, y + 24}, {x, y + 24}}) {
        code += "vertex_float3(" + buffer + ", " + std::to_string(cx) + ", " + std::to_string(cy) + ", 0)\n";
        code += "vertex_colour(" + buffer + ", c, 1)\n";
        if (withPosition) code += "vertex_position(" + buffer + ", 0, 0)\n";
    }
    return code;
}

// A 34 x 30 surface of that name cleared black with the drawing on it.
std::string OnSurface(const std::string& name, const std::string& drawing) {
    return name + " = surface_create(34, 30)\nsurface_set_target(" + name + ")\ndraw_clear(c_black)\n" + drawing +
           "surface_reset_target()\n";
}

// A format without a position draws under a shader that never reads one exactly as the same
// data with an unused position added; without a shader nothing gives its vertices a place, so
// it draws nothing and the log says so once.
TEST_F(VertexBuilderGame, AFormatWithoutAPositionIsDrawnByAShaderThatPlacesItsVertices) {
    constexpr int kColour = 0x4080C0;  // as scripts give colours: red in the low byte
    const std::string code = "c = " + std::to_string(kColour) + R"(
vertex_format_begin()
vertex_format_add_custom(3, 4)
vertex_format_add_colour()
bare = vertex_format_end()
vertex_format_begin()
vertex_format_add_custom(3, 4)
vertex_format_add_colour()
vertex_format_add_position()
positioned = vertex_format_end()
a = vertex_create_buffer()
vertex_begin(a, bare)
)" + Quad("a", 5, 3, false) + "vertex_end(a)\nb = vertex_create_buffer()\nvertex_begin(b, positioned)\n" +
                             Quad("b", 5, 3, true) + "vertex_end(b)\n" +
                             // Under the shader: the format without a position, then the one
                             // with an unused position.
                             OnSurface("bare", "shader_set(0)\nvertex_submit(a, pr_trianglelist, -1)\nshader_reset()\n") +
                             OnSurface("positioned", "shader_set(0)\nvertex_submit(b, pr_trianglelist, -1)\nshader_reset()\n") +
                             // No shader: drawn from the batch, then frozen.
                             OnSurface("unshaded", "vertex_submit(a, pr_trianglelist, -1)\ndraw_flush()\nvertex_freeze(a)\n"
                                                   "vertex_submit(a, pr_trianglelist, -1)\n") +
                             ReadBack("bare", 34, 30, "without a position", kColour) +
                             ReadBack("positioned", 34, 30, "with a position", kColour) +
                             ReadBack("unshaded", 34, 30, "without a shader", kColour);
    const RunResult r = Play(code, {PlacedByTexcoord()});
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // A room coordinate c lands at c - 0.5 on the surface, where pixel centres lie on whole
    // coordinates: the 24 x 24 pixels whose centres the square covers, 5 to 28 across and 3 to
    // 26 down.
    const std::vector<std::string> quad = Picture(34, 30, 5, 3, 29, 27);
    const std::vector<std::string> empty = Picture(34, 30, 0, 0, 0, 0);
    const struct {
        const char* name;
        const std::vector<std::string>& picture;
    } surfaces[] = {{"without a position", quad}, {"with a position", quad}, {"without a shader", empty}};
    for (const auto& s : surfaces) {
        std::vector<std::string> rows = LinesFrom(r.log, s.name, 31);
        ASSERT_EQ(rows.size(), 31u) << s.name << "\n" << r.log;
        rows.erase(rows.begin());
        EXPECT_EQ(rows, s.picture) << s.name << "\n" << r.log;
    }
    const std::string told =
        "GfxDevice: vertices whose format has no position are drawn only by a shader; without one they draw nothing\n";
    const size_t first = r.log.find(told);
    EXPECT_NE(first, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find(told, first + 1), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
