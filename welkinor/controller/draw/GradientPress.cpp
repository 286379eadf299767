// A slot of the frame, filled when its tool is built: the gradient's press (lines 84-87), inside
// the dome point's hit branch: with "gradient", the pointer off the toolbar and the left (or the
// right) button pressed without the other held, the dome point becomes the gradient's start. Until
// then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section6_GradientPress(DrawFrame&) {}
