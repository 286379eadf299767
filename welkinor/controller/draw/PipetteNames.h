// The names the colour pipettes add to ControllerNames.h: the blue channel the select-by-colour
// pipette keeps in the controller, and the pixel read-back. Joined to the link record by
// Pipette.cpp.
#pragma once
#include "core/CompiledCode.h"

namespace ctl {
// The blue channel (0..255) of the colour the select-by-colour pipette picked last.
inline CompiledNameRef b{"b", 0};
}  // namespace ctl

namespace fn {
inline CompiledNameRef draw_getpixel{"draw_getpixel", 0};
}  // namespace fn
