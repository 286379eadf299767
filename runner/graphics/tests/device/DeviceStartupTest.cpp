// Graphics start-up on the test window: the log lines, the options it reads and what it
// leaves behind (screen size, port, the white texture, the state cache pushed to the device).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"

namespace {
namespace KW_LOCAL {

// True when the lines appear in this order in the text.
bool InOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
    // The search position moves past each line found, so a line that occurs only before its
    // predecessor counts as missing. Other text may stand between the lines, and an empty list
    // always succeeds.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            *missing = line;
            return false;
        }
        at = found + line.size();
    }
    return true;
}

// Each test calls Start() itself, because the options differ from test to test and some checks
// need the time before a device exists.
class StartupTest : public GraphicsTest {};

TEST_F(StartupTest, LogsTheStartupLinesEndingWithTheEndLine) {
    Start();
    const std::string text = m_Log->Text();
    std::string missing;
    EXPECT_TRUE(InOrder(text,
                        {"Create D3D9 interface\n", "Enumerate Adapters\n", "Selected Resolution: 64x48\n",
                         "Prepare to create device\n",
                         "Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, Hardware vertex processing\n",
                         "Creating screen render target\n", "Get Device Caps\n", "Graphics initialisation end...\n"},
                        &missing))
        << "missing or out of order: " << missing << "\nlog:\n" << text;
    const std::string end = "Graphics initialisation end...\n";
    // Without this guard a shorter log would make the unsigned subtraction below wrap around.
    ASSERT_GE(text.size(), end.size());
    // InOrder allows text after the last line it finds, so the end of the log is compared
    // separately.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
    // A 24-bit screen counts as a 32-bit one.
    EXPECT_EQ(text.find("This program requires"), std::string::npos);
    EXPECT_EQ(Display_GetColourDepth(), 32);
}

TEST_F(StartupTest, SoftwareVertexProcessingComesFromTheOptionOrTheSwitch) {
    struct Case {
        uint32_t flags;
        bool softwareSwitch;
        const char* expected;
        uint32_t behaviour;
    };
    // Software processing can be asked for in two independent ways, by a bit in the start options
    // or by the global switch, and either one is enough. 0x42 and 0x22 share the bit 0x02 and
    // differ only in 0x40 for hardware and 0x20 for software processing.
    const Case cases[] = {
        {0, false, "Hardware vertex processing", 0x42},
        {kOptionSoftwareVertexProcessing, false, "Software vertex processing", 0x22},
        {0, true, "Software vertex processing", 0x22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // All cases write to the same log, so the lines of the previous start must go before the
        // search.
        m_Log->Clear();
        g_OptionSoftware = c.softwareSwitch;
        Start(c.flags);
        EXPECT_NE(m_Log->Text().find(std::string("SwapEffect=Copy, ") + c.expected + "\n"), std::string::npos);
        EXPECT_EQ(g_Display.behaviourFlags, c.behaviour);
        // Each case needs a start of its own, so the device is shut down before the next one. The
        // switch is a global and is put back as well.
        GR_Shutdown();
        g_OptionSoftware = false;
    }
}

TEST_F(StartupTest, ScreenSizeIsCappedAtTheClientSize) {
    // Each side is capped separately against the 64 x 48 client area: 500 is cut to 64, while 20
    // already fits and is kept.
    ASSERT_TRUE(GR_D3D_Init(TestWindow(), 500, 20, 0));
    EXPECT_EQ(g_Display.screenWidth, kWidth);
    EXPECT_EQ(g_Display.screenHeight, 20);
    EXPECT_NE(m_Log->Text().find("Selected Resolution: 64x20\n"), std::string::npos);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), 64u);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Height(), 20u);
}

TEST_F(StartupTest, LeavesPortStatesAndWhiteTextureReady) {
    Start(kOptionVSync | kOptionInterpolate | kOptionKeepAspect);
    // Start-up leaves no frame open, so the first Start_Frame is up to the caller.
    EXPECT_EQ(g_Display.frameDepth, 0);
    EXPECT_TRUE(g_Display.vsyncWanted);
    EXPECT_TRUE(g_Display.keepAspect);
    EXPECT_EQ(Display_PresentationInterval(), kPresentIntervalDefault);
    EXPECT_EQ(g_Display.pendingWidth, -1);
    const GfxViewport port = g_pGfxDevice->GetViewport();
    EXPECT_EQ(port.Width, 64u);
    EXPECT_EQ(port.Height, 48u);
    // The cache is on the device: nothing pending, the 2-D defaults applied.
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
    // These values are read from the device and not from the cache, which shows that the defaults
    // were really pushed.
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_SRCBLEND), static_cast<uint32_t>(GFX_BLEND_SRCALPHA));
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ZENABLE), 0u);
    // Interpolation from the option flag: linear filtering, clamped addressing.
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(0, GFX_SAMP_MAGFILTER), static_cast<uint32_t>(GFX_TEXF_LINEAR));
    // Stage 7 is checked as well as stage 0, because the sampler defaults must not stop at the
    // first stage.
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(7, GFX_SAMP_ADDRESSU), static_cast<uint32_t>(GFX_TADDRESS_CLAMP));
    EXPECT_EQ(g_pGfxDevice->GetTextureStageState(0, GFX_TSS_COLOROP), static_cast<uint32_t>(GFX_TOP_MODULATE));
    ASSERT_NE(g_Display.whiteTexture, nullptr);
    EXPECT_EQ(g_Display.whiteTexture->Width(), 1);
    EXPECT_NE(g_Display.whiteTexture->m_pTexture, nullptr);
}

TEST_F(StartupTest, WithoutVSyncThePresentationIsImmediate) {
    Start(0);
    // The counterpart of the test above: without the option bit, presenting does not wait for the
    // display.
    EXPECT_EQ(Display_PresentationInterval(), kPresentIntervalImmediate);
    EXPECT_FALSE(g_Display.alternateSync);
    EXPECT_EQ(g_Display.present.swapEffect, kSwapEffectCopy);
}

TEST_F(StartupTest, AdapterDescriptionIsTheRendererString) {
    Start();
    EXPECT_FALSE(g_Display.adapterDescription.empty());
    // This string is more than information, as Display_DetectIntelAdapter searches the stored
    // copy.
    EXPECT_EQ(g_Display.adapterDescription, g_pGfxDevice->AdapterDescription());
}

TEST_F(StartupTest, IntelAdaptersSwitchToManualClears) {
    struct Case {
        const char* description;
        bool intelSwitch;
        bool vanilla;
        bool manual;
        bool logged;
    };
    // The cases show the precedence. The switch forces manual clears under any adapter name, even
    // with the vanilla option set, and logs nothing. Without the switch an Intel name turns them
    // on and logs a line, unless the vanilla option suppresses the detection.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false, false, false, false},
        {"Mesa Intel(R) UHD Graphics 620", false, false, true, true},
        {"Mesa INTEL(R) Xe", false, true, false, false},
        {"llvmpipe", true, false, true, false},
        {"Mesa Intel(R) Xe", true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        m_Log->Clear();
        // Both flags are cleared for each case, since a true left by the previous one would hide a
        // detection that did nothing.
        g_Display.manualClears = g_Display.oneBatchPerBuffer = false;
        // The name is written straight into the display record, so no device and no real adapter
        // are needed.
        g_Display.adapterDescription = c.description;
        g_OptionIntel = c.intelSwitch;
        g_OptionVanillaGfx = c.vanilla;
        Display_DetectIntelAdapter();
        EXPECT_EQ(g_Display.manualClears, c.manual);
        // One batch per buffer goes together with manual clears in every case.
        EXPECT_EQ(g_Display.oneBatchPerBuffer, c.manual);
        EXPECT_EQ(m_Log->Text().find("Switching to manual clears\n") != std::string::npos, c.logged);
    }
}

TEST_F(StartupTest, FrameOpensOnceAndClosesOnce) {
    EXPECT_FALSE(Start_Frame());  // no device yet
    EXPECT_FALSE(End_Frame(false));
    Start();
    EXPECT_TRUE(Start_Frame());
    // Frames do not nest: a second open succeeds but leaves the depth at 1, so a single End_Frame
    // closes it.
    EXPECT_TRUE(Start_Frame());
    EXPECT_EQ(g_Display.frameDepth, 1);
    const int64_t frame = g_VertexPool.frame;
    EXPECT_TRUE(End_Frame(true));
    EXPECT_EQ(g_Display.frameDepth, 0);
    // Closing the frame advances the counter by one. The extra close below also returns true but
    // must not advance it again.
    EXPECT_EQ(g_VertexPool.frame, frame + 1);
    EXPECT_TRUE(End_Frame(false));  // nothing open: nothing happens
    EXPECT_EQ(g_VertexPool.frame, frame + 1);
}

TEST_F(StartupTest, FrameCallsTheNeighbourHooksInOrder) {
    // The hooks are lambdas without captures, so the list they write to has to be static and is
    // emptied first in case the test is repeated.
    static std::vector<std::string> calls;
    calls.clear();
    GraphicsServices& services = Graphics_Services();
    services.debugOverlayInit = [] { calls.push_back("overlay init"); };
    services.debugOverlayReset = [] { calls.push_back("overlay reset"); };
    services.debugOverlayEndFrame = [] { calls.push_back("overlay end"); };
    services.renderTargetPopAll = [] { calls.push_back("pop"); };
    services.renderTargetUnwind = [](int32_t depth) { calls.push_back("unwind " + std::to_string(depth)); };
    services.setView = [](float, float, float w, float h, float) {
        calls.push_back("view " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)));
    };
    // The hooks are installed before this call because start-up is part of the recorded sequence:
    // its first entry is the view in the 64 x 48 start size.
    Start();
    Start_Frame();
    End_Frame(false);
    // At the end of a frame the order matters: the overlay finishes first, then the render targets
    // are unwound to depth 0, and the last pop comes after that.
    const std::vector<std::string> expected = {"view 64x48", "overlay init",   "pop",   "overlay reset",
                                               "overlay end", "unwind 0", "pop"};
    EXPECT_EQ(calls, expected);
}

TEST_F(StartupTest, ShutdownForgetsTheDevice) {
    Start();
    // The record is made by the test and outlives the device. Shutdown only clears its device
    // texture, so the record must still be freed by hand, and freeing has to cope with a null
    // texture.
    GRTexture* record = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    ASSERT_NE(record, nullptr);
    GR_Shutdown();
    EXPECT_EQ(g_pGfxDevice, nullptr);
    EXPECT_EQ(record->m_pTexture, nullptr);  // the device objects went with the device
    EXPECT_EQ(g_Display.whiteTexture, nullptr);
    GR_D3D_FreeTexture(record);
}

TEST_F(StartupTest, FullScreenUsesTheDesktopSize) {
    Start(kOptionFullscreen);
    EXPECT_TRUE(g_Display.fullscreen);
    EXPECT_TRUE(g_SharedFullscreen);
    EXPECT_FALSE(g_Display.present.windowed);
    // The 64 x 48 asked for is not used for the full-screen back buffer, which takes the desktop
    // size. The asked-for size is still remembered, as the end of the test shows.
    EXPECT_EQ(g_Display.backBufferWidth, Display_GetWidth());
    EXPECT_EQ(g_Display.backBufferHeight, Display_GetHeight());
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), static_cast<uint32_t>(Display_GetWidth()));
    EXPECT_NE(m_Log->Text().find("Selected Resolution: " + std::to_string(Display_GetWidth()) + "x" +
                                 std::to_string(Display_GetHeight()) + "\n"),
              std::string::npos);
    // Leaving full screen resets to the asked-for window size.
    Display_LeaveFullscreen();
    // The shared flag has to follow the display's own one in both directions, on when starting and
    // off when leaving.
    EXPECT_FALSE(g_SharedFullscreen);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Width(), 64u);
    EXPECT_EQ(g_pGfxDevice->BackBuffer()->Height(), 48u);
}

}  // namespace KW_LOCAL
}  // namespace
