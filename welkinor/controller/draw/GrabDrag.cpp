// A slot of the frame, filled when its tool is built: section 8 (lines 157-254): the grab drag
// that moves, rotates or scales the selection from its start positions while the left button is
// held in "move", "rotate" or "scale"; the right button cancels. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section8_GrabDrag(DrawFrame&) {}
