#include "graphics/ModelCulling.h"

#include <algorithm>
#include <cmath>

namespace {
namespace KW_LOCAL {

// Room for the renderer's rounding, as a share of the largest matrix entry times the corner's
// size: the clip coordinates are sums of four products in single precision (about 1e-7 each),
// and a face combines two of them.
constexpr double kRoundingShare = 1e-5;
// |x| + |y| + |z| grows by at most this times the distance moved.
constexpr double kSqrt3 = 1.7320508075688772;

double Size(double x, double y, double z) { return std::fabs(x) + std::fabs(y) + std::fabs(z) + 1; }

double Form(const double (&p)[4], double x, double y, double z) { return p[0] * x + p[1] * y + p[2] * z + p[3]; }

// Whether a corner lies beyond the face by more than the rounding.
bool Beyond(const ClipVolume& volume, int face, const BatchVertex36& v) {
    const double x = v.x, y = v.y, z = v.z;
    return Form(volume.plane[face], x, y, z) > volume.rounding * Size(x, y, z);
}

// The faces of each run, kept between draws (main thread only).
std::vector<uint32_t>& Scratch() {
    static std::vector<uint32_t> faces;
    return faces;
}

}  // namespace KW_LOCAL
}  // namespace

void TriangleRuns_Build(TriangleRuns* runs, const std::vector<BatchVertex36>& triangles) {
    const size_t count = triangles.size() / 3;
    runs->triangles = count;
    runs->spheres.clear();
    for (size_t first = 0; first < count; first += kTriangleRun) {
        const size_t end = std::min(count, first + kTriangleRun) * 3;
        double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
        bool finite = true;
        for (size_t i = first * 3; i < end; ++i) {
            const double p[3] = {triangles[i].x, triangles[i].y, triangles[i].z};
            for (int k = 0; k < 3; ++k) {
                finite = finite && std::isfinite(p[k]);
                low[k] = std::fmin(low[k], p[k]), high[k] = std::fmax(high[k], p[k]);
            }
        }
        TriangleRuns::Sphere s;
        if (finite) {
            s.x = (low[0] + high[0]) / 2, s.y = (low[1] + high[1]) / 2, s.z = (low[2] + high[2]) / 2;
            for (size_t i = first * 3; i < end; ++i) {
                s.radius = std::fmax(s.radius, std::hypot(triangles[i].x - s.x, triangles[i].y - s.y, triangles[i].z - s.z));
            }
        }
        // A run with a corner that is no finite number, or too far out to measure, has no bound:
        // its triangles are tested one by one.
        if (!finite || !std::isfinite(s.radius)) s = TriangleRuns::Sphere{0, 0, 0, HUGE_VAL};
        runs->spheres.push_back(s);
    }
}

ClipVolume ClipVolume_Make(const GfxMatrix& m, uint32_t viewportWidth, uint32_t viewportHeight) {
    // Clip coordinates c = (x, y, z, 1) x m; column j gives c[j]. Inside the volume
    // -w <= x <= w, -w <= y <= w and 0 <= z <= w, so w >= 0 there; the side faces are moved out
    // by half a pixel of the viewport.
    const double marginX = 1.0 + 1.0 / std::max<uint32_t>(viewportWidth, 1);
    const double marginY = 1.0 + 1.0 / std::max<uint32_t>(viewportHeight, 1);
    // Each face as (a, b): a * c[axis] + b * w above 0 beyond it.
    struct Face {
        int axis;
        double a, b;
    };
    const Face faces[6] = {{0, 1, -marginX}, {0, -1, -marginX}, {1, 1, -marginY},
                           {1, -1, -marginY}, {2, -1, 0},        {2, 1, -1}};
    ClipVolume volume;
    double largest = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) largest = std::fmax(largest, std::fabs(static_cast<double>(m.m[i][j])));
    }
    for (int f = 0; f < 6; ++f) {
        for (int i = 0; i < 4; ++i) {
            volume.plane[f][i] = faces[f].a * m.m[i][faces[f].axis] + faces[f].b * m.m[i][3];
        }
    }
    // A matrix that is not finite leaves nothing out: no form exceeds an infinite rounding.
    volume.rounding = std::isfinite(largest) ? KW_LOCAL::kRoundingShare * largest : HUGE_VAL;
    return volume;
}

bool ModelCulling_Gather(const ClipVolume& volume, const TriangleRuns& runs, const std::vector<BatchVertex36>& triangles,
                         std::vector<BatchVertex36>* shown) {
    using namespace KW_LOCAL;
    const size_t count = triangles.size() / 3;
    if (runs.triangles != count || runs.spheres.size() * kTriangleRun < count) return false;
    double reach[6];
    for (int f = 0; f < 6; ++f) reach[f] = std::hypot(volume.plane[f][0], volume.plane[f][1], volume.plane[f][2]);

    // Per run, the faces some of its corners may lie beyond, or kWhollyBeyond when all of them
    // lie beyond one face.
    constexpr uint32_t kWhollyBeyond = 1u << 6;
    std::vector<uint32_t>& crossed = Scratch();
    crossed.assign(runs.spheres.size(), 0);
    bool anyCrossed = false;
    for (size_t run = 0; run < runs.spheres.size(); ++run) {
        const TriangleRuns::Sphere& s = runs.spheres[run];
        for (int f = 0; f < 6; ++f) {
            const double centre = Form(volume.plane[f], s.x, s.y, s.z);
            const double spread = s.radius * reach[f];
            if (centre + spread <= 0) continue;
            crossed[run] |= 1u << f;
            if (centre - spread > volume.rounding * (Size(s.x, s.y, s.z) + kSqrt3 * s.radius)) {
                crossed[run] = kWhollyBeyond;
                break;
            }
        }
        anyCrossed = anyCrossed || crossed[run] != 0;
    }
    if (!anyCrossed) return false;

    bool leftOut = false;
    shown->clear();
    for (size_t run = 0; run < runs.spheres.size(); ++run) {
        const size_t first = run * kTriangleRun, end = std::min(count, first + kTriangleRun);
        if (crossed[run] == kWhollyBeyond) {
            leftOut = true;
            continue;
        }
        for (size_t t = first; t < end; ++t) {
            const BatchVertex36* corner = &triangles[t * 3];
            bool beyond = false;
            for (int f = 0; f < 6 && !beyond; ++f) {
                beyond = (crossed[run] & (1u << f)) != 0 && Beyond(volume, f, corner[0]) &&
                         Beyond(volume, f, corner[1]) && Beyond(volume, f, corner[2]);
            }
            if (beyond) {
                leftOut = true;
            } else {
                shown->insert(shown->end(), corner, corner + 3);
            }
        }
    }
    return leftOut;
}
