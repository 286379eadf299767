// A frame of the debug overlay with n timing bars (1 to 1,024): the bars pushed and popped and
// the frame measured, with the bars and the frame-rate text drawn (BM_OverlayFrameShown) or not
// (BM_OverlayFrameMeasured). Its time should grow linearly with the bars, and a frame allocates
// nothing: neither through operator new nor from the memory manager (counters "allocations"
// and "managedBytes", both 0). Needs a display (Xvfb will do); the overlay draws on a real
// device, whose software renderer's time is part of the shown frame's.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "core/MemoryManager.h"
#include "graphics/DebugOverlay.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/GraphicsServices.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

bool StartGraphics() {
    static bool started = false;
    static bool tried = false;
    if (tried) return started;
    tried = true;
    if (!OSWindow_InitVideo()) return false;
    GfxDevice_PrepareWindowAttributes();
    OSWindowDesc desc;
    desc.width = 640;
    desc.height = 480;
    desc.caption = "debug overlay bench";
    desc.opengl = true;
    desc.hidden = true;
    OSWindow_Create(desc);
    DebugOverlay_InstallServices();
    started = OSWindow_GetHandle() != nullptr && GR_D3D_Init(OSWindow_GetHandle(), 640, 480, 0);
    return started;
}

void Frame(int64_t bars) {
    Start_Frame();
    for (int64_t i = 0; i < bars; ++i) {
        DebugOverlay_PushTimer(0xFF00FF00u, "bar");
        DebugOverlay_PopTimer();
    }
    End_Frame(false);
}

void OverlayFrames(benchmark::State& state, int32_t flags) {
    if (!StartGraphics()) {
        state.SkipWithError("no display");
        return;
    }
    *DebugOverlay_Hooks().flags() = flags;
    const int64_t bars = state.range(0);
    for (int i = 0; i < 3; ++i) Frame(bars);  // the batch's buffers reach their size
    const int64_t allocations = Bench_AllocationCount();
    const int64_t managed = MemoryManager_Total();
    for (auto _ : state) Frame(bars);
    state.counters["allocations"] = static_cast<double>(Bench_AllocationCount() - allocations);
    state.counters["managedBytes"] = static_cast<double>(MemoryManager_Total() - managed);
    state.SetComplexityN(bars);
}
void BM_OverlayFrameShown(benchmark::State& state) { OverlayFrames(state, kOverlayTimings); }
BENCHMARK(BM_OverlayFrameShown)->RangeMultiplier(4)->Range(1, 1024)->Complexity(benchmark::oN);

void BM_OverlayFrameMeasured(benchmark::State& state) { OverlayFrames(state, 0); }
BENCHMARK(BM_OverlayFrameMeasured)->RangeMultiplier(4)->Range(1, 1024)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
