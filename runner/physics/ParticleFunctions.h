// The particle built-ins (the "Particle.." family): types, systems and their particles,
// emitters and effects, 61 names over 51 handlers. Each handler reads its arguments (see
// ParticleArgs.h) and calls one operation of the particle engine; nothing is reported for an
// id that names nothing.
#pragma once

void InitParticleFunctions();
