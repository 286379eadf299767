// A slot of the frame, filled when its tool is built: section 22 (lines 635-679): the delete brush
// on triangles and edges. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section22_DeleteBrush(DrawFrame&) {}
