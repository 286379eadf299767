/*
 * Builds and combines 4 x 4 matrices by value, so a result may be assigned over an operand.
 */
#include "platform/gfx/GfxTypes.h"

GfxMatrix GfxMatrix_Identity() {
    // Zero-filled first, because the loop sets only the diagonal.
    GfxMatrix m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

GfxMatrix GfxMatrix_Multiply(const GfxMatrix& a, const GfxMatrix& b) {
    GfxMatrix r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}
