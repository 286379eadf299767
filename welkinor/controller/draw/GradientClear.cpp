// A slot of the frame, filled when its tool is built: section 7 (lines 152-155): with "gradient"
// and the left button released, the gradient's start point is cleared. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section7_GradientClear(DrawFrame&) {}
