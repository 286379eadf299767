// Whether the pointer lies on view 0's pixels: 0 <= mouse_x < view_wview and 0 <= mouse_y <
// view_hview. The colour pipettes read the pixel under the pointer only then: draw_getpixel
// answers black past the drawn image and the edge pixel left of or above it, and neither is a
// colour the user pointed at.
#pragma once
#include "welkinor/controller/ControllerScript.h"

namespace app {

inline bool PointerOnScreen(CInstance* self) {
    const double x = BuiltinReal(self, bv::mouse_x);
    const double y = BuiltinReal(self, bv::mouse_y);
    return x >= 0 && x < BuiltinAt(self, bv::view_wview, 0) && y >= 0 && y < BuiltinAt(self, bv::view_hview, 0);
}

}  // namespace app
