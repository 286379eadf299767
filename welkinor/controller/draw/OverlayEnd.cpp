// A slot of the frame, filled when its tool is built: section 25 (line 926): the vertex markers'
// batch ended. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section25_OverlayEnd(DrawFrame&) {}
