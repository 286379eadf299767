/*
 * Gathers pointers to the name references of EditNames.h into one list of variables and one of
 * built-in functions, and hands out each list through its own function. The entries point at the
 * shared inline objects, so a change made through a list is seen wherever that name is used.
 */
#include "welkinor/edit/EditNames.h"

namespace {
namespace KW_LOCAL {
// A variable added to the header needs an entry here too, ahead of the null pointer that ends the
// list.
CompiledNameRef* const kVariableRefs[] = {
    &ctl::num_undo_layers, &ctl::num_redo_layers, &ctl::ask_if_save, &ctl::undo_worthy,
    &ctl::brush_color1, &ctl::brush_opacity1, &ctl::cam_dist, &ctl::brush_radius, &ctl::vertcolor, &ctl::c,
    &ctl::num_copy_vertices, &ctl::copy_vertex_x, &ctl::copy_vertex_y, &ctl::copy_vertex_z,
    &ctl::copy_vertex_color, &ctl::copy_vertex_group, &ctl::num_copy_edges, &ctl::copy_edge_v,
    &ctl::num_copy_triangles, &ctl::copy_triangle_v, &ctl::copy_triangle_n,
    &widget::value, &widget::hue, &widget::saturation, &widget::color, &widget::num_colors,
    &widget::current_color_l, &widget::current_color_r, &widget::last,
    &bv::mouse_x, &bv::mouse_y, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &fn::dot_product, &fn::lerp, &fn::sign, &fn::string, &fn::math_get_epsilon, &fn::math_set_epsilon,
    &fn::make_color_hsv, &fn::color_get_hue, &fn::color_get_saturation, &fn::color_get_value,
    &fn::ds_grid_create, &fn::ds_grid_set, &fn::ds_grid_get, &fn::ds_grid_sort, &fn::ds_grid_destroy,
    nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* Edit_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Edit_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
