// A slot of the frame, filled when its tool is built: section 15 (lines 520-555): the depth test
// switched off, and the dome's edges as 3-D lines. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section15_Edges(DrawFrame&) {}
