// Screen size and port, device reset (the back buffer follows the pending window size),
// leaving full screen and the display-mode queries.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"

namespace {
namespace KW_LOCAL {

// Changes sizes, modes and antialiasing, then compares the window, back buffer, viewport and the
// shared g_Display record. A new window size or antialias level is first stored in g_Display and
// reaches the back buffer at the next device reset. Most tests therefore start the device, store a
// request, reset and look at what was applied. A few run without a device, to cover the desktop
// queries and the failing reset.
class DisplayTest : public GraphicsTest {};

TEST_F(DisplayTest, ScreenSizeIsCappedAtTheDesktopAndSetsPortAndView) {
    // The counter is static because the hook is a lambda without captures. It is set to 0 by hand
    // since a static keeps its value if the test is repeated in one process.
    static int views = 0;
    views = 0;
    Graphics_Services().setView = [](float, float, float, float, float) { ++views; };
    Start();
    // Start-up may set a view itself, so counting begins again here.
    views = 0;
    GR_SetScreenSize(100000, 100000);
    int32_t w = 0, h = 0;
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, Display_GetWidth());
    EXPECT_EQ(h, Display_GetHeight());
    EXPECT_EQ(views, 1);
    // An unchanged size leaves port and view alone.
    GR_SetPort(1, 2, 3, 4);
    // The request is capped before it is compared: 100000 becomes the desktop size already in use,
    // so it counts as unchanged and the port from the line above survives.
    GR_SetScreenSize(100000, 100000);
    EXPECT_EQ(views, 1);
    EXPECT_EQ(g_pGfxDevice->GetViewport().X, 1u);
    EXPECT_EQ(g_pGfxDevice->GetViewport().Width, 3u);
    GR_SetScreenSize(32, 16);
    EXPECT_EQ(views, 2);
    EXPECT_EQ(g_pGfxDevice->GetViewport().X, 0u);
    EXPECT_EQ(g_pGfxDevice->GetViewport().Width, 32u);
    EXPECT_EQ(g_pGfxDevice->GetViewport().Height, 16u);
}

TEST_F(DisplayTest, ResetResizesTheBackBufferToThePendingSize) {
    static int surfaceFrees = 0;
    surfaceFrees = 0;
    Graphics_Services().surfaceFreeAll = [] { ++surfaceFrees; };
    Start();
    GR_SetAlphaTest(true);
    // The alpha-test state is put on the device before the reset, so the later device query shows
    // that it is there after the reset as well.
    RenderStateCache::Flush();
    // These three fields play the part of a window that has been resized and is waiting for a
    // reset.
    g_Display.pendingWidth = 80;
    g_Display.pendingHeight = 60;
    g_Display.windowPlaced = true;
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_EQ(surfaceFrees, 1);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), 80u);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Height(), 60u);
    EXPECT_EQ(g_Display.backBufferWidth, 80);
    // The new size also becomes the windowed size, the one that a later reset with nothing pending
    // returns to.
    EXPECT_EQ(g_Display.windowedHeight, 60);
    // -1 means that no size is pending, so the request is used up by one reset.
    EXPECT_EQ(g_Display.pendingWidth, -1);
    EXPECT_FALSE(g_Display.windowPlaced);
    int32_t w = 0, h = 0;
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    EXPECT_EQ(g_pGfxDevice->GetViewport().Width, 80u);
    OSWindow_GetSize(&w, &h);
    EXPECT_EQ(w, 80);
    EXPECT_EQ(h, 60);
    // The states are on the device again.
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ALPHATESTENABLE), 1u);
    // The new back buffer is drawn on and read back whole.
    Start_Frame();
    GR_D3D_Clear(0xFF00FF00u, 1.0f, GFX_CLEAR_TARGET);
    // Pixel (79, 59) is the last of the 80 x 60 buffer and lies outside the old 64 x 48 one.
    EXPECT_EQ(Pixel(79, 59), 0xFF00FF00u);
    End_Frame(false);
}

TEST_F(DisplayTest, ResetWithoutPendingSizeReturnsToTheWindowedSize) {
    Start();
    ASSERT_TRUE(Display_ResetDevice());
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), 64u);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Height(), 48u);
}

// Start() is left out on purpose. Both resets must report failure when there is no device.
TEST_F(DisplayTest, ResetWithoutADeviceFails) {
    EXPECT_FALSE(Display_ResetDevice());
    EXPECT_FALSE(GR_ResetDevice());
}

TEST_F(DisplayTest, LeavingFullScreenInAWindowOnlyShowsTheWindow) {
    Start();
    Start_Frame();
    // The frame counter goes up when a frame is closed, so an unchanged value shows that the open
    // frame was left alone.
    const int64_t frame = g_VertexPool.frame;
    Display_LeaveFullscreen();
    EXPECT_TRUE(g_Display.windowShown);
    EXPECT_EQ(g_Display.frameDepth, 1);
    EXPECT_EQ(g_VertexPool.frame, frame);  // the frame was not closed
    End_Frame(false);
}

TEST_F(DisplayTest, LeavingFullScreenWithAFrameOpenResetsAndReopens) {
    Start();
    Start_Frame();
    // Only the flag is set, and the window itself stays as it was. That is enough to send the call
    // down the full-screen path.
    g_Display.fullscreen = true;
    const int64_t frame = g_VertexPool.frame;
    Display_LeaveFullscreen();
    EXPECT_FALSE(g_Display.fullscreen);
    EXPECT_EQ(g_Display.frameDepth, 1);
    // The counter rises by one because the open frame is closed for the reset. The depth is 1
    // again because a new frame is opened afterwards.
    EXPECT_EQ(g_VertexPool.frame, frame + 1);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), 64u);
    End_Frame(false);
}

TEST_F(DisplayTest, PendingWindowSizeIsAppliedToTheWindowAndScreen) {
    Start();
    g_Display.pendingWidth = 40;
    g_Display.pendingHeight = 30;
    // Window and screen change at once without a reset, but the request is not used up.
    // GR_ResetDevice, by contrast, sets it back to -1.
    GR_ApplyPendingWindowSize();
    int32_t w = 0, h = 0;
    OSWindow_GetSize(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
    GR_GetScreenSize(&w, &h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(g_Display.pendingWidth, 40);  // kept for the next reset
}

TEST_F(DisplayTest, DisplayModeQueries) {
    EXPECT_EQ(Display_GetColourDepth(), 32);
    EXPECT_GT(Display_GetWidth(), 0);
    EXPECT_TRUE(Display_SetMode(-1, -1, -1, -1));
    // The refresh rate is left open with -1, and the desktop's own size at 32 bits must be
    // accepted. These queries work before any device exists.
    EXPECT_TRUE(Display_TestMode(Display_GetWidth(), Display_GetHeight(), -1, 32));
    EXPECT_FALSE(Display_TestMode(12345, 3, -1, -1));
    EXPECT_FALSE(Display_SetSize(12345, 3));
    EXPECT_TRUE(Display_SetColourDepth(32));
    EXPECT_EQ(Display_GetOrientation(), 0);
    EXPECT_FALSE(VertexBuffer_IsFrozen());
}

TEST_F(DisplayTest, AntialiasLevelsChooseTheSwapEffect) {
    struct Case {
        int32_t level;
        int32_t kept;
        uint32_t swap;
    };
    // Levels 2 and 16 are kept and need the discard swap effect. Level 3 is no valid level,
    // becomes 0 and falls back to copy, just like 0 itself. No device is started, so 16 is kept
    // here whatever a device might offer.
    const Case cases[] = {{2, 2, kSwapEffectDiscard}, {16, 16, kSwapEffectDiscard}, {3, 0, kSwapEffectCopy},
                          {0, 0, kSwapEffectCopy}};
    for (const Case& c : cases) {
        Display_SetAntialias(c.level);
        EXPECT_EQ(g_Display.multisampleLevel, c.kept) << c.level;
        EXPECT_EQ(g_Display.present.swapEffect, c.swap) << c.level;
    }
}

// display_aa's mask holds the levels the device offers; a level set for the next reset reaches
// the back buffer and the render targets made after it, and one the device refuses becomes 0.
TEST_F(DisplayTest, AntialiasLevelTakesEffectAtTheNextReset) {
    Start();
    ASSERT_NE(g_Display.multisampleMask, 0u) << "the device offers no multisampling";
    // 30 is 2 + 4 + 8 + 16, so the mask may hold no bit other than those four levels.
    EXPECT_EQ(g_Display.multisampleMask & ~30u, 0u);
    for (int32_t level : {2, 4, 8, 16, 3}) {
        SCOPED_TRACE(level);
        const bool offered = (g_Display.multisampleMask & static_cast<uint32_t>(level)) != 0;
        Display_SetAntialias(level);
        EXPECT_EQ(g_pGfxDevice->BackBuffer()->Samples(), 0u);  // not before the reset
        ASSERT_TRUE(GR_ResetDevice());
        const uint32_t samples = offered ? static_cast<uint32_t>(level) : 0u;
        EXPECT_EQ(g_Display.multisampleLevel, static_cast<int32_t>(samples));
        EXPECT_EQ(g_Display.present.swapEffect, offered ? kSwapEffectDiscard : kSwapEffectCopy);
        EXPECT_EQ(g_pGfxDevice->BackBuffer()->Samples(), samples);
        GRTexture* target = GR_D3D_CreateTexture(16, 16, 1, TEXKIND_A8R8G8B8);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->m_pTexture->Samples(), samples);
        GR_D3D_FreeTexture(target);
        // Going back to 0 and resetting gives the next round a back buffer without samples, which
        // its check before the reset relies on.
        Display_SetAntialias(0);
        ASSERT_TRUE(GR_ResetDevice());
    }
}

TEST_F(DisplayTest, StartupModeCodesBecomeModes) {
    // The desktop of the test display is in its own mode: asking for it succeeds, asking for
    // something else changes nothing.
    Display_ApplyStartupMode(true, 2, 0, 0);
    EXPECT_EQ(Display_GetColourDepth(), 32);
    Display_ApplyStartupMode(true, 1, 1, 1);
    EXPECT_EQ(Display_GetColourDepth(), 32);
}

TEST_F(DisplayTest, FrameStatisticsAreDumpedBetweenRules) {
    Graphics_Services().frameRateStats = [](int32_t* a, int32_t* b, int32_t* c) {
        *a = 10;
        *b = 70;
        *c = 59;
    };
    Display_DumpFPSStats();
    const std::string rule(63, '-');
    // The three hook values are printed in the order they are filled in. The whole log is
    // compared, so any extra line would fail the test.
    EXPECT_EQ(m_Log->Text(), rule + "\nminFPS, maxFPS, avgFPS\n10, 70, 59\n" + rule + "\n");
}

TEST_F(DisplayTest, ShaderSupportFollowsTheCapabilities) {
    // Without a device there are no capabilities to read, and the answer is false.
    EXPECT_FALSE(Display_GetShaderSupport());
    Start();
    EXPECT_TRUE(Display_GetShaderSupport());
}

}  // namespace KW_LOCAL
}  // namespace
