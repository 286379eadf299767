// The names through which the command buttons and the two menus reach what the other widgets do
// not: the controller's pending selection command and camera angles, the menus' own rows, the
// stretched collision box and the built-ins that create, test and destroy instances and draw
// the rows' texts. Bound by name at load like the names of WidgetNames.h, whose names these
// widgets use as well.
#pragma once
#include "core/CompiledCode.h"

// Variables of the controller instance (oController) that the menus write.
namespace command {
// The selection command chosen in the selection menu, carried out by the controller (-1 none).
inline CompiledNameRef select_menu{"select_menu", 0};
// The camera: its angles in degrees and its viewing direction, a unit vector.
inline CompiledNameRef cam_pitch{"cam_pitch", 0};
inline CompiledNameRef cam_yaw{"cam_yaw", 0};
inline CompiledNameRef cam_lx{"cam_lx", 0};
inline CompiledNameRef cam_ly{"cam_ly", 0};
inline CompiledNameRef cam_lz{"cam_lz", 0};
}  // namespace command

// Variables of a menu instance: its number of rows and, per row, its text and its tooltip; and
// the built-in vertical scale that stretches its collision box over all its rows.
namespace menu {
inline CompiledNameRef num_options{"num_options", 0};
inline CompiledNameRef option{"option", 0};
inline CompiledNameRef desc{"desc", 0};
inline CompiledNameRef image_yscale{"image_yscale", 0};
}  // namespace menu

// Built-ins the command buttons and the menus call by index (besides those of WidgetNames.h).
namespace cmdfn {
inline CompiledNameRef instance_create{"instance_create", 0};
inline CompiledNameRef instance_exists{"instance_exists", 0};
inline CompiledNameRef instance_destroy{"instance_destroy", 0};
inline CompiledNameRef mouse_check_button_released{"mouse_check_button_released", 0};
inline CompiledNameRef draw_set_colour{"draw_set_colour", 0};
inline CompiledNameRef draw_set_halign{"draw_set_halign", 0};
inline CompiledNameRef draw_text{"draw_text", 0};
inline CompiledNameRef string_pos{"string_pos", 0};
inline CompiledNameRef string_copy{"string_copy", 0};
}  // namespace cmdfn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Command_VariableRefs();
CompiledNameRef* const* Command_FunctionRefs();
