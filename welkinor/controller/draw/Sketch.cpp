// A slot of the frame, filled when its tool is built: section 12 (lines 352-387): the sketch tool,
// the left button drawing guide lines on the dome and the right one erasing them. Until then it
// runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section12_Sketch(DrawFrame&) {}
