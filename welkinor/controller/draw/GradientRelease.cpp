// A slot of the frame, filled when its tool is built: the gradient's release (lines 89-143),
// inside the dome point's hit branch: the matching release blends the two brush colours over the
// vertices along the drag and takes its own undo snapshot. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section6_GradientRelease(DrawFrame&) {}
