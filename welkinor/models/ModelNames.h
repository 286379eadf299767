// The names through which the model library reaches its two global arrays and the runner's
// built-ins, each bound by name when the game loads (see SkyModelNames.h for the scheme).
#pragma once
#include "core/CompiledCode.h"

namespace mdl {
// Globals: the world matrix last taken in (16 reals, row after row) and its normal matrix
// (9 reals, row after row).
inline CompiledNameRef transformed_model_matrix{"__transformed_model_matrix", 0};
inline CompiledNameRef transformed_model_normal_matrix{"__transformed_model_normal_matrix", 0};

// Built-ins.
inline CompiledNameRef matrix_get{"matrix_get", 0};
inline CompiledNameRef sqrt{"sqrt", 0};
inline CompiledNameRef dcos{"dcos", 0};
inline CompiledNameRef dsin{"dsin", 0};
inline CompiledNameRef ceil{"ceil", 0};
inline CompiledNameRef d3d_model_primitive_begin{"d3d_model_primitive_begin", 0};
inline CompiledNameRef d3d_model_vertex_normal_texture{"d3d_model_vertex_normal_texture", 0};
inline CompiledNameRef d3d_model_vertex_normal_texture_color{"d3d_model_vertex_normal_texture_color", 0};
inline CompiledNameRef d3d_model_primitive_end{"d3d_model_primitive_end", 0};
}  // namespace mdl

// The library's references, each list ended by a null pointer.
CompiledNameRef* const* ModelLibrary_VariableRefs();
CompiledNameRef* const* ModelLibrary_FunctionRefs();
