// The first step of 400 reactive elastic particles (flags 4112), which binds them in triads:
// spread 1,000 pixels apart, each alone, and packed 7 pixels apart, in a world of ten pixels a
// metre. Beside it, on the same particles, the triad search over whole tiles that the step
// made before its search followed the particles (TriadReference.h): the spread group's step
// should cost within a few times the packed one's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "physics/PhysicsWorld.h"
#include "physics/tests/particles/TriadReference.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kReactiveElastic = (1u << 12) | (1u << 4);

// 400 particles in rows of 20, `apart` pixels from each other.
std::unique_ptr<CPhysicsWorld> Reactive(float apart) {
    auto world = std::make_unique<CPhysicsWorld>(0.1f, 60);
    for (int i = 0; i < 400; ++i)
        world->CreateParticle(kReactiveElastic, apart * static_cast<float>(i % 20), apart * static_cast<float>(i / 20), 0, 0,
                              0xFFFFFF, 1, 0);
    return world;
}

void BM_ReactiveFirstStep(benchmark::State& state) {
    const float apart = static_cast<float>(state.range(0));
    size_t triads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CPhysicsWorld> world = Reactive(apart);
        state.ResumeTiming();
        world->Particles().Step(1.0f / 60.0f, {0.0f, 0.0f});
        state.PauseTiming();
        triads = world->Particles().Triads().size();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["triads"] = static_cast<double>(triads);
}

void BM_ReactiveTriadsOverWholeTiles(benchmark::State& state) {
    const std::unique_ptr<CPhysicsWorld> world = Reactive(static_cast<float>(state.range(0)));
    const PhysicsParticleSystem& p = world->Particles();
    size_t triads = 0;
    for (auto _ : state) {
        triads = physics_test::ReferenceTriads(p, 0, p.Count(), [](int32_t) { return true; }).size();
        benchmark::DoNotOptimize(triads);
    }
    state.counters["triads"] = static_cast<double>(triads);
}

// Spread 1,000 pixels apart, packed 7.
BENCHMARK(BM_ReactiveFirstStep)->Arg(1000)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReactiveTriadsOverWholeTiles)->Arg(1000)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
