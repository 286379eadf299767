// A slot of the frame, filled when its tool is built: section 16 (lines 558-579): the sketch
// lines. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section16_SketchLines(DrawFrame&) {}
