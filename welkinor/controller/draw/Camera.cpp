// Section 3, the camera: the look direction from cam_yaw and cam_pitch (cos y cos p,
// -sin y cos p, -sin p, in the single precision of lengthdir_x and lengthdir_y); the camera at
// the dome centre up to cam_dist 100 and pulled back along the look direction beyond it, by
// cam_offset = min(0, 100 - cam_dist); the look-at point one unit ahead; the up vector at
// right angles to the look direction; and the right vector, look × up made unit length.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"

void Section3_Camera(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 20;
    Set(self, cam_lx, LengthdirX(LengthdirX(1, Get(self, cam_yaw)), Get(self, cam_pitch)));
    f.trace.line = 21;
    Set(self, cam_ly, LengthdirX(LengthdirY(1, Get(self, cam_yaw)), Get(self, cam_pitch)));
    f.trace.line = 22;
    Set(self, cam_lz, LengthdirY(1, Get(self, cam_pitch)));
    f.trace.line = 24;
    Put(f.cam_offset, CallReal(self, f.other, &f.call, fn::min, 0, 100 - Get(self, cam_dist)));
    f.trace.line = 25;
    Set(self, xfrom, Get(self, cam_lx) * Num(f.cam_offset));
    f.trace.line = 26;
    Set(self, yfrom, Get(self, cam_ly) * Num(f.cam_offset));
    f.trace.line = 27;
    Set(self, zfrom, Get(self, cam_lz) * Num(f.cam_offset));
    f.trace.line = 28;
    Set(self, xto, (Num(f.cam_offset) + 1) * Get(self, cam_lx));
    f.trace.line = 29;
    Set(self, yto, (Num(f.cam_offset) + 1) * Get(self, cam_ly));
    f.trace.line = 30;
    Set(self, zto, (Num(f.cam_offset) + 1) * Get(self, cam_lz));
    f.trace.line = 31;
    Put(f.up_x, LengthdirY(-LengthdirX(1, Get(self, cam_yaw)), Get(self, cam_pitch)));
    f.trace.line = 32;
    Put(f.up_y, LengthdirY(-LengthdirY(1, Get(self, cam_yaw)), Get(self, cam_pitch)));
    f.trace.line = 33;
    Put(f.up_z, LengthdirX(1, Get(self, cam_pitch)));
    f.trace.line = 34;
    CompiledLocal side;
    side = *CallScript(ksc_Script_cross_product2, self, f.other, &f.call, Get(self, cam_lx), Get(self, cam_ly),
                       Get(self, cam_lz), Num(f.up_x), Num(f.up_y), Num(f.up_z));
    f.trace.line = 35;
    const double e0 = At(&side, 0.0), e1 = At(&side, 1.0), e2 = At(&side, 2.0);
    const double length = CallReal(self, f.other, &f.call, fn::sqrt, e0 * e0 + e1 * e1 + e2 * e2);
    f.trace.line = 36;
    Put(f.right_x, e0 / length);
    Put(f.right_y, e1 / length);
    Put(f.right_z, e2 / length);
}
