// A slot of the frame, filled when its tool is built: section 13 (lines 400-435): the dome's faces
// as a 3-D triangle list (also in "pipette" and "pipetteselect"). Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section13_Faces(DrawFrame&) {}
