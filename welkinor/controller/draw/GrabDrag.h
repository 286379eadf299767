// The parts of the grab drag (section 8) that GrabDrag.cpp calls: the moves and scales that
// write the selected vertices themselves, and the selection places the drag may read and write.
//
// Every part starts from the start state the press recorded (section 28): the start position of
// the vertex at selection place i is (move_start_vert_x[i], move_start_vert_y[i],
// move_start_vert_z[i]). Only the places the press recorded have one.
#pragma once
#include <cstdint>

#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"

// True when selection place i holds a start entry of this grab: i is below both the selection's
// size and the size the press recorded.
bool GrabDrag_HasStart(CInstance* self, double i);

// vertex_x[selected_vertex[i]] = x, then y and z, at the lines `line` to `line` + 2. A place
// naming no vertex of the mesh (below 0, at or beyond num_vertices) or a position that is not
// finite is not written; a write sets undo_worthy, so that the next release stores the
// positions the drag has reached.
void GrabDrag_Place(DrawFrame& f, double i, int32_t line, double x, double y, double z);

// out = matrix_multiply_vector(matrix, x, y, z, 0): the point turned by a rotation matrix; its
// elements 0 to 2 are the turned x, y and z.
inline void GrabDrag_Turn(DrawFrame& f, DynValue* matrix, double x, double y, double z,
                          CompiledLocal& out) {
    DynValue values[] = {DynValue_Real(x), DynValue_Real(y), DynValue_Real(z), DynValue_Real(0)};
    DynValue* argv[] = {matrix, &values[0], &values[1], &values[2], &values[3]};
    CompiledLocal result;
    out = *ksc_Script_matrix_multiply_vector(f.self, f.other, &result, 5, argv);
}

// "move" with Shift or Ctrl (lines 160-176): the selection slides in the screen plane and is put
// back on the dome.
void GrabDrag_ScreenMove(DrawFrame& f);

// "scale" (lines 179-230): with Shift or Ctrl along the press's direction from the view centre,
// else about the view centre in every direction.
void GrabDrag_Scale(DrawFrame& f);
