/*
 * Gathers the model library's name references into two lists, variables apart from functions, each
 * walked up to its closing null. A reference added to the header needs its entry here too, ahead
 * of that null.
 */
#include "welkinor/models/ModelNames.h"

namespace {
namespace KW_LOCAL {
CompiledNameRef* const kVariableRefs[] = {
    &mdl::transformed_model_matrix,
    &mdl::transformed_model_normal_matrix,
    nullptr,
};
CompiledNameRef* const kFunctionRefs[] = {
    &mdl::matrix_get,
    &mdl::sqrt,
    &mdl::dcos,
    &mdl::dsin,
    &mdl::ceil,
    &mdl::d3d_model_primitive_begin,
    &mdl::d3d_model_vertex_normal_texture,
    &mdl::d3d_model_vertex_normal_texture_color,
    &mdl::d3d_model_primitive_end,
    nullptr,
};
}  // namespace KW_LOCAL
}  // namespace

CompiledNameRef* const* ModelLibrary_VariableRefs() { return KW_LOCAL::kVariableRefs; }
CompiledNameRef* const* ModelLibrary_FunctionRefs() { return KW_LOCAL::kFunctionRefs; }
