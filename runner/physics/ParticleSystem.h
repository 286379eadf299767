// Particle systems: the table of systems, each owning its living particles (oldest first) and
// its emitters, with a depth, a drawing offset, a draw order and the automatic update and draw
// switches; adding particles, and the step every automatically updated system takes once a
// frame (ageing and spawning, motion, appearance). Main thread only; an id that names no
// system does nothing.
//
// A system holds at most kParticleSystemLimit particles: creation and spawning stop there
// (logged once per call or step), so a type that spawns itself on death with a life of 1, or
// step types that spawn each other, cannot run a step on without end.
#pragma once
#include <cstdint>

#include "physics/ParticleType.h"

constexpr int64_t kParticleSystemLimit = 1000000;

// An emitter's record (made and used by the emitter operations); the system owns it.
struct ParticleEmitter {
    uint8_t inUse;
    int32_t streamNumber;
    float xMin, xMax, yMin, yMax;
    int32_t distribution;
    int32_t shape;
    int32_t particleType;
};

struct ParticleSystem {
    int64_t particleCapacity;
    Particle* particles;       // particles[0 .. particleCount - 1] live, oldest first
    int64_t particleCount;
    int32_t emitterCapacity;
    ParticleEmitter** emitters;
    int32_t emitterSlotCount;  // always the capacity
    uint8_t drawOrder;         // 1: the oldest drawn first, so the newest lies on top
    float depth;
    float x, y;                // added to every particle's position when drawn
    uint8_t automaticUpdate;
    uint8_t automaticDraw;
};

// ---- The system table ---------------------------------------------------------------------------
int32_t ParticleSystem_Create();
void ParticleSystem_Destroy(int32_t id);
bool ParticleSystem_Exists(int32_t id);
ParticleSystem* ParticleSystem_Get(int32_t id);
// The number of slots of the table (systems or empty).
int32_t ParticleSystem_TableLength();
// Frees the particles and emitters and puts every setting back to its default.
void ParticleSystem_Clear(int32_t id);
void ParticleSystem_SetDrawOrder(int32_t id, bool oldestFirst);
void ParticleSystem_SetDepth(int32_t id, float depth);
void ParticleSystem_SetPosition(int32_t id, float x, float y);
void ParticleSystem_SetAutomaticUpdate(int32_t id, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t id, bool on);
// Clears and frees every system, then the table (the effects' systems with the rest).
void ParticleSystem_FreeAll();

// ---- Particles ----------------------------------------------------------------------------------
// Appends number particles of the type at (x, y); a number below 1 makes none. A missing
// system or type is logged and changes nothing.
void ParticleSystem_CreateParticles(int32_t id, float x, float y, int32_t typeId, int64_t number);
// The same, each new particle then taking the colour.
void ParticleSystem_CreateParticlesColour(int32_t id, float x, float y, int32_t typeId, uint32_t colour,
                                          int64_t number);
// Frees the particles; emitters and settings stay.
void ParticleSystem_ClearParticles(int32_t id);
int32_t ParticleSystem_ParticleCount(int32_t id);

// ---- The step -----------------------------------------------------------------------------------
// One step of one system, whatever its automatic-update switch.
void ParticleSystem_Update(int32_t id);
// One step of every system whose automatic update is on (once a frame, after the end step).
void ParticleSystem_UpdateAll();

// ---- Internal steps, open to the step and the emitters ---------------------------------------
// Why a batch of appends stopped at the limit is logged at most once.
struct ParticleLimitLog {
    bool logged = false;
};
// The part of number that the system can still hold; when it cannot hold them all, the limit
// is logged (once per log).
int64_t ParticleSystem_Room(const ParticleSystem* system, int32_t systemId, int64_t number, ParticleLimitLog& log);
// Room in the particle array for `needed` particles (at most the limit).
void ParticleSystem_Reserve(ParticleSystem* system, int64_t needed);
// Appends up to number particles of an existing type to an existing system (the limit
// applies); answers the index of the first new particle.
int64_t ParticleSystem_Append(ParticleSystem* system, int32_t systemId, float x, float y, int32_t typeId,
                              int64_t number, ParticleLimitLog& log);
// Deletes the emitter records and the array.
void ParticleSystem_FreeEmitters(ParticleSystem* system);
