/*
 * Runs the debug overlay on a real 640 x 480 back buffer while the test supplies its surroundings.
 * The hooks read static members, so a test changes the clock, flags, pause state or pointer by
 * assigning to them. Frame steps that clock through the start, each mark and the end of one frame,
 * and Region then reads back what was drawn. SetUp has to succeed first, because Region relies on
 * the back-buffer width it checks.
 */
#include "OverlayFixture.h"

#include "graphics/GRTexture.h"
#include "platform/window/OSWindow.h"

uint64_t OverlayTest::s_Clock = 0;
int32_t OverlayTest::s_Flags = 0;
bool OverlayTest::s_Released = false;
int32_t OverlayTest::s_ReleaseX = 0;
int32_t OverlayTest::s_ReleaseY = 0;
bool OverlayTest::s_Paused = false;
bool OverlayTest::s_Marker = false;
const char* OverlayTest::s_GameName = nullptr;

void OverlayTest::SetUp() {
    GraphicsTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so the failure has to be
    // looked for here.
    if (HasFatalFailure()) return;
    OSWindow_SetSize(kGameWidth, kGameHeight);
    // The statics outlive each test, so values left by the last one are cleared.
    s_Clock = 0;
    s_Flags = 0;
    s_Released = false;
    s_Paused = s_Marker = false;
    s_GameName = nullptr;
    DebugOverlay_ResetStatistics();
    DebugOverlay_ResetHooks();
    DebugOverlayHooks& h = DebugOverlay_Hooks();
    h.clock = [] { return s_Clock; };
    h.flags = [] { return &s_Flags; };
    h.leftReleased = [](int32_t* x, int32_t* y) {
        *x = s_ReleaseX;
        *y = s_ReleaseY;
        // Reading a release uses it up: one call to Release is reported by one poll, and later
        // polls report none.
        const bool released = s_Released;
        s_Released = false;
        return released;
    };
    h.debuggerPaused = [] { return s_Paused; };
    h.objectMarker = [] { return s_Marker; };
    h.gameName = [] { return s_GameName; };
    h.gameVersion = [](int32_t* major, int32_t* minor) {
        *major = 2;
        *minor = 7;
    };
    DebugOverlay_InstallServices();
    ASSERT_TRUE(GR_D3D_Init(TestWindow(), kGameWidth, kGameHeight, 0));
    ASSERT_EQ(g_Display.backBufferWidth, kGameWidth);
    ASSERT_EQ(g_Display.backBufferHeight, kGameHeight);
    ASSERT_NE(DebugOverlay_FontRecord(), nullptr);
}

void OverlayTest::TearDown() {
    DebugOverlay_ForgetFontRecord(true);
    DebugOverlay_ResetHooks();
    DebugOverlay_ResetStatistics();
    GraphicsTest::TearDown();
}

void OverlayTest::Release(int32_t x, int32_t y) {
    s_Released = true;
    s_ReleaseX = x;
    s_ReleaseY = y;
}

// The extra drawing runs while the clock still shows the last mark; the end time is set just
// before End_Frame, which closes the bars still open.
void OverlayTest::Frame(uint64_t start, std::vector<Mark> marks, uint64_t end, const std::function<void()>& during) {
    SetClock(start);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    for (const Mark& m : marks) {
        SetClock(m.time);
        if (m.colour != 0) {
            DebugOverlay_PushTimer(m.colour, "bar");
        } else {
            DebugOverlay_PopTimer();
        }
    }
    if (during) during();
    SetClock(end);
    End_Frame(false);
}

std::vector<uint32_t> OverlayTest::Region(int32_t x, int32_t y, int32_t width, int32_t height) {
    const std::vector<uint32_t> all = ReadBackBuffer();
    std::vector<uint32_t> out;
    for (int32_t row = y; row < y + height; ++row) {
        // The mask drops alpha, so black compares as 0. Pixel (x, y) of the region lands at y *
        // width + x of the result.
        for (int32_t column = x; column < x + width; ++column) out.push_back(all[static_cast<size_t>(row) * kGameWidth + column] & 0xFFFFFFu);
    }
    return out;
}
