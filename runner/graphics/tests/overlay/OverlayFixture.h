// The graphics started on a 640 x 480 back buffer with the debug overlay installed, its clock
// stepped by the test, its game area the back buffer and its pointer releases fed by the test.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/DebugOverlay.h"

class OverlayTest : public GraphicsTest {
protected:
    static constexpr int32_t kGameWidth = 640;
    static constexpr int32_t kGameHeight = 480;

    void SetUp() override;
    void TearDown() override;

    // The overlay's clock.
    static void SetClock(uint64_t microseconds) { s_Clock = microseconds; }
    // Queues a left release at a window position for the next HandleInput.
    static void Release(int32_t x, int32_t y);
    static int32_t& Flags() { return s_Flags; }

    // One frame from the clock at start to end with the pushes and pops in between (a push at
    // its time with its colour; a pop when the colour is 0), cleared to black first.
    struct Mark {
        uint64_t time;
        uint32_t colour;
    };
    void Frame(uint64_t start, std::vector<Mark> marks, uint64_t end, const std::function<void()>& during = {});
    // Back-buffer pixels of a rectangle as 0xAARRGGBB values.
    std::vector<uint32_t> Region(int32_t x, int32_t y, int32_t width, int32_t height);
    // The region of a frame in which only the given drawing happened (cleared to black).
    template <typename Draw>
    std::vector<uint32_t> Drawn(int32_t x, int32_t y, int32_t width, int32_t height, Draw draw);

    static bool s_Paused;
    static bool s_Marker;
    static const char* s_GameName;

private:
    static uint64_t s_Clock;
    static int32_t s_Flags;
    static bool s_Released;
    static int32_t s_ReleaseX, s_ReleaseY;
};

template <typename Draw>
std::vector<uint32_t> OverlayTest::Drawn(int32_t x, int32_t y, int32_t width, int32_t height, Draw draw) {
    const int32_t flags = s_Flags;
    s_Flags = 0;
    std::vector<uint32_t> pixels;
    Frame(0, {}, 1, [&] {
        DebugOverlay_SaveRenderState();
        draw();
        DebugOverlay_RestoreRenderState();
        pixels = Region(x, y, width, height);
    });
    s_Flags = flags;
    return pixels;
}
