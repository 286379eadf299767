// Section 32 (lines 1262-1309), the fill tool's overlay while "fill" is the tool and the pointer
// is off the toolbar. Each pick deeper than pick_depth gets a 10 × 10 black square with a 4 × 4
// white centre at its unrounded screen point (one triangle list, opened with three empty
// vertices into the 3-D list; every pick is also put through convert_3d, whose results go
// unused). One pick: a line from it to the pointer. Two: the triangle the next pick would make,
// with the pointer as its third corner, filled with bgFillTex tinted the room's background
// colour (texture coordinates the screen point / 64, so the tile stays put on the screen while
// the pointer moves) and outlined. The line and the outline take the current draw colour.
//
// A pick that names no vertex of the mesh any more (or that the list does not hold) gets no
// square, and no guide is drawn from it.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/FillPicks.h"
#include "welkinor/controller/draw/VertexPassNames.h"
#include "welkinor/geometry/GeometryScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double pr_trianglelist = 4;
constexpr double c_black = 0;
constexpr double c_white = 16777215;
constexpr double bgFillTex = 0;

// A square of half-size h around (x, y) as two triangles, from `line` on.
void Square(DrawFrame& f, double x, double y, double h, double colour, int32_t line) {
    const double corners[6][2] = {{x - h, y - h}, {x + h, y - h}, {x - h, y + h},
                                  {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    for (const auto& c : corners) {
        f.trace.line = line++;
        Call(f.self, f.other, &f.call, pass::draw_vertex_color, c[0], c[1], colour, 1);
    }
}

void PickSquares(DrawFrame& f) {
    CInstance* self = f.self;
    f.trace.line = 1264;
    Call(self, f.other, &f.call, pass::draw_primitive_begin, pr_trianglelist);
    for (int32_t line = 1265; line <= 1267; ++line) {
        f.trace.line = line;
        Call(self, f.other, &f.call, pass::d3d_vertex_colour, 0, 0, 0, 0, 0);
    }
    for (double i = 0;; i += 1) {
        f.trace.line = 1268;
        if (!Lt(i, Get(self, num_fill_v))) break;
        f.trace.line = 1269;
        if (!FillPick_NamesAVertex(self, i)) continue;
        const double v = Get(self, fill_v, i);
        f.trace.line = 1270;
        CallScript(ksc_Script_convert_3d, self, f.other, &f.call, Get(self, vertex_x, v), Get(self, vertex_y, v),
                   Get(self, vertex_z, v));
        f.trace.line = 1271;
        if (!Gt(Get(self, vertex_d2d, v), Num(f.pick_depth))) continue;
        f.trace.line = 1272;
        const double x = Get(self, vertex_x2d, v);
        f.trace.line = 1273;
        const double y = Get(self, vertex_y2d, v);
        Square(f, x, y, Num(f.marker_size), c_black, 1274);
        Square(f, x, y, Num(f.marker_core_size), c_white, 1280);
    }
    f.trace.line = 1287;
    Call(self, f.other, &f.call, pass::draw_primitive_end);
}

// The triangle from the two picks to the pointer, filled and outlined.
void TrianglePreview(DrawFrame& f, double v1, double v2) {
    CInstance* self = f.self;
    CInstance* other = f.other;
    f.trace.line = 1293;
    const double x1 = Get(self, vertex_x2d, v1);
    const double y1 = Get(self, vertex_y2d, v1);
    f.trace.line = 1294;
    const double x2 = Get(self, vertex_x2d, v2);
    const double y2 = Get(self, vertex_y2d, v2);
    const double mx = BuiltinReal(self, bv::mouse_x);
    const double my = BuiltinReal(self, bv::mouse_y);
    f.trace.line = 1296;
    Call(self, other, &f.call, fillguide::texture_set_repeat, 1);
    f.trace.line = 1297;
    CompiledLocal texture;
    Call(self, other, &texture, pass::background_get_texture, bgFillTex);
    DynValue kind = DynValue_Real(pr_trianglelist);
    CallValues(self, other, &f.call, fn::draw_primitive_begin_texture, &kind, static_cast<DynValue*>(&texture));
    const double tint = BuiltinReal(self, fillguide::background_colour);
    const double corners[3][2] = {{x1, y1}, {x2, y2}, {mx, my}};
    int32_t line = 1298;
    for (const auto& c : corners) {
        f.trace.line = line++;
        Call(self, other, &f.call, fillguide::draw_vertex_texture_colour, c[0], c[1], c[0] * 0.015625,
             c[1] * 0.015625, tint, 1);
    }
    f.trace.line = 1301;
    Call(self, other, &f.call, pass::draw_primitive_end);
    f.trace.line = 1302;
    Call(self, other, &f.call, fillguide::draw_triangle, x1, y1, x2, y2, mx, my, 1);
}

}  // namespace KW_LOCAL
}  // namespace

void Section32_FillOverlay(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 1262;
    if (!EditModeIs(self, "fill") || IsTrue(Get(self, mouse_over_tools))) return;
    f.trace.line = 1263;
    Put(f.marker_size, 5);
    KW_LOCAL::PickSquares(f);
    f.trace.line = 1289;
    if (Compiled_EqualReal(Get(self, num_fill_v), 1)) {
        f.trace.line = 1290;
        if (!FillPick_NamesAVertex(self, 0)) return;
        const double v = Get(self, fill_v, 0);
        Call(self, f.other, &f.call, fillguide::draw_line, Get(self, vertex_x2d, v), Get(self, vertex_y2d, v),
             BuiltinReal(self, bv::mouse_x), BuiltinReal(self, bv::mouse_y));
    } else if (f.trace.line = 1292, Compiled_EqualReal(Get(self, num_fill_v), 2)) {
        if (!FillPick_NamesAVertex(self, 0) || !FillPick_NamesAVertex(self, 1)) return;
        KW_LOCAL::TrianglePreview(f, Get(self, fill_v, 0), Get(self, fill_v, 1));
    }
}
