// One step and one drawing of n water particles of a physics world (a block of water resting
// on a static floor), and one step of n particles made as one group with many behaviours at
// once (springs, elastic triangles, surface tension, viscosity, static pressure, colour mixing,
// a solid group); each should grow linearly with n. The drawing needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchDevice.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "physics/PhysicsWorld.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// A world with a wide static floor, 10 pixels a metre, particles 7.5 pixels apart when resting.
CPhysicsWorld* Floor() {
    auto* world = new CPhysicsWorld(0.1f, 60);
    b2BodyDef def;
    def.position = {0.0f, 100.0f};
    b2PolygonShape floor;
    floor.SetAsBox(1000.0f, 1.0f);
    world->World()->CreateBody(&def)->CreateFixture(&floor, 0.0f);
    return world;
}

int64_t Side(int64_t n) {
    int64_t side = 1;
    while (side * side < n) ++side;
    return side;
}

// n water particles in a square block above the floor, stepped until the block has landed.
CPhysicsWorld* Water(int64_t n) {
    CPhysicsWorld* world = Floor();
    const int64_t side = Side(n);
    for (int64_t i = 0; i < n; ++i)
        world->CreateParticle(0, static_cast<float>(i % side) * 7.5f, 980.0f - static_cast<float>(i / side) * 7.5f, 0, 0,
                              0xFF8000, 1, 0);
    for (int frame = 0; frame < 10; ++frame) world->Update(60, false);
    return world;
}

// About n particles in one square group with many behaviours, resting on the floor.
CPhysicsWorld* Jelly(int64_t n) {
    CPhysicsWorld* world = Floor();
    const float half = 0.5f * 7.5f * static_cast<float>(Side(n));
    const uint32_t flags = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 8) | (1u << 11);
    world->BeginParticleGroup(flags, 1u << 0, half, 990.0f - half, 0, 0, 0, 0, 0xFF8000, 1, 1, 0);
    world->SetParticleGroupBox(half, half);
    world->EndParticleGroup();
    for (int frame = 0; frame < 10; ++frame) world->Update(60, false);
    return world;
}

void Step(benchmark::State& state, CPhysicsWorld* world) {
    for (auto _ : state) world->Particles().Step(1.0f / 60.0f, {0.0f, 10.0f});
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * world->Particles().Count());
    delete world;
}

void BM_PhysicsParticleStep(benchmark::State& state) { Step(state, Water(state.range(0))); }

void BM_PhysicsParticleStepBehaviours(benchmark::State& state) { Step(state, Jelly(state.range(0))); }

void BM_PhysicsParticleDraw(benchmark::State& state) {
    if (!BenchDevice_Open()) {
        state.SkipWithError("no display");
        return;
    }
    std::vector<uint32_t> pixels(16, 0xFFFFFFFFu);
    const int32_t texture = Texture_Create(4, 4, pixels.data(), static_cast<uint32_t>(pixels.size() * 4));
    TexturePageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(texture)};
    CSprite sprite;
    sprite.m_FrameCount = 1;
    sprite.m_XOrigin = sprite.m_YOrigin = 2;
    sprite.m_PageEntries = {&entry};
    CPhysicsWorld* world = Water(state.range(0));
    for (auto _ : state) {
        Start_Frame();
        world->DrawParticles(0, 0, &sprite, 0);
        End_Frame(false);
    }
    sprite.m_PageEntries.clear();
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete world;
}

// 1,000 and 10,000 particles, and the doublings from 1,000 to 16,000 for the linear fit.
BENCHMARK(BM_PhysicsParticleStep)->RangeMultiplier(2)->Range(1000, 16000)->Arg(10000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsParticleStepBehaviours)->RangeMultiplier(2)->Range(1000, 16000)->Arg(10000)
    ->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsParticleDraw)->RangeMultiplier(2)->Range(1000, 16000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
