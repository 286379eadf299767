/*
 * Multiplies rotation, scale and translation out by hand into one row-vector matrix: a point turns
 * about y first, then x, then z, is scaled along the fixed axes and is moved last.
 */
#include "graphics/MatrixBuild.h"

#include <cmath>

#include "graphics/Matrix.h"

GfxMatrix Matrix_Build(float x, float y, float z, float xrotation, float yrotation, float zrotation, float xs,
                       float ys, float zs) {
    const float p = -(xrotation * kDegreesToRadians);
    const float q = -(yrotation * kDegreesToRadians);
    const float r = -(zrotation * kDegreesToRadians);
    const float sp = std::sin(p), cp = std::cos(p);
    const float sq = std::sin(q), cq = std::cos(q);
    const float sr = std::sin(r), cr = std::cos(r);
    GfxMatrix m{};
    // With zrotation 90 and the other angles 0, sr is -1 and row 0 becomes (0, -ys, 0), so +x
    // turns to -y.
    m.m[0][0] = (cr * cq - sq * sp * sr) * xs;
    m.m[0][1] = (sq * sp * cr + sr * cq) * ys;
    m.m[0][2] = -sq * cp * zs;
    m.m[1][0] = -sr * cp * xs;
    m.m[1][1] = cr * cp * ys;
    m.m[1][2] = sp * zs;
    m.m[2][0] = (sp * sr * cq + cr * sq) * xs;
    m.m[2][1] = (sr * sq - sp * cr * cq) * ys;
    m.m[2][2] = cq * cp * zs;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    m.m[3][3] = 1.0f;
    return m;
}
