// The step of a particle system: ageing and spawning, then motion, then appearance, then the
// emitters' streams.
#include <cmath>
#include <cstdlib>

#include "core/Console.h"
#include "core/Profiler.h"
#include "core/Random.h"
#include "core/RuntimeError.h"
#include "physics/ParticleEmitter.h"
#include "physics/ParticleSystem.h"

namespace {
namespace KW_LOCAL {

constexpr float kDegreesToRadians = 3.1415927410125732f / 180.0f;

// How many particles a spawn number asks for this time: a negative n is one with a chance of
// 1 in |n|.
int64_t SpawnCount(int32_t number) {
    if (number >= 0) return number;
    const double r = Random_Real(1.0);
    return static_cast<int64_t>(r * std::fabs(static_cast<double>(number))) == 0 ? 1 : 0;
}

// n particles of the type at (x, y), as creating them would: a missing type is logged.
void Spawn(ParticleSystem& s, int32_t systemId, float x, float y, int32_t typeId, int64_t n, ParticleLimitLog& log) {
    if (n < 1) return;
    if (!ParticleType_Exists(typeId)) {
        g_pMainConsole->Output("part_particles_create :: particle type does not exist!");
        return;
    }
    ParticleSystem_Append(&s, systemId, x, y, typeId, n, log);
}

// Ages every particle, kills those whose life is over (with their death spawn) and lets the
// living ones spawn; particles spawned in the pass are aged in it too. Then the dead go, the
// survivors keeping their order.
void SpawnChildren(ParticleSystem& s, int32_t systemId) {
    ParticleLimitLog log;
    for (int64_t i = 0; i < s.particleCount; ++i) {
        Particle& p = s.particles[i];
        ++p.age;
        const ParticleType* t = ParticleType_Get(p.type);
        const float x = p.x, y = p.y;
        const int32_t type = p.type;
        const bool dies = p.age >= p.life;
        if (dies) p.alive = 0;
        if (t == nullptr) continue;
        // Appending may move the array: p is not used past this point.
        if (dies) {
            Spawn(s, systemId, x, y, t->deathType, SpawnCount(t->deathNumber), log);
            continue;
        }
        const int64_t m = SpawnCount(t->stepNumber);
        if (m < 1) continue;
        if (t->stepType == type) {
            ReportRuntimeError("Error: a particle cannot spawn another of the same type", false);
        } else {
            Spawn(s, systemId, x, y, t->stepType, m, log);
        }
    }
    int64_t kept = 0;
    for (int64_t i = 0; i < s.particleCount; ++i) {
        if (s.particles[i].alive != 0) s.particles[kept++] = s.particles[i];
    }
    s.particleCount = kept;
}

// A triangle wave in [-1, 1]: the phase (0..4) folded at 2, less 1.
float Wiggle(float phase) { return (phase > 2.0f ? 4.0f - phase : phase) - 1.0f; }

// (age + k * offset) mod period, never negative.
int64_t Cycle(int32_t age, int32_t offset, int64_t k, int64_t period) {
    const int64_t r = (static_cast<int64_t>(age) + k * offset) % period;
    return r < 0 ? r + period : r;
}

// Speed and direction of a motion vector (screen y downward); a zero vector keeps the
// direction.
void SetMotionFromVector(Particle& p, float vx, float vy) {
    float direction = p.direction;
    if (vx != 0.0f) {
        const float c = static_cast<float>(std::atan2(vy, vx) * 180.0f / 3.14159265358979323846);
        direction = c <= 0.0f ? -c : 360.0f - c;
    } else if (vy > 0.0f) {
        direction = 270.0f;
    } else if (vy < 0.0f) {
        direction = 90.0f;
    }
    p.direction = direction - 360.0f * std::floor(direction / 360.0f);
    p.speed = std::sqrt(vx * vx + vy * vy);
}

void Move(ParticleSystem& s) {
    for (int64_t i = 0; i < s.particleCount; ++i) {
        Particle& p = s.particles[i];
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.previousX = p.x;
        p.previousY = p.y;
        p.speed += t->speedIncrement;
        if (p.speed < 0.0f) p.speed = 0.0f;
        p.direction += t->directionIncrement;
        p.orientation += t->orientationIncrement;
        if (t->gravityAmount != 0.0f) {
            const float d = p.direction * kDegreesToRadians, gd = t->gravityDirection * kDegreesToRadians;
            const float g = t->gravityAmount;
            const float vx = p.speed * std::cos(d) + g * std::cos(gd);
            const float vy = -p.speed * std::sin(d) - g * std::sin(gd);
            SetMotionFromVector(p, vx, vy);
        }
        const float wd = Wiggle(static_cast<float>(Cycle(p.age, p.wiggleOffset, 3, 24)) / 6.0f);
        const float ws = Wiggle(static_cast<float>(Cycle(p.age, p.wiggleOffset, 4, 20)) / 5.0f);
        const float direction = (p.direction + t->directionWiggle * wd) * kDegreesToRadians;
        const float speed = p.speed + t->speedWiggle * ws;
        p.x += std::cos(direction) * speed;
        p.y -= std::sin(direction) * speed;
    }
}

void UpdateAppearance(ParticleSystem& s) {
    for (int64_t i = 0; i < s.particleCount; ++i) {
        Particle& p = s.particles[i];
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        p.size += t->sizeIncrement;
        if (p.size < 0.0f) p.size = 0.0f;
        Particle_UpdateColour(&p);
        const float f = p.life > 0 ? static_cast<float>(p.age) * 2.0f / static_cast<float>(p.life) : 1.0f;
        p.alpha = f < 1.0f ? (1.0f - f) * t->alphaStart + f * t->alphaMiddle
                           : (2.0f - f) * t->alphaMiddle + (f - 1.0f) * t->alphaEnd;
    }
}

// A burst of every emitter in use that streams, from slot 0 upward.
void Stream(const ParticleSystem& s, int32_t systemId) {
    for (int32_t i = 0; i < s.emitterSlotCount; ++i) {
        const ParticleEmitter* e = s.emitters[i];
        if (e->inUse != 0 && e->streamNumber != 0) {
            ParticleSystem_EmitterBurst(systemId, i, e->particleType, e->streamNumber);
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

void ParticleSystem_Update(int32_t id) {
    using namespace KW_LOCAL;
    ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    SpawnChildren(*s, id);
    Move(*s);
    UpdateAppearance(*s);
    Stream(*s, id);
}

void ParticleSystem_UpdateAll() {
    ProfileScope profile(PROFILE_PARTICLE_UPDATE_ALL);
    for (int32_t id = 0; id < ParticleSystem_TableLength(); ++id) {
        const ParticleSystem* s = ParticleSystem_Get(id);
        if (s != nullptr && s->automaticUpdate == 1) ParticleSystem_Update(id);
    }
}
