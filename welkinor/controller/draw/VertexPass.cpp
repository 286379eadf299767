// A slot of the frame, filled when its tool is built: section 24 (lines 695-921): the pass over
// every vertex: markers, hover and selection, painting, grouping, fill picks and deletion marks.
// Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section24_VertexPass(DrawFrame&) {}
