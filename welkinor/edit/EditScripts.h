// The editing scripts of the sky editor: undo and redo snapshots, vertex creation, selection
// growth, deletion, the geometry clipboard, colour models and adjustment, beautify, autofill,
// error solving and the palette from the sky. Each has the runner's script calling convention
// and works on the SkyModel tables of the controller: undo and redo, error solving, the colour
// adjustment and the palette open a with-block on oController themselves, the others run on
// the instance that calls them (always the controller).
#pragma once
#include <vector>

#include "core/CompiledCode.h"

// Undo snapshots.
DynValue* ksc_Script_undo_add_layer(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_undo(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_redo(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_undo_clear_layers(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Vertex creation.
DynValue* ksc_Script_add_vertex(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Selection growth.
DynValue* ksc_Script_select_more(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_select_less(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_select_linked(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Deletion.
DynValue* ksc_Script_delete_selection(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_remove_free_edges_and_update_relevant_points(CInstance* self, CInstance* other, DynValue* result,
                                                                  int argc, DynValue** args);

// The geometry clipboard.
DynValue* ksc_Script_selection_to_clipboard(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_paste_from_clipboard(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Colour models: hue, saturation and lightness, and the other hue-saturation-value scripts.
DynValue* ksc_Script_colour_to_hsl(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_make_colour_hsl(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_colour_get_saturation2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_colour_get_value2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_make_colour_hsv2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Colour adjustment from the eleven sliders of the colour tool.
DynValue* ksc_Script_apply_color_transformation(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                DynValue** args);

// Beautify: flips an edge whose two triangles fold on screen or whose flip lowers their
// largest angle.
DynValue* ksc_Script_edge_beautify(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Autofill: at most one new triangle among the listed vertices under the brush.
DynValue* ksc_Script_autofill_vertices(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// The two forms of autofill's test whether a candidate is a triangle already: one
// triangle_exists scan of the mesh per candidate (the plain form), or one scan per call that
// keeps the triangles whose corners are all listed and looks among those (the script's form).
// Both create the same triangle; answers 1 when one was created.
enum class AutofillExistence { ScanPerCandidate, ListedTriangles };
double Autofill_Vertices(CInstance* self, CInstance* other, DynValue* list, AutofillExistence existence);

// Error solving: bad and repeated edges, degenerate and wrongly facing triangles, links.
DynValue* ksc_Script_solve_errors(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// The two forms of its edge pass, which removes every edge that joins a vertex to itself or
// that a later row repeats (in either order), keeps the other rows in order and answers the
// number removed. The scan compares every edge with every other; the sorted form finds the
// repeats through a table of vertex pairs sorted by pair and is used whenever the ends are
// whole numbers that the value comparison tells apart exactly. Both leave the same tables,
// rows past the count included.
double SolveErrors_EdgePassByScan(CInstance* self);
double SolveErrors_EdgePassSorted(CInstance* self);
bool SolveErrors_SortedEdgePassApplies(CInstance* self);

// The palette from the sky's colours.
DynValue* ksc_Script_palette_from_sky(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
// Its clustering: the first vertex colour of each cluster, for the first threshold that gives
// at most 40. A pass stops at the 41st representative (the script's form) or, in the plain
// form, goes on to the end of the colours.
std::vector<double> Palette_Representatives(CInstance* self, CInstance* other, bool stopAtFortyOne);
