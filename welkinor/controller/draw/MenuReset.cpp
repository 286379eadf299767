// A slot of the frame, filled when its tool is built: section 30 (line 1209): select_menu = -1,
// the menu's choice consumed. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section30_MenuReset(DrawFrame&) {}
