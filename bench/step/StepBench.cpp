// Steps per second for rooms of 1,000 and 10,000 instances that each have a step event.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/CompiledCode.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/GameStart.h"
#include "game/Room.h"
#include "game/Step.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

// The step event turns the instance a little: a write to a built-in field of the instance.
void StepEvent(CInstance* self, CInstance*) { self->m_ImageAngle += 1.0f; }

const CompiledCodeEntry kCode[] = {Compiled_Event("ksc_Object_obj_walker_Step_0", StepEvent)};

CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    return info;
}

// One object with a step event; room 0 holds 1,000 of it, room 1 10,000.
bool g_Loaded = false;
std::vector<uint8_t> g_Bytes;

void LoadOnce() {
    if (g_Loaded) return;
    g_Loaded = true;
    kwdata::DataFileWriter w;
    kwdata::GameObject walker;
    walker.name = "obj_walker";
    walker.events.push_back(kwdata::ObjectEvent{kwdata::kEventStep, 0, {0}});
    w.AddObject(walker);
    for (int32_t count : {1000, 10000}) {
        kwdata::Room room;
        for (int32_t i = 0; i < count; ++i) {
            kwdata::RoomInstance inst;
            inst.object = 0;
            inst.x = i % 640;
            inst.y = (i / 640) % 480;
            room.instances.push_back(inst);
        }
        w.AddRoom(room);
    }
    w.Build(g_Bytes);
    Compiled_SetLinkProvider(Provider);
    Compiled_TakeLink();
    uint8_t* data = DataFile_SetData(g_Bytes.data(), g_Bytes.size());
    if (!Code_Load(data, g_Bytes.size()) || !LoadGameData() || !Room_LoadFromGameData()) return;
    StartGame();
}

void BM_Step(benchmark::State& state) {
    LoadOnce();
    const int32_t room = state.range(0) == 1000 ? 0 : 1;
    if (Run_CurrentRoomIndex() != room) Room_Goto(room);
    if (!Run_CurrentRoom()) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) DoAStep();
    state.counters["instances"] = static_cast<double>(Run_CurrentRoom()->m_Active.count);
    state.counters["steps_per_second"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Step)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
