// The 3-D mode and render-state switches, projections, transforms and their stack, and the
// alpha-blend and flush built-ins.
#include <gtest/gtest.h>

#include "D3DFixture.h"
#include "graphics/Lights.h"
#include "graphics/RenderStateCache.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

using StateTest = D3DTest;

// Each switch is tried at 0.5 and at 0.49, so the threshold is exactly one half: 0.5 turns it on
// and 0.49 turns it off. The values come from the state cache, so nothing has to be flushed to the
// device first.
TEST_F(StateTest, SwitchesSetTheirRenderStatesFromHalfUp) {
    EXPECT_EQ(CallReal("d3d_start"), 1.0);
    EXPECT_TRUE(g_DrawState.mode3D);
    const struct {
        const char* name;
        int32_t index;
        uint32_t on, off;
    } cases[] = {
        {"d3d_set_hidden", RS_ZENABLE, 1, 0},
        {"d3d_set_lighting", RS_LIGHTING, 1, 0},
        {"d3d_set_shading", RS_SHADEMODE, 2, 1},
        {"d3d_set_culling", RS_CULLMODE, 2, 0},
        {"d3d_set_zwriteenable", RS_ZWRITEENABLE, 1, 0},
    };
    for (const auto& c : cases) {
        Call(c.name, {0.5});
        EXPECT_EQ(RenderStateCache::GetRenderState(c.index), c.on) << c.name;
        Call(c.name, {0.49});
        EXPECT_EQ(RenderStateCache::GetRenderState(c.index), c.off) << c.name;
    }
    // The loop ended every switch on 0.49, so lighting is off here and has to be turned on again
    // before the light table's own flag can be checked.
    Call("d3d_set_lighting", {1});
    EXPECT_TRUE(g_LightTable.lighting);
    EXPECT_EQ(CallReal("d3d_end"), 1.0);
    EXPECT_FALSE(g_DrawState.mode3D);
    EXPECT_TRUE(Errors().empty());
}

// Outside 3-D mode the call is ignored and the depth stays 0. Inside it the value is clamped, so
// -20000 becomes -16000.
TEST_F(StateTest, DepthIsKeptOnlyIn3DMode) {
    Call("d3d_set_depth", {100});
    EXPECT_EQ(g_DrawState.currentDepth, 0.0f);
    Call("d3d_start");
    Call("d3d_set_depth", {-20000});
    EXPECT_EQ(g_DrawState.currentDepth, -16000.0f);
}

TEST_F(StateTest, FogRangeIsTruncatedAndTakenModulo65536) {
    // The range is cut to whole numbers and wrapped to signed 16 bits: 40000.9 becomes 40000, and
    // 40000 - 65536 = -25536. The colour takes another path and is rounded up to 256, where
    // truncation would give 255.
    Call("d3d_set_fog", {1, kRed + 0.6, -1, 40000.9});
    EXPECT_EQ(g_DrawState.fogStart, -1.0f);     // 65535 as a 16-bit whole number
    EXPECT_EQ(g_DrawState.fogEnd, -25536.0f);
    EXPECT_EQ(g_DrawState.fogScriptColour, 256);  // the colour is rounded
    Call("d3d_set_fog", {0, 0, 1e300, -1e300});   // out of every range: no overflow
    EXPECT_FALSE(g_DrawState.fogEnabled);
}

// The projection kind is read when a view is set, so each switch is followed by a new GR_SetView.
// Leaving 3-D mode gives an orthographic view even though perspective is still switched on.
TEST_F(StateTest, PerspectiveDecidesHowViewsAreSeenIn3DMode) {
    Call("d3d_start");
    GR_SetView(0, 0, 64, 48, 0);
    EXPECT_FALSE(g_Projection.orthographic);
    Call("d3d_set_perspective", {0});
    GR_SetView(0, 0, 64, 48, 0);
    EXPECT_TRUE(g_Projection.orthographic);
    Call("d3d_set_perspective", {1});
    Call("d3d_end");
    GR_SetView(0, 0, 64, 48, 0);
    EXPECT_TRUE(g_Projection.orthographic);
}

TEST_F(StateTest, TransformsAndTheStackAnswerAsTheyAct) {
    // The rotation is applied first and the translation after it: (1, 0, 0) turns to (0, -1, 0)
    // and then moves to (10, -1, 0).
    Call("d3d_transform_set_rotation_z", {90});
    Call("d3d_transform_add_translation", {10, 0, 0});
    Outcome p = Call("d3d_transform_vertex", {1, 0, 0});
    ASSERT_EQ(p.array.size(), 3u);
    EXPECT_NEAR(p.array[0], 10.0, 1e-5);
    EXPECT_NEAR(p.array[1], -1.0, 1e-5);
    EXPECT_EQ(CallReal("d3d_transform_stack_empty"), 1.0);
    // Popping an empty stack answers 0 and is not an error.
    EXPECT_EQ(CallReal("d3d_transform_stack_pop"), 0.0);
    EXPECT_EQ(CallReal("d3d_transform_stack_push"), 1.0);
    Call("d3d_transform_set_identity");
    // Top brings the saved matrix back over the identity, so x is 10 again and not 1. It leaves
    // the entry on the stack, which is why the discard below still succeeds.
    EXPECT_EQ(CallReal("d3d_transform_stack_top"), 1.0);
    EXPECT_NEAR(Call("d3d_transform_vertex", {1, 0, 0}).array[0], 10.0, 1e-5);
    EXPECT_EQ(CallReal("d3d_transform_stack_discard"), 1.0);
    EXPECT_EQ(CallReal("d3d_transform_stack_empty"), 1.0);
    Call("d3d_transform_stack_push");
    Call("d3d_transform_stack_clear");
    EXPECT_EQ(CallReal("d3d_transform_stack_empty"), 1.0);
}

TEST_F(StateTest, AnOrthographicProjectionIsMarkedForTheSpriteDrawers) {
    Call("d3d_set_projection_ortho", {0, 0, 64, 48, 0});
    EXPECT_TRUE(g_View.scriptOrthographic);
    Call("d3d_set_projection_perspective", {0, 0, 64, 48, 0});
    EXPECT_FALSE(g_View.scriptOrthographic);
    // The mark is set once more so that the ext call has something to clear.
    Call("d3d_set_projection_ortho", {0, 0, 64, 48, 0});
    Call("d3d_set_projection_ext", {0, 0, -100, 0, 0, 0, 0, 1, 0, 60, 4.0 / 3.0, 1, 1000});
    EXPECT_FALSE(g_View.scriptOrthographic);
    EXPECT_EQ(g_Projection.farPlane, 1000.0f);
}

TEST_F(StateTest, AlphaBlendSwitchChecksItsArgument) {
    const struct {
        std::vector<A> args;
        std::vector<Reported> errors;
        uint32_t state;
    } cases[] = {
        {{0}, {}, 0},
        {{1}, {}, 1},
        {{"x"}, {{"Illegal argument type: true/false expected", false}}, 1},
        {{}, {{"Illegal argument count", false}}, 1},
        {{0, 0}, {{"Illegal argument count", false}}, 1},
    };
    // The cases share one state and depend on their order: the second sets it to 1, and the three
    // rejected calls after it must leave that 1 alone.
    for (const auto& c : cases) {
        EXPECT_EQ(CallReal("draw_enable_alphablend", c.args), 0.0);
        EXPECT_EQ(Errors(), c.errors);
        EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHABLENDENABLE), c.state);
    }
    Call("Zuna_EnableAlphaBlend", {0});
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_ALPHABLENDENABLE), 0u);
}

TEST_F(StateTest, FlushesDrawWhatIsPending) {
    BatchRect(0, 0, 10, 10, 0xFFFFFFFFu);
    // The count is taken after the rectangle is queued, so the test also fails if BatchRect draws
    // at once.
    const uint64_t before = g_pGfxDevice->DrawCallCount();
    EXPECT_EQ(CallReal("draw_flush"), 0.0);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), before + 1);
    BatchRect(0, 0, 10, 10, 0xFFFFFFFFu);
    EXPECT_EQ(CallReal("draw_texture_flush"), 0.0);
    EXPECT_EQ(g_pGfxDevice->DrawCallCount(), before + 2);
}

}  // namespace KW_LOCAL
}  // namespace
