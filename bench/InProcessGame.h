// Games made with the game builder (KSC source compiled by tools/ksc when the file is written),
// loaded and stepped in the benchmark's own process with kilnrun's own start-up of the
// subsystems. The room is not drawn (no graphics device here); the step does everything else a
// frame does, deleting destroyed instances and re-sorting included.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/Room.h"
#include "game/Step.h"
#include "kilnrun/tests/games/InProcessStart.h"

// Enters the room and steps it three times (the first steps start it and give every instance its
// depth), then once an iteration; the counter "instances" is its count at the end. False, the
// benchmark skipped, when the game did not start.
inline bool InProcessGame_StepRoom(benchmark::State& state, bool started, int32_t room) {
    if (!started) {
        state.SkipWithError("the game did not start");
        return false;
    }
    Room_Goto(room);
    for (int i = 0; i < 3; ++i) DoAStep();
    for (auto _ : state) DoAStep();
    state.counters["instances"] = static_cast<double>(Run_CurrentRoom()->m_Active.count);
    return true;
}
