// The triads elastic particles were bound in before the search followed the particles: the
// discrete Voronoi diagram of every occupied tile of 256 cells (half a particle spacing each) with
// a margin of 8, whatever the tile held. Kept as the reference the triads must still equal, and
// as the cost the benchmark compares with.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "physics/PhysicsParticleSystem.h"

namespace physics_test {

// The triads of particles first .. last - 1 of the system as they are now, each with at least
// one particle that `necessary` names, sorted by their particles.
std::vector<PhysicsParticleTriad> ReferenceTriads(const PhysicsParticleSystem& system, int32_t first, int32_t last,
                                                  const std::function<bool(int32_t)>& necessary);

}  // namespace physics_test
