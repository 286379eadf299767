// A slot of the frame, filled when its tool is built: section 26 (lines 929-937): the autofill
// tool hands the candidates of the vertex pass to autofill_vertices. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section26_Autofill(DrawFrame&) {}
