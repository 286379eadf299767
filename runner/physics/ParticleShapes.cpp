// The figures of the shape textures, drawn by code: each is an alpha between 0 and 1 at a point
// given from the texture's centre (y grows downward), averaged over 2 x 2 samples per pixel.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "physics/ParticleTextures.h"
#include "physics/ParticleType.h"

namespace {
namespace KW_LOCAL {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    // The projection of p on the line, 0 at a and 1 at b; clamping makes a point past either end
    // measure to that end. The ends must differ, or the divisor is 0.
    const float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

// A five-pointed star, point up: outer radius 30, inner 12 (even-odd test of its outline).
float Star(float x, float y) {
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        // Starts straight up, since y grows downward, and goes round in steps of 36 degrees:
        // vertex 0 is (0, -30), vertex 1 lies at radius 12.
        const float a = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
        const float r = i % 2 == 0 ? 30.0f : 12.0f;
        vx[i] = r * std::cos(a);
        vy[i] = r * std::sin(a);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        // Flips at each edge crossed to the right of the point. The first test rejects horizontal
        // edges, so the division never meets a zero height.
        if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
    }
    return inside ? 1.0f : 0.0f;
}

// Six arms, each with two side branches two thirds of the way out.
float Snow(float x, float y) {
    // Ends as the distance to the nearest of 18 strokes: six arms of length 28 and twelve branches
    // of length 9.
    float d = 1e9f;
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * kPi / 3.0f;
        const float ux = std::cos(a), uy = std::sin(a);
        d = std::min(d, SegmentDistance(x, y, 0.0f, 0.0f, 28.0f * ux, 28.0f * uy));
        const float bx = 18.0f * ux, by = 18.0f * uy;
        for (float side : {-1.0f, 1.0f}) {
            const float b = a + side * kPi / 4.0f;
            d = std::min(d, SegmentDistance(x, y, bx, by, bx + 9.0f * std::cos(b), by + 9.0f * std::sin(b)));
        }
    }
    // Opaque up to 1 from a stroke and gone at 2; a distance of 1.5 gives 0.5.
    return Clamp01(2.0f - d);
}

// A smooth, fixed pattern between 0 and 1 for the smoke's and the explosion's texture.
float Mottle(float x, float y) {
    // Each sine adds at most 0.25 either way, which keeps the result within 0 and 1 without a
    // clamp.
    return 0.5f + 0.25f * std::sin(x * 0.41f + 2.0f * std::sin(y * 0.29f)) +
           0.25f * std::sin(y * 0.37f + 2.0f * std::cos(x * 0.23f));
}

float Cloud(float x, float y) {
    struct Puff {
        float x, y, radius;
    };
    static const Puff puffs[] = {{-13, 4, 11}, {0, -7, 13}, {13, 3, 11}, {0, 8, 12}, {-5, 0, 12}, {6, -1, 12}};
    float sum = 0.0f;
    for (const Puff& p : puffs) {
        const float d = std::hypot(x - p.x, y - p.y) / p.radius;
        // A puff gives 1 at its centre and about 0.14 at its radius; overlapping puffs add up.
        sum += std::exp(-2.0f * d * d);
    }
    // The second factor fades the cloud out between 27 and 31 from the centre.
    return Clamp01(sum * 1.2f) * Clamp01((31.0f - std::hypot(x, y)) / 4.0f);
}

float ShapeAlpha(int32_t shape, float x, float y) {
    const float r = std::hypot(x, y);
    switch (shape) {
        case PT_SHAPE_PIXEL: return std::fabs(x) < 2.0f && std::fabs(y) < 2.0f ? 1.0f : 0.0f;
        case PT_SHAPE_DISK: return r < 30.0f ? 1.0f : 0.0f;
        case PT_SHAPE_SQUARE: return std::fabs(x) < 28.0f && std::fabs(y) < 28.0f ? 1.0f : 0.0f;
        // Full up to 23 from the centre, then fading to 0 at 31.
        case PT_SHAPE_LINE: return std::fabs(y) < 2.0f ? Clamp01((31.0f - std::fabs(x)) / 8.0f) : 0.0f;
        case PT_SHAPE_STAR: return Star(x, y);
        case PT_SHAPE_CIRCLE: return std::fabs(r - 27.0f) < 2.5f ? 1.0f : 0.0f;
        case PT_SHAPE_RING: {
            const float d = (r - 21.0f) / 5.0f;
            return Clamp01(std::exp(-d * d) * 1.15f) * Clamp01((31.0f - r) / 2.0f);
        }
        // The height of a half ball: at r = 18 it is the root of 1 - 0.36, or 0.8.
        case PT_SHAPE_SPHERE: return r < 30.0f ? std::sqrt(1.0f - (r / 30.0f) * (r / 30.0f)) : 0.0f;
        case PT_SHAPE_FLARE: {
            const float glow = std::pow(Clamp01(1.0f - r / 31.0f), 3.0f);
            const float core = std::exp(-(r / 5.0f) * (r / 5.0f));
            return Clamp01(glow + core);
        }
        case PT_SHAPE_SPARK: {
            const float along = std::sqrt(Clamp01(1.0f - r / 31.0f));
            const float horizontal = along * std::exp(-(y / 2.0f) * (y / 2.0f));
            const float vertical = along * std::exp(-(x / 2.0f) * (x / 2.0f));
            return Clamp01(std::max({horizontal, vertical, std::exp(-(r / 3.0f) * (r / 3.0f))}));
        }
        case PT_SHAPE_EXPLOSION: {
            const float a = std::atan2(y, x);
            // The radius swings between 12 and 30 at most. The multipliers of the angle must stay
            // whole numbers, or the outline would break where atan2 jumps from pi to -pi.
            const float edge = 21.0f + 6.0f * std::sin(5.0f * a) + 3.0f * std::sin(11.0f * a + 1.0f);
            return Clamp01((edge - r) / 3.0f) * (0.75f + 0.25f * Mottle(x, y));
        }
        case PT_SHAPE_CLOUD: return Cloud(x, y);
        case PT_SHAPE_SMOKE: return std::pow(Clamp01(1.0f - r / 31.0f), 1.5f) * (0.55f + 0.45f * Mottle(x, y));
        case PT_SHAPE_SNOW: return Snow(x, y);
        default: return 1.0f;  // the white texture
    }
}

void WriteU32(uint8_t* p, uint32_t v) {
    // Lowest byte first, whatever the machine's own byte order.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace KW_LOCAL
}  // namespace

// The caller's block must hold 16 header bytes plus 4 for each pixel of the square texture.
void Particle_DrawShapeBlock(int32_t slot, uint8_t* block) {
    using namespace KW_LOCAL;
    std::memcpy(block, "RAW ", 4);
    WriteU32(block + 4, kParticleTextureSize);
    WriteU32(block + 8, kParticleTextureSize);
    WriteU32(block + 12, 0);
    uint8_t* pixel = block + 16;
    constexpr float kCentre = kParticleTextureSize / 2.0f;
    for (int32_t row = 0; row < kParticleTextureSize; ++row) {
        for (int32_t column = 0; column < kParticleTextureSize; ++column, pixel += 4) {
            float alpha = 0.0f;
            // Four samples a quarter pixel in from the sides, so the sum reaches 4 at most and is
            // divided by 4 below.
            for (float sy : {0.25f, 0.75f})
                for (float sx : {0.25f, 0.75f})
                    alpha += ShapeAlpha(slot, static_cast<float>(column) + sx - kCentre,
                                        static_cast<float>(row) + sy - kCentre);
            // White even where alpha is 0, so filtering across an edge brings in no dark fringe.
            pixel[0] = pixel[1] = pixel[2] = 0xFF;
            // Rounds to the nearest step: two covered samples of four give 127.5, stored as 128.
            pixel[3] = static_cast<uint8_t>(std::lround(Clamp01(alpha / 4.0f) * 255.0f));
        }
    }
}
