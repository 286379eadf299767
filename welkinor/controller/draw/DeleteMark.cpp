// A slot of the vertex pass, filled when the delete tool is built: the "delete" case of the left
// button (lines 857-867), which marks a vertex under the brush in vertex_destroyed and
// delete_pending for the removal after the pass. Until then it does nothing.
#include "welkinor/controller/draw/VertexPass.h"

void VertexPass_DeleteMark(DrawFrame&, double) {}
