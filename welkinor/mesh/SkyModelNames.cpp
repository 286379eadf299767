#include "welkinor/mesh/SkyModelNames.h"

namespace {
CompiledNameRef* const kVariableRefs[] = {
    &ctl::num_vertices, &ctl::vertex_x, &ctl::vertex_y, &ctl::vertex_z,
    &ctl::vertex_x2d, &ctl::vertex_y2d, &ctl::vertex_d2d, &ctl::vertex_color,
    &ctl::vertex_group, &ctl::vertex_layer, &ctl::num_edges, &ctl::edge_v,
    &ctl::num_triangles, &ctl::triangle_v, &ctl::triangle_n, &ctl::num_relevant_vertices,
    &ctl::relevant_vertex, &ctl::num_selected_vertices, &ctl::selected_vertex, &ctl::radius,
    &ctl::vsteps, &ctl::hsteps, &ctl::min_layer, &ctl::max_layer,
    &ctl::default_layer, &ctl::current_layer, &ctl::brush_group, &ctl::x0,
    &ctl::y0, &ctl::z0, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &fn::sqrt, &fn::dot_product_3d, &fn::array_length_1d, &fn::median, &fn::point_distance_3d, nullptr,
};
}  // namespace

CompiledNameRef* const* SkyModel_VariableRefs() { return kVariableRefs; }
CompiledNameRef* const* SkyModel_FunctionRefs() { return kFunctionRefs; }
