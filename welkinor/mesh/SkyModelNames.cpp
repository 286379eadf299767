/*
 * Gathers the addresses of the name references the header declares into two null-ended lists, one
 * for variables and one for built-ins. The references are inline variables, one object each across
 * the program, so an id stored through a list entry is the id seen wherever that reference is
 * used.
 */
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
// A reference added to the header needs an entry here too, before the null: otherwise a walk of
// this list passes it by and its id stays at the initial 0 unless set elsewhere.
CompiledNameRef* const kVariableRefs[] = {
    &ctl::num_vertices, &ctl::vertex_x, &ctl::vertex_y, &ctl::vertex_z,
    &ctl::vertex_x2d, &ctl::vertex_y2d, &ctl::vertex_d2d, &ctl::vertex_color,
    &ctl::vertex_group, &ctl::vertex_layer, &ctl::num_edges, &ctl::edge_v,
    &ctl::num_triangles, &ctl::triangle_v, &ctl::triangle_n, &ctl::num_relevant_vertices,
    &ctl::relevant_vertex, &ctl::num_selected_vertices, &ctl::selected_vertex, &ctl::radius,
    &ctl::vsteps, &ctl::hsteps, &ctl::min_layer, &ctl::max_layer,
    &ctl::default_layer, &ctl::current_layer, &ctl::brush_group, &ctl::x0,
    &ctl::y0, &ctl::z0, &ctl::mouse_x3d, &ctl::mouse_y3d,
    &ctl::mouse_z3d,
    &glb::Xfrom, &glb::Yfrom, &glb::Zfrom, &glb::Fx, &glb::Fy, &glb::Fz, &glb::Rx, &glb::Ry, &glb::Rz,
    &glb::Ux, &glb::Uy, &glb::Uz, &glb::FOV2, &glb::FOV, &glb::x_2d, &glb::y_2d, &glb::d_2d,
    &glb::x_3d, &glb::y_3d, &glb::z_3d, &glb::return_x, &glb::return_y, &glb::return_z, nullptr,
};
// The fn:: qualifier matters: &fn::sin is the address of a reference object, not of the C maths
// function. No length is handed out with the list, so the null must stay last to end a walk.
CompiledNameRef* const kFunctionRefs[] = {
    &fn::sqrt, &fn::dot_product_3d, &fn::array_length_1d, &fn::median, &fn::point_distance_3d,
    &fn::point_distance, &fn::darccos, &fn::degtorad, &fn::sin, &fn::cos, &fn::tan, &fn::min, &fn::max,
    &fn::merge_color, &fn::make_color_rgb, &fn::color_get_red, &fn::color_get_green, &fn::color_get_blue,
    &fn::point_in_triangle, &fn::show_message, nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

// The array has static storage, so the pointer stays valid for the program's whole run and the
// caller frees nothing.
CompiledNameRef* const* SkyModel_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* SkyModel_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
