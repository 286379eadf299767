// The setters beside the cache: blend modes, write mask, culling, hidden surfaces and
// 3-D mode, depth, fog and its range, interpolation and repeat per stage, the 2-D reset.
#include <gtest/gtest.h>

#include <cstring>

#include "GraphicsFixture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Calls the GR_ setters and reads back what they leave in RenderStateCache, in g_DrawState or on
// the device, then draws rectangles and reads their pixels. The setters store the cache's own
// codes, so most values are checked without a flush; texture blending and the 2-D reset are
// checked on the device. DrawingStateTest only starts a device, while StatePixelsTest also opens a
// frame cleared to opaque black, so 0xFF000000 there means that nothing was drawn. The cache holds
// the fog range as the bits of a float, which FloatOf turns back into a number.
float FloatOf(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

class DrawingStateTest : public GraphicsTest {
protected:
    // The base set-up must come first: it makes the window and resets the globals that Start then
    // fills in.
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
    }
};

TEST_F(DrawingStateTest, BlendModesGiveTheirFactorPairs) {
    struct Case {
        int32_t mode;
        uint32_t source, destination;
    };
    // The numbers are the cache's factor codes. Mode 17 shows the fallback, the same pair 5 and 6
    // as BM_NORMAL.
    const Case cases[] = {{BM_ADD, 5, 2}, {BM_MAX, 5, 4}, {BM_SUBTRACT, 1, 4}, {BM_NORMAL, 5, 6}, {17, 5, 6}};
    for (const Case& c : cases) {
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), c.destination) << c.mode;
    }
    // Here the factors are stored as they are given, with no mode in between.
    GR_SetBlendPair(9, 10);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), 9u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), 10u);
}

TEST_F(DrawingStateTest, SimpleSetters) {
    GR_SetColourWriteMask(true, false, true, false);
    // Red, green, blue and alpha are bits 1, 2, 4 and 8, so red and blue give 1 + 4 = 5.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_COLORWRITEENABLE), 5u);
    GR_SetAlphaTest(true);
    EXPECT_TRUE(GR_GetAlphaTest());
    GR_SetAlphaTestRef(77);
    EXPECT_EQ(GR_GetAlphaTestRef(), 77u);
    GR_SetCulling(true);
    // Code 2 is sent to the device as counter-clockwise culling, code 0 as none.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_CULLMODE), 2u);
    GR_SetCulling(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_CULLMODE), 0u);
    GR_SetLighting(true);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_LIGHTING), 1u);
    GR_SetShading(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SHADEMODE), 1u);
    GR_SetZWrite(false);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZWRITEENABLE), 0u);
}

TEST_F(DrawingStateTest, AlphaTestNeedsADevice) {
    GR_Shutdown();
    // Puts the cache back to its start values, so the reading below is not left over from the
    // device's start-up.
    RenderStateCache::Reset();
    GR_SetAlphaTest(true);
    EXPECT_FALSE(GR_GetAlphaTest());
}

TEST_F(DrawingStateTest, ThreeDModeReappliesTheStoredHiddenSurfaceFlag) {
    struct Step {
        int action;  // 0 set 3-D mode, 1 set hidden
        bool on;
        uint32_t zEnable;
    };
    // The steps build on one another. The depth test is on only while 3-D mode and the
    // hidden-surface flag are both on: the flag starts true, so step one gives 1; step two clears
    // it, and the fourth step, back in 3-D mode, still gives 0 because the cleared flag was kept.
    const Step steps[] = {{0, true, 1}, {1, false, 0}, {0, false, 0}, {0, true, 0}, {1, true, 1}, {0, false, 0}};
    for (const Step& s : steps) {
        if (s.action == 0) {
            EXPECT_TRUE(GR_Set3DMode(s.on));
        } else {
            GR_SetHiddenSurface(s.on);
        }
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_ZENABLE), s.zEnable);
    }
}

TEST_F(DrawingStateTest, DepthIsClampedIn3DAndZeroIn2D) {
    GR_SetDepth(500.0f);
    EXPECT_EQ(g_DrawState.currentDepth, 0.0f);
    GR_Set3DMode(true);
    // Pairs of the depth asked for and the depth kept, which is limited to -16000 and 16000.
    const float cases[][2] = {{20000.0f, 16000.0f}, {-20000.0f, -16000.0f}, {12.5f, 12.5f}};
    for (const auto& c : cases) {
        GR_SetDepth(c[0]);
        EXPECT_EQ(g_DrawState.currentDepth, c[1]);
    }
    GR_Set3DMode(false);
}

TEST_F(DrawingStateTest, FogTakesSixteenBitRangeAndItsColour) {
    GR_SetFog(true, 0x0000FF, 10, 40000);
    EXPECT_TRUE(g_DrawState.fogEnabled);
    // The end is cut to a signed 16-bit number: 40000 - 65536 = -25536.
    EXPECT_EQ(g_DrawState.fogEnd, -25536.0f);
    // The colour comes in with red in the low byte, so 0x0000FF has its outer bytes swapped to
    // 0xFF0000 and gets alpha 0xFF on top.
    EXPECT_EQ(g_DrawState.fogColour, 0xFFFF0000u);  // red in device order, alpha 255
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 1u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGTABLEMODE), 3u);  // the device has table fog
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGCOLOR), 0xFFFF0000u);
    GR_SetFog(false, 0x00FF00, 1, 2);
    EXPECT_FALSE(g_DrawState.fogEnabled);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_FOGENABLE), 0u);
}

TEST_F(DrawingStateTest, FogRangeIsScaledToAnOrthographicProjection) {
    // Set before the fog, because GR_SetFog works out the range from the projection in force.
    g_Projection = ProjectionState{true, 1.0f, 32000.0f};
    GR_SetFog(true, 0, 1, 32000);
    // Under an orthographic projection from 1 to 32000 the range becomes a fraction of that span:
    // (1 - 1) / 31999 = 0 and (32000 - 1) / 31999 = 1.
    EXPECT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGSTART)), 0.0f);
    EXPECT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGEND)), 1.0f);
    g_Projection.orthographic = false;
    // Works the range out again from the stored fog values, now for a perspective projection,
    // where they are passed on unscaled.
    GR_UpdateFogRange();
    EXPECT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGSTART)), 1.0f);
    EXPECT_EQ(FloatOf(RenderStateCache::GetRenderState(RS_FOGEND)), 32000.0f);
}

TEST_F(DrawingStateTest, InterpolationAndRepeatPerStage) {
    GR_SetInterpolation(false);
    EXPECT_FALSE(GR_GetInterpolation());
    // Filter code 1 is point sampling and 0 is linear, so turning interpolation off stores 1.
    // Stage 7 is the last one, which shows that the call without a stage reaches that far.
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, SK_MINFILTER), 1u);
    GR_SetInterpolationStage(2, true);
    EXPECT_EQ(RenderStateCache::GetSamplerState(2, SK_MAGFILTER), 0u);
    EXPECT_TRUE(g_DrawState.interpolation[2]);
    GR_SetRepeat(true);
    EXPECT_TRUE(GR_GetRepeat());
    // Addressing codes run against the flag: 0 wraps and 1 clamps, so repeat on is stored as 0.
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, SK_ADDRESSV), 0u);
    GR_SetRepeatStage(5, false);
    EXPECT_EQ(RenderStateCache::GetSamplerState(5, SK_ADDRESSU), 1u);
    // Stage 8 is outside the eight stages.
    const uint64_t dirty = RenderStateCache::SamplerDirtyMask();
    GR_SetInterpolationStage(8, true);
    GR_SetRepeatStage(8, true);
    EXPECT_EQ(RenderStateCache::SamplerDirtyMask(), dirty);
}

TEST_F(DrawingStateTest, TextureBlendingSetsStageZeroOperations) {
    // No flush follows, so the setter has to reach the device itself. Off, the stage passes its
    // first argument alone; on, it multiplies by the second, the diffuse colour.
    GR_SetTextureBlending(false);
    EXPECT_EQ(g_pGfxDevice->GetTextureStageState(0, GFX_TSS_COLOROP), static_cast<uint32_t>(GFX_TOP_SELECTARG1));
    EXPECT_EQ(g_pGfxDevice->GetTextureStageState(0, GFX_TSS_ALPHAOP), static_cast<uint32_t>(GFX_TOP_SELECTARG1));
    GR_SetTextureBlending(true);
    EXPECT_EQ(g_pGfxDevice->GetTextureStageState(0, GFX_TSS_COLOROP), static_cast<uint32_t>(GFX_TOP_MODULATE));
    EXPECT_EQ(g_pGfxDevice->GetTextureStageState(0, GFX_TSS_ALPHAARG2), static_cast<uint32_t>(GFX_TA_DIFFUSE));
}

TEST_F(DrawingStateTest, Reset2DStateRestoresTheDefaultsOnTheDevice) {
    g_DrawState.baseTextureStage = 3;
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_SetInterpolation(false);
    // The three lines before it set the state wrong on purpose. The reset must also flush, since
    // the device is read directly afterwards and no dirty bit may remain.
    GR_Reset2DState();
    EXPECT_EQ(g_DrawState.baseTextureStage, 0);
    EXPECT_EQ(g_pGfxDevice->GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);
    // The game's interpolation option (off in this start-up).
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(0, GFX_SAMP_MINFILTER), static_cast<uint32_t>(GFX_TEXF_POINT));
    EXPECT_EQ(RenderStateCache::CombinedDirtyMask(), 0u);
}

// The states set through the cache take effect in the pixels drawn.
class StatePixelsTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
        Start_Frame();
        // Depth is cleared to 1, the far end, so the first thing drawn in 3-D mode passes the
        // depth test.
        GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER);
    }
    void TearDown() override {
        // The frame is closed first because the base tear-down shuts the device down.
        End_Frame(false);
        GraphicsTest::TearDown();
    }
};

TEST_F(StatePixelsTest, AlphaTestDropsPixelsAtOrBelowTheReference) {
    // With blending off the colour is written unmixed, so the alpha read back is the one drawn.
    RenderStateCache::SetRenderState(RS_ALPHABLENDENABLE, 0);
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(0x80);
    BatchRect(0, 0, 8, 8, 0x40FFFFFFu);
    BatchRect(8, 0, 16, 8, 0x80FFFFFFu);
    BatchRect(16, 0, 24, 8, 0xC0FFFFFFu);
    EXPECT_EQ(Pixel(4, 4), 0xFF000000u);
    EXPECT_EQ(Pixel(12, 4), 0xFF000000u);  // the function is "greater"
    EXPECT_EQ(Pixel(20, 4), 0xC0FFFFFFu);
}

TEST_F(StatePixelsTest, BlendModesAndWriteMask) {
    BatchRect(0, 0, 8, 8, 0xFF404040u);
    GR_SetBlendMode(BM_ADD);
    // The first rectangle must be drawn in the normal mode although the mode changes before any
    // pixel is read. Adding then gives 0x40 + 0x40 = 0x80 per channel; had both been drawn under
    // one normal mode, the result would be 0x40.
    BatchRect(0, 0, 8, 8, 0xFF404040u);
    GR_SetBlendMode(BM_NORMAL);
    GR_SetColourWriteMask(true, false, false, true);
    // Only red and alpha may be written, so white over black leaves pure red.
    BatchRect(8, 0, 16, 8, 0xFFFFFFFFu);
    GR_SetColourWriteMask(true, true, true, true);
    EXPECT_EQ(Pixel(4, 4) & 0x00FFFFFFu, 0x808080u);
    EXPECT_EQ(Pixel(12, 4), 0xFFFF0000u);
}

TEST_F(StatePixelsTest, CullingDropsCounterClockwiseTriangles) {
    GR_SetCulling(true);
    BatchRect(0, 0, 8, 8, 0xFFFFFFFFu);   // clockwise on the screen
    // The left and right edges are exchanged, so the area is still x 16 to 24 but the corners run
    // the other way round.
    BatchRect(24, 0, 16, 8, 0xFFFFFFFFu);  // mirrored: counter-clockwise
    GR_SetCulling(false);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(20, 4), 0xFF000000u);
}

TEST_F(StatePixelsTest, HiddenSurfacesIn3DModeUseTheDepthBuffer) {
    // The hidden-surface flag is on from the start, so 3-D mode alone turns the depth test on.
    GR_Set3DMode(true);
    BatchRect(0, 0, 16, 16, 0xFF00FF00u, 0.0f);
    BatchRect(0, 0, 16, 16, 0xFFFF0000u, 100.0f);  // further away: hidden
    EXPECT_EQ(Pixel(8, 8), 0xFF00FF00u);
    GR_SetHiddenSurface(false);
    // The same red rectangle as before, and as far away; without the depth test it covers the
    // green one.
    BatchRect(0, 0, 16, 16, 0xFFFF0000u, 100.0f);
    EXPECT_EQ(Pixel(8, 8), 0xFFFF0000u);
    GR_SetHiddenSurface(true);
    GR_Set3DMode(false);
}

}  // namespace KW_LOCAL
}  // namespace
