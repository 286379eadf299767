// Section 22, the delete brush on triangles ("delete", the pointer off the toolbar): every
// triangle whose first corner lies in the current layer, whose corners are all in front of the
// camera, that runs clockwise on the screen and that the brush circle around the pointer
// touches. With the left button up each is shown filled with bgFillTex at half alpha, the
// texture fixed to the screen (one repeat per 64 pixels); with it held each is removed, and
// with it every side's edge that no triangle uses any more. Vertices stay: the vertex pass
// marks those under the brush for the removal after it. Whether a triangle goes does not depend
// on the removals before it, so the triangles are found first and removed together, as removing
// each in turn would leave the tables.
//
// The 2-D list holds 1001 vertices, so at most 333 triangles show; further ones are not sent.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DeleteNames.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/ScreenReach.h"
#include "welkinor/controller/draw/VertexPassNames.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/TriangleBatchRemoval.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kFunctions[] = {&pass::texture_set_repeat, nullptr};
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kDeleteNames(nullptr, Functions);

constexpr double kMostShown = 333;

// A corner: its vertex and screen point.
struct Corner {
    double v, x, y;
};

// Vertex v with its screen point, read from `line` on.
Corner PointOf(DrawFrame& f, double v, int32_t line) {
    f.trace.line = line;
    const double x = Get(f.self, vertex_x2d, v);
    f.trace.line = line + 1;
    return {v, x, Get(f.self, vertex_y2d, v)};
}

// circle_triangle of the brush circle around the pointer and triangles' screen images, in turn.
// Of an image that lies out of the brush's reach (ScreenReach.h) only the first test is made,
// whether the pointer lies in it: the measures of its sides would find none within the radius.
// They leave their nearest point in x0 and y0, so the last of them is made when another measure
// follows or at Finish, and those hold what measuring every side would have left.
class BrushTouch {
public:
    BrushTouch(DrawFrame& f, double mx, double my) : m_F(f), m_X(mx), m_Y(my) {}
    bool Touches(double radius, const Corner& a, const Corner& b, const Corner& c) {
        DrawFrame& f = m_F;
        const double xs[3] = {a.x, b.x, c.x}, ys[3] = {a.y, b.y, c.y};
        if (!ScreenReach_Beyond(m_X, m_Y, xs, ys, 3, radius)) {
            Finish();
            return IsTrue(CallScript(ksc_Script_circle_triangle, f.self, f.other, &f.call, m_X, m_Y, radius, a.x, a.y,
                                     b.x, b.y, c.x, c.y));
        }
        if (IsTrue(CallReal(f.self, f.other, &f.call, fn::point_in_triangle, m_X, m_Y, a.x, a.y, b.x, b.y, c.x, c.y))) {
            return true;
        }
        m_Unmeasured = true;
        m_Last[0] = c.x, m_Last[1] = c.y, m_Last[2] = a.x, m_Last[3] = a.y;
        return false;
    }
    void Finish() {
        if (!m_Unmeasured) return;
        m_Unmeasured = false;
        CallScript(ksc_Script_point_line_distance, m_F.self, m_F.other, &m_F.call, m_X, m_Y, m_Last[0], m_Last[1],
                   m_Last[2], m_Last[3], 1);
    }

private:
    DrawFrame& m_F;
    double m_X, m_Y;
    bool m_Unmeasured = false;
    double m_Last[4] = {};
};

// The side's edge goes when no triangle uses it any more: its triangle list is then three -1s.
// The list's length alone does not tell: an edge that three triangles still use (the fill tool
// lets a side gather more than two) answers three entries too, so the first entry decides.
void DropFreeEdge(DrawFrame& f, const Corner& p, const Corner& q, int32_t line) {
    CInstance* self = f.self;
    f.trace.line = line;
    const double e = Compiled_Real(CallScript(ksc_Script_vertices_get_line, self, f.other, &f.call, p.v, q.v));
    f.trace.line = line + 1;
    if (Compiled_EqualReal(e, -1)) return;
    CompiledLocal tris;
    CallScript(ksc_Script_edge_get_triangles, self, f.other, &tris, e);
    if (Compiled_NotEqualReal(At(&tris, 0.0), -1)) return;
    f.trace.line = line + 2;
    CallScript(ksc_Script_edge_destroy, self, f.other, &f.call, e);
}

// The triangles under the held brush go, each with its sides' edges that no triangle uses any
// more: together where the tables allow, else one by one (each removal lowers the rows above it).
void Remove(DrawFrame& f, const std::vector<SkyMeshRemovedTriangle>& removed) {
    CInstance* self = f.self;
    if (removed.empty()) return;
    if (!SkyMesh_RemoveTrianglesWithFreeSides(self, removed)) {
        double gone = 0;
        for (const SkyMeshRemovedTriangle& r : removed) {
            f.trace.line = 659;
            CallScript(ksc_Script_triangle_destroy, self, f.other, &f.call, r.row - gone);
            gone += 1;
            const Corner a{r.corners[0], 0, 0};
            const Corner b{r.corners[1], 0, 0};
            const Corner c{r.corners[2], 0, 0};
            DropFreeEdge(f, a, b, 661);
            DropFreeEdge(f, b, c, 664);
            DropFreeEdge(f, c, a, 667);
        }
    }
    f.trace.line = 670;
    Set(self, undo_worthy, 1);
}

void Show(DrawFrame& f, const Corner& c) {
    Call(f.self, f.other, &f.call, fn::draw_vertex_texture_color, c.x, c.y, c.x * 0.015625, c.y * 0.015625, 16777215,
         0.5);
}

}  // namespace KW_LOCAL
}  // namespace

void Section22_DeleteBrush(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    CInstance* other = f.other;
    const Input in{self, other, &f.call};
    f.trace.line = 635;
    if (!EditModeIs(self, "delete") || IsTrue(Get(self, mouse_over_tools))) return;
    f.trace.line = 637;
    Call(self, other, &f.call, pass::texture_set_repeat, 1);
    f.trace.line = 638;
    const double texture = CallReal(self, other, &f.call, pass::background_get_texture, 0);
    Call(self, other, &f.call, fn::draw_primitive_begin_texture, 4, texture);
    for (int32_t line = 639; line <= 641; ++line) {
        f.trace.line = line;
        Call(self, other, &f.call, pass::d3d_vertex_texture_colour, 0, 0, 0, 0, 0, 0, 0);
    }

    const double mx = BuiltinReal(self, bv::mouse_x);
    const double my = BuiltinReal(self, bv::mouse_y);
    double shown = 0;
    std::vector<SkyMeshRemovedTriangle> removed;
    BrushTouch touch(f, mx, my);
    for (double t = 0;; t += 1) {
        f.trace.line = 642;
        if (!Lt(t, Get(self, num_triangles))) break;
        f.trace.line = 643;
        const double va = Get2(self, triangle_v, t, 0);
        f.trace.line = 644;
        if (!Eq(Get(self, vertex_layer, va), Get(self, current_layer))) continue;
        const Corner a = PointOf(f, va, 645);
        f.trace.line = 648;
        const Corner b = PointOf(f, Get2(self, triangle_v, t, 1), 649);
        f.trace.line = 652;
        const Corner c = PointOf(f, Get2(self, triangle_v, t, 2), 653);
        f.trace.line = 655;
        if (!Compiled_GreaterReal(Get(self, vertex_d2d, a.v), 0) || !Compiled_GreaterReal(Get(self, vertex_d2d, b.v), 0) ||
            !Compiled_GreaterReal(Get(self, vertex_d2d, c.v), 0)) {
            continue;
        }
        f.trace.line = 656;
        if (!Compiled_LessReal(
                CallReal(self, other, &f.call, fn::dot_product, b.x - a.x, b.y - a.y, -(c.y - a.y), c.x - a.x), 0)) {
            continue;
        }
        f.trace.line = 657;
        if (!touch.Touches(Get(self, brush_radius), a, b, c)) continue;
        f.trace.line = 658;
        if (in.Button(mb_left)) {
            f.trace.line = 659;
            removed.push_back({t, {a.v, b.v, c.v}});
        } else if (shown < kMostShown) {
            f.trace.line = 672;
            Show(f, a);
            f.trace.line = 673;
            Show(f, b);
            f.trace.line = 674;
            Show(f, c);
            shown += 1;
        }
    }
    f.trace.line = 657;
    touch.Finish();
    Remove(f, removed);
    f.trace.line = 679;
    Call(self, other, &f.call, pass::draw_primitive_end);
}
