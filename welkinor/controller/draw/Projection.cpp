// Section 4, the projections: the perspective projection of this frame's camera (the field of
// view zoom_fov, the aspect of view 0, near plane 1, far plane 10000), and the same camera for
// convert_3d and convert_2d, so that the dome and the screen map onto each other exactly as
// drawn.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"

void Section4_Projection(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 39;
    const double aspect = BuiltinAt(self, bv::view_wview, 0) / BuiltinAt(self, bv::view_hview, 0);
    Call(self, f.other, &f.call, fn::d3d_set_projection_ext, Get(self, xfrom), Get(self, yfrom), Get(self, zfrom),
         Get(self, xto), Get(self, yto), Get(self, zto), Num(f.up_x), Num(f.up_y), Num(f.up_z), Num(f.zoom_fov), aspect,
         1, 10000);
    f.trace.line = 40;
    CallScript(ksc_Script_convert_3d_set_projection, self, f.other, &f.call, Get(self, xfrom), Get(self, yfrom),
               Get(self, zfrom), Get(self, xto), Get(self, yto), Get(self, zto), Num(f.up_x), Num(f.up_y),
               Num(f.up_z), Num(f.zoom_fov));
}
