// Section 31, the selection markers: every selected vertex deeper than pick_depth, in any
// layer, gets a 12 × 12 square of the marker image centred on its rounded screen point, one
// texel a pixel (the top-left 12 × 12 of the 16 × 16 image): bg_selectedTex while vertex
// points are shown, bg_selectedTex2 while they are not. None in "group", whose badges show the
// groups instead, nor while the selection display is off (its whole part below 1). The
// markers go in textured batches of at most 83 (each opened with three empty vertices into the
// 3-D list); every selected vertex is also put through convert_3d, whose results go unused.
// An entry naming no vertex of the mesh is passed over.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexIndex.h"
#include "welkinor/controller/draw/VertexPassNames.h"
#include "welkinor/geometry/GeometryScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double pr_trianglelist = 4;
constexpr double c_white = 16777215;
constexpr double bg_selectedTex = 1;
constexpr double bg_selectedTex2 = 2;

// Opens a marker batch with the image display_points chooses, from `line` on: the choice, the
// batch, and three empty vertices into the 3-D list.
void OpenBatch(DrawFrame& f, int32_t line) {
    CInstance* self = f.self;
    CompiledLocal texture;
    f.trace.line = line;
    Call(self, f.other, &texture, pass::background_get_texture,
         IsTrue(Get(self, display_points)) ? bg_selectedTex : bg_selectedTex2);
    f.trace.line = line + 1;
    DynValue kind = DynValue_Real(pr_trianglelist);
    CallValues(self, f.other, &f.call, fn::draw_primitive_begin_texture, &kind, static_cast<DynValue*>(&texture));
    for (int32_t seed = 2; seed <= 4; ++seed) {
        f.trace.line = line + seed;
        Call(self, f.other, &f.call, pass::d3d_vertex_texture_colour, 0, 0, 0, 0, 0, 0, 0);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section31_SelectionMarkers(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = 1212;
    if (EditModeIs(self, "group") || ToIndex(Get(self, display_selection)) < 1) return;
    OpenBatch(f, 1213);
    f.trace.line = 1218;
    Put(f.batch_vertices, 12);
    for (double i = 0;; i += 1) {
        f.trace.line = 1220;
        if (!Lt(i, Get(self, num_selected_vertices))) break;
        f.trace.line = 1221;
        const double v = Get(self, selected_vertex, i);
        if (!NamesAVertex(self, v)) continue;
        f.trace.line = 1222;
        CallScript(ksc_Script_convert_3d, self, f.other, &f.call, Get(self, vertex_x, v), Get(self, vertex_y, v),
                   Get(self, vertex_z, v));
        f.trace.line = 1223;
        if (!Gt(Get(self, vertex_d2d, v), Num(f.pick_depth))) continue;
        f.trace.line = 1224;
        const double x = CallReal(self, f.other, &f.call, fn::round, Get(self, vertex_x2d, v));
        f.trace.line = 1225;
        const double y = CallReal(self, f.other, &f.call, fn::round, Get(self, vertex_y2d, v));
        const double s = Num(f.marker_size) + 3;
        const double corners[6][4] = {{x - s, y - s, 0, 0},       {x + s, y - s, 0.75, 0}, {x - s, y + s, 0, 0.75},
                                      {x + s, y - s, 0.75, 0},    {x + s, y + s, 0.75, 0.75},
                                      {x - s, y + s, 0, 0.75}};
        int32_t line = 1227;
        for (const auto& c : corners) {
            f.trace.line = line++;
            Call(self, f.other, &f.call, fn::draw_vertex_texture_color, c[0], c[1], c[2], c[3], c_white, 1);
        }
        f.trace.line = 1234;
        Put(f.batch_vertices, Num(f.batch_vertices) + 12);
        f.trace.line = 1235;
        if (Compiled_GreaterEqualReal(Num(f.batch_vertices), 1000)) {
            f.trace.line = 1236;
            Put(f.batch_vertices, 12);
            f.trace.line = 1237;
            Call(self, f.other, &f.call, pass::draw_primitive_end);
            OpenBatch(f, 1238);
        }
    }
    f.trace.line = 1258;
    Call(self, f.other, &f.call, pass::draw_primitive_end);
}
