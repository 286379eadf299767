// Section 2, the orbit: the middle button's press remembers the pointer (the camera does not
// move in that frame); while the middle button alone is held, the pointer's motion since the
// previous frame turns cam_yaw and cam_pitch, by zoom_fov / 720 degrees per pixel up to
// cam_dist 100, rising to zoom_fov / 180 at 400. The pitch stops at ±90; the yaw runs free.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section2_Orbit(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 10;
    if (in.ButtonPressed(mb_middle)) {
        f.trace.line = 11;
        Set(self, mouse_xprevious, BuiltinReal(self, bv::mouse_x));
        f.trace.line = 12;
        Set(self, mouse_yprevious, BuiltinReal(self, bv::mouse_y));
        return;
    }
    f.trace.line = 13;
    if (!(in.Button(mb_middle) && !in.Button(mb_left) && !in.Button(mb_right))) return;
    f.trace.line = 14;
    const double reach = CallReal(self, f.other, &f.call, fn::max, 100, Get(self, cam_dist));
    Put(f.orbit_speed, (Num(f.zoom_fov) / 180) * (1 - (400 - reach) / 400));
    f.trace.line = 15;
    Set(self, cam_yaw, Get(self, cam_yaw) + (BuiltinReal(self, bv::mouse_x) - Get(self, mouse_xprevious)) * Num(f.orbit_speed));
    f.trace.line = 16;
    Set(self, cam_pitch,
        Get(self, cam_pitch) - (BuiltinReal(self, bv::mouse_y) - Get(self, mouse_yprevious)) * Num(f.orbit_speed));
    f.trace.line = 17;
    Set(self, cam_pitch, CallReal(self, f.other, &f.call, fn::median, -90, Get(self, cam_pitch), 90));
}
