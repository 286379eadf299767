// A slot of the frame, filled when its tool is built: section 35 (lines 1418-1471): the beautify
// brush, in "beautify" and in "create" while Shift is held. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section35_Beautify(DrawFrame&) {}
