// A slot of the frame, filled when its tool is built: section 17 (lines 584-608): the rings
// marking the layers. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section17_LayerRings(DrawFrame&) {}
