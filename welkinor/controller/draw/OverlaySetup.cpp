// A slot of the frame, filled when its tool is built: section 23 (lines 681-694): the vertex
// markers' 2-D batch opened, culling off, and the vertex pass's locals set. Until then it runs
// nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section23_OverlaySetup(DrawFrame&) {}
