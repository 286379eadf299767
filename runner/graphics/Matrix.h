// Matrix building blocks. A matrix is 16 floats, row-major (element [row][column], row 3
// holds the translation); points are row vectors (v' = v x M); A x B applies A first;
// the coordinate system is left-handed. Angles are in degrees where a builder says so.
#pragma once
#include "platform/gfx/GfxTypes.h"

struct Vec3 {
    float x, y, z;
};

// pi / 180 as the transform operations use it, and as the view builders use it.
constexpr float kDegreesToRadians = 0.01745329238474369f;
constexpr float kViewDegreesToRadians = 3.1415927f / 180.0f;

GfxMatrix Matrix_Identity();
// a x b.
GfxMatrix Matrix_Multiply(const GfxMatrix& a, const GfxMatrix& b);
// m replaced by its inverse; false and m unchanged when the determinant is 0.
bool Matrix_Invert(GfxMatrix* m);
GfxMatrix Matrix_LookAt(const Vec3& eye, const Vec3& at, const Vec3& up);
GfxMatrix Matrix_BuildOrtho(float w, float h, float nearPlane, float farPlane);
GfxMatrix Matrix_BuildPerspective(float w, float h, float nearPlane, float farPlane);
// fov in radians.
GfxMatrix Matrix_BuildPerspectiveFov(float fov, float aspect, float nearPlane, float farPlane);
GfxMatrix Matrix_BuildTranslation(float x, float y, float z);
GfxMatrix Matrix_BuildScaling(float x, float y, float z);
GfxMatrix Matrix_BuildRotationX(float degrees);
GfxMatrix Matrix_BuildRotationY(float degrees);
GfxMatrix Matrix_BuildRotationZ(float degrees);
// The axis is normalised in place.
GfxMatrix Matrix_BuildRotationAxis(Vec3* axis, float degrees);

void Vec3_Normalise(Vec3* v);
Vec3 Vec3_Normalised(const Vec3& v);
Vec3 Vec3_Cross(const Vec3& a, const Vec3& b);
float Vec3_Dot(const Vec3& a, const Vec3& b);
// (x, y, z, 1) x m, the w component dropped.
Vec3 Matrix_TransformPoint(const GfxMatrix& m, const Vec3& p);
