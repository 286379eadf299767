// Section 13, the dome's faces: one triangle list of every face in its corners' colours at
// alpha 1, drawn while display_faces is on and always in "pipette" and "pipetteselect", whose
// colour picks read it back. With display_layers on every triangle is drawn, scaled about the
// dome's centre by 1 + 0.1 per layer its first corner lies above current_layer; with it off
// only the triangles whose first corner lies in current_layer, in place. The list opens with a
// black, fully transparent triangle at the origin, so it is never empty.
//
// The vertices and the rows of triangle_v are read from tables gathered in order before the list
// (DomeVertices.h).
//
// The section sets no depth state. From the second frame on the depth test is off here (the
// edges switch it off, and entering 3-D mode again keeps that), so where faces overlap the one
// later in the list shows.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DomeVertices.h"
#include "welkinor/controller/draw/DrawFrame.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// d3d_vertex_colour(vertex_x[v] × s, vertex_y[v] × s, vertex_z[v] × s, vertex_color[v], 1), the
// vertex read from the table where it holds it.
void FaceCorner(DrawFrame& f, const DomeVertexTable& vertices, double v, double s) {
    CInstance* self = f.self;
    if (const DomeVertex* p = vertices.Find(v)) {
        Call(self, f.other, &f.call, dome::d3d_vertex_colour, p->x * s, p->y * s, p->z * s, p->colour, 1);
        return;
    }
    Call(self, f.other, &f.call, dome::d3d_vertex_colour, Get(self, vertex_x, v) * s, Get(self, vertex_y, v) * s,
         Get(self, vertex_z, v) * s, Get(self, vertex_color, v), 1);
}

// The three corners of triangle i (its row of triangle_v from the table, where it holds it), the
// first (vertex `first`) sent at `line`, the second taken from triangle_v at line + 1 and sent at line + 2, the third at line + 3 and line + 4.
void TriangleCorners(DrawFrame& f, const DomeVertexTable& vertices, const double* row, double i, double first,
                     double s, int line) {
    f.trace.line = line;
    FaceCorner(f, vertices, first, s);
    for (int k = 1; k <= 2; ++k) {
        f.trace.line = line + 2 * k - 1;
        const double v = row ? row[k] : Get2(f.self, triangle_v, i, k);
        f.trace.line = line + 2 * k;
        FaceCorner(f, vertices, v, s);
    }
}

// vertex_layer[v], from the table where it holds v.
double LayerOf(CInstance* self, const DomeVertexTable& vertices, double v) {
    const DomeVertex* p = vertices.Find(v);
    return p ? p->layer : Get(self, vertex_layer, v);
}

// vertex_layer[v] == current_layer, by the value comparison.
bool InCurrentLayer(CInstance* self, const DomeVertexTable& vertices, double v) {
    const DomeVertex* p = vertices.Find(v);
    return p ? p->inCurrentLayer : Eq(Get(self, vertex_layer, v), Get(self, current_layer));
}

// d3d_vertex_colour(0, 0, 0, 0, 0) three times, at the given lines.
void ZeroTriangle(DrawFrame& f, int line) {
    for (int k = 0; k < 3; ++k) {
        f.trace.line = line + k;
        Call(f.self, f.other, &f.call, dome::d3d_vertex_colour, 0, 0, 0, 0, 0);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section13_Faces(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = 400;
    if (!(ToIndex(Get(self, display_faces)) > 0 || EditModeIs(self, "pipette") || EditModeIs(self, "pipetteselect"))) {
        return;
    }
    const DomeVertexTable& vertices = DomeVertices_Gather(self);
    const DomeRowTable<3>& triangles = DomeVertices_GatherTriangles(self);
    f.trace.line = 401;
    if (IsTrue(Get(self, display_layers))) {
        f.trace.line = 402;
        Call(self, f.other, &f.call, dome::d3d_primitive_begin, dome::pr_trianglelist);
        ZeroTriangle(f, 403);
        f.trace.line = 407;
        for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
            f.trace.line = 409;
            const double* row = triangles.Find(i);
            const double v = row ? row[0] : Get2(self, triangle_v, i, 0);
            f.trace.line = 411;
            const double s = (LayerOf(self, vertices, v) - Get(self, current_layer)) * 0.1 + 1;
            TriangleCorners(f, vertices, row, i, v, s, 412);
            f.trace.line = 407;
        }
        f.trace.line = 418;
        Call(self, f.other, &f.call, dome::d3d_primitive_end);
        return;
    }
    f.trace.line = 420;
    Call(self, f.other, &f.call, dome::d3d_primitive_begin, dome::pr_trianglelist);
    ZeroTriangle(f, 421);
    f.trace.line = 424;
    for (double i = 0; Lt(i, Get(self, num_triangles)); i += 1) {
        f.trace.line = 426;
        const double* row = triangles.Find(i);
        const double v = row ? row[0] : Get2(self, triangle_v, i, 0);
        f.trace.line = 427;
        if (InCurrentLayer(self, vertices, v)) TriangleCorners(f, vertices, row, i, v, 1, 428);
        f.trace.line = 424;
    }
    f.trace.line = 435;
    Call(self, f.other, &f.call, dome::d3d_primitive_end);
}
