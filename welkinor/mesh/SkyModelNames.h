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
// The point of the dome under the mouse in the current frame; (0, 0, 0) when the mouse misses it.
inline CompiledNameRef mouse_x3d{"mouse_x3d", 0};
inline CompiledNameRef mouse_y3d{"mouse_y3d", 0};
inline CompiledNameRef mouse_z3d{"mouse_z3d", 0};
}  // namespace ctl

// Global variables (slots of the global object): the camera of the dome projection, the
// projection results, and the multi-value results of the geometry scripts.
namespace glb {
inline CompiledNameRef Xfrom{"Xfrom", 0};
inline CompiledNameRef Yfrom{"Yfrom", 0};
inline CompiledNameRef Zfrom{"Zfrom", 0};
inline CompiledNameRef Fx{"Fx", 0};
inline CompiledNameRef Fy{"Fy", 0};
inline CompiledNameRef Fz{"Fz", 0};
inline CompiledNameRef Rx{"Rx", 0};
inline CompiledNameRef Ry{"Ry", 0};
inline CompiledNameRef Rz{"Rz", 0};
inline CompiledNameRef Ux{"Ux", 0};
inline CompiledNameRef Uy{"Uy", 0};
inline CompiledNameRef Uz{"Uz", 0};
inline CompiledNameRef FOV2{"FOV2", 0};
inline CompiledNameRef FOV{"FOV", 0};
inline CompiledNameRef x_2d{"x_2d", 0};
inline CompiledNameRef y_2d{"y_2d", 0};
inline CompiledNameRef d_2d{"d_2d", 0};
inline CompiledNameRef x_3d{"x_3d", 0};
inline CompiledNameRef y_3d{"y_3d", 0};
inline CompiledNameRef z_3d{"z_3d", 0};
inline CompiledNameRef return_x{"return_x", 0};
inline CompiledNameRef return_y{"return_y", 0};
inline CompiledNameRef return_z{"return_z", 0};
}  // namespace glb

// Built-ins the mesh and geometry scripts call by index.
namespace fn {
inline CompiledNameRef sqrt{"sqrt", 0};
inline CompiledNameRef dot_product_3d{"dot_product_3d", 0};
inline CompiledNameRef array_length_1d{"array_length_1d", 0};
inline CompiledNameRef median{"median", 0};
inline CompiledNameRef point_distance_3d{"point_distance_3d", 0};
inline CompiledNameRef point_distance{"point_distance", 0};
inline CompiledNameRef darccos{"darccos", 0};
inline CompiledNameRef degtorad{"degtorad", 0};
inline CompiledNameRef sin{"sin", 0};
inline CompiledNameRef cos{"cos", 0};
inline CompiledNameRef tan{"tan", 0};
inline CompiledNameRef min{"min", 0};
inline CompiledNameRef max{"max", 0};
inline CompiledNameRef merge_color{"merge_color", 0};
inline CompiledNameRef make_color_rgb{"make_color_rgb", 0};
inline CompiledNameRef color_get_red{"color_get_red", 0};
inline CompiledNameRef color_get_green{"color_get_green", 0};
inline CompiledNameRef color_get_blue{"color_get_blue", 0};
inline CompiledNameRef point_in_triangle{"point_in_triangle", 0};
inline CompiledNameRef show_message{"show_message", 0};
}  // namespace fn

// The references above, each list ended by a null pointer, for the application's link record
// (the variable list holds the controller's variables and the global ones).
CompiledNameRef* const* SkyModel_VariableRefs();
CompiledNameRef* const* SkyModel_FunctionRefs();
