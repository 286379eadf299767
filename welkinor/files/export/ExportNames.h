// The names through which the exports and the export buttons reach what the mesh, editing,
// project-file and toolbar scripts do not: the panorama's strip position, the date, and the
// built-ins that draw, make models and ask for a file name to export to. Bound by name at load
// like the names of SkyModelNames.h.
#pragma once
#include "core/CompiledCode.h"

namespace xp {

// Variables of the controller instance (oController).
namespace ctl {
// The y at which the panorama draws each column.
inline CompiledNameRef pitch{"pitch", 0};
}  // namespace ctl

// Built-in variables.
namespace bv {
inline CompiledNameRef current_year{"current_year", 0};
inline CompiledNameRef current_month{"current_month", 0};
inline CompiledNameRef current_day{"current_day", 0};
inline CompiledNameRef current_hour{"current_hour", 0};
inline CompiledNameRef current_minute{"current_minute", 0};
inline CompiledNameRef current_second{"current_second", 0};
}  // namespace bv

// Built-ins the exports and the buttons call by index.
namespace fn {
// The save dialog.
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
}  // namespace fn

}  // namespace xp

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Export_VariableRefs();
CompiledNameRef* const* Export_FunctionRefs();
