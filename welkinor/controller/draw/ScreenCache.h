// The screen cache's projection of one vertex (section 10), which the Delete key also runs for
// every vertex once the deletion has renumbered them.
#pragma once
#include "welkinor/controller/draw/DrawFrame.h"

// Lines 293-296: vertex i projected with convert_3d into vertex_x2d, vertex_y2d and vertex_d2d.
void ScreenCache_Project(DrawFrame& f, double i);
