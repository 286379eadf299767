// A slot of the frame, filled when its tool is built: section 9 (lines 258-282): the move brush,
// which bends the current layer's vertices near the pointer along its motion over the dome. Until
// then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section9_MoveBrush(DrawFrame&) {}
