// The names the fill and autofill tools and the fill overlay (sections 24, 26 and 32) reach
// beyond the shared ones: the fill tool's picks and the built-ins of the overlay's guide. They
// join the link record from FillPick.cpp.
#pragma once
#include "core/CompiledCode.h"

namespace ctl {
// The fill tool's picks, oldest first; the first num_fill_v of them count.
inline CompiledNameRef fill_v{"fill_v", 0};
}  // namespace ctl

namespace fillguide {
// The room's background colour, which tints the preview triangle.
inline CompiledNameRef background_colour{"background_colour", 0};
inline CompiledNameRef draw_line{"draw_line", 0};
inline CompiledNameRef draw_triangle{"draw_triangle", 0};
inline CompiledNameRef texture_set_repeat{"texture_set_repeat", 0};
inline CompiledNameRef draw_vertex_texture_colour{"draw_vertex_texture_colour", 0};
}  // namespace fillguide
