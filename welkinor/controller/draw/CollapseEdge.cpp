// A slot of the frame, filled when its tool is built: section 34 (lines 1359-1414): the collapse-
// edge tool. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section34_CollapseEdge(DrawFrame&) {}
