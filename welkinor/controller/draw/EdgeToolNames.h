// The names the edge tools (sections 33 to 35) add to the controller's: the drawing built-in of
// the edge highlight and of the collapse's drag marker. Joined to the link record by
// EdgePick.cpp.
#pragma once
#include "core/CompiledCode.h"

// Kept apart from the shared fn lists so that a later name of the same built-in elsewhere
// cannot clash with it.
namespace fn::edge {
inline CompiledNameRef draw_line_width_colour{"draw_line_width_colour", 0};
}  // namespace fn::edge
