// The frame's timing bars: the store made afresh at every frame's reset, pushes and pops, the
// frame's measure at its end and the bars drawn over the top of the screen.
#include <algorithm>

#include "graphics/DebugOverlay.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/VertexBatch.h"

// The one store all the timer functions share. Slot 0 of its bars belongs to "Total", since the
// reset pushes that timer straight after emptying the list, and the frame's measure relies on
// this.
DebugOverlayState g_DebugOverlay;

namespace {
namespace KW_LOCAL {

// The game width stands for this many microseconds: a 60-frames-per-second frame spans a
// quarter of it.
constexpr float kScaleMicroseconds = 66666.664f;

// Swaps bytes 0 and 2 and keeps alpha and green: 0x80112233 becomes 0x80332211.
uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

}  // namespace KW_LOCAL
}  // namespace

void DebugOverlay_Reset() {
    DebugOverlayState& s = g_DebugOverlay;
    s.depth = 0;
    s.barCount = 0;
    s.frameStart = DebugOverlay_Hooks().clock();
    // Must be set before the push below: PushTimer calls this function while the flag is false, so
    // the two would otherwise call each other without end.
    s.frameReset = true;
    g_TextureSwapCount = 0;
    g_BatchDrawCount = 0;
    DebugOverlay_PushTimer(kBarTotal, "Total");
}

void DebugOverlay_PushTimer(uint32_t colour, const char* name) {
    DebugOverlayState& s = g_DebugOverlay;
    if (!s.frameReset) DebugOverlay_Reset();
    // A push that finds no room keeps slot -1 but still counts in the depth, so that its own pop
    // meets the -1 and does not close an outer timer's bar.
    int32_t slot = -1;
    if (s.depth < kOverlayMaxOpen && s.barCount < kOverlayMaxBars) {
        slot = s.barCount++;
        s.bars[slot] = TimingBar{DebugOverlay_Hooks().clock(), 0, colour, name, true};
    }
    if (s.depth < kOverlayMaxOpen) s.stack[s.depth] = slot;
    ++s.depth;
}

void DebugOverlay_PopTimer() {
    DebugOverlayState& s = g_DebugOverlay;
    if (s.depth <= 0) return;
    --s.depth;
    // Pushes beyond the stack's limit stored no slot, so their pops only lower the depth.
    if (s.depth >= kOverlayMaxOpen) return;
    const int32_t slot = s.stack[s.depth];
    if (slot < 0) return;
    s.bars[slot].end = DebugOverlay_Hooks().clock();
    s.bars[slot].open = false;
}

// Closes every bar still open, innermost first, then measures the frame from "Total" and the
// previous present; the frame time is at least 1 microsecond.
void DebugOverlay_MeasureFrame() {
    DebugOverlayState& s = g_DebugOverlay;
    if (!s.frameReset) DebugOverlay_Reset();
    // Levels above the limit have no stack entry and need no pop; the loop then ends with "Total"
    // at depth 0.
    s.depth = std::min<int64_t>(s.depth, kOverlayMaxOpen);
    while (s.depth > 0) DebugOverlay_PopTimer();

    const TimingBar& total = s.bars[0];
    const int64_t length = total.end >= total.start ? static_cast<int64_t>(total.end - total.start) : 0;
    // A "Total" of 15000 with 1667 for the present gives 16667 microseconds, a rate just under 60
    // that the cast below cuts to 59. The floor of 1 keeps the division defined.
    const int64_t frameTime = std::max<int64_t>(length + std::max<int64_t>(g_Display.presentMicroseconds, 0), 1);
    s.frameRate = 1000000.0f / static_cast<float>(frameTime);
    const int32_t whole = static_cast<int32_t>(s.frameRate);
    // Counting from 0, the first 101 measured frames stay out of the statistics.
    if (s.framesMeasured > 100) {
        s.minFPS = std::min(s.minFPS, whole);
        s.maxFPS = std::max(s.maxFPS, whole);
        // Each new frame weighs half: an average of 60 followed by two frames at 50 gives 55, then
        // 52.
        s.avgFPS = static_cast<int32_t>((static_cast<int64_t>(s.avgFPS) + whole) / 2);
    }
    ++s.framesMeasured;
}

void DebugOverlay_DrawTimings() {
    if (DebugOverlay_Hooks().debuggerPaused()) return;
    const DebugOverlayState& s = g_DebugOverlay;
    int32_t gameWidth = 0, gameHeight = 0;
    DebugOverlay_Hooks().gameSize(&gameWidth, &gameHeight);
    const float width = static_cast<float>(gameWidth);
    // Maps a clock value to a screen x: 16666 microseconds after the frame's start on a 1280-wide
    // game lands near 320. Earlier times go to the left edge.
    auto at = [&](uint64_t t) {
        const float relative = t >= s.frameStart ? static_cast<float>(t - s.frameStart) : 0.0f;
        return relative / KW_LOCAL::kScaleMicroseconds * width;
    };
    if (s.barCount > 0) {
        auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 24, 6 * s.barCount));
        if (v == nullptr) return;
        for (int32_t i = 0; i < s.barCount; ++i) {
            const TimingBar& bar = s.bars[i];
            const float x1 = at(bar.start), x2 = at(bar.end);
            const uint32_t c = KW_LOCAL::SwapRedBlue(bar.colour);
            const float corners[6][2] = {{x1, 10}, {x2, 10}, {x2, 20}, {x2, 20}, {x1, 20}, {x1, 10}};
            for (const auto& p : corners) *v++ = BatchVertex24{p[0], p[1], 0.5f, c, 0.0f, 0.0f};
        }
    }
    auto* line = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_LINELIST, nullptr, 24, 10));
    if (line == nullptr) return;
    // Whole-number division: a width of 1366 gives steps of 341, with the last mark at 1364.
    const int32_t quarter = gameWidth / 4;
    for (int32_t i = 0; i <= 4; ++i) {
        const float x = static_cast<float>(i * quarter);
        *line++ = BatchVertex24{x, 8.0f, 0.4f, 0xFFFFFFFFu, 0.0f, 0.0f};
        *line++ = BatchVertex24{x, 20.0f, 0.4f, 0xFFFFFFFFu, 0.0f, 0.0f};
    }
}

float DebugOverlay_FrameRate() { return g_DebugOverlay.frameRate; }

void DebugOverlay_FrameRateStats(int32_t* minFps, int32_t* maxFps, int32_t* avgFps) {
    *minFps = g_DebugOverlay.minFPS;
    *maxFps = g_DebugOverlay.maxFPS;
    *avgFps = g_DebugOverlay.avgFPS;
}

// Puts the whole state back to its initial values, bars and open timers included, not just the
// three rates.
void DebugOverlay_ResetStatistics() { g_DebugOverlay = DebugOverlayState{}; }
