// Section 19: from here on the frame draws in view pixels, through the 2-D projection of
// view 0's region.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section19_ScreenProjection(DrawFrame& f) {
    using namespace app;
    f.trace.line = 626;
    Call(f.self, f.other, &f.call, fn::d3d_set_projection_ortho, 0, 0, BuiltinAt(f.self, bv::view_wview, 0),
         BuiltinAt(f.self, bv::view_hview, 0), 0);
}
