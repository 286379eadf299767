// Section 25: after the vertex pass its last marker batch is drawn.
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/controller/draw/VertexPassNames.h"

void Section25_OverlayEnd(DrawFrame& f) {
    using namespace app;
    f.trace.line = 926;
    Call(f.self, f.other, &f.call, pass::draw_primitive_end);
}
