// One step and one drawing of n water particles of a physics world (a block of water resting
// on a static floor); both should grow linearly with n. The drawing needs a display (Xvfb will
// do).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchDevice.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "physics/PhysicsWorld.h"
#include "sprites/Sprite.h"

namespace {

// A world holding n water particles in a square block above a wide static floor, stepped
// until the block has landed.
CPhysicsWorld* Water(int64_t n) {
    auto* world = new CPhysicsWorld(0.1f, 60);
    b2BodyDef def;
    def.position = {0.0f, 100.0f};
    b2PolygonShape floor;
    floor.SetAsBox(1000.0f, 1.0f);
    world->World()->CreateBody(&def)->CreateFixture(&floor, 0.0f);
    int64_t side = 1;
    while (side * side < n) ++side;
    for (int64_t i = 0; i < n; ++i)
        world->CreateParticle(0, static_cast<float>(i % side) * 7.5f, 980.0f - static_cast<float>(i / side) * 7.5f, 0, 0,
                              0xFF8000, 1, 0);
    for (int frame = 0; frame < 10; ++frame) world->Update(60, false);
    return world;
}

void BM_PhysicsParticleStep(benchmark::State& state) {
    CPhysicsWorld* world = Water(state.range(0));
    for (auto _ : state) world->Particles().Step(1.0f / 60.0f, {0.0f, 10.0f});
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    delete world;
}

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

}  // namespace

BENCHMARK(BM_PhysicsParticleStep)->RangeMultiplier(2)->Range(1000, 16000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsParticleDraw)->RangeMultiplier(2)->Range(1000, 16000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
