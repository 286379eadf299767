// Section 15, the dome's edges: in every frame the depth test switched off (for the rest of
// the frame) and the depth limit pick_depth = max(0, cam_dist - 100 - 60) that the vertex
// tools compare vertex_d2d with; then, while display_edges is on, one line list of the edges
// whose first vertex lies in current_layer, never scaled: with display_layers on each end in
// its vertex's colour plus 8421504 (128 added to every channel as one number, carries
// included) at alpha 0.5, with it off black at alpha 0.25. The list opens with a transparent
// line of no length at the origin. The vertices and the rows of edge_v are read from tables
// gathered in order before the list (DomeVertices.h).
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DomeVertices.h"
#include "welkinor/controller/draw/DrawFrame.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// d3d_vertex_colour of an edge's end v: its position, and in the layer colours (`layerColours`)
// vertex_color[v] + 8421504, else black, at `alpha`; the vertex read from the table where it
// holds it.
void EdgeEnd(DrawFrame& f, const DomeVertexTable& vertices, double v, bool layerColours, double alpha) {
    CInstance* self = f.self;
    if (const DomeVertex* p = vertices.Find(v)) {
        Call(self, f.other, &f.call, dome::d3d_vertex_colour, p->x, p->y, p->z,
             layerColours ? p->colour + 8421504 : 0.0, alpha);
        return;
    }
    Call(self, f.other, &f.call, dome::d3d_vertex_colour, Get(self, vertex_x, v), Get(self, vertex_y, v),
         Get(self, vertex_z, v), layerColours ? Get(self, vertex_color, v) + 8421504 : 0.0, alpha);
}

// The line list of the edges, its statements from `line` on (the second end of an edge at
// `secondEndLine`): the begin, the opening line, and for each edge of the current layer its two
// ends in the colours EdgeEnd gives.
void EdgeList(DrawFrame& f, int line, int secondEndLine, bool layerColours, double alpha) {
    CInstance* self = f.self;
    const DomeVertexTable& vertices = DomeVertices_Gather(self);
    const DomeRowTable<2>& edges = DomeVertices_GatherEdges(self);
    f.trace.line = line;
    Call(self, f.other, &f.call, dome::d3d_primitive_begin, dome::pr_linelist);
    f.trace.line = line + 1;
    Call(self, f.other, &f.call, dome::d3d_vertex_colour, 0, 0, 0, 0, 0);
    f.trace.line = line + 2;
    Call(self, f.other, &f.call, dome::d3d_vertex_colour, 0, 0, 0, 0, 0);
    f.trace.line = line + 3;
    for (double e = 0; Lt(e, Get(self, num_edges)); e += 1) {
        const double* row = edges.Find(e);
        f.trace.line = line + 6;
        const double p = row ? row[0] : Get2(self, edge_v, e, 0);
        f.trace.line = line + 7;
        const double q = row ? row[1] : Get2(self, edge_v, e, 1);
        f.trace.line = line + 8;
        const DomeVertex* first = vertices.Find(p);
        if (first ? first->inCurrentLayer : Eq(Get(self, vertex_layer, p), Get(self, current_layer))) {
            f.trace.line = line + 9;
            EdgeEnd(f, vertices, p, layerColours, alpha);
            f.trace.line = secondEndLine;
            EdgeEnd(f, vertices, q, layerColours, alpha);
        }
        f.trace.line = line + 3;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section15_Edges(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 520;
    Call(self, f.other, &f.call, dome::d3d_set_hidden, 0);
    f.trace.line = 521;
    Put(f.pick_depth, CallReal(self, f.other, &f.call, fn::max, 0, Get(self, cam_dist) - 100 - 60));
    f.trace.line = 522;
    if (!IsTrue(Get(self, display_edges))) return;
    f.trace.line = 525;
    if (IsTrue(Get(self, display_layers))) {
        KW_LOCAL::EdgeList(f, 526, 537, true, 0.5);
        f.trace.line = 540;
        Call(self, f.other, &f.call, dome::d3d_primitive_end);
        return;
    }
    KW_LOCAL::EdgeList(f, 542, 552, false, 0.25);
    f.trace.line = 555;
    Call(self, f.other, &f.call, dome::d3d_primitive_end);
}
