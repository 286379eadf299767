// A slot of the frame, filled when its tool is built: section 29 (lines 1104-1204): the selection
// commands from keys and from the selection menu (select_menu). Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section29_SelectionCommands(DrawFrame&) {}
