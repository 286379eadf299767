// Section 6, the dome point under the pointer: the pointer's ray (convert_2d) met with the
// dome sphere from the camera (ray_sphere, 5000 for a miss). Last frame's point is kept in
// mouse_x3d_previous ...; on a hit the new point is the camera plus the ray to the far side of
// the sphere, and in the first hit after a miss the grab's start point takes the ray's offset
// from the camera; then the gradient's press and release run. On a miss the point is
// (0, 0, 0), which the tools take as "off the dome".
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"

void Section6_DomePointer(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 68;
    CallScript(ksc_Script_convert_2d, self, f.other, &f.call, BuiltinReal(self, bv::mouse_x),
               BuiltinReal(self, bv::mouse_y));
    f.trace.line = 69;
    Put(f.ray_dist, Compiled_Real(CallScript(ksc_Script_ray_sphere, self, f.other, &f.call, Get(self, xfrom),
                                             Get(self, yfrom), Get(self, zfrom), GetGlobal(glb::x_3d),
                                             GetGlobal(glb::y_3d), GetGlobal(glb::z_3d), 5000, 0, 0, 0,
                                             Get(self, radius))));
    f.trace.line = 71;
    Set(self, mouse_x3d_previous, Get(self, mouse_x3d));
    f.trace.line = 72;
    Set(self, mouse_y3d_previous, Get(self, mouse_y3d));
    f.trace.line = 73;
    Set(self, mouse_z3d_previous, Get(self, mouse_z3d));
    f.trace.line = 74;
    if (Compiled_NotEqualReal(Num(f.ray_dist), 5000)) {
        f.trace.line = 75;
        if (Compiled_EqualReal(Get(self, mouse_x3d), 0) && Compiled_EqualReal(Get(self, mouse_y3d), 0) &&
            Compiled_EqualReal(Get(self, mouse_z3d), 0)) {
            f.trace.line = 76;
            Set(self, move_start_mouse_x, GetGlobal(glb::x_3d) * Num(f.ray_dist));
            f.trace.line = 77;
            Set(self, move_start_mouse_y, GetGlobal(glb::y_3d) * Num(f.ray_dist));
            f.trace.line = 78;
            Set(self, move_start_mouse_z, GetGlobal(glb::z_3d) * Num(f.ray_dist));
        }
        f.trace.line = 80;
        Set(self, mouse_x3d, Get(self, xfrom) + GetGlobal(glb::x_3d) * Num(f.ray_dist));
        f.trace.line = 81;
        Set(self, mouse_y3d, Get(self, yfrom) + GetGlobal(glb::y_3d) * Num(f.ray_dist));
        f.trace.line = 82;
        Set(self, mouse_z3d, Get(self, zfrom) + GetGlobal(glb::z_3d) * Num(f.ray_dist));
        Section6_GradientPress(f);
        Section6_GradientRelease(f);
        return;
    }
    f.trace.line = 148;
    Set(self, mouse_x3d, 0);
    f.trace.line = 149;
    Set(self, mouse_y3d, 0);
    f.trace.line = 150;
    Set(self, mouse_z3d, 0);
}
