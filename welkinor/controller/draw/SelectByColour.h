// The select-by-colour pipette ("pipetteselect"), part of section 14: run by the pipette's
// dispatch (Pipette.cpp) when the pointer is off the toolbar.
#pragma once
#include "welkinor/controller/draw/DrawFrame.h"

void Section14_SelectByColour(DrawFrame& f);
