// The names through which the editing scripts reach what the mesh scripts do not: the
// controller's undo counters and flags, the paint and camera settings that vertex creation
// reads, the geometry clipboard, the mouse position and one more built-in. Bound by name at
// load like the names of SkyModelNames.h.
#pragma once
#include "core/CompiledCode.h"
#include "welkinor/mesh/SkyModelNames.h"

// Variables of the controller instance (oController).
namespace ctl {
// The undo history: its counters, and the flags that ask for a snapshot and for saving.
inline CompiledNameRef num_undo_layers{"num_undo_layers", 0};
inline CompiledNameRef num_redo_layers{"num_redo_layers", 0};
inline CompiledNameRef ask_if_save{"ask_if_save", 0};
inline CompiledNameRef undo_worthy{"undo_worthy", 0};
// The left-button paint colour and its opacity (0..1), and the camera distance.
inline CompiledNameRef brush_color1{"brush_color1", 0};
inline CompiledNameRef brush_opacity1{"brush_opacity1", 0};
inline CompiledNameRef cam_dist{"cam_dist", 0};
// The brush circle's radius in pixels.
inline CompiledNameRef brush_radius{"brush_radius", 0};
// The geometry clipboard (SkyClipboard).
inline CompiledNameRef num_copy_vertices{"num_copy_vertices", 0};
inline CompiledNameRef copy_vertex_x{"copy_vertex_x", 0};
inline CompiledNameRef copy_vertex_y{"copy_vertex_y", 0};
inline CompiledNameRef copy_vertex_z{"copy_vertex_z", 0};
inline CompiledNameRef copy_vertex_color{"copy_vertex_color", 0};
inline CompiledNameRef copy_vertex_group{"copy_vertex_group", 0};
inline CompiledNameRef num_copy_edges{"num_copy_edges", 0};
inline CompiledNameRef copy_edge_v{"copy_edge_v", 0};
inline CompiledNameRef num_copy_triangles{"num_copy_triangles", 0};
inline CompiledNameRef copy_triangle_v{"copy_triangle_v", 0};
inline CompiledNameRef copy_triangle_n{"copy_triangle_n", 0};
}  // namespace ctl

// Built-in variables.
namespace bv {
inline CompiledNameRef mouse_x{"mouse_x", 0};
inline CompiledNameRef mouse_y{"mouse_y", 0};
}  // namespace bv

// Built-ins the editing scripts call by index (besides those of SkyModelNames.h).
namespace fn {
inline CompiledNameRef dot_product{"dot_product", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Edit_VariableRefs();
CompiledNameRef* const* Edit_FunctionRefs();
