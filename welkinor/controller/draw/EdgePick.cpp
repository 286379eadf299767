// The edge tools' pick and highlight (see EdgePick.h).
#include "welkinor/controller/draw/EdgePick.h"

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/EdgeToolNames.h"
#include "welkinor/controller/draw/ScreenReach.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/link/LinkRecord.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

CompiledNameRef* const kFunctions[] = {&fn::edge::draw_line_width_colour, nullptr};
CompiledNameRef* const* Functions() { return kFunctions; }
const WelkinorLinkModule kEdgeToolNames(nullptr, Functions);

constexpr double c_white = 16777215;
constexpr double c_black = 0;

// An edge end in screen coordinates; d is the depth that Distance holds against pick_depth.
struct ScreenPoint {
    double x, y, d;
};

// Vertex v's screen position and depth in this frame's cache, at the lines `line` to `line` + 2.
ScreenPoint CachedPoint(DrawFrame& f, double v, int32_t line) {
    ScreenPoint p{};
    f.trace.line = line;
    p.x = Get(f.self, vertex_x2d, v);
    f.trace.line = line + 1;
    p.y = Get(f.self, vertex_y2d, v);
    f.trace.line = line + 2;
    p.d = Get(f.self, vertex_d2d, v);
    return p;
}

}  // namespace KW_LOCAL
}  // namespace

EdgePickPointer EdgePick_Pointer(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    return {BuiltinReal(f.self, bv::mouse_x), BuiltinReal(f.self, bv::mouse_y)};
}

// The pointer is read once here, so every edge of the pass is measured against the same position.
EdgePickPass::EdgePickPass(DrawFrame& f) : m_F(f), m_Pointer(EdgePick_Pointer(f)) {}

double EdgePickPass::Measure(double x1, double y1, double x2, double y2) {
    return Compiled_Real(app::CallScript(ksc_Script_point_line_distance, m_F.self, m_F.other, &m_F.call, m_Pointer.x,
                                    m_Pointer.y, x1, y1, x2, y2, 1));
}

// False means the edge is no candidate, and distance is left untouched. True means distance is
// either the script's measurement or, for an edge beyond limit, only the axis gap. A caller may
// therefore compare it with limit but not take it as exact.
bool EdgePickPass::Distance(double e, int32_t line, double limit, double& distance) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    DrawFrame& f = m_F;
    CInstance* self = f.self;
    f.trace.line = line;
    const double a = Get2(self, edge_v, e, 0);
    f.trace.line = line + 1;
    if (!Eq(Get(self, vertex_layer, a), Get(self, current_layer))) return false;
    const ScreenPoint p1 = CachedPoint(f, a, line + 3);
    f.trace.line = line + 6;
    const double b = Get2(self, edge_v, e, 1);
    const ScreenPoint p2 = CachedPoint(f, b, line + 7);
    f.trace.line = line + 11;
    // Both ends must be strictly deeper than pick_depth; one end exactly at it rules the edge out.
    if (!(Gt(p1.d, Num(f.pick_depth)) && Gt(p2.d, Num(f.pick_depth)))) return false;
    f.trace.line = line + 13;
    const double xs[2] = {p1.x, p2.x}, ys[2] = {p1.y, p2.y};
    if (ScreenReach_Beyond(m_Pointer.x, m_Pointer.y, xs, ys, 2, limit)) {
        distance = ScreenReach_AxisGap(m_Pointer.x, m_Pointer.y, xs, ys, 2);
        m_LastUnmeasured = true;
        // The ends are kept so that Finish can still make the measurement skipped here.
        m_Last[0] = p1.x, m_Last[1] = p1.y, m_Last[2] = p2.x, m_Last[3] = p2.y;
        return true;
    }
    // A measured edge cancels an earlier skipped one; an edge rejected above leaves the flag as it
    // was.
    m_LastUnmeasured = false;
    distance = Measure(p1.x, p1.y, p2.x, p2.y);
    return true;
}

// Makes up the script call if the last edge that passed the tests was not measured. The result is
// dropped, so only what the call leaves behind counts.
void EdgePickPass::Finish(int32_t line) {
    if (!m_LastUnmeasured) return;
    m_F.trace.line = line;
    Measure(m_Last[0], m_Last[1], m_Last[2], m_Last[3]);
    m_LastUnmeasured = false;
}

void EdgePick_Nearest(DrawFrame& f, int32_t line) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = line;
    // With a brush_radius of 20 the search starts at 21: an edge at 20.5 is still picked, one at
    // 21 is not.
    Put(f.best_distance, Get(self, brush_radius) + 1);
    f.trace.line = line + 1;
    Put(f.best_edge, -1);
    EdgePickPass pass(f);
    for (double e = 0; f.trace.line = line + 2, Lt(e, Get(self, num_edges)); e += 1) {
        double distance = 0;
        // The best distance so far is the limit, so the nearer the best edge, the more edges skip
        // the script call.
        if (!pass.Distance(e, line + 4, Num(f.best_distance), distance)) continue;
        f.trace.line = line + 18;
        // The comparison is strict, so of two equally near edges the lower number stays.
        if (Lt(distance, Num(f.best_distance))) {
            f.trace.line = line + 20;
            Put(f.best_distance, distance);
            f.trace.line = line + 21;
            Put(f.best_edge, e);
        }
    }
    // Distance gets line + 4 and measures at its own line + 13, hence 17 here.
    pass.Finish(line + 17);
}

// e indexes edge_v unchecked, so the -1 of an empty pick must be filtered out before the call.
void EdgePick_Highlight(DrawFrame& f, double e, int32_t line) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    f.trace.line = line;
    const double a = Get2(self, edge_v, e, 0), b = Get2(self, edge_v, e, 1);
    const double x1 = Get(self, vertex_x2d, a), y1 = Get(self, vertex_y2d, a);
    const double x2 = Get(self, vertex_x2d, b), y2 = Get(self, vertex_y2d, b);
    Call(self, f.other, &f.call, fn::edge::draw_line_width_colour, x1, y1, x2, y2, 5, c_white, c_white);
    f.trace.line = line + 1;
    // Drawn second, the black line of width 3 covers the middle of the white 5, leaving a white
    // rim of about 1 on either side.
    Call(self, f.other, &f.call, fn::edge::draw_line_width_colour, x1, y1, x2, y2, 3, c_black, c_black);
}
