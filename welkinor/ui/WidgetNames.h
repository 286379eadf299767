// The names through which the toolbar's widgets reach their own variables, the controller's
// settings, the runner's built-in variables and built-ins. Bound by name at load like the names
// of SkyModelNames.h and EditNames.h, whose names the widgets use as well.
#pragma once
#include "core/CompiledCode.h"
#include "welkinor/edit/EditNames.h"

// Variables of every widget instance.
namespace widget {
// The tooltip the controller shows while the pointer rests on the widget.
inline CompiledNameRef description{"description", 0};
// The widget anchor: the sides (0 left or top, else right or bottom) and the distances from them.
inline CompiledNameRef hlock{"hlock", 0};
inline CompiledNameRef vlock{"vlock", 0};
inline CompiledNameRef xlock{"xlock", 0};
inline CompiledNameRef ylock{"ylock", 0};
}  // namespace widget

// Variables of the controller instance (oController) that the widgets read and write.
namespace ctl {
// The pointer gate: 1 while the pointer is over a widget.
inline CompiledNameRef mouse_over_tools{"mouse_over_tools", 0};
// The current tool's name, and the tool the colour pipette returns to (0 paint, 1 create,
// 2 gradient).
inline CompiledNameRef edit_mode{"edit_mode", 0};
inline CompiledNameRef pipette_create{"pipette_create", 0};
// 1 while Shift is held, else 2 while Control is held, else 0.
inline CompiledNameRef shiftcontrol{"shiftcontrol", 0};
// What the dome's drawing shows, each 0 or 1.
inline CompiledNameRef display_edges{"display_edges", 0};
inline CompiledNameRef display_faces{"display_faces", 0};
inline CompiledNameRef display_points{"display_points", 0};
inline CompiledNameRef display_selection{"display_selection", 0};
inline CompiledNameRef display_sketch{"display_sketch", 0};
inline CompiledNameRef display_layers{"display_layers", 0};
inline CompiledNameRef display_axis{"display_axis", 0};
// The layer buttons' copy of the selection.
inline CompiledNameRef sel_vert{"sel_vert", 0};
}  // namespace ctl

// Built-in variables.
namespace bv {
inline CompiledNameRef x{"x", 0};
inline CompiledNameRef y{"y", 0};
inline CompiledNameRef sprite_index{"sprite_index", 0};
inline CompiledNameRef image_index{"image_index", 0};
inline CompiledNameRef image_speed{"image_speed", 0};
// Arrays, read and written at index 0 (view 0).
inline CompiledNameRef view_wview{"view_wview", 0};
inline CompiledNameRef view_hview{"view_hview", 0};
inline CompiledNameRef view_wport{"view_wport", 0};
inline CompiledNameRef view_hport{"view_hport", 0};
inline CompiledNameRef application_surface{"application_surface", 0};
}  // namespace bv

// Built-ins the widgets call by index (besides those of SkyModelNames.h).
namespace fn {
inline CompiledNameRef point_in_rectangle{"point_in_rectangle", 0};
inline CompiledNameRef mouse_check_button{"mouse_check_button", 0};
inline CompiledNameRef mouse_check_button_pressed{"mouse_check_button_pressed", 0};
inline CompiledNameRef draw_sprite{"draw_sprite", 0};
inline CompiledNameRef draw_sprite_ext{"draw_sprite_ext", 0};
inline CompiledNameRef draw_self{"draw_self", 0};
inline CompiledNameRef window_get_width{"window_get_width", 0};
inline CompiledNameRef window_get_height{"window_get_height", 0};
inline CompiledNameRef display_set_gui_size{"display_set_gui_size", 0};
inline CompiledNameRef display_get_gui_width{"display_get_gui_width", 0};
inline CompiledNameRef display_get_gui_height{"display_get_gui_height", 0};
inline CompiledNameRef surface_resize{"surface_resize", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* Widget_VariableRefs();
CompiledNameRef* const* Widget_FunctionRefs();
