// The matrix of matrix_build: a rotation about x, then y, then z (angles in degrees, turned the
// way the transform built-ins turn), scaled along the rotated axes and moved to a position.
#pragma once
#include "platform/gfx/GfxTypes.h"

GfxMatrix Matrix_Build(float x, float y, float z, float xrotation, float yrotation, float zrotation, float xscale,
                       float yscale, float zscale);
