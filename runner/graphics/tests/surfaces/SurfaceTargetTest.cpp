// Setting and resetting surfaces as render targets: the saved frames, the device levels,
// the stack limits and their messages, and what freeing or a frame end does to them.
#include <gtest/gtest.h>

#include "SurfaceFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/SurfaceTargets.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

using SurfaceTargetTest = SurfaceTest;

// A snapshot of the port and view, compared as a whole. Exact comparison of the floats is right
// here because the values are saved and put back, not computed again.
struct PortAndView {
    int32_t x, y, w, h;
    float vx, vy, vw, vh, angle;
    bool operator==(const PortAndView&) const = default;
};

// The values are matched to the struct's members by position, so the two orders must stay the
// same.
PortAndView Current() {
    return {g_Display.portX, g_Display.portY, g_Display.portWidth, g_Display.portHeight, g_View.viewX,
            g_View.viewY,    g_View.viewW,    g_View.viewH,        g_View.viewAngle};
}

TEST_F(SurfaceTargetTest, SettingATargetDrawsIntoTheSurfaceWithItsPortAndView) {
    const int32_t id = Surface_Create(20, 10, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    EXPECT_EQ(GR_TargetSurface(), id);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), Surface_GetRecord(id)->m_pSurface);
    EXPECT_EQ(g_pGfxDevice->GetDepthStencil(), Surface_GetRecord(id)->m_pDepthSurface);
    // The port and the view both become the surface's full 20 x 10 area, starting at 0, 0 with no
    // rotation.
    EXPECT_EQ(Current(), (PortAndView{0, 0, 20, 10, 0.0f, 0.0f, 20.0f, 10.0f, 0.0f}));
    EXPECT_EQ(GR_D3D_TargetLevels(), 1);
    EXPECT_EQ(Surface_FrameDepth(), 1);

    GR_D3D_Clear(0xFF0000FFu, 1.0f, 1);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(GR_TargetSurface(), -1);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
    for (uint32_t p : SurfacePixels(id)) ASSERT_EQ(p, 0xFFFF0000u);
    // The back buffer was not touched.
    EXPECT_NE(Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(SurfaceTargetTest, EightNestedTargetsWorkTheNinthIsRefusedAndResetsRestoreTheStart) {
    // Values unlike those a target sets, so the comparison at the end can only succeed if the
    // first frame was really restored.
    GR_SetPort(3, 4, 50, 40);
    GR_SetView(5.0f, 6.0f, 50.0f, 40.0f, 30.0f);
    g_View.scriptOrthographic = true;
    const PortAndView start = Current();

    int32_t ids[9];
    // The sizes run from 4 to 12, so each level has a port of its own and a mix-up between levels
    // shows.
    for (int32_t i = 0; i < 9; ++i) ids[i] = Surface_Create(4 + i, 4 + i, -1);
    for (int32_t i = 0; i < 8; ++i) {
        ASSERT_TRUE(Surface_SetTarget(0, ids[i])) << i;
        // Cleared after every set, so only the outermost frame was saved with true. The flag can
        // be true at the end only if the last reset restores it from that frame.
        g_View.scriptOrthographic = false;
    }
    EXPECT_TRUE(SurfaceErrors().empty());

    // This is the 11 x 11 port of the eighth target; a ninth set that got halfway would leave 12 x
    // 12.
    const PortAndView beforeNinth = Current();
    EXPECT_FALSE(Surface_SetTarget(0, ids[8]));
    ASSERT_EQ(SurfaceErrors().size(), 1u);
    EXPECT_EQ(SurfaceErrors()[0],
              "surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
    // The device levels and the saved frames are two separate stacks, and a refused set must leave
    // both at 8.
    EXPECT_EQ(GR_D3D_TargetLevels(), 8);
    EXPECT_EQ(Surface_FrameDepth(), 8);
    EXPECT_EQ(GR_TargetSurface(), ids[7]);
    EXPECT_EQ(Current(), beforeNinth);

    for (int32_t i = 7; i >= 0; --i) {
        ASSERT_TRUE(Surface_ResetTarget()) << i;
        // Undoing level i brings back the target of level i - 1: after i = 7 that is ids[6], and
        // after i = 0 there is none, shown as -1. The back buffer is checked after the loop.
        EXPECT_EQ(GR_TargetSurface(), i > 0 ? ids[i - 1] : -1) << i;
        if (i > 0) {
            EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), Surface_GetRecord(ids[i - 1])->m_pSurface) << i;
        }
    }
    EXPECT_EQ(Current(), start);
    EXPECT_TRUE(g_View.scriptOrthographic);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
    EXPECT_EQ(GR_D3D_TargetLevels(), 0);
}

TEST_F(SurfaceTargetTest, AResetWithNothingSetFailsAndLeavesSlotZeroUnbound) {
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_EQ(GR_TargetSurface(), -1);
    // The failed reset still leaves the device with its back buffer as target.
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
}

TEST_F(SurfaceTargetTest, RefusedArgumentsBindNothing) {
    const int32_t id = Surface_Create(4, 4, -1);
    struct Case {
        int32_t slot, id;
    };
    // Slots -1 and 4 are out of range, 99 is an id never made, and the last case gives a valid
    // slot the id -1.
    for (const Case& c : {Case{-1, id}, Case{4, id}, Case{0, 99}, Case{1, -1}}) {
        EXPECT_FALSE(Surface_SetTarget(c.slot, c.id)) << c.slot << " " << c.id;
    }
    EXPECT_EQ(GR_D3D_TargetLevels(), 0);
    EXPECT_EQ(Surface_FrameDepth(), 0);
    // These refusals are silent, unlike the one for a full stack.
    EXPECT_TRUE(SurfaceErrors().empty());
}

TEST_F(SurfaceTargetTest, ARefusedBindLeavesTheStacksAsTheyWere) {
    const int32_t outer = Surface_Create(8, 8, -1);
    const int32_t inner = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    const PortAndView before = Current();

    // The device refuses a texture that is not a render target.
    GRTexture* record = Surface_GetRecord(inner);
    GfxTexture* plain = g_pGfxDevice->CreateTexture(8, 8, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(plain, nullptr);
    GfxTexture* saved = record->m_pSurface;
    // Only the device texture is swapped, so the surface and its record still look valid and the
    // refusal has to come from the bind itself.
    record->m_pSurface = plain;
    EXPECT_FALSE(Surface_SetTarget(0, inner));
    // Put back before the plain texture is destroyed, so that the record does not point at a dead
    // texture and the surface keeps its own.
    record->m_pSurface = saved;
    g_pGfxDevice->DestroyTexture(plain);

    EXPECT_EQ(GR_D3D_TargetLevels(), 1);
    EXPECT_EQ(Surface_FrameDepth(), 1);
    EXPECT_EQ(GR_TargetSurface(), outer);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), Surface_GetRecord(outer)->m_pSurface);
    EXPECT_EQ(Current(), before);
    // One reset undoes the one successful set.
    EXPECT_TRUE(Surface_ResetTarget());
    // A second reset finds nothing left; had the refused set left a level behind, this would
    // succeed.
    EXPECT_FALSE(Surface_ResetTarget());
}

TEST_F(SurfaceTargetTest, FreeingATargetResetsItFirst) {
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_Free(id, false));
    // The free must undo the set on both stacks and on the device, or the device would go on
    // drawing into a freed texture.
    EXPECT_EQ(GR_TargetSurface(), -1);
    EXPECT_EQ(Surface_FrameDepth(), 0);
    EXPECT_EQ(GR_D3D_TargetLevels(), 0);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
    // Drawing goes on into the back buffer.
    GR_D3D_Clear(0xFF00FF00u, 1.0f, 1);
    EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
}

TEST_F(SurfaceTargetTest, FreeingASurfaceSavedInALevelLeavesNoStaleTarget) {
    const int32_t outer = Surface_Create(8, 8, -1);
    const int32_t inner = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, outer));
    ASSERT_TRUE(Surface_SetTarget(0, inner));
    // The outer surface's texture is saved in the inner set's level; free it underneath.
    Texture_Free(Surface_GetTexture(outer));
    // -1 is the value for a surface without a texture, as after a resize that failed. The surface
    // and its place in the stacks remain.
    Surface_Get(outer)->texture = -1;
    // This reset would go back to the outer surface, but the saved texture no longer exists, so
    // the device gets the back buffer. It still counts as a success, and the next reset undoes the
    // outer set.
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
}

TEST_F(SurfaceTargetTest, OtherSlotsPushNoFrameAndComeBackWithTheSlotZeroReset) {
    // Slot 2 needs a device with at least three targets.
    if (GR_D3D_UsableTargetSlots() < 3) GTEST_SKIP() << "the device has fewer than three render targets";
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(2, b));
    EXPECT_EQ(Surface_BoundId(2), b);
    EXPECT_EQ(GR_D3D_BoundTarget(2), Surface_GetRecord(b));
    // Still 1 after two sets: only slot 0 saves a frame and a level. That is why the one reset
    // below must clear slot 2 as well.
    EXPECT_EQ(Surface_FrameDepth(), 1);
    EXPECT_EQ(GR_D3D_TargetLevels(), 1);
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(Surface_BoundId(2), -1);
    EXPECT_EQ(GR_D3D_BoundTarget(2), nullptr);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(2), nullptr);
}

TEST_F(SurfaceTargetTest, TheFrameEndUnwindsTheDeviceTargets) {
    const int32_t a = Surface_Create(8, 8, -1);
    const int32_t b = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, a));
    ASSERT_TRUE(Surface_SetTarget(0, b));
    // The frame ends with two sets still open, and the device levels must drop from 2 to 0 without
    // a reset call.
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(GR_D3D_TargetLevels(), 0);
    EXPECT_EQ(g_pGfxDevice->GetRenderTarget(0), g_pGfxDevice->BackBuffer());
    // A frame is opened again because TearDown ends one.
    ASSERT_TRUE(Start_Frame());
}

TEST_F(SurfaceTargetTest, AnUnbalancedStackIsReported) {
    EXPECT_TRUE(Surface_CheckStackBalanced());
    EXPECT_TRUE(SurfaceErrors().empty());
    const int32_t id = Surface_Create(8, 8, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    EXPECT_FALSE(Surface_CheckStackBalanced());
    ASSERT_EQ(SurfaceErrors().size(), 1u);
    EXPECT_EQ(SurfaceErrors()[0], "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    // The check only reports; the set is still there to be undone.
    EXPECT_TRUE(Surface_ResetTarget());
}

TEST_F(SurfaceTargetTest, FunctionsWithoutADeviceAnswerFalse) {
    const int32_t id = Surface_Create(8, 8, -1);
    // The surface was made while there was a device, so its id is a real one and the set fails for
    // want of the device alone.
    GR_Shutdown();
    EXPECT_FALSE(Surface_SetTarget(0, id));
    EXPECT_FALSE(Surface_ResetTarget());
    EXPECT_FALSE(GR_D3D_PushTargets());
    EXPECT_FALSE(GR_D3D_PopTargets());
}

}  // namespace KW_LOCAL
}  // namespace
