// A million instance-variable reads by slot, as compiled code makes them: directly, through a
// variable reference on self, and through a target.
#include <benchmark/benchmark.h>

#include "core/CompiledCode.h"
#include "core/tests/testgame/TestWorld.h"

namespace {

constexpr int kReads = 1000000;

void BM_SlotReadsDirect(benchmark::State& state) {
    TestWorld world(8);
    world.AddObject(0, "obj");
    CInstance* self = world.Make(0);
    Compiled_WriteSlotReal(self, 3, 1.5);
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < kReads; ++i) sum += Compiled_Slot(self, 3)->real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsDirect);

void BM_SlotReadsCopied(benchmark::State& state) {
    TestWorld world(8);
    world.AddObject(0, "obj");
    CInstance* self = world.Make(0);
    Compiled_WriteSlotReal(self, 3, 1.5);
    CompiledLocal value;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) Compiled_ReadSlot(&value, self, 3);
        benchmark::DoNotOptimize(value.real);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsCopied);

void BM_SlotReadsByVariableId(benchmark::State& state) {
    TestWorld world(8);
    world.AddObject(0, "obj");
    CInstance* self = world.Make(0);
    Compiled_WriteSlotReal(self, 3, 1.5);
    CompiledNameRef ref = {"v", VARIABLE_ID_BASE + 3};
    CompiledLocal value;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) Compiled_GetVar(self, ref, &value);
        benchmark::DoNotOptimize(value.real);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsByVariableId);

void BM_SlotReadsByInstanceTarget(benchmark::State& state) {
    TestWorld world(8);
    world.AddObject(0, "obj");
    CInstance* self = world.Make(0);
    Compiled_WriteSlotReal(self, 3, 1.5);
    CompiledLocal value;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) Compiled_ReadTargetSlot(&value, self->m_ID, 3);
        benchmark::DoNotOptimize(value.real);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsByInstanceTarget);

}  // namespace
