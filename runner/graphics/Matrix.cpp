/*
 * Builds and combines 4x4 matrices for row vectors: a point is multiplied from the left,
 * translation sits in the last row, and in a product the left matrix acts first. Views look along
 * positive z, and the projections map the near plane to depth 0 and the far plane to 1. The
 * inversion tests its divisor; the builders and the normalising do not, so callers must not pass
 * zero lengths, zero sizes or equal planes.
 */
#include "graphics/Matrix.h"

#include <cmath>

GfxMatrix Matrix_Identity() {
    GfxMatrix m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1.0f;
    return m;
}

// The result is built apart from the inputs, so it can be assigned back to either of them.
GfxMatrix Matrix_Multiply(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

// Inverts through the adjugate: each entry is a signed 3x3 determinant, already transposed, over
// the full determinant. All 16 are worked out in a separate array because m points into the matrix
// being replaced.
bool Matrix_Invert(GfxMatrix* matrix) {
    const float* m = &matrix->m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Just an exact 0 is refused, leaving the matrix untouched; a nearly singular one is still
    // divided and may give huge values.
    if (determinant == 0.0f) return false;
    float* out = &matrix->m[0][0];
    for (int i = 0; i < 16; ++i) out[i] = inv[i] / determinant;
    return true;
}

// The vector must not be of length 0: the scale would be infinite and the components NaN.
void Vec3_Normalise(Vec3* v) {
    const float scale = 1.0f / std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    v->x *= scale;
    v->y *= scale;
    v->z *= scale;
}

Vec3 Vec3_Normalised(const Vec3& v) {
    Vec3 r = v;
    Vec3_Normalise(&r);
    return r;
}

Vec3 Vec3_Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3_Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Puts the camera axes in the columns and moves the eye to the origin. The eye must differ from
// the target, and up must not be parallel to the line between them, or an axis has length 0. From
// (0, 0, -10) towards the origin with up (0, 1, 0), the axes stay the world's and the origin lands
// at z = 10.
GfxMatrix Matrix_LookAt(const Vec3& eye, const Vec3& at, const Vec3& up) {
    const Vec3 z = Vec3_Normalised({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vec3 x = Vec3_Normalised(Vec3_Cross(up, z));
    const Vec3 y = Vec3_Normalised(Vec3_Cross(z, x));
    GfxMatrix m{};
    m.m[0][0] = x.x; m.m[0][1] = y.x; m.m[0][2] = z.x;
    m.m[1][0] = x.y; m.m[1][1] = y.y; m.m[1][2] = z.y;
    m.m[2][0] = x.z; m.m[2][1] = y.z; m.m[2][2] = z.z;
    m.m[3][0] = -Vec3_Dot(x, eye);
    m.m[3][1] = -Vec3_Dot(y, eye);
    m.m[3][2] = -Vec3_Dot(z, eye);
    m.m[3][3] = 1.0f;
    return m;
}

GfxMatrix Matrix_BuildOrtho(float w, float h, float nearPlane, float farPlane) {
    GfxMatrix m{};
    m.m[0][0] = 2.0f / w;
    m.m[1][1] = 2.0f / h;
    m.m[2][2] = 1.0f / (farPlane - nearPlane);
    // Near 1 and far 101 give a scale of 0.01 and an offset of -0.01: z = 1 maps to 0 and z = 101
    // to 1.
    m.m[3][2] = nearPlane / (nearPlane - farPlane);
    m.m[3][3] = 1.0f;
    return m;
}

// The width and height are those of the view at the near plane.
GfxMatrix Matrix_BuildPerspective(float w, float h, float nearPlane, float farPlane) {
    GfxMatrix m{};
    m.m[0][0] = 2.0f * nearPlane / w;
    m.m[1][1] = 2.0f * nearPlane / h;
    m.m[2][2] = farPlane / (farPlane - nearPlane);
    // Copies the view depth into w, so the later division by w shrinks distant things.
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
    return m;
}

// The angle is the vertical one and in radians, unlike the degrees of the rotations. At a right
// angle s is 1, and an aspect of 2 halves the x scale.
GfxMatrix Matrix_BuildPerspectiveFov(float fov, float aspect, float nearPlane, float farPlane) {
    const float s = 1.0f / std::tan(fov / 2.0f);
    GfxMatrix m{};
    m.m[0][0] = s / aspect;
    m.m[1][1] = s;
    m.m[2][2] = farPlane / (farPlane - nearPlane);
    m.m[2][3] = 1.0f;
    m.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
    return m;
}

GfxMatrix Matrix_BuildTranslation(float x, float y, float z) {
    GfxMatrix m = Matrix_Identity();
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

GfxMatrix Matrix_BuildScaling(float x, float y, float z) {
    GfxMatrix m{};
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}

// Turns the opposite way to Matrix_BuildRotationAxis about the same axis: 90 degrees takes (0, 1,
// 0) to (0, 0, -1) here and to (0, 0, 1) there. The Y and Z builders differ from it likewise.
GfxMatrix Matrix_BuildRotationX(float degrees) {
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    GfxMatrix m{};
    m.m[0][0] = m.m[3][3] = 1.0f;
    m.m[1][1] = c;
    m.m[1][2] = -s;
    m.m[2][1] = s;
    m.m[2][2] = c;
    return m;
}

GfxMatrix Matrix_BuildRotationY(float degrees) {
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    GfxMatrix m{};
    m.m[1][1] = m.m[3][3] = 1.0f;
    m.m[0][0] = c;
    m.m[0][2] = s;
    m.m[2][0] = -s;
    m.m[2][2] = c;
    return m;
}

GfxMatrix Matrix_BuildRotationZ(float degrees) {
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
    GfxMatrix m{};
    m.m[2][2] = m.m[3][3] = 1.0f;
    m.m[0][0] = c;
    m.m[0][1] = -s;
    m.m[1][0] = s;
    m.m[1][1] = c;
    return m;
}

GfxMatrix Matrix_BuildRotationAxis(Vec3* axis, float degrees) {
    // Normalises the caller's own vector, which stays changed after the call.
    Vec3_Normalise(axis);
    const float a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a), t = 1.0f - c;
    const float x = axis->x, y = axis->y, z = axis->z;
    GfxMatrix m{};
    m.m[0][0] = c + t * x * x;
    m.m[0][1] = t * x * y + s * z;
    m.m[0][2] = t * x * z - s * y;
    m.m[1][0] = t * x * y - s * z;
    m.m[1][1] = c + t * y * y;
    m.m[1][2] = t * y * z + s * x;
    m.m[2][0] = t * x * z + s * y;
    m.m[2][1] = t * y * z - s * x;
    m.m[2][2] = c + t * z * z;
    m.m[3][3] = 1.0f;
    return m;
}

// The last column is left out and nothing is divided by w, so this suits moves, turns and scales
// but not the perspective matrices.
Vec3 Matrix_TransformPoint(const GfxMatrix& m, const Vec3& p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}
