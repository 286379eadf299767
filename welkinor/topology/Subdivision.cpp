// triangle_subdivide(t) splits a triangle into three around its centroid; edge_subdivide(e)
// splits an edge at its midpoint and each triangle on it in two. The new vertex takes the
// editor's brush group and current layer; every changed triangle keeps its winding; the edges
// of the new sides are appended. A subdivision that the edge and triangle tables could not hold
// changes nothing and tells the user why.
#include <cmath>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// What the user is told of a subdivision that the edge and triangle tables could not hold.
constexpr const char* kRefused = "Nothing was subdivided";

// Appends a vertex at (x, y, z) with a colour, the brush group and the current layer. Its screen
// position stays 0 until the next frame projects it; writing it keeps the per-vertex tables in
// step, so that a removal before that frame finds a row to move.
double AppendVertex(CInstance* self, double x, double y, double z, double colour) {
    const double m = Get(self, num_vertices);
    Set(self, vertex_x, m, x);
    Set(self, vertex_y, m, y);
    Set(self, vertex_z, m, z);
    Set(self, vertex_x2d, m, 0);
    Set(self, vertex_y2d, m, 0);
    Set(self, vertex_d2d, m, 0);
    Set(self, vertex_color, m, colour);
    Set(self, vertex_group, m, Get(self, brush_group));
    Set(self, vertex_layer, m, Get(self, current_layer));
    Set(self, num_vertices, m + 1);
    return m;
}

// The side of f that links to t, preferring the one that joins p and q; -1 when none links to t.
double SideLinkingTo(CInstance* self, double f, double t, double p, double q) {
    double first = -1;
    for (double k = 0; k < 3; k += 1) {
        if (Ne(Get2(self, triangle_n, f, k), t)) continue;
        const double r = Get2(self, triangle_v, f, k);
        const double s = Get2(self, triangle_v, f, std::fmod(k + 1, 3));
        if ((Eq(r, p) && Eq(s, q)) || (Eq(r, q) && Eq(s, p))) return k;
        if (Compiled_EqualReal(first, -1)) first = k;
    }
    return first;
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_triangle_subdivide(CInstance* self, CInstance* other, DynValue* result, int argc,
                                        DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_triangle_subdivide", 1);
    CompiledLocal call;
    trace.line = 1;
    const double t = Arg(argc, args, 0);
    if (Compiled_LessReal(t, 0)) return result;
    if (!SkyMesh_RoomFor(self, other, kRefused, 3, 2)) return result;
    trace.line = 3;
    const double a = Get2(self, triangle_v, t, 0), b = Get2(self, triangle_v, t, 1), c = Get2(self, triangle_v, t, 2);
    const double f0 = Get2(self, triangle_n, t, 0), f1 = Get2(self, triangle_n, t, 1), f2 = Get2(self, triangle_n, t, 2);

    // The new vertex at the plain centroid, its colour the truncated mean of the corners'.
    trace.line = 6;
    const double x = ((Get(self, vertex_x, a) + Get(self, vertex_x, b)) + Get(self, vertex_x, c)) / 3;
    const double y = ((Get(self, vertex_y, a) + Get(self, vertex_y, b)) + Get(self, vertex_y, c)) / 3;
    const double z = ((Get(self, vertex_z, a) + Get(self, vertex_z, b)) + Get(self, vertex_z, c)) / 3;
    double channel[3];
    const CompiledNameRef* parts[3] = {&fn::color_get_red, &fn::color_get_green, &fn::color_get_blue};
    for (int i = 0; i < 3; ++i) {
        trace.line = 10 + i;
        const double sum = (CallReal(self, other, &call, *parts[i], Get(self, vertex_color, a)) +
                            CallReal(self, other, &call, *parts[i], Get(self, vertex_color, b))) +
                           CallReal(self, other, &call, *parts[i], Get(self, vertex_color, c));
        channel[i] = std::trunc(sum / 3);
    }
    trace.line = 13;
    const double colour = CallReal(self, other, &call, fn::make_color_rgb, channel[0], channel[1], channel[2]);
    const double m = AppendVertex(self, x, y, z, colour);

    trace.line = 15;
    const double T = Get(self, num_triangles);
    Set2(self, triangle_v, T, 0, m);
    Set2(self, triangle_v, T, 1, a);
    Set2(self, triangle_v, T, 2, b);
    Set2(self, triangle_n, T, 0, t);
    Set2(self, triangle_n, T, 1, f0);
    Set2(self, triangle_n, T, 2, T + 1);
    trace.line = 22;
    Set2(self, triangle_v, T + 1, 0, m);
    Set2(self, triangle_v, T + 1, 1, b);
    Set2(self, triangle_v, T + 1, 2, c);
    Set2(self, triangle_n, T + 1, 0, T);
    Set2(self, triangle_n, T + 1, 1, f1);
    Set2(self, triangle_n, T + 1, 2, t);
    trace.line = 29;
    Set2(self, triangle_v, t, 0, m);
    Set2(self, triangle_v, t, 1, c);
    Set2(self, triangle_v, t, 2, a);
    Set2(self, triangle_n, t, 0, T + 1);
    Set2(self, triangle_n, t, 1, f2);
    Set2(self, triangle_n, t, 2, T);
    Set(self, num_triangles, T + 2);

    // The outer triangles across the old sides (a, b) and (b, c) now face the new triangles.
    trace.line = 37;
    if (Compiled_NotEqualReal(f0, -1)) {
        const double k = SideLinkingTo(self, f0, t, a, b);
        if (Compiled_NotEqualReal(k, -1)) Set2(self, triangle_n, f0, k, T);
    }
    if (Compiled_NotEqualReal(f1, -1)) {
        const double k = SideLinkingTo(self, f1, t, b, c);
        if (Compiled_NotEqualReal(k, -1)) Set2(self, triangle_n, f1, k, T + 1);
    }

    trace.line = 45;
    SkyMesh_AppendEdge(self, m, a);
    SkyMesh_AppendEdge(self, m, b);
    SkyMesh_AppendEdge(self, m, c);
    return result;
}

DynValue* ksc_Script_edge_subdivide(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_edge_subdivide", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    if (Compiled_LessReal(e, 0)) return result;
    const double a = Get2(self, edge_v, e, 0);
    const double b = Get2(self, edge_v, e, 1);

    // Each triangle on the edge gains a half, and at most one new edge to its opposite corner;
    // the edge itself gains its second half.
    trace.line = 10;
    CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
    const double length = Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris));
    double halves = 0;
    for (double i = 0; Lt(i, length); i += 1) {
        if (Compiled_NotEqualReal(At(&tris, i), -1)) halves += 1;
    }
    if (!SkyMesh_RoomFor(self, other, KW_LOCAL::kRefused, halves + 1, halves)) return result;

    trace.line = 4;
    const double x = (Get(self, vertex_x, a) + Get(self, vertex_x, b)) / 2;
    const double y = (Get(self, vertex_y, a) + Get(self, vertex_y, b)) / 2;
    const double z = (Get(self, vertex_z, a) + Get(self, vertex_z, b)) / 2;
    const double colour =
        CallReal(self, other, &call, fn::merge_color, Get(self, vertex_color, a), Get(self, vertex_color, b), 0.5);
    const double m = KW_LOCAL::AppendVertex(self, x, y, z, colour);

    // Every triangle on the edge is split, however many there are.
    std::vector<double> touched;
    std::vector<double> around;
    for (double i = 0; Lt(i, length); i += 1) {
        const double t = At(&tris, i);
        if (Compiled_EqualReal(t, -1)) continue;
        trace.line = 14;
        const double v0 = Get2(self, triangle_v, t, 0), v1 = Get2(self, triangle_v, t, 1), v2 = Get2(self, triangle_v, t, 2);
        bool forward = true;
        double c = v2;
        if (Eq(v0, a) && Eq(v1, b)) {
            forward = true, c = v2;
        } else if (Eq(v0, b) && Eq(v1, a)) {
            forward = false, c = v2;
        } else if (Eq(v1, a) && Eq(v2, b)) {
            forward = true, c = v0;
        } else if (Eq(v1, b) && Eq(v2, a)) {
            forward = false, c = v0;
        } else if (Eq(v0, b) && Eq(v2, a)) {
            forward = true, c = v1;
        } else if (Eq(v0, a) && Eq(v2, b)) {
            forward = false, c = v1;
        }
        trace.line = 28;
        const double f0 = Get2(self, triangle_n, t, 0), f1 = Get2(self, triangle_n, t, 1), f2 = Get2(self, triangle_n, t, 2);
        const double T = Get(self, num_triangles);
        if (forward) {
            Set2(self, triangle_v, t, 0, a);
            Set2(self, triangle_v, t, 1, m);
            Set2(self, triangle_v, t, 2, c);
            Set2(self, triangle_v, T, 0, m);
            Set2(self, triangle_v, T, 1, b);
            Set2(self, triangle_v, T, 2, c);
        } else {
            Set2(self, triangle_v, t, 0, m);
            Set2(self, triangle_v, t, 1, a);
            Set2(self, triangle_v, t, 2, c);
            Set2(self, triangle_v, T, 0, b);
            Set2(self, triangle_v, T, 1, m);
            Set2(self, triangle_v, T, 2, c);
        }
        trace.line = 44;
        Set2(self, triangle_n, t, 1, T);
        Set2(self, triangle_n, T, 0, f0);
        Set2(self, triangle_n, T, 1, f1);
        Set2(self, triangle_n, T, 2, t);
        Set(self, num_triangles, T + 1);
        touched.push_back(t);
        touched.push_back(T);
        around.push_back(f0);
        around.push_back(f1);
        around.push_back(f2);
        // Two triangles with the same opposite corner share one new edge.
        trace.line = 50;
        SkyMesh_AddEdgeIfMissing(self, other, m, c);
    }
    trace.line = 52;
    Set2(self, edge_v, e, 1, m);
    SkyMesh_AppendEdge(self, m, b);

    // The rows written above carry the links of the whole triangle; rebuild them for the halves.
    trace.line = 55;
    if (!touched.empty()) SkyMesh_RelinkTriangles(self, touched, around);
    return result;
}
