// A slot of the frame, filled when its tool is built: section 14 (lines 440-519): the pipette and
// the select-by-colour pipette, reading colours from what is drawn. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section14_Pipette(DrawFrame&) {}
