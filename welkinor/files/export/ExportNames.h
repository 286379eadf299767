// The names through which the exports and the export buttons reach what the mesh, editing and
// project-file scripts do not: the controller's file names and the panorama's strip position,
// the button's own variables, built-in variables (the date, the pointer, the instance's place
// and frame) and the built-ins that draw, make models, ask for a file name and take file names
// apart. Bound by name at load like the names of SkyModelNames.h.
#pragma once
#include "core/CompiledCode.h"

namespace xp {

// Variables of the controller instance (oController).
namespace ctl {
// The current project's file name and the folder the file dialogs start in.
inline CompiledNameRef modelname{"modelname", 0};
inline CompiledNameRef directory{"directory", 0};
// The y at which the panorama draws each column.
inline CompiledNameRef pitch{"pitch", 0};
// Above 0 while the pointer is over a toolbar widget.
inline CompiledNameRef mouse_over_tools{"mouse_over_tools", 0};
}  // namespace ctl

// Variables of a toolbar widget: its tooltip.
namespace widget {
inline CompiledNameRef description{"description", 0};
}  // namespace widget

// Built-in variables.
namespace bv {
inline CompiledNameRef current_year{"current_year", 0};
inline CompiledNameRef current_month{"current_month", 0};
inline CompiledNameRef current_day{"current_day", 0};
inline CompiledNameRef current_hour{"current_hour", 0};
inline CompiledNameRef current_minute{"current_minute", 0};
inline CompiledNameRef current_second{"current_second", 0};
inline CompiledNameRef mouse_x{"mouse_x", 0};
inline CompiledNameRef mouse_y{"mouse_y", 0};
inline CompiledNameRef x{"x", 0};
inline CompiledNameRef y{"y", 0};
inline CompiledNameRef image_speed{"image_speed", 0};
}  // namespace bv

// Built-ins the exports and the buttons call by index.
namespace fn {
// File names and texts.
inline CompiledNameRef filename_name{"filename_name", 0};
inline CompiledNameRef filename_path{"filename_path", 0};
inline CompiledNameRef filename_ext{"filename_ext", 0};
inline CompiledNameRef string_replace{"string_replace", 0};
inline CompiledNameRef string_length{"string_length", 0};
inline CompiledNameRef is_string{"is_string", 0};
inline CompiledNameRef get_save_filename_ext{"get_save_filename_ext", 0};
// Surfaces and 2-D drawing.
inline CompiledNameRef surface_create{"surface_create", 0};
inline CompiledNameRef surface_free{"surface_free", 0};
inline CompiledNameRef surface_set_target{"surface_set_target", 0};
inline CompiledNameRef surface_reset_target{"surface_reset_target", 0};
inline CompiledNameRef draw_clear{"draw_clear", 0};
inline CompiledNameRef draw_surface{"draw_surface", 0};
// 3-D state, projections and the world transform.
inline CompiledNameRef d3d_set_culling{"d3d_set_culling", 0};
inline CompiledNameRef d3d_set_hidden{"d3d_set_hidden", 0};
inline CompiledNameRef d3d_set_zwriteenable{"d3d_set_zwriteenable", 0};
inline CompiledNameRef d3d_set_projection_ortho{"d3d_set_projection_ortho", 0};
inline CompiledNameRef d3d_set_projection_ext{"d3d_set_projection_ext", 0};
inline CompiledNameRef d3d_transform_set_identity{"d3d_transform_set_identity", 0};
inline CompiledNameRef d3d_transform_set_rotation_y{"d3d_transform_set_rotation_y", 0};
inline CompiledNameRef d3d_transform_set_rotation_z{"d3d_transform_set_rotation_z", 0};
inline CompiledNameRef d3d_transform_add_rotation_x{"d3d_transform_add_rotation_x", 0};
inline CompiledNameRef d3d_transform_add_rotation_y{"d3d_transform_add_rotation_y", 0};
inline CompiledNameRef d3d_transform_add_translation{"d3d_transform_add_translation", 0};
// Models.
inline CompiledNameRef d3d_model_create{"d3d_model_create", 0};
inline CompiledNameRef d3d_model_destroy{"d3d_model_destroy", 0};
inline CompiledNameRef d3d_model_primitive_begin{"d3d_model_primitive_begin", 0};
inline CompiledNameRef d3d_model_primitive_end{"d3d_model_primitive_end", 0};
inline CompiledNameRef d3d_model_vertex_texture_colour{"d3d_model_vertex_texture_colour", 0};
inline CompiledNameRef d3d_model_draw{"d3d_model_draw", 0};
// The toolbar button: the pointer, the left button and the button's look.
inline CompiledNameRef point_in_rectangle{"point_in_rectangle", 0};
inline CompiledNameRef mouse_check_button{"mouse_check_button", 0};
inline CompiledNameRef mouse_check_button_pressed{"mouse_check_button_pressed", 0};
inline CompiledNameRef draw_sprite_ext{"draw_sprite_ext", 0};
inline CompiledNameRef draw_self{"draw_self", 0};
}  // namespace fn

}  // namespace xp

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Export_VariableRefs();
CompiledNameRef* const* Export_FunctionRefs();
