// Two-dimensional tests the editing tools use to keep the mesh clean: whether two segments
// cross, and the area and angles of a triangle given its side lengths (angles in degrees).
#pragma once
#include "core/CompiledCode.h"

DynValue* ksc_Script_lines_intersect(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_lines_intersect2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_side_area(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_get_smallest_angle(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_triangle_get_largest_angle(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
