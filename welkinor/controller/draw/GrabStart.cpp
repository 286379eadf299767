// A slot of the frame, filled when its tool is built: section 28 (lines 1086-1101): at the left
// press in "move", "rotate" or "scale", the selection's and the pointer's start positions. Until
// then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section28_GrabStart(DrawFrame&) {}
