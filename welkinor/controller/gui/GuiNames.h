// The names the GUI layer's steps use beyond those ControllerNames.h brings in: the size of the
// last tooltip drawn, and the drawing, text and cursor built-ins. Bound by name at load; the
// lists are joined to the link record from GuiEvent.cpp.
#pragma once
#include "core/CompiledCode.h"

// Variables of the controller instance (oController).
namespace gui {
// Width and height in pixels of the last tooltip text drawn.
inline CompiledNameRef w{"w", 0};
inline CompiledNameRef h{"h", 0};
}  // namespace gui

// Built-ins the GUI layer calls by index (besides those of ControllerNames.h).
namespace guifn {
inline CompiledNameRef draw_primitive_begin{"draw_primitive_begin", 0};
inline CompiledNameRef draw_vertex_colour{"draw_vertex_colour", 0};
inline CompiledNameRef draw_primitive_end{"draw_primitive_end", 0};
inline CompiledNameRef draw_set_colour{"draw_set_colour", 0};
inline CompiledNameRef draw_set_halign{"draw_set_halign", 0};
inline CompiledNameRef draw_text{"draw_text", 0};
inline CompiledNameRef string_width{"string_width", 0};
inline CompiledNameRef string_height{"string_height", 0};
inline CompiledNameRef draw_circle{"draw_circle", 0};
inline CompiledNameRef draw_line{"draw_line", 0};
inline CompiledNameRef draw_line_width{"draw_line_width", 0};
inline CompiledNameRef draw_rectangle{"draw_rectangle", 0};
inline CompiledNameRef window_set_cursor{"window_set_cursor", 0};
}  // namespace guifn
