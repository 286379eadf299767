/*
 * Builds six solid and flat shapes out of triangles from two opposite corners and two texture
 * repeat counts. A draw function opens a ShapeScope, sends its vertices through Put between a
 * primitive begin and end, and lets the scope's destructor flush and restore the repeat setting.
 * Round shapes first turn the step count into an AngleTable and the corners into an Ellipse, then
 * walk the rim from both. No state is kept here between calls.
 */
#include "graphics/Shapes3D.h"

#include <algorithm>
#include <cmath>

#include "graphics/Primitive3D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// Draws one shape: the batch is flushed, repeat switched on for all stages, the shape built,
// the batch flushed again and the previous repeat setting restored.
class ShapeScope {
public:
    // The old setting is read before it is overwritten. The flush comes before the switch so that
    // vertices batched earlier are drawn with the repeat setting they were queued under.
    ShapeScope() : m_Repeat(GR_GetRepeat()) {
        GraphicsFlush();
        GR_SetRepeat(true);
    }
    // Flushing has to come first here too: vertices of the shape still in the batch would
    // otherwise be drawn with the restored setting.
    ~ShapeScope() {
        GraphicsFlush();
        GR_SetRepeat(m_Repeat);
    }
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    bool m_Repeat;
};

// The cosines and sines of 2 pi i / steps for i = 0 ... steps.
struct AngleTable {
    // Declared ahead of the arrays and clamped on construction, so the fill loop cannot run past
    // them. The arrays have one entry more than the largest step count because index `steps`
    // repeats angle 0 and closes the ring.
    int32_t steps;
    float cosine[kShapeMaxSteps + 1];
    float sine[kShapeMaxSteps + 1];

    // Out-of-range requests are adjusted, not refused: 1 becomes 3 and 500 becomes 128. Callers
    // must loop to `steps`, not to the number they asked for.
    explicit AngleTable(int32_t wanted) : steps(std::clamp(wanted, kShapeMinSteps, kShapeMaxSteps)) {
        for (int32_t i = 0; i <= steps; ++i) {
            const double a = kTwoPi * i / steps;
            cosine[i] = static_cast<float>(std::cos(a));
            sine[i] = static_cast<float>(std::sin(a));
        }
    }
    // Exactly 0 at the first rim point and 1 at the last. The two share a place on the rim but
    // need different texture positions, so the seam point is emitted twice.
    float Fraction(int32_t i) const { return static_cast<float>(i) / static_cast<float>(steps); }
};

// The box's centre and half extents.
struct Ellipse {
    // The half extents keep their sign: x1 = 10 and x2 = 0 give cx = 5 and rx = -5, which mirrors
    // the shape in x.
    float cx, cy, cz, rx, ry, rz;
    Ellipse(float x1, float y1, float z1, float x2, float y2, float z2)
        : cx((x1 + x2) / 2.0f), cy((y1 + y2) / 2.0f), cz((z1 + z2) / 2.0f), rx((x2 - x1) / 2.0f),
          ry((y2 - y1) / 2.0f), rz((z2 - z1) / 2.0f) {}
};

void Put(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Primitive3D_Append({x, y, z, nx, ny, nz, Primitive3D_DrawColour(), u, v});
}

// The flat cap of a cylinder or cone at height z: the centre, then the rim points in step
// order (the top) or in reverse (the bottom, so that it faces the other way).
void Cap(const Ellipse& e, const AngleTable& t, double texture, float z, float nz, float v, bool downwards) {
    // The fan has steps + 2 vertices: with 4 steps, the centre and 5 rim points, the last closing
    // the circle. The horizontal texture position stays 0 throughout.
    GR_D3D_PrimitiveBegin(PR_TRIANGLEFAN, texture);
    Put(e.cx, e.cy, z, 0.0f, 0.0f, nz, 0.0f, v);
    for (int32_t k = 0; k <= t.steps; ++k) {
        // With 4 steps a downward cap visits rim points 4, 3, 2, 1, 0, which reverses the winding.
        const int32_t i = downwards ? t.steps - k : k;
        Put(t.cosine[i] * e.rx + e.cx, t.sine[i] * e.ry + e.cy, z, 0.0f, 0.0f, nz, 0.0f, v);
    }
    GR_D3D_PrimitiveEnd();
}

// One face of a block: six corners given as two coordinates and a texture position each,
// placed by `place` into x, y, z.
struct Corner {
    float a, b, u, v;
};
// Emits two separate triangles. `place` supplies the coordinate that is constant over the face and
// decides which axes a and b stand for; u and v arrive already multiplied by the repeat counts.
template <typename Place>
void Face(const Corner (&corners)[6], float nx, float ny, float nz, Place place) {
    for (const Corner& c : corners) {
        float x, y, z;
        place(c.a, c.b, &x, &y, &z);
        Put(x, y, z, nx, ny, nz, c.u, c.v);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void GR_D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr, float vr) {
    using namespace KW_LOCAL;
    ShapeScope scope;
    // All six faces go into one triangle list of 36 vertices. In each face corners 3 and 4
    // coincide, as do 1 and 6; they are the ends of the shared diagonal.
    GR_D3D_PrimitiveBegin(PR_TRIANGLELIST, texture);
    Face({{x1, y1, 0, 0}, {x1, y2, 0, vr}, {x2, y2, hr, vr}, {x2, y2, hr, vr}, {x2, y1, hr, 0}, {x1, y1, 0, 0}}, 0, 0,
         -1, [&](float a, float b, float* x, float* y, float* z) { *x = a, *y = b, *z = z1; });
    // Corners run in the opposite order to the z1 face, since this one faces the other way.
    // Changing the order of one face alone would flip its winding.
    Face({{x1, y1, 0, 0}, {x2, y1, hr, 0}, {x2, y2, hr, vr}, {x2, y2, hr, vr}, {x1, y2, 0, vr}, {x1, y1, 0, 0}}, 0, 0,
         1, [&](float a, float b, float* x, float* y, float* z) { *x = a, *y = b, *z = z2; });
    Face({{x1, z1, 0, 0}, {x1, z2, 0, vr}, {x2, z2, hr, vr}, {x2, z2, hr, vr}, {x2, z1, hr, 0}, {x1, z1, 0, 0}}, 0, 1,
         0, [&](float a, float b, float* x, float* y, float* z) { *x = a, *y = y2, *z = b; });
    // On the two x faces a is y and b is z. This one runs from y2 to y1 and the opposite one from
    // y1 to y2, so the texture direction follows the winding.
    Face({{y2, z1, 0, 0}, {y2, z2, 0, vr}, {y1, z2, hr, vr}, {y1, z2, hr, vr}, {y1, z1, hr, 0}, {y2, z1, 0, 0}}, 1, 0,
         0, [&](float a, float b, float* x, float* y, float* z) { *x = x2, *y = a, *z = b; });
    Face({{x2, z1, 0, 0}, {x2, z2, 0, vr}, {x1, z2, hr, vr}, {x1, z2, hr, vr}, {x1, z1, hr, 0}, {x2, z1, 0, 0}}, 0, -1,
         0, [&](float a, float b, float* x, float* y, float* z) { *x = a, *y = y1, *z = b; });
    Face({{y1, z1, 0, 0}, {y1, z2, 0, vr}, {y2, z2, hr, vr}, {y2, z2, hr, vr}, {y2, z1, hr, 0}, {y1, z1, 0, 0}}, -1, 0,
         0, [&](float a, float b, float* x, float* y, float* z) { *x = x1, *y = a, *z = b; });
    GR_D3D_PrimitiveEnd();
}

void GR_D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr,
                         float vr, bool closed, int32_t steps) {
    using namespace KW_LOCAL;
    ShapeScope scope;
    const AngleTable t(steps);
    const Ellipse e(x1, y1, z1, x2, y2, z2);
    // The cap takes the vertical texture position of the edge it meets: vr at the top and 0 at the
    // bottom.
    if (closed) Cap(e, t, texture, z2, 1.0f, vr, false);
    GR_D3D_PrimitiveBegin(PR_TRIANGLESTRIP, texture);
    // Top and bottom points alternate along the strip: 4 steps give 10 vertices and 8 triangles.
    for (int32_t i = 0; i <= t.steps; ++i) {
        const float x = t.cosine[i] * e.rx + e.cx, y = t.sine[i] * e.ry + e.cy;
        Put(x, y, z2, t.cosine[i], t.sine[i], 0.0f, hr * t.Fraction(i), vr);
        Put(x, y, z1, t.cosine[i], t.sine[i], 0.0f, hr * t.Fraction(i), 0.0f);
    }
    GR_D3D_PrimitiveEnd();
    if (closed) Cap(e, t, texture, z1, -1.0f, 0.0f, true);
}

void GR_D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr, float vr,
                     bool closed, int32_t steps) {
    using namespace KW_LOCAL;
    ShapeScope scope;
    const AngleTable t(steps);
    const Ellipse e(x1, y1, z1, x2, y2, z2);
    GR_D3D_PrimitiveBegin(PR_TRIANGLESTRIP, texture);
    for (int32_t i = 0; i <= t.steps; ++i) {
        // The apex is repeated for each step so that it can carry that step's horizontal texture
        // position, at the price of a zero-area triangle between neighbouring steps.
        Put(e.cx, e.cy, z2, 0.0f, 0.0f, 1.0f, hr * t.Fraction(i), vr);
        Put(t.cosine[i] * e.rx + e.cx, t.sine[i] * e.ry + e.cy, z1, t.cosine[i], t.sine[i], 0.0f,
            hr * t.Fraction(i), 0.0f);
    }
    GR_D3D_PrimitiveEnd();
    if (closed) Cap(e, t, texture, z1, -1.0f, 0.0f, true);
}

void GR_D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr,
                          float vr, int32_t steps) {
    using namespace KW_LOCAL;
    ShapeScope scope;
    const AngleTable t(steps);
    const Ellipse e(x1, y1, z1, x2, y2, z2);
    // Half as many bands as steps, rounded up, because pole to pole is half a turn: 24 steps give
    // 12 bands, 3 give 2.
    const int32_t bands = (t.steps + 1) / 2;
    for (int32_t b = 0; b < bands; ++b) {
        // Angles from the z axis: 0 lies at z2 and pi at z1. A band's lower ring uses the same
        // expression as the next band's upper ring, so their edges meet exactly.
        const float ring[2] = {static_cast<float>(kPi * b / bands), static_cast<float>(kPi * (b + 1) / bands)};
        GR_D3D_PrimitiveBegin(PR_TRIANGLESTRIP, texture);
        for (int32_t i = 0; i <= t.steps; ++i) {
            for (int32_t r = 0; r < 2; ++r) {
                const float s = std::sin(ring[r]), c = std::cos(ring[r]);
                // The point on the unit sphere serves as the normal, and scaled by the half
                // extents as the position.
                const float nx = t.cosine[i] * s, ny = t.sine[i] * s;
                Put(nx * e.rx + e.cx, ny * e.ry + e.cy, c * e.rz + e.cz, nx, ny, c, hr * t.Fraction(i),
                    vr * static_cast<float>(b + r) / static_cast<float>(bands));
            }
        }
        GR_D3D_PrimitiveEnd();
    }
}

void GR_D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr, float vr) {
    using namespace KW_LOCAL;
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // Length is measured in x and y only, and is the divisor of the normal below. Returning before
    // the scope opens means no flush happens.
    if (!(length != 0.0f)) return;
    ShapeScope scope;
    // The horizontal direction at right angles to the wall: from (0, 0) to (10, 0) it is (0, -1).
    const float nx = (y2 - y1) / length, ny = -(x2 - x1) / length;
    GR_D3D_PrimitiveBegin(PR_TRIANGLEFAN, texture);
    Put(x1, y1, z1, nx, ny, 0.0f, 0.0f, 0.0f);
    Put(x2, y2, z1, nx, ny, 0.0f, hr, 0.0f);
    Put(x2, y2, z2, nx, ny, 0.0f, hr, vr);
    Put(x1, y1, z2, nx, ny, 0.0f, 0.0f, vr);
    GR_D3D_PrimitiveEnd();
}

void GR_D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, double texture, float hr, float vr) {
    using namespace KW_LOCAL;
    // Measured in x and z, so a floor may slope along x; its y extent plays no part in the test.
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (!(length != 0.0f)) return;
    ShapeScope scope;
    // Perpendicular to the slope: a run of 3 in x and 4 in z has length 5 and normal (-0.8, 0,
    // 0.6).
    const float nx = -(z2 - z1) / length, nz = (x2 - x1) / length;
    GR_D3D_PrimitiveBegin(PR_TRIANGLEFAN, texture);
    Put(x1, y1, z1, nx, 0.0f, nz, 0.0f, 0.0f);
    Put(x1, y2, z1, nx, 0.0f, nz, 0.0f, vr);
    Put(x2, y2, z2, nx, 0.0f, nz, hr, vr);
    Put(x2, y1, z2, nx, 0.0f, nz, hr, 0.0f);
    GR_D3D_PrimitiveEnd();
}
