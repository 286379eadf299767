#include "graphics/Frustum.h"

#include <cmath>

#include "graphics/Matrix.h"
#include "graphics/View.h"

FrustumPlanes g_Frustum;

void Frustum_Build() {
    const GfxMatrix m = Matrix_Multiply(GR_D3D_GetMatrix(MK_VIEW), GR_D3D_GetMatrix(MK_PROJECTION));
    auto column = [&](int k, int row) { return m.m[row][k]; };
    // With ck the columns of the matrix: c3 + c0, c3 - c0, c3 - c1, c3 + c1, c2, c3 - c2, each
    // written as c3 * w + ck * sign.
    const struct {
        int k;
        float sign;
        float w;
    } planes[6] = {{0, 1.0f, 1.0f}, {0, -1.0f, 1.0f}, {1, -1.0f, 1.0f}, {1, 1.0f, 1.0f}, {2, 1.0f, 0.0f},
                   {2, -1.0f, 1.0f}};
    for (int p = 0; p < 6; ++p) {
        float* out = g_Frustum.plane[p];
        for (int row = 0; row < 4; ++row) {
            out[row] = planes[p].w * column(3, row) + planes[p].sign * column(planes[p].k, row);
        }
        // The whole plane is divided by the length of its normal, d included, so that the test
        // measures true distances (a d left unscaled puts the far plane next to the camera).
        // A plane without a normal (a degenerate matrix) is kept as it is rather than made NaN.
        const float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        if (length > 0.0f) {
            for (int i = 0; i < 4; ++i) out[i] /= length;
        }
    }
}

bool Frustum_TestSphere(float x, float y, float z, float radius) {
    for (const float* p : g_Frustum.plane) {
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + radius < 0.0f) return false;
    }
    return true;
}
