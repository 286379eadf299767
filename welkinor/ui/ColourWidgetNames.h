// The names through which the colour widgets (the picker, the palette, the opacity and
// tolerance sliders and the colour-manipulation mode) reach what WidgetNames.h and EditNames.h
// do not name: their own drag state, the right-button brush, the mesh counts noted at the last
// copy of the vertex colours, and the drawing built-ins they call. Bound by name at load.
#pragma once
#include "core/CompiledCode.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/ui/WidgetNames.h"

// Variables of the colour widgets.
namespace widget {
// 1 while the widget is being dragged.
inline CompiledNameRef active{"active", 0};
// A colour-manipulation slider: mouse_x at the previous step of its drag.
inline CompiledNameRef mx{"mx", 0};
// oTolerance: the colour tolerance of the select-by-colour tool, 0..1.
inline CompiledNameRef tolerance{"tolerance", 0};
// oButHSV: 1 from the first step in the colour-manipulation mode until the step that finds it
// left; and the undo and redo counts and the vertex count when the vertex colours were last
// copied into the controller's vertcolor.
inline CompiledNameRef is_active{"is_active", 0};
inline CompiledNameRef copied_undo_layers{"copied_undo_layers", 0};
inline CompiledNameRef copied_redo_layers{"copied_redo_layers", 0};
inline CompiledNameRef copied_vertices{"copied_vertices", 0};
}  // namespace widget

// Variables of the controller instance (oController).
namespace ctl {
// The right-button brush's colour and the opacities of both brushes (0..1).
inline CompiledNameRef brush_color2{"brush_color2", 0};
inline CompiledNameRef brush_opacity2{"brush_opacity2", 0};
}  // namespace ctl

// Built-in variables.
namespace bv {
inline CompiledNameRef xstart{"xstart", 0};
inline CompiledNameRef id{"id", 0};
}  // namespace bv

// Built-ins the colour widgets call by index.
namespace fn {
inline CompiledNameRef draw_primitive_begin_texture{"draw_primitive_begin_texture", 0};
inline CompiledNameRef draw_vertex_texture_color{"draw_vertex_texture_color", 0};
inline CompiledNameRef sprite_get_texture{"sprite_get_texture", 0};
inline CompiledNameRef draw_text_transformed{"draw_text_transformed", 0};
inline CompiledNameRef draw_set_colour{"draw_set_colour", 0};
inline CompiledNameRef draw_set_halign{"draw_set_halign", 0};
inline CompiledNameRef collision_point{"collision_point", 0};
inline CompiledNameRef round{"round", 0};
inline CompiledNameRef floor{"floor", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* ColourWidget_VariableRefs();
CompiledNameRef* const* ColourWidget_FunctionRefs();
