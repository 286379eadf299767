// A slot of the frame, filled when its tool is built: section 10 (lines 285-310): every vertex
// projected into vertex_x2d, vertex_y2d, vertex_d2d, and the per-layer vertex counts and mean
// colours. Until then it runs nothing.
#include "welkinor/controller/draw/DrawFrame.h"

void Section10_ScreenCache(DrawFrame&) {}
