// The clear: device order of the colour bytes, only inside a frame, only the viewport, and
// the quad that stands for it on adapters that need manual clears.
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsFixture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Clears the back buffer and checks the result through pixels read back, draw-call counts and
// render states. Clears take effect only between Start_Frame and End_Frame, so the tests open a
// frame first and close it last. The plain fixture covers byte order, flags and the viewport. The
// manual-clear fixture turns on the Intel switch before starting, which makes a clear a drawn
// quad. That quad must touch only the buffers named in the flags and then put states and matrices
// back.
class ClearTest : public GraphicsTest {};

TEST_F(ClearTest, ClearColourReadsBackInDeviceByteOrder) {
    struct Case {
        uint32_t scriptColour;
        uint8_t bytes[4];  // blue, green, red, alpha as read back
    };
    const Case cases[] = {
        {0xFF00FF00u, {0x00, 0xFF, 0x00, 0xFF}},  // green
        {0xFF0000FFu, {0x00, 0x00, 0xFF, 0xFF}},  // red
        {0x80FF0000u, {0xFF, 0x00, 0x00, 0x80}},  // blue, alpha kept
    };
    Start();
    ASSERT_TRUE(Start_Frame());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptColour);
        GR_D3D_Clear(c.scriptColour, 1.0f, GFX_CLEAR_TARGET);
        uint8_t pixel[4] = {};
        ASSERT_TRUE(g_pGfxDevice->ReadPixels(g_pGfxDevice->BackBuffer(), 5, 7, 1, 1, pixel, 4));
        EXPECT_EQ(std::memcmp(pixel, c.bytes, 4), 0)
            << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]) << " " << int(pixel[3]);
        // GR_GetPixel returns script order, so the same colour comes back although the raw bytes
        // have red and blue exchanged.
        EXPECT_EQ(GR_GetPixel(5, 7), c.scriptColour);
    }
    End_Frame(false);
}

TEST_F(ClearTest, ClearOutsideAFrameOrWithoutFlagsDoesNothing) {
    Start();
    Start_Frame();
    GR_D3D_Clear(0xFFFF0000u, 1.0f, GFX_CLEAR_TARGET);
    // With no flags this must change nothing. The same number means red as a script colour but
    // blue in the device order that Pixel returns, so the check below still expects the blue of
    // the first clear.
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 0);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);  // blue (device order)
    End_Frame(false);
    GR_D3D_Clear(0xFF0000FFu, 1.0f, GFX_CLEAR_TARGET);
    EXPECT_EQ(Pixel(0, 0), 0xFF0000FFu);
}

TEST_F(ClearTest, ClearCoversTheViewportOnly) {
    Start();
    Start_Frame();
    GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET);
    // The port covers columns and rows 8 to 23, since 8 + 16 = 24 is the first one outside. The
    // four pixels below sit on both sides of those edges.
    GR_SetPort(8, 8, 16, 16);
    GR_D3D_Clear(0xFFFFFFFFu, 1.0f, GFX_CLEAR_TARGET);
    EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
    EXPECT_EQ(Pixel(8, 8), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(23, 23), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(24, 23), 0xFF000000u);
    End_Frame(false);
}

class ManualClearTest : public GraphicsTest {
protected:
    // The switch must be set before Start(), because manual clears are already decided when it
    // returns.
    void SetUp() override {
        GraphicsTest::SetUp();
        g_OptionIntel = true;
        Start();
        ASSERT_TRUE(g_Display.manualClears);
        Start_Frame();
        // Depth testing on for the probes drawn at z = 0.5.
        GR_Set3DMode(true);
    }
    // 3-D mode and the frame are ended before the base fixture's own teardown, in the reverse
    // order of SetUp.
    void TearDown() override {
        GR_Set3DMode(false);
        End_Frame(false);
        GraphicsTest::TearDown();
    }
    // A probe quad over the whole screen at depth 0.5 (in clip space, identity matrices).
    void Probe(uint32_t colour) {
        const GfxMatrix identity = GfxMatrix_Identity();
        GfxMatrix world, view, projection;
        g_pGfxDevice->GetTransform(GFX_TS_WORLD, &world);
        g_pGfxDevice->GetTransform(GFX_TS_VIEW, &view);
        g_pGfxDevice->GetTransform(GFX_TS_PROJECTION, &projection);
        g_pGfxDevice->SetTransform(GFX_TS_WORLD, identity);
        g_pGfxDevice->SetTransform(GFX_TS_VIEW, identity);
        g_pGfxDevice->SetTransform(GFX_TS_PROJECTION, identity);
        BatchRect(-1.0f, -1.0f, 1.0f, 1.0f, colour, 0.5f);
        // The rectangle is only queued until this flush. Restoring the matrices first would draw
        // it with the wrong ones.
        GraphicsFlush();
        g_pGfxDevice->SetTransform(GFX_TS_WORLD, world);
        g_pGfxDevice->SetTransform(GFX_TS_VIEW, view);
        g_pGfxDevice->SetTransform(GFX_TS_PROJECTION, projection);
    }
};

TEST_F(ManualClearTest, ColourOnlyLeavesTheDepthBufferAlone) {
    GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    // The probe at 0.5 would fail against a stored depth of 0, so a quad that wrote its depth
    // would show up below.
    GR_D3D_Clear(0xFF00FF00u, 0.0f, GFX_CLEAR_TARGET);  // depth 0 must not reach the buffer
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    Probe(0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);  // depth still 1: the probe passes
}

TEST_F(ManualClearTest, DepthOnlyLeavesTheColourAlone) {
    GR_D3D_Clear(0xFF00FF00u, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    // White is passed so that any write to the colour buffer would replace the green.
    GR_D3D_Clear(0xFFFFFFFFu, 0.0f, GFX_CLEAR_ZBUFFER);
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    Probe(0xFFFF0000u);
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);  // depth 0: the probe fails
}

TEST_F(ManualClearTest, StatesAndMatricesComeBack) {
    GR_SetAlphaTest(true);
    GR_SetBlendMode(BM_ADD);
    GfxMatrix world = GfxMatrix_Identity();
    // This moves everything by 5 along x. A quad drawn with it would miss part of the screen, and
    // a matrix that was not restored would no longer read 5.
    world.m[3][0] = 5.0f;
    g_pGfxDevice->SetTransform(GFX_TS_WORLD, world);
    const uint64_t before = g_pGfxDevice->DrawCallCount();
    GR_D3D_Clear(0xFF102030u, 1.0f, GFX_CLEAR_TARGET);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), before + 1);  // the quad
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHATESTENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), 2u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZFUNC), 4u);
    // 15 is 1 + 2 + 4 + 8, the write bits of all four colour channels.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_COLORWRITEENABLE), 15u);
    GfxMatrix now;
    g_pGfxDevice->GetTransform(GFX_TS_WORLD, &now);
    EXPECT_EQ(now.m[3][0], 5.0f);
    EXPECT_EQ(Pixel(0, 0), GR_SwapRedBlue(0xFF102030u));
    // Together with the first corner this shows that the quad reaches the last pixel of the 64 x
    // 48 screen. Red and blue swap, so 0xFF102030 is read as 0xFF302010.
    EXPECT_EQ(Pixel(63, 47), GR_SwapRedBlue(0xFF102030u));
}

}  // namespace KW_LOCAL
}  // namespace
