// The model library: the transform state (the world matrix last taken in and its normal
// matrix, kept in two global arrays, with the scripts that carry points and normals through
// them) and the builders that add a floor, wall, block, cylinder, cone or ellipsoid to a 3-D
// model as vertices already transformed. Each has the runner's script calling convention.
#pragma once
#include "core/CompiledCode.h"

// Transform state.
DynValue* ksc_Script_tr3d_init(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_matrix_update(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_transform_point(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_transform_normal(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);

// Builders.
DynValue* ksc_Script_tr3d_model_floor(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_model_wall(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_model_block(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_model_cylinder(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_model_cone(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
DynValue* ksc_Script_tr3d_model_ellipsoid(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args);
