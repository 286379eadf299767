// Section 1, the zoom: the wheel moves cam_dist by 20 a frame (down zooms out, up zooms in),
// kept within -400 to 400. From cam_dist 100 upwards the field of view is cam_fov; below 100
// it narrows linearly to a hundredth of cam_fov at -400.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section1_Zoom(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    CompiledLocal step;
    f.trace.line = 3;
    const double turn = CallReal(self, f.other, &f.call, fn::mouse_wheel_down) -
                        CallReal(self, f.other, &f.call, fn::mouse_wheel_up);
    DynValue_AddVR(&step, Var(self, cam_dist), 20 * turn);
    SetValue(self, cam_dist, &step);
    f.trace.line = 4;
    Set(self, cam_dist, CallReal(self, f.other, &f.call, fn::median, -400, Get(self, cam_dist), 400));
    f.trace.line = 5;
    Put(f.zoom_fov, Get(self, cam_fov));
    f.trace.line = 6;
    if (Compiled_GreaterReal(100 - Get(self, cam_dist), 0)) {
        f.trace.line = 7;
        Put(f.zoom_fov, (1 - 0.99 * (100 - Get(self, cam_dist)) / 500) * Get(self, cam_fov));
    }
}
