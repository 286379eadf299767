// Particle emitters: each belongs to one system and makes particles of a type at random places
// inside a region (a rectangle, ellipse, diamond or line given by its bounding box, the places
// following one of the three distributions), once on request (a burst) or every step of its
// system (a stream). An emitter's id is its slot in its system; a new emitter takes the lowest
// free slot. Main thread only; a system or emitter id that names nothing does nothing.
#pragma once
#include <cstdint>

// The region shapes (the ps_shape_ constants); any other value acts as a rectangle.
enum ParticleEmitterShape : int32_t {
    PS_SHAPE_RECTANGLE = 0, PS_SHAPE_ELLIPSE = 1, PS_SHAPE_DIAMOND = 2, PS_SHAPE_LINE = 3
};

// A new emitter of the system, cleared; -1 when the system does not exist.
int32_t ParticleEmitter_Create(int32_t system);
// The slot is free for the next creation; the other emitters keep their ids.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
// Deletes every emitter of the system; ids start again at 0.
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
// No stream, type 0, an empty rectangle at (0, 0) with the linear distribution.
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
// The region's bounding box (stored as given), its shape and its distribution.
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin, float yMax,
                               int32_t shape, int32_t distribution);
// The type and number each step of the system bursts (0: no stream; -n: one particle with a
// chance of 1 in n). A missing system is logged.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t particleType, int32_t number);
// Makes number particles of the type in the emitter's region now (-n: one with a chance of 1 in
// n). A missing type is logged once per particle asked for; a number beyond what the system
// can still hold is cut to it, logged once.
void ParticleSystem_EmitterBurst(int32_t system, int32_t emitter, int32_t particleType, int64_t number);
