// What the colour-manipulation mode's widgets share: whether the mode is on, the copy of every
// vertex colour into the controller's vertcolor (the saved colours every preview starts from),
// the write-back of the saved colours when the mode is left, and the sliders' return to neutral.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// oController.edit_mode == "hsv"
bool InColourMode();

// With the controller as self: vertcolor[i] = vertex_color[i] for every vertex index, and the
// mesh's counts noted on oButHSV (NoteCopiedMesh).
void SaveVertexColours(CInstance* controller);
// oButHSV notes the controller's undo and redo counts and vertex count of this moment: a copy
// taken now belongs to this mesh.
void NoteCopiedMesh(CInstance* controller);
// True when an undo, a redo, a paste or a loaded sky changed the mesh since the last copy
// (one of the noted counts differs), run with oButHSV as self.
bool MeshChangedSinceCopy(CInstance* button);

// With the controller as self: vertex_color[i] = vertcolor[i] for every vertex index that has a
// saved colour; a vertex without one keeps its colour.
void RestoreVertexColours(CInstance* controller);

// value = 0.5 in every instance of the eleven sliders.
void NeutralSliders();

// A label in black, centred on x with its top at y, in the current font; the alignment is put
// back to fa_left afterwards.
void DrawCentredLabel(CInstance* self, CInstance* other, double x, double y, DynValue* text);

}  // namespace app
