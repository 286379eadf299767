// The autofill tool's step of the vertex pass, the "autofill" case of the left button (lines
// 917-921): a vertex under the brush that is not trapped (every edge at it lying between two
// triangles) and lies nearer than brush_radius to the pointer itself joins this frame's
// candidates, autofill_vertex, for the autofill after the pass. The pass hands over what the
// pointer's path since the last frame passed near; only what is near the pointer now counts.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/VertexPass.h"
#include "welkinor/mesh/MeshScripts.h"

void VertexPass_AutofillPick(DrawFrame& f, double i) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 917;
    if (IsTrue(CallScript(ksc_Script_vertex_is_trapped, self, f.other, &f.call, i))) return;
    const double distance = CallReal(self, f.other, &f.call, fn::point_distance, Get(self, vertex_x2d, i),
                                     Get(self, vertex_y2d, i), BuiltinReal(self, bv::mouse_x),
                                     BuiltinReal(self, bv::mouse_y));
    if (!Lt(distance, Get(self, brush_radius))) return;
    f.trace.line = 918;
    SetAt(&f.autofill_vertex, Num(f.num_autofill_vertices), i);
    f.trace.line = 919;
    Put(f.num_autofill_vertices, Num(f.num_autofill_vertices) + 1);
    f.trace.line = 921;
}
