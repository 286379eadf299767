/*
 * Gathers the addresses of the name references the controller's events use into two tables, one
 * for variables and one for built-in functions, and hands each out through an accessor. The
 * references are inline variables, so every source file that includes the header shares one object
 * per name: what is bound through a table entry is what the event code then passes to Var or
 * CallReal. Declaring a reference in the header does not list it; it also needs an entry in the
 * table of its kind.
 */
#include "welkinor/controller/ControllerNames.h"

namespace {
namespace KW_LOCAL {
// The pointers are const but the references they point to are not, so a binder can write through
// them. The bv entries at the end are built-in variables, listed with the controller's own.
CompiledNameRef* const kVariableRefs[] = {
    &ctl::modelname, &ctl::directory, &ctl::cam_lx, &ctl::cam_ly, &ctl::cam_lz, &ctl::cam_fov, &ctl::cam_pitch,
    &ctl::cam_yaw, &ctl::cam_inside, &ctl::xfrom, &ctl::yfrom, &ctl::zfrom, &ctl::xto, &ctl::yto, &ctl::zto,
    &ctl::mouse_vertx3d, &ctl::mouse_verty3d, &ctl::mouse_vertz3d, &ctl::mouse_x3d_previous,
    &ctl::mouse_y3d_previous, &ctl::mouse_z3d_previous, &ctl::mouse_xprevious, &ctl::mouse_yprevious,
    &ctl::mouse_still, &ctl::timesinceclick, &ctl::mouse_over_tools, &ctl::display_edges, &ctl::display_faces,
    &ctl::display_points, &ctl::display_selection, &ctl::display_sketch, &ctl::display_layers,
    &ctl::display_axis, &ctl::last_autosave, &ctl::window_h_prev, &ctl::window_w_prev, &ctl::edit_mode,
    &ctl::num_painted_v, &ctl::gradient_startx,
    &ctl::gradient_starty, &ctl::gradient_startz, &ctl::pipette_pressed, &ctl::pipette_create,
    &ctl::num_fill_v, &ctl::move_start_vert_x, &ctl::move_start_vert_y, &ctl::move_start_vert_z,
    &ctl::move_start_mouse_x, &ctl::move_start_mouse_y, &ctl::move_start_mouse_z, &ctl::move_start_mouse_x2d,
    &ctl::move_start_mouse_y2d, &ctl::collapsed_edge_held_vertex, &ctl::brushmoved, &ctl::shiftcontrol,
    &ctl::tool_used, &ctl::select_menu, &ctl::layer_vertices, &ctl::num_sketchlines, &ctl::sector_list,
    &ctl::axismodel, &ctl::startup_open_pending, &bv::view_wview, &bv::view_hview, &bv::y, nullptr,
};
// No count goes out with the table, so new entries belong before the closing nullptr; a walk that
// stops at null would miss later ones.
CompiledNameRef* const kFunctionRefs[] = {
    &fn::window_set_min_width, &fn::window_set_min_height, &fn::window_set_caption, &fn::window_get_width,
    &fn::window_get_height, &fn::draw_set_font, &fn::ini_open, &fn::ini_read_string, &fn::ini_write_string,
    &fn::ini_close, &fn::d3d_start, &fn::d3d_set_culling, &fn::d3d_set_projection_ext,
    &fn::d3d_set_projection_ortho, &fn::d3d_model_create, &fn::d3d_model_primitive_begin,
    &fn::d3d_model_vertex_colour, &fn::d3d_model_primitive_end, &fn::d3d_transform_set_rotation_x,
    &fn::d3d_transform_set_rotation_y, &fn::d3d_transform_set_identity, &fn::event_perform,
    &fn::parameter_count, &fn::parameter_string, &fn::string_length, &fn::string_count, &fn::filename_ext,
    &fn::filename_name, &fn::filename_path, &fn::is_string, &fn::show_question, &fn::get_save_filename_ext,
    &fn::keyboard_check, &fn::keyboard_check_pressed, &fn::keyboard_check_released, &fn::mouse_check_button,
    &fn::mouse_check_button_pressed, &fn::mouse_check_button_released, &fn::mouse_wheel_up,
    &fn::mouse_wheel_down, &fn::ord, nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

// Returns the static table itself, which lives as long as the program and is not the caller's to
// free.
CompiledNameRef* const* Controller_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Controller_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
