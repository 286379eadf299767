// A slot of the vertex pass, filled when the fill tool is built: the "fill" case of the left
// button (lines 869-909), which picks a vertex under the brush as the next corner of a new
// triangle. Until then it does nothing.
#include "welkinor/controller/draw/VertexPass.h"

void VertexPass_FillPick(DrawFrame&, double) {}
