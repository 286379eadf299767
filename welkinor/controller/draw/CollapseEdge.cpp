// Section 34, the collapse-edge tool ("collapse edge", off the toolbar): the edge nearest the
// pointer is highlighted; a left press collapses it into one vertex (edge_collapse) and marks the
// edit for the step event's snapshot at the release, and while the button stays down the
// surviving vertex takes the dome point under the pointer each frame, marked by a small white
// and black square at its screen position cached before the move. While the pointer is off the
// dome the vertex stays. Every press and release lets go of the held vertex.
//
// A collapse that edge_collapse refuses answers -1, so nothing is held and nothing drags; a held
// index that no longer names a vertex of the mesh is let go rather than written.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/EdgePick.h"
#include "welkinor/controller/draw/EdgeToolNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double c_white = 16777215;
constexpr double c_black = 0;

// The held vertex follows the pointer's dome point (lines 1366-1376).
void Drag(DrawFrame& f) {
    CInstance* self = f.self;
    f.trace.line = 1366;
    if (Compiled_EqualReal(Get(self, mouse_x3d), 0) && Compiled_EqualReal(Get(self, mouse_y3d), 0) &&
        Compiled_EqualReal(Get(self, mouse_z3d), 0)) {
        return;
    }
    f.trace.line = 1368;
    const double h = Get(self, collapsed_edge_held_vertex);
    const int32_t held = ToIndex(h);
    if (held < 0 || !Lt(held, Get(self, num_vertices))) {
        Set(self, collapsed_edge_held_vertex, -1);
        return;
    }
    f.trace.line = 1369;
    Set(self, vertex_x, h, Get(self, mouse_x3d));
    f.trace.line = 1370;
    Set(self, vertex_y, h, Get(self, mouse_y3d));
    f.trace.line = 1371;
    Set(self, vertex_z, h, Get(self, mouse_z3d));
    f.trace.line = 1373;
    const double x = Get(self, vertex_x2d, h);
    f.trace.line = 1374;
    const double y = Get(self, vertex_y2d, h);
    f.trace.line = 1375;
    Call(self, f.other, &f.call, fn::edge::draw_line_width_colour, x - 3, y, x + 3, y, 6, c_white, c_white);
    f.trace.line = 1376;
    Call(self, f.other, &f.call, fn::edge::draw_line_width_colour, x - 2, y, x + 2, y, 4, c_black, c_black);
}

}  // namespace KW_LOCAL
}  // namespace

void Section34_CollapseEdge(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 1359;
    if (!EditModeIs(self, "collapse edge") || IsTrue(Get(self, mouse_over_tools))) return;
    f.trace.line = 1361;
    if (in.ButtonPressed(mb_left)) {
        f.trace.line = 1362;
        Set(self, collapsed_edge_held_vertex, -1);
    }
    f.trace.line = 1364;
    if (Compiled_NotEqualReal(Get(self, collapsed_edge_held_vertex), -1) && in.Button(mb_left)) {
        KW_LOCAL::Drag(f);
    } else {
        EdgePick_Nearest(f, 1380);
        f.trace.line = 1403;
        if (Compiled_NotEqualReal(Num(f.best_edge), -1)) {
            f.trace.line = 1404;
            if (in.ButtonPressed(mb_left)) {
                f.trace.line = 1405;
                Set(self, collapsed_edge_held_vertex,
                    Compiled_Real(CallScript(ksc_Script_edge_collapse, self, f.other, &f.call, Num(f.best_edge))));
                f.trace.line = 1406;
                Set(self, undo_worthy, 1);
            } else {
                EdgePick_Highlight(f, Num(f.best_edge), 1408);
            }
        }
    }
    f.trace.line = 1412;
    if (in.ButtonReleased(mb_left)) {
        f.trace.line = 1413;
        Set(self, collapsed_edge_held_vertex, -1);
    }
}
