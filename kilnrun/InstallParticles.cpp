/*
 * Passes the runner's particle installation step on to the particle code's hooks.
 */
#include "kilnrun/KilnRun.h"
#include "physics/ParticleHooks.h"

void KilnRun_InstallParticles() { Particle_InstallHooks(); }
