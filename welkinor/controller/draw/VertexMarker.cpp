// A vertex's mark in the pass. In "group" the vertex shows its group's badge (the frame of
// sGroups for its group, centred on it, drawn at once). Otherwise it gets a marker in the
// marker batch: under the brush an opaque black 8 × 8 square with a 6 × 6 square of the
// vertex's colour on it, else (while vertex points are shown) a black 6 × 6 square at alpha
// 0.35 with a 4 × 4 one of the colour, else nothing; either way the batch count grows by 12.
// A batch thus holds the markers of at most 83 vertices, 996 vertices, below the 1001 a 2-D
// primitive keeps: once the count reaches 1000 the batch is drawn and a new one opened.
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/controller/draw/VertexPassNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double pr_trianglelist = 4;
constexpr double c_black = 0;

// A square of half-size h around (x, y) as two triangles, six vertices from firstLine on:
// top left, top right, bottom left, then top right, bottom right, bottom left.
void Square(DrawFrame& f, double x, double y, double h, double colour, double alpha, int32_t firstLine) {
    const double corners[6][2] = {{x - h, y - h}, {x + h, y - h}, {x - h, y + h},
                                  {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
    int32_t line = firstLine;
    for (const auto& corner : corners) {
        f.trace.line = line++;
        Call(f.self, f.other, &f.call, pass::draw_vertex_color, corner[0], corner[1], colour, alpha);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void VertexPass_Mark(DrawFrame& f, double i, double colour) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = 701;
    if (EditModeIs(self, "group")) {
        f.trace.line = 702;
        Call(self, f.other, &f.call, fn::draw_sprite, spr::sGroups, Get(self, vertex_group, i),
             Get(self, vertex_x2d, i), Get(self, vertex_y2d, i));
        return;
    }
    const double x = Get(self, vertex_x2d, i);
    const double y = Get(self, vertex_y2d, i);
    f.trace.line = 704;
    if (ToIndex(Num(f.in_brush)) > 0) {
        Square(f, x, y, Num(f.marker_size) + 1, c_black, 1, 705);
        Square(f, x, y, Num(f.marker_core_size) + 1, colour, 1, 713);
    } else if (f.trace.line = 720, IsTrue(Get(self, display_points))) {
        Square(f, x, y, Num(f.marker_size), c_black, 0.35, 721);
        Square(f, x, y, Num(f.marker_core_size), colour, 1, 729);
    }
    f.trace.line = 737;
    Put(f.batch_vertices, Num(f.batch_vertices) + 12);
}

void VertexPass_BatchRestart(DrawFrame& f) {
    using namespace app;
    CInstance* self = f.self;
    f.trace.line = 739;
    if (!Compiled_GreaterEqualReal(Num(f.batch_vertices), 1000)) return;
    f.trace.line = 740;
    Put(f.batch_vertices, 12);
    f.trace.line = 741;
    Call(self, f.other, &f.call, pass::draw_primitive_end);
    VertexPass_OpenBatch(f, 742);
}

void VertexPass_OpenBatch(DrawFrame& f, int32_t line) {
    using namespace app;
    f.trace.line = line;
    Call(f.self, f.other, &f.call, pass::draw_primitive_begin, KW_LOCAL::pr_trianglelist);
    for (int32_t seed = 1; seed <= 3; ++seed) {
        f.trace.line = line + seed;
        Call(f.self, f.other, &f.call, pass::d3d_vertex_colour, 0, 0, 0, 0, 0);
    }
}
