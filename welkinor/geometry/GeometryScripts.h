// The geometry scripts of the sky editor: vectors, rotation matrices, planes and 2-D distance
// tests, and the dome projection between the sphere and the screen. Each has the runner's script
// calling convention and runs on the instance that calls it (the controller).
#pragma once
#include <cstdint>

#include "core/CompiledCode.h"

// Vector and matrix maths. Matrices are 16-element arrays, element 4 × row + column.
DynValue* ksc_Script_cross_product(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_cross_product2(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_angle_between_vectors(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_axis_angle_to_matrix(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_rotation_matrix_from_vectors(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_matrix_multiply_vector(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_matrix_transpose(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_project_to_plane(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_plane_point_distance(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_point_line_distance(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_circle_triangle(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Dome projection: the camera basis and scale (once per frame), dome to screen, screen to view
// direction, and ray against sphere.
DynValue* ksc_Script_convert_3d_set_projection(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_convert_3d(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_convert_2d(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_ray_sphere(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// The camera convert_3d projects with, read from the global variables set_projection sets and
// the size of view 0; convert_3d's projection of a dome point with it (its screen position and
// depth); and the store of such a projection in x_2d, y_2d and d_2d, which ends convert_3d.
// Code that projects many points in a row reads the camera once and projects each point as
// convert_3d does, storing the last one.
struct DomeCamera {
    double from[3], forward[3], right[3], up[3];
    double fov, w, h;
};
struct DomeScreenPoint {
    double x, y, d;
};
DomeCamera DomeProjection_Camera();
DomeScreenPoint DomeProjection_Project(const DomeCamera& camera, double x, double y, double z);
void DomeProjection_Store(const DomeScreenPoint& p);

// The size of view 0 (the built-in variables view_wview[0] and view_hview[0]) as the projection
// reads it. The runner's view variables are filled by the room code; the controller installs
// readers of them here. Reading the size without a reader raises a run-time error naming the
// missing reader (and answers 0 where the error lets the code go on).
using ViewSizeReader = double (*)(int32_t view);
void DomeProjection_SetViewReaders(ViewSizeReader wview, ViewSizeReader hview);
double DomeProjection_ViewWView();
double DomeProjection_ViewHView();
