// A slot of the frame, filled when its tool is built: section 11 (lines 313-347): the create tool,
// which adds vertices at the dome point and commits them to the undo history after the button.
// Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section11_CreateTool(DrawFrame&) {}
