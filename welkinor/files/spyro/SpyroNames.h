// The names through which the Spyro sky scripts and the import buttons reach what the mesh and
// editing names do not: the controller's import map, sector list and last folder, the buttons'
// own variables, the built-in variables they read and write, and the built-ins they call by
// index. Bound by name at load like the names of SkyModelNames.h.
#pragma once
#include "core/CompiledCode.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/mesh/SkyModelNames.h"

// Variables of the controller instance (oController) and of the import buttons.
namespace spyro {
// The model vertex that stands for each vertex of the sector being read.
inline CompiledNameRef vert_redir{"vert_redir", 0};
// The placements and sector words of a Spyro 1 sky, one list of five numbers per sector.
inline CompiledNameRef sector_list{"sector_list", 0};
// The folder of the last file chosen in a dialog.
inline CompiledNameRef directory{"directory", 0};
// The old sky reader's strip-vertex count of each polygon of the sector being read.
inline CompiledNameRef poly_extra_vertices{"poly_extra_vertices", 0};
// Above 0.5 while the pointer is over a toolbar widget.
inline CompiledNameRef mouse_over_tools{"mouse_over_tools", 0};
// A widget's tooltip.
inline CompiledNameRef description{"description", 0};
}  // namespace spyro

// Built-in variables.
namespace spyrobv {
inline CompiledNameRef background_color{"background_color", 0};
inline CompiledNameRef image_speed{"image_speed", 0};
inline CompiledNameRef x{"x", 0};
inline CompiledNameRef y{"y", 0};
}  // namespace spyrobv

// Built-ins the Spyro scripts and the buttons call by index (besides those of SkyModelNames.h
// and EditNames.h).
namespace spyrofn {
inline CompiledNameRef draw_set_colour{"draw_set_colour", 0};
inline CompiledNameRef draw_rectangle{"draw_rectangle", 0};
inline CompiledNameRef draw_sprite_ext{"draw_sprite_ext", 0};
inline CompiledNameRef draw_self{"draw_self", 0};
inline CompiledNameRef d3d_model_create{"d3d_model_create", 0};
inline CompiledNameRef d3d_model_primitive_begin{"d3d_model_primitive_begin", 0};
inline CompiledNameRef d3d_model_primitive_end{"d3d_model_primitive_end", 0};
inline CompiledNameRef d3d_model_vertex_colour{"d3d_model_vertex_colour", 0};
inline CompiledNameRef ds_exists{"ds_exists", 0};
inline CompiledNameRef ds_list_create{"ds_list_create", 0};
inline CompiledNameRef ds_list_add{"ds_list_add", 0};
inline CompiledNameRef ds_list_size{"ds_list_size", 0};
inline CompiledNameRef ds_list_find_value{"ds_list_find_value", 0};
inline CompiledNameRef get_open_filename_ext{"get_open_filename_ext", 0};
inline CompiledNameRef is_string{"is_string", 0};
inline CompiledNameRef string_length{"string_length", 0};
inline CompiledNameRef file_exists{"file_exists", 0};
inline CompiledNameRef filename_path{"filename_path", 0};
inline CompiledNameRef ini_open{"ini_open", 0};
inline CompiledNameRef ini_write_string{"ini_write_string", 0};
inline CompiledNameRef ini_close{"ini_close", 0};
inline CompiledNameRef point_in_rectangle{"point_in_rectangle", 0};
inline CompiledNameRef mouse_check_button{"mouse_check_button", 0};
inline CompiledNameRef mouse_check_button_pressed{"mouse_check_button_pressed", 0};
}  // namespace spyrofn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Spyro_VariableRefs();
CompiledNameRef* const* Spyro_FunctionRefs();
