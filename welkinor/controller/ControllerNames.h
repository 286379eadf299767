// The names through which the controller's events reach the controller's variables, the
// built-in variables and the built-ins, beyond those the mesh and editing scripts name already
// (SkyModelNames.h, EditNames.h, FileNames.h, WidgetNames.h). Bound by name at load like those.
#pragma once
#include "core/CompiledCode.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/ui/ColourWidgetNames.h"
#include "welkinor/ui/WidgetNames.h"

// Variables of the controller instance (oController).
namespace ctl {
// The project: its file name (the window caption) and the last folder used for a project.
inline CompiledNameRef modelname{"modelname", 0};
inline CompiledNameRef directory{"directory", 0};
// The camera: look direction, base field of view, angles, position and look-at point.
inline CompiledNameRef cam_lx{"cam_lx", 0};
inline CompiledNameRef cam_ly{"cam_ly", 0};
inline CompiledNameRef cam_lz{"cam_lz", 0};
inline CompiledNameRef cam_fov{"cam_fov", 0};
inline CompiledNameRef cam_pitch{"cam_pitch", 0};
inline CompiledNameRef cam_yaw{"cam_yaw", 0};
inline CompiledNameRef cam_inside{"cam_inside", 0};
inline CompiledNameRef xfrom{"xfrom", 0};
inline CompiledNameRef yfrom{"yfrom", 0};
inline CompiledNameRef zfrom{"zfrom", 0};
inline CompiledNameRef xto{"xto", 0};
inline CompiledNameRef yto{"yto", 0};
inline CompiledNameRef zto{"zto", 0};
// The pointer: the dome point the create tool remembers, last frame's dome point and screen
// position, frames at rest, frames since the left button was held, and the toolbar flag.
inline CompiledNameRef mouse_vertx3d{"mouse_vertx3d", 0};
inline CompiledNameRef mouse_verty3d{"mouse_verty3d", 0};
inline CompiledNameRef mouse_vertz3d{"mouse_vertz3d", 0};
inline CompiledNameRef mouse_x3d_previous{"mouse_x3d_previous", 0};
inline CompiledNameRef mouse_y3d_previous{"mouse_y3d_previous", 0};
inline CompiledNameRef mouse_z3d_previous{"mouse_z3d_previous", 0};
inline CompiledNameRef mouse_xprevious{"mouse_xprevious", 0};
inline CompiledNameRef mouse_yprevious{"mouse_yprevious", 0};
inline CompiledNameRef mouse_still{"mouse_still", 0};
inline CompiledNameRef timesinceclick{"timesinceclick", 0};
// The display toggles.
// The autosave mark and the window size the last begin step saw.
inline CompiledNameRef window_h_prev{"window_h_prev", 0};
inline CompiledNameRef window_w_prev{"window_w_prev", 0};
// The tool and the brush.
inline CompiledNameRef num_painted_v{"num_painted_v", 0};
inline CompiledNameRef gradient_startx{"gradient_startx", 0};
inline CompiledNameRef gradient_starty{"gradient_starty", 0};
inline CompiledNameRef gradient_startz{"gradient_startz", 0};
inline CompiledNameRef pipette_pressed{"pipette_pressed", 0};
inline CompiledNameRef num_fill_v{"num_fill_v", 0};
// The grab's start state.
inline CompiledNameRef move_start_vert_x{"move_start_vert_x", 0};
inline CompiledNameRef move_start_vert_y{"move_start_vert_y", 0};
inline CompiledNameRef move_start_vert_z{"move_start_vert_z", 0};
inline CompiledNameRef move_start_mouse_x{"move_start_mouse_x", 0};
inline CompiledNameRef move_start_mouse_y{"move_start_mouse_y", 0};
inline CompiledNameRef move_start_mouse_z{"move_start_mouse_z", 0};
inline CompiledNameRef move_start_mouse_x2d{"move_start_mouse_x2d", 0};
inline CompiledNameRef move_start_mouse_y2d{"move_start_mouse_y2d", 0};
// Tool and command state.
inline CompiledNameRef collapsed_edge_held_vertex{"collapsed_edge_held_vertex", 0};
inline CompiledNameRef brushmoved{"brushmoved", 0};
inline CompiledNameRef tool_used{"tool_used", 0};
inline CompiledNameRef select_menu{"select_menu", 0};
inline CompiledNameRef layer_vertices{"layer_vertices", 0};
inline CompiledNameRef sector_list{"sector_list", 0};
// The axis cross model.
inline CompiledNameRef axismodel{"axismodel", 0};
// 1 from the create event until the first begin step has opened the command-line file and
// taken the first snapshot.
inline CompiledNameRef startup_open_pending{"startup_open_pending", 0};
}  // namespace ctl

// Built-in variables: the size of the room region views show, and an instance's y.
namespace bv {
}  // namespace bv

// Built-ins the controller's events call by index.
namespace fn {
inline CompiledNameRef window_set_min_width{"window_set_min_width", 0};
inline CompiledNameRef window_set_min_height{"window_set_min_height", 0};
inline CompiledNameRef window_set_caption{"window_set_caption", 0};
inline CompiledNameRef draw_set_font{"draw_set_font", 0};
inline CompiledNameRef ini_open{"ini_open", 0};
inline CompiledNameRef ini_read_string{"ini_read_string", 0};
inline CompiledNameRef ini_write_string{"ini_write_string", 0};
inline CompiledNameRef ini_close{"ini_close", 0};
inline CompiledNameRef d3d_start{"d3d_start", 0};
inline CompiledNameRef d3d_set_culling{"d3d_set_culling", 0};
inline CompiledNameRef d3d_set_projection_ext{"d3d_set_projection_ext", 0};
inline CompiledNameRef d3d_set_projection_ortho{"d3d_set_projection_ortho", 0};
inline CompiledNameRef d3d_model_create{"d3d_model_create", 0};
inline CompiledNameRef d3d_model_primitive_begin{"d3d_model_primitive_begin", 0};
inline CompiledNameRef d3d_model_vertex_colour{"d3d_model_vertex_colour", 0};
inline CompiledNameRef d3d_model_primitive_end{"d3d_model_primitive_end", 0};
inline CompiledNameRef d3d_transform_set_rotation_x{"d3d_transform_set_rotation_x", 0};
inline CompiledNameRef d3d_transform_set_rotation_y{"d3d_transform_set_rotation_y", 0};
inline CompiledNameRef d3d_transform_set_identity{"d3d_transform_set_identity", 0};
inline CompiledNameRef event_perform{"event_perform", 0};
inline CompiledNameRef parameter_count{"parameter_count", 0};
inline CompiledNameRef parameter_string{"parameter_string", 0};
inline CompiledNameRef string_length{"string_length", 0};
inline CompiledNameRef string_count{"string_count", 0};
inline CompiledNameRef filename_ext{"filename_ext", 0};
inline CompiledNameRef filename_name{"filename_name", 0};
inline CompiledNameRef filename_path{"filename_path", 0};
inline CompiledNameRef is_string{"is_string", 0};
inline CompiledNameRef show_question{"show_question", 0};
inline CompiledNameRef get_save_filename_ext{"get_save_filename_ext", 0};
inline CompiledNameRef keyboard_check{"keyboard_check", 0};
inline CompiledNameRef keyboard_check_pressed{"keyboard_check_pressed", 0};
inline CompiledNameRef keyboard_check_released{"keyboard_check_released", 0};
inline CompiledNameRef mouse_check_button_released{"mouse_check_button_released", 0};
inline CompiledNameRef mouse_wheel_up{"mouse_wheel_up", 0};
inline CompiledNameRef mouse_wheel_down{"mouse_wheel_down", 0};
inline CompiledNameRef ord{"ord", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Controller_VariableRefs();
CompiledNameRef* const* Controller_FunctionRefs();
