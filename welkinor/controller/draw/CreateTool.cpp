// Section 11, the create tool ("create"): a left press on the dome, or a held left button once
// the dome point lies more than the brush's reach from the last attempt's point, places one
// vertex there through add_vertex, unless a vertex of any layer already stands at exactly that
// point (all three coordinates equal in the value comparison). The attempt's point is kept in
// mouse_vertx3d ... before the duplicate search, so a refused attempt moves it too. The new
// vertex gets its screen cache at once: the cache of section 10 is already made for this frame
// and the sections after this one read it. Over the toolbar or off the dome nothing is placed.
//
// The reach is brush_radius × s, s = (|cam_offset| + 100) / 100 × FOV × 0.125: the brush
// circle's pixel radius as a distance on the dome.
//
// The stroke's snapshot: tool_used marks vertices placed and not yet recorded. In the first
// "create" frame with the left button up for more than five frames (timesinceclick, kept by
// section 5, is then 6: the release frame is the first) one snapshot records them, so strokes
// at most five frames apart share it. The step event takes the same snapshot early when Ctrl+Z
// or Ctrl+Y comes while it is pending (StrokeSnapshot.h).
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/controller/draw/DomePoint.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexScreenPoint.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Whether the left button places in this frame: a press always, a held button only once the
// dome point lies beyond the reach from the last attempt's point.
bool Triggered(DrawFrame& f, const Input& in, double scale) {
    CInstance* self = f.self;
    if (in.ButtonPressed(mb_left)) return true;
    if (!in.Button(mb_left)) return false;
    const double reach = Get(self, brush_radius) * scale;
    const double distance =
        CallReal(self, f.other, &f.call, fn::point_distance_3d, Get(self, mouse_vertx3d), Get(self, mouse_verty3d),
                 Get(self, mouse_vertz3d), Get(self, mouse_x3d), Get(self, mouse_y3d), Get(self, mouse_z3d));
    return Gt(distance, reach);
}

// Whether a vertex of any layer stands exactly at the dome point.
bool VertexAtDomePoint(DrawFrame& f) {
    CInstance* self = f.self;
    f.trace.line = 323;
    for (double j = 0; Lt(j, Get(self, num_vertices)); j += 1) {
        f.trace.line = 324;
        if (Eq(Get(self, vertex_x, j), Get(self, mouse_x3d)) && Eq(Get(self, vertex_y, j), Get(self, mouse_y3d)) &&
            Eq(Get(self, vertex_z, j), Get(self, mouse_z3d))) {
            f.trace.line = 325;
            return true;
        }
        f.trace.line = 323;
    }
    return false;
}

// One placement attempt at the dome point.
void Place(DrawFrame& f, const Input& in) {
    CInstance* self = f.self;
    f.trace.line = 316;
    const double scale = (Math_Abs(Num(f.cam_offset)) + 100) / 100 * GetGlobal(glb::FOV) * 0.125;
    f.trace.line = 317;
    if (!Triggered(f, in, scale)) return;
    f.trace.line = 319;
    Set(self, mouse_vertx3d, Get(self, mouse_x3d));
    f.trace.line = 320;
    Set(self, mouse_verty3d, Get(self, mouse_y3d));
    f.trace.line = 321;
    Set(self, mouse_vertz3d, Get(self, mouse_z3d));
    f.trace.line = 322;
    const bool found = VertexAtDomePoint(f);
    f.trace.line = 329;
    if (found) return;
    f.trace.line = 330;
    const double before = Get(self, num_vertices);
    CallScript(ksc_Script_add_vertex, self, f.other, &f.call);
    // A vertex refused (the sky would outgrow its tables) leaves nothing to show or record.
    if (!Gt(Get(self, num_vertices), before)) return;
    f.trace.line = 331;
    const double v = Get(self, num_vertices) - 1;
    CacheVertexScreenPoint(f, v, 332);
    f.trace.line = 336;
    Set(self, tool_used, 1);
}

}  // namespace KW_LOCAL
}  // namespace

void Section11_CreateTool(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 313;
    if (!EditModeIs(self, "create")) return;
    f.trace.line = 315;
    if (!IsTrue(Get(self, mouse_over_tools)) &&
        DomePointPresent(Get(self, mouse_x3d), Get(self, mouse_y3d), Get(self, mouse_z3d))) {
        KW_LOCAL::Place(f, in);
    }
    // The stroke's end.
    f.trace.line = 340;
    if (in.Button(mb_left) && !in.ButtonReleased(mb_left)) return;
    f.trace.line = 341;
    if (!Compiled_GreaterReal(Get(self, timesinceclick), 5)) return;
    f.trace.line = 342;
    if (IsTrue(Get(self, tool_used))) TakeStrokeSnapshot(self, f.other, &f.call, f.trace, 343);
    f.trace.line = 347;
    Set(self, tool_used, 0);
}
