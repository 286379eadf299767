// Section 18, the axis cross: while display_axis is above 0.5, the create event's axis model
// drawn at the dome's centre, with no texture. The depth test is off by now, so the cross shows
// over the dome and the rings.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section18_AxisModel(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    CInstance* self = f.self;
    f.trace.line = 611;
    if (Get(self, display_axis) > 0.5) {
        f.trace.line = 612;
        Call(self, f.other, &f.call, dome::d3d_model_draw, Get(self, axismodel), 0, 0, 0, -1);
    }
}
