#include "welkinor/files/export/ExportNames.h"

namespace {
namespace KW_LOCAL {
// Aliases, not a using-directive: another file of the same unity chunk may declare the editor's
// own ctl, bv or fn, and a directive would leave those names ambiguous here.
namespace ctl = xp::ctl;
namespace bv = xp::bv;
namespace fn = xp::fn;
CompiledNameRef* const kVariableRefs[] = {
    &ctl::pitch, &bv::current_year, &bv::current_month, &bv::current_day, &bv::current_hour,
    &bv::current_minute, &bv::current_second, nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &fn::get_save_filename_ext,
    &fn::surface_create, &fn::surface_free, &fn::surface_set_target, &fn::surface_reset_target, &fn::draw_clear,
    &fn::draw_surface,
    &fn::d3d_set_culling, &fn::d3d_set_hidden, &fn::d3d_set_zwriteenable, &fn::d3d_set_projection_ortho,
    &fn::d3d_set_projection_ext, &fn::d3d_transform_set_identity, &fn::d3d_transform_set_rotation_y,
    &fn::d3d_transform_set_rotation_z, &fn::d3d_transform_add_rotation_x, &fn::d3d_transform_add_rotation_y,
    &fn::d3d_transform_add_translation,
    &fn::d3d_model_create, &fn::d3d_model_destroy, &fn::d3d_model_primitive_begin, &fn::d3d_model_primitive_end,
    &fn::d3d_model_vertex_texture_colour, &fn::d3d_model_draw, nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* Export_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* Export_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
