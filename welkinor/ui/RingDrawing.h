// The ring scripts: draw_circle_width_colour draws the band between two concentric circles as
// a triangle strip in one colour and alpha; draw_circle_width_colour_stippled draws it dashed,
// one dash over the first fifth of every segment. Both take (x, y, radius, width, colour,
// alpha, segments) and draw through the primitive built-ins.
#pragma once
#include "core/CompiledCode.h"

DynValue* ksc_Script_draw_circle_width_colour(CInstance* self, CInstance* other, DynValue* result, int argc,
                                              DynValue** args);
DynValue* ksc_Script_draw_circle_width_colour_stippled(CInstance* self, CInstance* other, DynValue* result, int argc,
                                                       DynValue** args);

// Built-ins the ring scripts call by index.
namespace ring {
inline CompiledNameRef draw_primitive_begin{"draw_primitive_begin", 0};
inline CompiledNameRef draw_vertex_colour{"draw_vertex_colour", 0};
inline CompiledNameRef draw_primitive_end{"draw_primitive_end", 0};
inline CompiledNameRef lengthdir_x{"lengthdir_x", 0};
inline CompiledNameRef lengthdir_y{"lengthdir_y", 0};
}  // namespace ring

// The ring scripts' references, ended by a null pointer.
CompiledNameRef* const* RingDrawing_FunctionRefs();
