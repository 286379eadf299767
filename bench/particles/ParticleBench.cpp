// The particle step and the drawing of a system of n shape particles (16 x 16 squares that
// move, fall and wiggle); both should grow linearly with n. The drawing needs a display (Xvfb
// will do).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/BenchDevice.h"
#include "core/Random.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/VertexBatch.h"
#include "physics/ParticleDraw.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"

namespace {
namespace KW_LOCAL {

// The first call tries to open the device and make the particle textures; later calls return that
// outcome, so a failure is not tried again.
bool DeviceReady() {
    static bool tried = false, ok = false;
    if (tried) return ok;
    // Set before the attempt, so the early return below leaves ok false for every later call.
    tried = true;
    if (!BenchDevice_Open()) return false;
    BenchDevice_SetPixelProjection();
    Particle_CreateTextures();
    ok = Particle_ShapeTexture(PT_SHAPE_SQUARE) != nullptr;
    return ok;
}

// A system of n long-lived particles spread over the screen.
int32_t System(int64_t n) {
    Particle_Reset();
    // A fixed seed, so that systems of the same n start from the same random sequence.
    Random_Seed(1);
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_SQUARE);
    ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0.05f);
    // A life of a billion steps keeps particles from expiring during a run, so the work stays that
    // of n particles.
    ParticleType_SetLife(type, 1000000000, 1000000000);
    ParticleType_SetSpeed(type, 0.5f, 2, 0, 0.2f);
    ParticleType_SetDirection(type, 0, 360, 1, 5);
    ParticleType_SetGravity(type, 0.01f, 270);
    ParticleType_SetColour3(type, 0x0000FF, 0x00FF00, 0xFF0000);
    ParticleType_SetAlpha3(type, 1, 0.5f, 0);
    const int32_t system = ParticleSystem_Create();
    // Fills rows of 512 positions one pixel apart: particle 1000 goes to (488, 1).
    for (int64_t i = 0; i < n; ++i)
        ParticleSystem_CreateParticles(system, static_cast<float>(i % 512), static_cast<float>(i / 512 % 512), type, 1);
    return system;
}

void BM_ParticleSystemUpdate(benchmark::State& state) {
    const int32_t system = System(state.range(0));
    // Each iteration steps the same system further; building it stays outside the timing.
    for (auto _ : state) ParticleSystem_Update(system);
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Particle_Reset();
}

void BM_ParticleSystemDrawIt(benchmark::State& state) {
    if (!DeviceReady()) {
        state.SkipWithError("no display");
        return;
    }
    const int32_t system = System(state.range(0));
    // Nothing steps the particles here, so every frame draws them as created, and the time
    // includes starting and ending the frame.
    for (auto _ : state) {
        Start_Frame();
        ParticleSystem_DrawIt(system);
        End_Frame(false);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Particle_Reset();
}

// Range yields both ends and the powers of two between them: 1000, 1024, 2048, 4096, 8192 and
// 16000.
BENCHMARK(BM_ParticleSystemUpdate)->RangeMultiplier(2)->Range(1000, 16000)->Complexity(benchmark::oN);
BENCHMARK(BM_ParticleSystemDrawIt)->RangeMultiplier(2)->Range(1000, 16000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
