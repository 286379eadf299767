// The 3-D shapes: how many steps and bands they draw, what they light, and the repeat setting
// around them.
#include <gtest/gtest.h>

#include "D3DFixture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"

namespace {
namespace KW_LOCAL {

class Shapes3DTest : public D3DTest {
protected:
    void SetUp() override {
        D3DTest::SetUp();
        Start3D();
        GR_SetColour(0xFFFFFFu);
        DrawCalls();
    }
    // Draw calls and triangles of what `draw` submits.
    struct Drawn {
        uint64_t calls;
        int64_t triangles;
    };
    template <typename F>
    Drawn Measure(F draw) {
        const uint64_t calls = DrawCalls();
        const int64_t triangles = g_VertexPool.triangles;
        draw();
        return {DrawCalls() - calls, g_VertexPool.triangles - triangles};
    }
    std::vector<A> Box(double texture = -1) { return {8, 8, 0, 40, 40, 20, texture, 1, 1}; }
};

TEST_F(Shapes3DTest, RoundShapesUseThreeTo128Steps) {
    const struct {
        const char* name;
        double steps;
        Drawn drawn;   // the open side is one strip of 2 (steps + 1) vertices
    } cases[] = {
        {"d3d_draw_cylinder", 2, {1, 6}},
        {"d3d_draw_cylinder", 500, {1, 256}},
        {"d3d_draw_cylinder", 24.4, {1, 48}},
        {"d3d_draw_cone", -5, {1, 6}},
    };
    for (const auto& c : cases) {
        std::vector<A> args = Box();
        args.push_back(0);   // open
        args.push_back(c.steps);
        const Drawn drawn = Measure([&] { Call(c.name, args); });
        EXPECT_EQ(drawn.calls, c.drawn.calls) << c.name << " " << c.steps;
        EXPECT_EQ(drawn.triangles, c.drawn.triangles) << c.name << " " << c.steps;
    }
}

TEST_F(Shapes3DTest, AClosedCylinderAddsTwoCaps) {
    std::vector<A> args = Box();
    args.push_back(1);
    args.push_back(24);
    const Drawn drawn = Measure([&] { Call("d3d_draw_cylinder", args); });
    EXPECT_EQ(drawn.calls, 3u);
    EXPECT_EQ(drawn.triangles, 48 + 24 + 24);
}

TEST_F(Shapes3DTest, AnEllipsoidOf24StepsDrawsTwelveBandsOf50Vertices) {
    std::vector<A> args = Box();
    args.push_back(24);
    const Drawn drawn = Measure([&] { Call("d3d_draw_ellipsoid", args); });
    EXPECT_EQ(drawn.calls, 12u);
    EXPECT_EQ(drawn.triangles, 12 * 48);
}

TEST_F(Shapes3DTest, AWallOrFloorOfNoLengthDrawsNothingAndLeavesRepeatAlone) {
    for (bool repeat : {false, true}) {
        GR_SetRepeat(repeat);
        const Drawn wall = Measure([&] { Call("d3d_draw_wall", {10, 10, 0, 10, 10, 20, -1, 1, 1}); });
        const Drawn floor = Measure([&] { Call("d3d_draw_floor", {10, 10, 5, 10, 30, 5, -1, 1, 1}); });
        EXPECT_EQ(wall.calls + floor.calls, 0u);
        EXPECT_EQ(GR_GetRepeat(), repeat);
        EXPECT_EQ(RenderStateCache::GetSamplerState(0, SK_ADDRESSU), repeat ? 0u : 1u);
    }
}

TEST_F(Shapes3DTest, ShapesDrawWithRepeatOnAndRestoreTheSettingAfter) {
    GR_SetRepeat(false);
    GraphicsFlush();
    Call("d3d_draw_block", Box());
    // The block was drawn with wrapping texture addresses; the old setting is wanted again.
    EXPECT_EQ(g_pGfxDevice->GetSamplerState(0, GFX_SAMP_ADDRESSU), static_cast<uint32_t>(GFX_TADDRESS_WRAP));
    EXPECT_FALSE(GR_GetRepeat());
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, SK_ADDRESSU), 1u);
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, SK_ADDRESSV), 1u);
}

TEST_F(Shapes3DTest, ShapesLightTheirArea) {
    // Seen straight down the z axis, a block, a closed cylinder and a floor lying across the
    // view direction cover their boxes.
    Call("d3d_draw_block", {2, 2, 0, 20, 20, 10, -1, 1, 1});
    Call("d3d_draw_cylinder", {24, 2, 0, 44, 22, 10, -1, 1, 1, 1, 32});
    Call("d3d_draw_floor", {48, 2, 0, 62, 20, 0, -1, 1, 1});
    for (auto [x, y] : {std::pair{11, 11}, {3, 3}, {34, 12}, {55, 11}}) EXPECT_EQ(Pixel(x, y), 0xFFFFFFFEu) << x << "," << y;
    // The cylinder's corners stay clear.
    EXPECT_EQ(Pixel(25, 3), 0xFF000000u);
}

TEST_F(Shapes3DTest, ShapeTexturesRepeatAcrossTheWholeTexture) {
    // A 2 x 1 texture, red then blue, on a floor seen from the front with two repeats: red,
    // blue, red, blue from left to right (blue loses the bit the draw colour gives up).
    const int32_t texture = MakeTexture(2, 1, {0xFFFF0000u, 0xFF0000FFu});
    GR_SetInterpolation(false);
    Call("d3d_draw_floor", {0, 0, 0, 64, 48, 0, texture, 2, 1});
    EXPECT_EQ(Pixel(4, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(20, 20), 0xFF0000FEu);
    EXPECT_EQ(Pixel(36, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(52, 20), 0xFF0000FEu);
}

}  // namespace KW_LOCAL
}  // namespace
