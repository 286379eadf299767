// Section 36: every complete frame ends with back-face culling on.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"

void Section36_EventEnd(DrawFrame& f) {
    using namespace app;
    f.trace.line = 1474;
    Call(f.self, f.other, &f.call, fn::d3d_set_culling, 1);
}
