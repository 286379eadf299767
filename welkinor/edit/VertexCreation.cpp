// add_vertex: the create tool's new vertex at the dome point under the mouse. Where the mouse
// lies inside a triangle of the current layer as seen on the screen, that triangle is split
// into three around the new vertex, which takes the triangle's colour there blended with the
// left-button paint colour; elsewhere the vertex is added alone in the paint colour. A split
// that the edge and triangle tables could not hold is refused with a message (MeshLimit.h).
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

using ScreenPoint = DomeScreenPoint;

// The projections of the triangle scan, each as convert_3d makes it, with the camera read once;
// Finish leaves in x_2d, y_2d and d_2d the last one made, as convert_3d would have.
class Projections {
public:
    explicit Projections(CInstance* self) : m_Self(self), m_Camera(DomeProjection_Camera()) {}
    // Projects vertex v onto the screen; false when it lies behind the camera.
    bool Project(double v, ScreenPoint* p) {
        *p = m_Last = DomeProjection_Project(m_Camera, Get(m_Self, vertex_x, v), Get(m_Self, vertex_y, v),
                                             Get(m_Self, vertex_z, v));
        m_Made = true;
        return Compiled_GreaterReal(p->d, 0);
    }
    void Finish() {
        if (m_Made) DomeProjection_Store(m_Last);
        m_Made = false;
    }

private:
    CInstance* m_Self;
    DomeCamera m_Camera;
    ScreenPoint m_Last{};
    bool m_Made = false;
};

// A colour weight that is not finite (the corners A and B on one pixel, or C on the line
// through A and B, make its divisor 0) counts as 0.
double Weight(double w) { return std::isfinite(w) ? w : 0; }

// In triangle n, the first link to t becomes a link to u.
void Relink(CInstance* self, double n, double t, double u) {
    for (double k = 0; k < 3; k += 1) {
        if (Eq(Get2(self, triangle_n, n, k), t)) {
            Set2(self, triangle_n, n, k, u);
            return;
        }
    }
}

void SetTriangle(CInstance* self, double t, double a, double b, double c, double n0, double n1, double n2) {
    Set2(self, triangle_v, t, 0, a);
    Set2(self, triangle_v, t, 1, b);
    Set2(self, triangle_v, t, 2, c);
    Set2(self, triangle_n, t, 0, n0);
    Set2(self, triangle_n, t, 1, n1);
    Set2(self, triangle_n, t, 2, n2);
}

// The vertex at index num_vertices, at the mouse's dome point, in group 0 and the current
// layer (num_vertices is raised by the caller).
void WriteNewVertex(CInstance* self, double w, double color) {
    Set(self, vertex_x, w, Get(self, mouse_x3d));
    Set(self, vertex_y, w, Get(self, mouse_y3d));
    Set(self, vertex_z, w, Get(self, mouse_z3d));
    Set(self, vertex_color, w, color);
    Set(self, vertex_group, w, 0);
    Set(self, vertex_layer, w, Get(self, current_layer));
}

// Splits triangle t (corners a, b, c seen at A, B, C) at the mouse M.
void SplitTriangle(CInstance* self, CInstance* other, double t, double a, double b, double c, const ScreenPoint& A,
                   const ScreenPoint& B, const ScreenPoint& C, double mx, double my, StackTraceEntry& trace) {
    CompiledLocal call, inner;
    const double w = Get(self, num_vertices);
    const double T1 = Get(self, num_triangles);
    const double T2 = Get(self, num_triangles) + 1;

    // Colour weights in screen pixels: f the share of C, g the position between P and Q.
    trace.line = 24;
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double length = CallReal(self, other, &call, fn::sqrt, dx * dx + dy * dy);
    const double ux = dx / length, uy = dy / length;
    const double f = Weight(CallReal(self, other, &call, fn::dot_product, uy, -ux, mx - A.x, my - A.y) /
                            CallReal(self, other, &call, fn::dot_product, uy, -ux, C.x - A.x, C.y - A.y));
    trace.line = 28;
    const double px = (1 - f) * A.x + f * C.x, py = (1 - f) * A.y + f * C.y;
    const double qx = (1 - f) * B.x + f * C.x, qy = (1 - f) * B.y + f * C.y;
    const double g = Weight(CallReal(self, other, &call, fn::dot_product, ux, uy, mx - px, my - py) /
                            CallReal(self, other, &call, fn::dot_product, ux, uy, qx - px, qy - py));
    trace.line = 32;
    const double ab = CallReal(self, other, &inner, fn::merge_color, Get(self, vertex_color, a),
                               Get(self, vertex_color, b), g);
    const double k = CallReal(self, other, &call, fn::merge_color, ab, Get(self, vertex_color, c), f);
    trace.line = 33;
    WriteNewVertex(self, w,
                   CallReal(self, other, &call, fn::merge_color, k, Get(self, brush_color1), Get(self, brush_opacity1)));

    trace.line = 39;
    const double nbc = Get2(self, triangle_n, t, 1);
    const double nca = Get2(self, triangle_n, t, 2);
    trace.line = 41;
    Set2(self, triangle_v, t, 2, w);
    Set2(self, triangle_n, t, 1, T1);
    Set2(self, triangle_n, t, 2, T2);
    trace.line = 44;
    SetTriangle(self, T1, b, c, w, nbc, T2, t);
    if (Compiled_NotEqualReal(nbc, -1)) Relink(self, nbc, t, T1);
    Set(self, num_triangles, Get(self, num_triangles) + 1);
    trace.line = 52;
    SetTriangle(self, T2, c, a, w, nca, t, T1);
    if (Compiled_NotEqualReal(nca, -1)) Relink(self, nca, t, T2);
    Set(self, num_triangles, Get(self, num_triangles) + 1);
    trace.line = 60;
    SkyMesh_AppendEdge(self, a, w);
    SkyMesh_AppendEdge(self, b, w);
    SkyMesh_AppendEdge(self, c, w);
    trace.line = 63;
    Set(self, num_vertices, w + 1);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_add_vertex(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_add_vertex", 1);
    CompiledLocal call;
    trace.line = 1;
    const double d0 = CallReal(self, other, &call, fn::max, 0, (Get(self, cam_dist) - 100) - 60);
    const double mx = BuiltinReal(self, bv::mouse_x);
    const double my = BuiltinReal(self, bv::mouse_y);

    // The first triangle of the current layer wholly in front of the camera, not too near it,
    // whose screen image holds the mouse.
    trace.line = 3;
    Projections screen(self);
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        trace.line = 4;
        const double a = Get2(self, triangle_v, t, 0);
        const double b = Get2(self, triangle_v, t, 1);
        const double c = Get2(self, triangle_v, t, 2);
        if (Ne(Get(self, vertex_layer, a), Get(self, current_layer))) continue;
        trace.line = 9;
        ScreenPoint A, B, C;
        if (!screen.Project(a, &A)) continue;
        if (!screen.Project(b, &B)) continue;
        if (!screen.Project(c, &C)) continue;
        trace.line = 15;
        if (!(Gt(A.d, d0) || Gt(B.d, d0) || Gt(C.d, d0))) continue;
        trace.line = 17;
        if (!IsTrue(CallReal(self, other, &call, fn::point_in_triangle, mx, my, A.x, A.y, B.x, B.y, C.x, C.y))) continue;
        screen.Finish();
        // The split adds two triangles and three edges: a sky that would outgrow its tables
        // keeps its shape, and no vertex is added.
        trace.line = 19;
        if (!SkyMesh_RoomFor(self, other, "No vertex was added", 3, 2)) return result;
        SplitTriangle(self, other, t, a, b, c, A, B, C, mx, my, trace);
        return ReturnReal(result, 1);
    }

    screen.Finish();
    // Over empty sky: a lone vertex in the paint colour (its opacity does not apply).
    trace.line = 68;
    const double w = Get(self, num_vertices);
    WriteNewVertex(self, w, Get(self, brush_color1));
    Set(self, num_vertices, w + 1);
    return result;
}
