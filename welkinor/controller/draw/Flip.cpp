// A slot of the frame, filled when its tool is built: section 33 (lines 1317-1354): the depth
// limit of the edge tools, and the flip tool. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section33_Flip(DrawFrame&) {}
