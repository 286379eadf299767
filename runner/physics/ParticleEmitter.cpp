#include "physics/ParticleEmitter.h"

#include <cmath>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/Random.h"
#include "physics/ParticleSystem.h"

namespace {
namespace KW_LOCAL {

// The record of an emitter slot of an existing system (in use or not); null otherwise.
ParticleEmitter* Slot(int32_t system, int32_t emitter) {
    const ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr || emitter < 0 || emitter >= s->emitterSlotCount) return nullptr;
    return s->emitters[emitter];
}

// The record of an emitter in use; null otherwise.
ParticleEmitter* InUse(int32_t system, int32_t emitter) {
    ParticleEmitter* e = Slot(system, emitter);
    return e != nullptr && e->inUse != 0 ? e : nullptr;
}

void ClearRecord(ParticleEmitter& e) {
    e.streamNumber = 0;
    e.particleType = 0;
    e.xMin = e.xMax = e.yMin = e.yMax = 0.0f;
    e.shape = PS_SHAPE_RECTANGLE;
    e.distribution = PS_DISTR_LINEAR;
}

// How many particles a burst number asks for: -n is one with a chance of 1 in n. The
// magnitude is taken in 64 bits, so the most negative number is a chance like any other.
int64_t BurstCount(int64_t number) {
    if (number >= 0) return number;
    const uint64_t magnitude = 0 - static_cast<uint64_t>(number);
    const int64_t range = magnitude > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(magnitude);
    return Random_Int(range) == 0 ? 1 : 0;
}

// A place in the unit square for the region's shape and distribution, drawn until it lies
// inside the shape.
void RegionPoint(const ParticleEmitter& e, float& rx, float& ry) {
    for (;;) {
        rx = Particle_RandomValue(0.0f, 1.0f, e.distribution);
        ry = Particle_RandomValue(0.0f, 1.0f, e.distribution);
        if (e.distribution == PS_DISTR_INVGAUSSIAN && e.shape != PS_SHAPE_LINE) {
            // One coordinate clusters at the edges and the other is even: the particles spread
            // along the border rather than into the corners.
            if (Random_Real(1.0) < 0.5) {
                rx = Particle_RandomValue(0.0f, 1.0f, PS_DISTR_LINEAR);
            } else {
                ry = Particle_RandomValue(0.0f, 1.0f, PS_DISTR_LINEAR);
            }
        }
        const float dx = rx - 0.5f, dy = ry - 0.5f;
        if (e.shape == PS_SHAPE_ELLIPSE && dx * dx + dy * dy > 0.25f) continue;
        if (e.shape == PS_SHAPE_DIAMOND && std::fabs(dx) + std::fabs(dy) > 0.5f) continue;
        return;
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t ParticleEmitter_Create(int32_t system) {
    ParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr) return -1;
    int32_t id = 0;
    while (id < s->emitterSlotCount && s->emitters[id]->inUse != 0) ++id;
    if (id == s->emitterSlotCount) {
        s->emitters = static_cast<ParticleEmitter**>(
            MEM_REALLOC(s->emitters, sizeof(ParticleEmitter*) * static_cast<size_t>(s->emitterSlotCount + 1)));
        s->emitters[id] = nullptr;
        s->emitterCapacity = s->emitterSlotCount = id + 1;
    }
    // A fresh record: whatever the old one was given after it was destroyed is gone.
    MEM_FREE(s->emitters[id]);
    s->emitters[id] = static_cast<ParticleEmitter*>(MEM_ALLOC(sizeof(ParticleEmitter)));
    s->emitters[id]->inUse = 1;
    KW_LOCAL::ClearRecord(*s->emitters[id]);
    return id;
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = KW_LOCAL::InUse(system, emitter)) e->inUse = 0;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (ParticleSystem* s = ParticleSystem_Get(system)) ParticleSystem_FreeEmitters(s);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return KW_LOCAL::InUse(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (ParticleEmitter* e = KW_LOCAL::InUse(system, emitter)) KW_LOCAL::ClearRecord(*e);
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution) {
    ParticleEmitter* e = KW_LOCAL::InUse(system, emitter);
    if (e == nullptr) return;
    e->xMin = xMin, e->xMax = xMax, e->yMin = yMin, e->yMax = yMax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t particleType, int32_t number) {
    if (!ParticleSystem_Exists(system)) {
        g_pMainConsole->Output("part_emitter_stream :: particle system does not exist!");
        return;
    }
    // A slot not in use takes it too; creation gives the slot a fresh record.
    ParticleEmitter* e = KW_LOCAL::Slot(system, emitter);
    if (e == nullptr) return;
    e->particleType = particleType;
    e->streamNumber = number;
}

void ParticleSystem_EmitterBurst(int32_t system, int32_t emitter, int32_t particleType, int64_t number) {
    using namespace KW_LOCAL;
    ParticleSystem* s = ParticleSystem_Get(system);
    const ParticleEmitter* e = InUse(system, emitter);
    if (s == nullptr || e == nullptr) return;
    ParticleLimitLog log;
    const int64_t n = ParticleSystem_Room(s, system, BurstCount(number), log);
    if (n < 1) return;
    const bool typeExists = ParticleType_Exists(particleType);
    if (typeExists) ParticleSystem_Reserve(s, s->particleCount + n);
    for (int64_t made = 0; made < n; ++made) {
        float rx, ry;
        RegionPoint(*e, rx, ry);
        const float x = e->xMin + (e->xMax - e->xMin) * rx;
        const float y = e->yMin + (e->yMax - e->yMin) * (e->shape == PS_SHAPE_LINE ? rx : ry);
        if (typeExists) {
            ParticleSystem_Append(s, system, x, y, particleType, 1, log);
        } else {
            g_pMainConsole->Output("part_particles_create :: particle type does not exist!");
        }
    }
}
