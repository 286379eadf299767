// The names the dome's drawing sections reach beyond the shared ones: the per-layer mean
// colours of the screen cache section, and the built-ins of the 3-D drawing (faces, edges,
// sketch lines, layer rings, axis cross). The sections' files join these lists to the link
// record (ScreenCache.cpp).
#pragma once
#include "core/CompiledCode.h"

namespace ctl {
// Per layer, the mean red, green and blue (0 to 255) of its vertices' colours.
inline CompiledNameRef layer_red{"layer_red", 0};
inline CompiledNameRef layer_green{"layer_green", 0};
inline CompiledNameRef layer_blue{"layer_blue", 0};
}  // namespace ctl

namespace dome {
inline CompiledNameRef colour_get_red{"colour_get_red", 0};
inline CompiledNameRef colour_get_green{"colour_get_green", 0};
inline CompiledNameRef colour_get_blue{"colour_get_blue", 0};
inline CompiledNameRef make_colour_rgb{"make_colour_rgb", 0};
inline CompiledNameRef d3d_primitive_begin{"d3d_primitive_begin", 0};
inline CompiledNameRef d3d_vertex_colour{"d3d_vertex_colour", 0};
inline CompiledNameRef d3d_primitive_end{"d3d_primitive_end", 0};
inline CompiledNameRef d3d_set_hidden{"d3d_set_hidden", 0};
inline CompiledNameRef d3d_set_zwriteenable{"d3d_set_zwriteenable", 0};
inline CompiledNameRef d3d_transform_add_translation{"d3d_transform_add_translation", 0};
inline CompiledNameRef d3d_transform_add_rotation_x{"d3d_transform_add_rotation_x", 0};
inline CompiledNameRef d3d_transform_add_rotation_z{"d3d_transform_add_rotation_z", 0};
inline CompiledNameRef d3d_model_draw{"d3d_model_draw", 0};

// The primitive kinds the sections draw.
inline constexpr double pr_linelist = 2;
inline constexpr double pr_trianglelist = 4;
}  // namespace dome
