// Drawing particle systems: one system in its draw order (shape quads through the shared batch,
// sprite frames through the sprite), and the depth queries with which the room draw places the
// automatically drawn systems between instances and tiles.
#pragma once
#include <cstdint>

// The depth the room draw's walk starts from and ends at.
constexpr float kParticleNoDepth = -1e9f;

// Draws one system (nothing for an id that names no system); the texture interpolation is
// put back as it was, the blend mode ends normal.
void ParticleSystem_DrawIt(int32_t id);
// The largest depth of the automatically drawn systems; kParticleNoDepth when there is none.
float ParticleSystem_GetDeepestDepth();
// The largest such depth strictly below the given one; kParticleNoDepth when there is none.
float ParticleSystem_GetNextDepth(float depth);
// Draws, in ascending id order, the automatically drawn systems whose depth lies within 0.01 of
// the given one, except those within 0.01 of the depth the walk takes after it (the next system
// depth below it): walking from the deepest depth down through the next ones, every system is
// drawn once, at the last depth that takes it, so never beneath an instance of its own depth.
void ParticleSystem_DrawAtDepth(float depth);
