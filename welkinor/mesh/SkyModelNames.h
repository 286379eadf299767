// The names through which the mesh scripts reach the controller's variables (the SkyModel
// tables and counters, the closest-point variables) and the runner's built-ins. Each is a
// CompiledNameRef whose id the loader binds by name: a variable's id is 100000 + its slot, a
// built-in's id its index in the function table.
#pragma once
#include "core/CompiledCode.h"

// Variables of the controller instance (oController).
namespace ctl {
inline CompiledNameRef num_vertices{"num_vertices", 0};
inline CompiledNameRef vertex_x{"vertex_x", 0};
inline CompiledNameRef vertex_y{"vertex_y", 0};
inline CompiledNameRef vertex_z{"vertex_z", 0};
inline CompiledNameRef vertex_x2d{"vertex_x2d", 0};
inline CompiledNameRef vertex_y2d{"vertex_y2d", 0};
inline CompiledNameRef vertex_d2d{"vertex_d2d", 0};
inline CompiledNameRef vertex_color{"vertex_color", 0};
inline CompiledNameRef vertex_group{"vertex_group", 0};
inline CompiledNameRef vertex_layer{"vertex_layer", 0};
inline CompiledNameRef num_edges{"num_edges", 0};
inline CompiledNameRef edge_v{"edge_v", 0};
inline CompiledNameRef num_triangles{"num_triangles", 0};
inline CompiledNameRef triangle_v{"triangle_v", 0};
inline CompiledNameRef triangle_n{"triangle_n", 0};
inline CompiledNameRef num_relevant_vertices{"num_relevant_vertices", 0};
inline CompiledNameRef relevant_vertex{"relevant_vertex", 0};
inline CompiledNameRef num_selected_vertices{"num_selected_vertices", 0};
inline CompiledNameRef selected_vertex{"selected_vertex", 0};
inline CompiledNameRef radius{"radius", 0};
inline CompiledNameRef vsteps{"vsteps", 0};
inline CompiledNameRef hsteps{"hsteps", 0};
inline CompiledNameRef min_layer{"min_layer", 0};
inline CompiledNameRef max_layer{"max_layer", 0};
inline CompiledNameRef default_layer{"default_layer", 0};
inline CompiledNameRef current_layer{"current_layer", 0};
inline CompiledNameRef brush_group{"brush_group", 0};
inline CompiledNameRef x0{"x0", 0};
inline CompiledNameRef y0{"y0", 0};
inline CompiledNameRef z0{"z0", 0};
}  // namespace ctl

// Built-ins the mesh scripts call by index.
namespace fn {
inline CompiledNameRef sqrt{"sqrt", 0};
inline CompiledNameRef dot_product_3d{"dot_product_3d", 0};
inline CompiledNameRef array_length_1d{"array_length_1d", 0};
inline CompiledNameRef median{"median", 0};
inline CompiledNameRef point_distance_3d{"point_distance_3d", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record.
CompiledNameRef* const* SkyModel_VariableRefs();
CompiledNameRef* const* SkyModel_FunctionRefs();
