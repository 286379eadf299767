// A slot of the frame, filled when its tool is built: section 18 (lines 611-612): the axis model,
// when display_axis is set. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section18_AxisModel(DrawFrame&) {}
