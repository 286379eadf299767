/*
 * Keeps the particle systems in a slot table and manages the memory each one owns: its particle
 * array and its emitter records. Calls that take an id look it up in the table first, so a stale
 * id leaves everything untouched. New particles pass from the existence checks through the limit
 * to the growth of the array, and are then filled in at its end, which keeps the oldest first.
 * Growth and clearing replace or free the array, so a pointer or reference to a particle must not
 * be held across them.
 */
#include "physics/ParticleSystem.h"

#include <algorithm>
#include <cstring>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleSlotTable.h"

namespace {
namespace KW_LOCAL {

// Each record is its own allocation, so a ParticleSystem pointer stays valid while the table
// grows, until that system is removed.
ParticleSlotTable<ParticleSystem> s_Systems;

// Capacity and count go to zero with the pointer, so the next append allocates afresh instead of
// writing to the freed block.
void FreeParticles(ParticleSystem& s) {
    MEM_FREE(s.particles);
    s.particles = nullptr;
    s.particleCapacity = 0;
    s.particleCount = 0;
}

// Touches the settings only. The arrays and their counts must already be zero, from the
// zero-filled record or from the freeing in ParticleSystem_Clear.
void SetDefaults(ParticleSystem& s) {
    s.drawOrder = 1;
    s.depth = 0.0f;
    s.x = s.y = 0.0f;
    s.automaticUpdate = 1;
    s.automaticDraw = 1;
}

// Room for `needed` particles. The array grows by at least 100 entries and at least doubles,
// so that appending many particles one call at a time stays linear.
void Reserve(ParticleSystem& s, int64_t needed) {
    if (needed <= s.particleCapacity) return;
    // From empty, needing 1 gives 100 entries; with 100 of 100 used, needing 101 gives 200.
    int64_t capacity = std::max({needed, s.particleCount + 100, s.particleCapacity * 2});
    // The limit trims the doubling, so 600000 entries grow to 1000000 and not 1200000, but never
    // below what was asked for.
    capacity = std::max(std::min(capacity, kParticleSystemLimit), needed);
    // Entries past the count are written before they are read: the new block is not cleared.
    auto* grown = static_cast<Particle*>(MEM_ALLOC_NOCLEAR(sizeof(Particle) * static_cast<size_t>(capacity)));
    // An empty system may have a null array, which memcpy must not be given even for zero bytes.
    if (s.particleCount > 0) std::memcpy(grown, s.particles, sizeof(Particle) * static_cast<size_t>(s.particleCount));
    MEM_FREE(s.particles);
    s.particles = grown;
    s.particleCapacity = capacity;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t ParticleSystem_Create() {
    using namespace KW_LOCAL;
    const int32_t id = s_Systems.Add();
    SetDefaults(*s_Systems.slots[id]);
    return id;
}

// Remove indexes the slots unchecked, hence the test first. It frees only the record, so the
// arrays must be cleared before it. The next system created may be given the same id.
void ParticleSystem_Destroy(int32_t id) {
    if (!KW_LOCAL::s_Systems.Exists(id)) return;
    ParticleSystem_Clear(id);
    KW_LOCAL::s_Systems.Remove(id);
}

bool ParticleSystem_Exists(int32_t id) { return KW_LOCAL::s_Systems.Exists(id); }

ParticleSystem* ParticleSystem_Get(int32_t id) { return KW_LOCAL::s_Systems.Get(id); }

int32_t ParticleSystem_TableLength() { return KW_LOCAL::s_Systems.length; }

void ParticleSystem_Clear(int32_t id) {
    using namespace KW_LOCAL;
    s_Systems.With(id, [](ParticleSystem& s) {
        FreeParticles(s);
        ParticleSystem_FreeEmitters(&s);
        SetDefaults(s);
    });
}

// Works on the record and not on an id. Every slot up to the capacity is freed, whether or not its
// emitter is in use.
void ParticleSystem_FreeEmitters(ParticleSystem* system) {
    for (int32_t i = 0; i < system->emitterCapacity; ++i) MEM_FREE(system->emitters[i]);
    MEM_FREE(system->emitters);
    system->emitters = nullptr;
    system->emitterCapacity = 0;
    system->emitterSlotCount = 0;
}

void ParticleSystem_SetDrawOrder(int32_t id, bool oldestFirst) {
    KW_LOCAL::s_Systems.With(id, [&](ParticleSystem& s) { s.drawOrder = oldestFirst; });
}

void ParticleSystem_SetDepth(int32_t id, float depth) {
    KW_LOCAL::s_Systems.With(id, [&](ParticleSystem& s) { s.depth = depth; });
}

void ParticleSystem_SetPosition(int32_t id, float x, float y) {
    KW_LOCAL::s_Systems.With(id, [&](ParticleSystem& s) { s.x = x, s.y = y; });
}

// The bool is stored as exactly 1 or 0, and ParticleSystem_UpdateAll compares with 1.
void ParticleSystem_SetAutomaticUpdate(int32_t id, bool on) {
    KW_LOCAL::s_Systems.With(id, [&](ParticleSystem& s) { s.automaticUpdate = on; });
}

void ParticleSystem_SetAutomaticDraw(int32_t id, bool on) {
    KW_LOCAL::s_Systems.With(id, [&](ParticleSystem& s) { s.automaticDraw = on; });
}

// Once the table is freed its length is 0, so ids start again from 0.
void ParticleSystem_FreeAll() {
    using namespace KW_LOCAL;
    for (int32_t id = 0; id < s_Systems.length; ++id) {
        if (s_Systems.slots[id] == nullptr) continue;
        ParticleSystem_Clear(id);
        s_Systems.Remove(id);
    }
    s_Systems.FreeTable();
    // The effects' systems went too; a system made next must not be taken for one of them.
    Effect_ForgetSystems();
}

// With 999990 particles held, a request for 25 is cut to 10. In a full system the answer is 0.
int64_t ParticleSystem_Room(const ParticleSystem* system, int32_t systemId, int64_t number, ParticleLimitLog& log) {
    const int64_t room = kParticleSystemLimit - system->particleCount;
    if (number <= room) return number;
    if (!log.logged) {
        g_pMainConsole->Output("part_particles_create :: particle system %d is full, it holds %lld particles at most\n",
                               systemId, static_cast<long long>(kParticleSystemLimit));
    }
    log.logged = true;
    return room;
}

// Capping the request here keeps the array from growing past the limit, since the inner Reserve
// would honour a larger number.
void ParticleSystem_Reserve(ParticleSystem* system, int64_t needed) {
    KW_LOCAL::Reserve(*system, std::min(needed, kParticleSystemLimit));
}

// When nothing is added the answer equals the particle count, so a loop from it to the count runs
// zero times.
int64_t ParticleSystem_Append(ParticleSystem* system, int32_t systemId, float x, float y, int32_t typeId,
                              int64_t number, ParticleLimitLog& log) {
    ParticleSystem& s = *system;
    const int64_t first = s.particleCount;
    if (number < 1) return first;
    number = ParticleSystem_Room(system, systemId, number, log);
    if (number < 1) return first;
    KW_LOCAL::Reserve(s, s.particleCount + number);
    // The count rises with each particle, so a step that is walking the array reaches the new ones
    // in the same pass.
    for (int64_t i = 0; i < number; ++i) Particle_Create(x, y, typeId, &s.particles[s.particleCount++]);
    return first;
}

namespace {
namespace KW_LOCAL {

// The checks and log lines the two ways of creating share; null when nothing can be made.
ParticleSystem* CreationTarget(int32_t id, int32_t typeId) {
    // The system is checked before the type, so when both are missing only the system is logged.
    ParticleSystem* s = s_Systems.Get(id);
    if (s == nullptr) {
        g_pMainConsole->Output("part_particles_create :: particle system does not exist!");
        return nullptr;
    }
    if (!ParticleType_Exists(typeId)) {
        g_pMainConsole->Output("part_particles_create :: particle type does not exist!");
        return nullptr;
    }
    return s;
}

}  // namespace KW_LOCAL
}  // namespace

void ParticleSystem_CreateParticles(int32_t id, float x, float y, int32_t typeId, int64_t number) {
    ParticleSystem* s = KW_LOCAL::CreationTarget(id, typeId);
    if (s == nullptr) return;
    ParticleLimitLog log;
    ParticleSystem_Append(s, id, x, y, typeId, number, log);
}

void ParticleSystem_CreateParticlesColour(int32_t id, float x, float y, int32_t typeId, uint32_t colour,
                                          int64_t number) {
    ParticleSystem* s = KW_LOCAL::CreationTarget(id, typeId);
    if (s == nullptr) return;
    ParticleLimitLog log;
    const int64_t first = ParticleSystem_Append(s, id, x, y, typeId, number, log);
    // Starting at the first new index leaves the older particles' colours alone.
    for (int64_t i = first; i < s->particleCount; ++i) s->particles[i].colour = colour;
}

void ParticleSystem_ClearParticles(int32_t id) { KW_LOCAL::s_Systems.With(id, KW_LOCAL::FreeParticles); }

// The count fits 32 bits because appending stops at the limit of one million.
int32_t ParticleSystem_ParticleCount(int32_t id) {
    const ParticleSystem* s = KW_LOCAL::s_Systems.Get(id);
    return s != nullptr ? static_cast<int32_t>(s->particleCount) : 0;
}
