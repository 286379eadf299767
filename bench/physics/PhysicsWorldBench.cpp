// Creating and stepping N dynamic bodies in a box: the time should grow linearly with N.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/tests/testgame/TestWorld.h"
#include "game/Objects.h"
#include "game/Room.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsHooks.h"
#include "physics/PhysicsObject.h"
#include "physics/PhysicsWorld.h"

namespace {
namespace KW_LOCAL {

CGameRoom* g_Room = nullptr;
// Balls and walls are one object with a collision event with itself: everything collides.
CollisionPair g_SelfPair{0, 0, nullptr, nullptr};

void CreateAndStep(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    g_pCollisionPairs = &g_SelfPair;
    g_CollisionPairCount = 1;
    for (auto _ : state) {
        TestWorld world(0);
        world.AddObject(0, "ball");
        CGameRoom room;
        g_Room = &room;
        g_InstanceHooks.currentRoom = [] { return g_Room; };
        CPhysicsWorld* physics = new CPhysicsWorld(0.1f, 60);
        room.m_pPhysicsWorld = physics;
        // The box: four static walls around a square whose side grows with the bodies' count.
        int32_t side = 1;
        while (side * side < count) ++side;
        const float extent = static_cast<float>(side) * 20.0f;
        CPhysicsFixture* wall = PhysicsFixture_Create();
        CPhysicsFixture* ball = PhysicsFixture_Create();
        ball->SetCircleShape(0.8f);
        ball->m_Density = 1;
        const float walls[4][4] = {{extent / 2, -10, extent, 10}, {extent / 2, extent + 10, extent, 10},
                                   {-10, extent / 2, 10, extent}, {extent + 10, extent / 2, 10, extent}};
        for (const auto& w : walls) {
            wall->SetBoxShape(w[2] * 0.1f, w[3] * 0.1f);
            physics->CreateBody(wall, world.Make(0, w[0], w[1]), 0, 0);
        }
        for (int32_t i = 0; i < count; ++i)
            physics->CreateBody(ball, world.Make(0, 10.0f + 20.0f * static_cast<float>(i % side),
                                                 10.0f + 20.0f * static_cast<float>(i / side)),
                                0, 0);
        for (int32_t frame = 0; frame < 30; ++frame) physics->Update(60, false);
        benchmark::DoNotOptimize(physics->World()->GetBodyCount());
        for (CInstance* in : world.Instances()) Physics_DestroyBody(in);
        delete physics;
        room.m_pPhysicsWorld = nullptr;
        PhysicsFixture_DeleteAll();
    }
    state.SetComplexityN(count);
}

BENCHMARK(CreateAndStep)->RangeMultiplier(2)->Range(250, 2000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
