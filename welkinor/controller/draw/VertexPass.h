// The steps of the vertex pass (section 24), each in a file of its own: the vertex's mark and
// the marker batch, and what a held button does to a vertex under the brush in each tool. The
// pass calls them for vertex i (a whole number held as a real) with the frame's locals set by
// section 23 and its own brush test (in_brush, brush_distance) for that vertex.
#pragma once
#include <cstdint>

#include "welkinor/controller/draw/DrawFrame.h"

// Lines 701-737: the group badge ("group") or the vertex marker in the colour the vertex had
// when its turn began, and the batch count.
void VertexPass_Mark(DrawFrame& f, double i, double colour);
// Lines 739-745: a full batch is drawn and a new one opened.
void VertexPass_BatchRestart(DrawFrame& f);
// Opens a marker batch, a 2-D triangle list, from `line` on (681 before the pass, 742 at a
// restart); the next three lines each put an empty vertex into the 3-D list, not into the batch.
void VertexPass_OpenBatch(DrawFrame& f, int32_t line);

// The button steps; each ends the vertex's turn.
// Lines 750-773 (right button, first line 750) and 818-840 (left, 818): the paint brush.
void VertexPass_Paint(DrawFrame& f, double i, double colour, double opacity, int32_t firstLine);
// Lines 777-813: the right button's selection edit of the grab tools.
void VertexPass_BrushSelection(DrawFrame& f, double i);
// Lines 842-855: the group brush.
void VertexPass_Group(DrawFrame& f, double i);
// Lines 857-867: the delete brush's mark for the removal after the pass.
void VertexPass_DeleteMark(DrawFrame& f, double i);
// Lines 869-909: the fill tool's pick and its triangle.
void VertexPass_FillPick(DrawFrame& f, double i);
// Lines 917-921: the autofill tool's candidate.
void VertexPass_AutofillPick(DrawFrame& f, double i);

// for (j = 0; j < count; j += 1) if (list[j] == i) break;  the place of the first entry equal to
// i among the first count of the list, or where the search stopped (count) when none is. The
// loop stores loopLine before each test of j and testLine before each comparison.
double VertexPass_Find(DrawFrame& f, DynValue* list, double count, double i, int32_t loopLine, int32_t testLine);
