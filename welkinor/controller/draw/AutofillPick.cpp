// A slot of the vertex pass, filled when the autofill tool is built: the "autofill" case of the
// left button (lines 917-921), which lists a free vertex near the pointer in autofill_vertex for
// the autofill after the pass. Until then it does nothing.
#include "welkinor/controller/draw/VertexPass.h"

void VertexPass_AutofillPick(DrawFrame&, double) {}
