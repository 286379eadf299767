// The editing scripts of the sky editor: undo and redo snapshots, vertex creation, selection
// growth, deletion and the geometry clipboard. Each has the runner's script calling convention
// and works on the SkyModel tables of the controller: the undo scripts open a with-block on
// oController themselves, the others run on the instance that calls them (always the
// controller).
#pragma once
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
