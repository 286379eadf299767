// A slot of the frame, filled when its tool is built: section 27 (lines 941-1069): the vertices
// the pass marked for deletion removed, and the vertex, edge, triangle and selection arrays
// compacted. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section27_VertexRemoval(DrawFrame&) {}
