// A million instance-variable reads by slot, as compiled code makes them: directly, through a
// variable reference on self, and through a target.
#include <benchmark/benchmark.h>

#include "core/CompiledCode.h"
#include "core/tests/testgame/TestWorld.h"

namespace {
namespace KW_LOCAL {

// Times four ways of reading slot 3 of the same kind of instance, a million reads to each pass of
// the timing loop. Each benchmark builds its own SlotWorld before the loop, so the set-up is not
// timed, and reports passes times kReads as its items, which makes the four rates comparable per
// read.
constexpr int kReads = 1000000;

// A world of one object and one instance of it, whose slot 3 holds 1.5.
struct SlotWorld {
    TestWorld world{8};
    CInstance* self;
    SlotWorld() {
        world.AddObject(0, "obj");
        self = world.Make(0);
        Compiled_WriteSlotReal(self, 3, 1.5);
    }
};

void BM_SlotReadsDirect(benchmark::State& state) {
    SlotWorld w;
    CInstance* self = w.self;
    for (auto _ : state) {
        double sum = 0.0;
        // The real is taken through the returned pointer with no look at the value's kind, which
        // holds because SlotWorld wrote a real there; sum ends at 1,500,000.
        for (int i = 0; i < kReads; ++i) sum += Compiled_Slot(self, 3)->real;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsDirect);

void BM_SlotReadsCopied(benchmark::State& state) {
    SlotWorld w;
    CInstance* self = w.self;
    CompiledLocal value;
    for (auto _ : state) {
        for (int i = 0; i < kReads; ++i) Compiled_ReadSlot(&value, self, 3);
        benchmark::DoNotOptimize(value.real);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsCopied);

void BM_SlotReadsByVariableId(benchmark::State& state) {
    SlotWorld w;
    CInstance* self = w.self;
    // The id counts from VARIABLE_ID_BASE, so an offset of 3 reaches the slot the other benchmarks
    // read.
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
    SlotWorld w;
    CInstance* self = w.self;
    CompiledLocal value;
    for (auto _ : state) {
        // The target is given as the instance's id, not its pointer.
        for (int i = 0; i < kReads; ++i) Compiled_ReadTargetSlot(&value, self->m_ID, 3);
        benchmark::DoNotOptimize(value.real);
    }
    state.SetItemsProcessed(state.iterations() * kReads);
}
BENCHMARK(BM_SlotReadsByInstanceTarget);

}  // namespace KW_LOCAL
}  // namespace
