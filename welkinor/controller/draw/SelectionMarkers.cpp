// A slot of the frame, filled when its tool is built: section 31 (lines 1212-1258): the selection
// markers. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section31_SelectionMarkers(DrawFrame&) {}
