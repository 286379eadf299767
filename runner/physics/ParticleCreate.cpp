// Making one particle from its type: the random values and the colour rule.
#include <cmath>
#include <cstdint>

#include "core/Random.h"
#include "graphics/Colour.h"
#include "physics/ParticleType.h"

namespace {
namespace KW_LOCAL {

constexpr float kSixth = 0.1666666716337204f;

// A uniform real in [0, 1).
double UniformReal() { return Random_Real(1.0); }

// The gaussian acceptance loop: a candidate in [-3, 3), kept with the chance exp(-u^2 / 2).
float GaussianCandidate() {
    for (;;) {
        // Each try uses two uniform draws, this one for the candidate and the next for keeping it,
        // so the number of random values taken varies from call to call.
        const float u = static_cast<float>((UniformReal() - 0.5) * 6.0);
        const float e = std::exp(-(u * u) / 2.0f);
        if (UniformReal() < e) return u;
    }
}

// A linear value between two colour parameters, truncated, its low eight bits.
uint32_t RandomChannel(uint32_t minimum, uint32_t maximum) {
    const float v = Particle_RandomValue(static_cast<float>(minimum), static_cast<float>(maximum), PS_DISTR_LINEAR);
    // The cast goes through 64 bits because a maximum near 2^32 can round up to 2^32 as a float,
    // which uint32_t cannot hold. Parameters above 255 wrap: 300 for both ends gives 300 & 0xFF =
    // 44.
    return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFu;
}

}  // namespace KW_LOCAL
}  // namespace

float Particle_RandomValue(float minimum, float maximum, int32_t kind) {
    using namespace KW_LOCAL;
    const float range = maximum - minimum;
    // An empty, reversed or NaN range yields the minimum and takes no random number.
    if (!(range > 0.0f)) return minimum;
    // The candidate is shifted from around 0 to around 3 and divided by 6, so results gather at
    // the middle: for 10 to 22, a candidate of 0 gives 3 / 6 * 12 + 10 = 16.
    if (kind == PS_DISTR_GAUSSIAN) return (GaussianCandidate() + 3.0f) * kSixth * range + minimum;
    if (kind == PS_DISTR_INVGAUSSIAN) {
        float u = GaussianCandidate();
        // Moving the negative half up by 6 sends the likely candidates near 0 to both ends of the
        // range. For 10 to 22, 0.5 gives 11, while -0.5 becomes 5.5 and gives 21.
        if (u < 0.0f) u += 6.0f;
        return u * kSixth * range + minimum;
    }
    return static_cast<float>(UniformReal() * range + minimum);
}

void Particle_Create(float x, float y, int32_t typeId, Particle* particle) {
    const ParticleType* t = ParticleType_Get(typeId);
    if (t == nullptr || particle == nullptr) return;
    Particle& p = *particle;
    p.alive = 1;
    p.type = typeId;
    p.x = p.previousX = x;
    p.y = p.previousY = y;
    p.speed = Particle_RandomValue(t->speedMin, t->speedMax, PS_DISTR_LINEAR);
    p.direction = Particle_RandomValue(t->directionMin, t->directionMax, PS_DISTR_LINEAR);
    p.orientation = Particle_RandomValue(t->orientationMin, t->orientationMax, PS_DISTR_LINEAR);
    const float life = Particle_RandomValue(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax),
                                            PS_DISTR_LINEAR);
    // INT32_MAX as a float is 2^31, one more than an int32_t holds, so that value is caught before
    // the cast.
    p.life = life >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(life);
    // A draw just below 1 can round up to the maximum in single precision: the life stays
    // below its maximum whenever the range is not empty.
    if (t->lifeMax > t->lifeMin && p.life >= t->lifeMax) p.life = t->lifeMax - 1;
    p.age = 0;
    // Type, life and age must be set before the colour call, which reads all three. The 0 remains
    // for a colour mode outside 0 to 5.
    p.colour = 0;
    Particle_UpdateColour(&p);
    p.alpha = t->alphaStart;
    p.size = Particle_RandomValue(t->sizeMin, t->sizeMax, PS_DISTR_LINEAR);
    p.frameOffset = t->randomFrame ? static_cast<int32_t>(Random_Int(10000)) : 0;
    p.wiggleOffset = static_cast<int32_t>(Random_Int(100000));
}

void Particle_UpdateColour(Particle* particle) {
    using namespace KW_LOCAL;
    Particle& p = *particle;
    const ParticleType* t = ParticleType_Get(p.type);
    if (t == nullptr) return;
    const uint32_t* c = t->colour;
    // Once a particle has aged, modes 1 and 2 are recomputed from its age and the other modes keep
    // the colour chosen at birth, so random colours do not flicker.
    if (p.age > 0 && p.life > 0) {
        const float age = static_cast<float>(p.age), life = static_cast<float>(p.life);
        if (t->colourMode == 1) {
            p.colour = Colour_Lerp(c[0], c[1], std::fmin(age / life, 1.0f));
        } else if (t->colourMode == 2) {
            // The life is split into two blends. At age 15 of 20, f is 1.5, so the result lies
            // halfway between the second and third colours.
            const float f = std::fmin(age * 2.0f / life, 2.0f);
            p.colour = f < 1.0f ? Colour_Lerp(c[0], c[1], f) : Colour_Lerp(c[1], c[2], f - 1.0f);
        }
        return;
    }
    switch (t->colourMode) {
        case 0:
        case 1:
        case 2: p.colour = c[0]; break;
        case 3: {
            const uint32_t red = RandomChannel(c[0], c[1]);
            const uint32_t green = RandomChannel(c[2], c[3]);
            const uint32_t blue = RandomChannel(c[4], c[5]);
            // Red sits in the lowest byte: red 255, green 128 and blue 0 give 0x0080FF.
            p.colour = red | (green << 8) | (blue << 16);
            break;
        }
        case 4: {
            const uint32_t hue = RandomChannel(c[0], c[1]);
            const uint32_t saturation = RandomChannel(c[2], c[3]);
            const uint32_t value = RandomChannel(c[4], c[5]);
            p.colour = Colour_FromHSV(static_cast<uint8_t>(hue), static_cast<uint8_t>(saturation),
                                      static_cast<uint8_t>(value));
            break;
        }
        case 5: p.colour = Colour_Lerp(c[0], c[1], UniformReal()); break;
        default: break;
    }
}
