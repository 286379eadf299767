// A slot of the frame, filled when its tool is built: section 32 (lines 1262-1309): the fill
// tool's triangle preview and cursor. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section32_FillOverlay(DrawFrame&) {}
