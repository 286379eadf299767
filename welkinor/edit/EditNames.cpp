#include "welkinor/edit/EditNames.h"

namespace {
CompiledNameRef* const kVariableRefs[] = {
    &ctl::num_undo_layers, &ctl::num_redo_layers, &ctl::ask_if_save, &ctl::undo_worthy,
    &ctl::brush_color1, &ctl::brush_opacity1, &ctl::cam_dist, &ctl::brush_radius,
    &ctl::num_copy_vertices, &ctl::copy_vertex_x, &ctl::copy_vertex_y, &ctl::copy_vertex_z,
    &ctl::copy_vertex_color, &ctl::copy_vertex_group, &ctl::num_copy_edges, &ctl::copy_edge_v,
    &ctl::num_copy_triangles, &ctl::copy_triangle_v, &ctl::copy_triangle_n,
    &bv::mouse_x, &bv::mouse_y, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {&fn::dot_product, nullptr};
}  // namespace

CompiledNameRef* const* Edit_VariableRefs() { return kVariableRefs; }
CompiledNameRef* const* Edit_FunctionRefs() { return kFunctionRefs; }
