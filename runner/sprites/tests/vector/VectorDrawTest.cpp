// Vector sprites drawn on the device: a ".zus" file added with sprite_add, frames by index,
// clip layers that limit the objects beneath them and end at their clip depth, and the
// render states left as they were.
#include "graphics/RenderStateCache.h"
#include "sprites/tests/vector/VectorFixture.h"

namespace {
namespace KW_LOCAL {
using namespace vector_test;

class VectorDrawTest : public VectorSpriteTest {
protected:
    std::set<std::pair<int32_t, int32_t>> Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        std::set<std::pair<int32_t, int32_t>> out;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x) out.insert({x, y});
        return out;
    }
};

// A solid fill of full colour drawn in white comes out at 254 per channel ((255 × 255) >> 8),
// alpha included, and blends so; pixels are compared within two steps per channel.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFFu), e = static_cast<int>((expected >> shift) & 0xFFu);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(VectorDrawTest, AZusFileAddedBySpriteAddDrawsItsFrames) {
    VectorFile file;
    file.squares = {{0, 0, 10, 10, 255, 0, 0}, {0, 0, 4, 4, 0, 255, 0}};
    file.frames = {{{0, 1}}, {{1, 1}}};
    const int32_t index = Add(file, "ART.ZUS", 2, 2);
    ASSERT_GE(index, 0);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_EQ(sprite->m_FrameCount, 2);
    EXPECT_EQ(sprite->m_Width, 20);
    EXPECT_EQ(Call("sprite_get_xoffset", {index}).Real(), 2);
    EXPECT_EQ(Call("sprite_get_bbox_right", {index}).Real(), 20);

    Call("draw_sprite", {index, 0, 12, 7});
    EXPECT_EQ(Lit(), Rect(10, 5, 20, 15));
    EXPECT_TRUE(Near(Pixel(10, 5), kRed));
    ClearScreen();
    Call("draw_sprite", {index, -1, 12, 7});  // -1: the last frame
    EXPECT_EQ(Lit(), Rect(10, 5, 14, 9));
    EXPECT_TRUE(Near(Pixel(13, 8), kGreen));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(VectorDrawTest, ADamagedOrMissingFileAddsNoSprite) {
    VectorFile bad;
    bad.squares = {{0, 0, 10, 10, 255, 0, 0}};
    bad.frames = {{{3, 1}}};
    EXPECT_EQ(Add(bad), -1);
    EXPECT_EQ(Call("sprite_add", {"nothing.zus", 1, 0, 0, 0, 0}).Real(), -1);
}

TEST_F(VectorDrawTest, AClipLayerEndsAtItsClipDepth) {
    VectorFile file;
    file.squares = {
        {0, 0, 10, 20, 255, 255, 255},  // the layer: the left half
        {0, 0, 20, 20, 255, 0, 0},      // red over everything, clipped to the left half
        {0, 0, 20, 20, 0, 0, 255},      // blue over everything, clipped too
        {10, 10, 20, 20, 0, 255, 0},    // green in the bottom right quarter, after the layer
    };
    file.frames = {{{0, 2, 5}, {1, 3}, {2, 4}, {3, 6}}};
    const int32_t index = Add(file);
    ASSERT_GE(index, 0);
    RenderStateCache::SetRenderState(RS_STENCILFUNC, 8);
    Call("draw_sprite", {index, 0, 0, 0});
    EXPECT_TRUE(Near(Pixel(5, 5), kBlue));
    EXPECT_TRUE(Near(Pixel(5, 15), kBlue));
    EXPECT_EQ(Pixel(15, 5), kBlack);  // clipped away
    EXPECT_TRUE(Near(Pixel(15, 15), kGreen));  // drawn after the layer ended, without the stencil test
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_STENCILENABLE), 0u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_STENCILFUNC), 8u);

    // Drawn again the stencil count starts where it was: the same picture.
    ClearScreen();
    Call("draw_sprite", {index, 0, 0, 0});
    EXPECT_EQ(Pixel(15, 5), kBlack);
    EXPECT_TRUE(Near(Pixel(15, 15), kGreen));
    EXPECT_TRUE(Near(Pixel(5, 15), kBlue));
}

TEST_F(VectorDrawTest, GradientFillsDrawTheirStopsAndAGradientWithoutStopsDrawsNothing) {
    VectorFile file;
    Square ramp{0, 0, 20, 4, 0, 0, 0};
    ramp.gradient = true;
    ramp.stops = {{0, 0xFF0000FFu}, {255, 0xFFFF0000u}};  // opaque red to opaque blue
    Square empty{0, 10, 20, 14, 0, 0, 0};
    empty.gradient = true;
    file.squares = {ramp, empty};
    file.frames = {{{0, 1}, {1, 2}}};
    const int32_t index = Add(file);
    ASSERT_GE(index, 0);
    Call("draw_sprite", {index, 0, 0, 0});
    // The texture is filtered, so the ends are a few steps short of the stops.
    const uint32_t left = Pixel(0, 2), right = Pixel(19, 2), middle = Pixel(10, 2);
    EXPECT_GT((left >> 16) & 0xFFu, 0xF0u);
    EXPECT_LT(left & 0xFFu, 0x10u);
    EXPECT_GT(right & 0xFFu, 0xF0u);
    EXPECT_LT((right >> 16) & 0xFFu, 0x10u);
    EXPECT_GT((middle >> 16) & 0xFFu, 90u);
    EXPECT_GT(middle & 0xFFu, 90u);
    for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(Pixel(x, 12), kBlack) << x;
}

TEST_F(VectorDrawTest, ColourAndAlphaTintSolidFills) {
    VectorFile file;
    file.squares = {{0, 0, 4, 4, 255, 255, 255}};
    file.frames = {{{0, 1}}};
    const int32_t index = Add(file);
    ASSERT_GE(index, 0);
    // Script colour 0x0000FF is red; the alpha argument scales the fill's alpha.
    Call("draw_sprite_ext", {index, 0, 1, 1, 1, 1, 0, 0x0000FF, 1});
    EXPECT_TRUE(Near(Pixel(2, 2), kRed));
    EXPECT_EQ(Pixel(2, 2) & 0xFFFFu, 0u);
    ClearScreen();
    Call("draw_sprite_ext", {index, 0, 1, 1, 1, 1, 0, 0xFFFFFF, 0.5});
    const uint32_t half = Pixel(2, 2);
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFFu), 127, 2);
}

}  // namespace KW_LOCAL
}  // namespace
