// The names through which the editing scripts reach what the mesh scripts do not: the
// controller's undo counters and flags, the paint, brush and camera settings, the geometry
// clipboard, the saved colours of the colour tool, the variables of the colour widgets and
// the palette, the mouse position and the further built-ins. Bound by name at load like the
// names of SkyModelNames.h.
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
// The brush's radius in pixels around the pointer.
inline CompiledNameRef brush_radius{"brush_radius", 0};
// The colour tool: the colours saved when it was entered or last applied, and the colour of
// the vertex in hand after the channel steps.
inline CompiledNameRef vertcolor{"vertcolor", 0};
inline CompiledNameRef c{"c", 0};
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

// Variables of the colour widgets: each slider's value (0..1, 0.5 neutral) and the picker's
// hue, value and saturation (oRainbow, oValue); the palette's colours, its size, the entries
// of the two mouse buttons' colours and which button picked last (oPalette).
namespace widget {
inline CompiledNameRef value{"value", 0};
inline CompiledNameRef hue{"hue", 0};
inline CompiledNameRef saturation{"saturation", 0};
inline CompiledNameRef color{"color", 0};
inline CompiledNameRef num_colors{"num_colors", 0};
inline CompiledNameRef current_color_l{"current_color_l", 0};
inline CompiledNameRef current_color_r{"current_color_r", 0};
inline CompiledNameRef last{"last", 0};
}  // namespace widget

// Built-in variables.
namespace bv {
inline CompiledNameRef mouse_x{"mouse_x", 0};
inline CompiledNameRef mouse_y{"mouse_y", 0};
}  // namespace bv

// Built-ins the editing scripts call by index (besides those of SkyModelNames.h).
namespace fn {
inline CompiledNameRef dot_product{"dot_product", 0};
inline CompiledNameRef lerp{"lerp", 0};
inline CompiledNameRef sign{"sign", 0};
inline CompiledNameRef string{"string", 0};
inline CompiledNameRef math_get_epsilon{"math_get_epsilon", 0};
inline CompiledNameRef math_set_epsilon{"math_set_epsilon", 0};
inline CompiledNameRef make_color_hsv{"make_color_hsv", 0};
inline CompiledNameRef color_get_hue{"color_get_hue", 0};
inline CompiledNameRef color_get_saturation{"color_get_saturation", 0};
inline CompiledNameRef color_get_value{"color_get_value", 0};
inline CompiledNameRef ds_grid_create{"ds_grid_create", 0};
inline CompiledNameRef ds_grid_set{"ds_grid_set", 0};
inline CompiledNameRef ds_grid_get{"ds_grid_get", 0};
inline CompiledNameRef ds_grid_sort{"ds_grid_sort", 0};
inline CompiledNameRef ds_grid_destroy{"ds_grid_destroy", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Edit_VariableRefs();
CompiledNameRef* const* Edit_FunctionRefs();
