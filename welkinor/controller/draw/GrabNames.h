// The names the grab tools add to the controller's (ControllerNames.h): the number of start
// entries the last grab press recorded, and the built-ins the drag calls by index that nothing
// else names. Joined to the link record by GrabDrag.cpp.
#pragma once
#include "core/CompiledCode.h"

// Variables of the controller instance (oController).
namespace ctl {
// The selection's size at the last grab press: the places of move_start_vert_x ... that hold a
// start position of this grab. Unset (0) until the first press.
inline CompiledNameRef move_start_count{"move_start_count", 0};
}  // namespace ctl

// Built-ins of the grab drag, kept apart from the shared fn lists so that a later name of the
// same built-in elsewhere cannot clash with these.
namespace fn::grab {
inline CompiledNameRef angle_difference{"angle_difference", 0};
inline CompiledNameRef arcsin{"arcsin", 0};
}  // namespace fn::grab
