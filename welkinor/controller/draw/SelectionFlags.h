// The selection rebuilt from the frame's per-vertex flags (vert_selected), as the select-by-
// colour pipette and the vertex removal end.
#pragma once
#include <cstdint>

#include "welkinor/controller/draw/DrawFrame.h"

// num_selected_vertices = 0; then every vertex i with vert_selected[i] set, ascending, appended
// to selected_vertex. The statements store the lines from `line` to line + 4.
void SelectionFromFlags(DrawFrame& f, int32_t line);
