// The names the vertex pass and the selection stages of the draw event (sections 23 to 25 and
// 29 to 31) reach beyond the controller's shared names: the brushes' stroke list and the
// drawing built-ins of the marker batches. They join the link record from VertexPass.cpp.
#pragma once
#include "core/CompiledCode.h"

namespace pass {
// The stroke list of the paint and group brushes: the vertices already changed in the stroke
// (num_painted_v of them count).
inline CompiledNameRef painted_v{"painted_v", 0};

// Built-ins the stages call by index.
inline CompiledNameRef draw_primitive_begin{"draw_primitive_begin", 0};
inline CompiledNameRef draw_primitive_end{"draw_primitive_end", 0};
inline CompiledNameRef draw_vertex_color{"draw_vertex_color", 0};
inline CompiledNameRef d3d_vertex_colour{"d3d_vertex_colour", 0};
inline CompiledNameRef d3d_vertex_texture_colour{"d3d_vertex_texture_colour", 0};
inline CompiledNameRef background_get_texture{"background_get_texture", 0};
}  // namespace pass
