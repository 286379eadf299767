// Bounding boxes: recomputed from the frames, full and manual modes, the mode setter.
#include <gtest/gtest.h>

#include "CollisionSprites.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

// The edges are inclusive pixel indices, so a box over a whole 8 × 6 frame is 0, 0, 7, 5. EXPECT
// rather than ASSERT lets one failing call report every edge that differs.
void ExpectBox(const CSprite& s, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    EXPECT_EQ(s.m_BBoxLeft, left);
    EXPECT_EQ(s.m_BBoxTop, top);
    EXPECT_EQ(s.m_BBoxRight, right);
    EXPECT_EQ(s.m_BBoxBottom, bottom);
}

const Picture kFrameA = {"........", "..#.....", "........", "........", "........", "........"};
const Picture kFrameB = {"........", "........", "........", ".....#..", "........", "........"};
const Picture kClear = {"........", "........", "........", "........", "........", "........"};

TEST(BoundingBoxTest, AutomaticIsTheUnionOfTheOpaquePixels) {
    CSprite s;
    GiveFrames(s, {kFrameA, kFrameB});
    s.UpdateBoundingBox();
    // The one opaque pixel is at (2, 1) in the first frame and (5, 3) in the second. The smallest
    // left and top and the largest right and bottom win across frames.
    ExpectBox(s, 2, 1, 5, 3);
}

TEST(BoundingBoxTest, FullyClearFramesGiveAnEmptyBox) {
    CSprite s;
    GiveFrames(s, {kClear});
    s.UpdateBoundingBox();
    // Empty means inverted here: left 7 and top 5 are width - 1 and height - 1, while right and
    // bottom are 0.
    ExpectBox(s, 7, 5, 0, 0);
}

TEST(BoundingBoxTest, FullModeAndOpaqueSpritesCoverTheFrame) {
    CSprite full;
    GiveFrames(full, {kFrameA});
    full.m_BBoxMode = SPRITE_BBOX_FULL;
    full.UpdateBoundingBox();
    ExpectBox(full, 0, 0, 7, 5);
    CSprite opaque;
    GiveFrames(opaque, {kFrameA});
    // The mode stays automatic. With transparency off the alpha no longer matters, so the single
    // opaque pixel does not shrink the box.
    opaque.m_Transparent = false;
    opaque.UpdateBoundingBox();
    ExpectBox(opaque, 0, 0, 7, 5);
}

TEST(BoundingBoxTest, ManualKeepsTheBoxAndNoFramesGiveZero) {
    CSprite manual;
    GiveFrames(manual, {kFrameA});
    manual.m_BBoxMode = SPRITE_BBOX_MANUAL;
    // The mode has to be manual before this call, as the box is not stored in other modes.
    manual.SetBoundingBox({1, 2, 3, 4});
    manual.UpdateBoundingBox();
    ExpectBox(manual, 1, 2, 3, 4);
    CSprite none;
    none.m_Width = 5, none.m_Height = 5;
    // A non-zero edge set beforehand shows that a sprite with no frames has its box reset, not
    // kept.
    none.m_BBoxRight = 3;
    none.UpdateBoundingBox();
    ExpectBox(none, 0, 0, 0, 0);
}

TEST(BoundingBoxTest, ASpriteWithoutFrameImagesKeepsItsBox) {
    // A sprite of the data file: page entries, no images to look at.
    CSprite s;
    TexturePageEntry entry{};
    s.m_Width = 8, s.m_Height = 6;
    s.m_FrameCount = 1;
    s.m_PageEntries = {&entry};
    s.m_HasPageEntries = true;
    s.m_BBoxLeft = 1, s.m_BBoxTop = 1, s.m_BBoxRight = 4, s.m_BBoxBottom = 4;
    s.UpdateBoundingBox();
    ExpectBox(s, 1, 1, 4, 4);
    // Full mode needs only the width and height, so it works without images.
    s.SetBoundingBoxMode(SPRITE_BBOX_FULL);
    ExpectBox(s, 0, 0, 7, 5);
}

TEST(BoundingBoxTest, UpdateRecomputesTheCullingRadius) {
    CSprite s;
    GiveFrames(s, {kFrameA});  // 8 × 6, origin (0, 0): corner distance 10
    s.m_CullRadius = 0;
    s.UpdateBoundingBox();
    EXPECT_EQ(s.m_CullRadius, 10);
    s.m_XOrigin = 4, s.m_YOrigin = 3;  // 5
    s.m_BBoxMode = SPRITE_BBOX_MANUAL;
    // Manual mode keeps the box but still renews the radius. From origin (4, 3) the corner (0, 0)
    // is sqrt(16 + 9) = 5 away.
    s.UpdateBoundingBox();
    EXPECT_EQ(s.m_CullRadius, 5);
}

TEST(BoundingBoxTest, ModeSetterIgnoresUnknownAndUnchangedModes) {
    CSprite s;
    GiveFrames(s, {kFrameA});
    // Column and row 9 lie outside the 8 × 6 frame, so no recomputation could give this box by
    // chance.
    s.m_BBoxLeft = 9, s.m_BBoxTop = 9, s.m_BBoxRight = 9, s.m_BBoxBottom = 9;
    // Modes 3 and -1 are unknown and automatic is already set, so none of them may touch the mode
    // or the box.
    for (int32_t mode : {3, -1, SPRITE_BBOX_AUTOMATIC}) {
        s.SetBoundingBoxMode(mode);
        EXPECT_EQ(s.m_BBoxMode, SPRITE_BBOX_AUTOMATIC) << mode;
        ExpectBox(s, 9, 9, 9, 9);
    }
    s.SetBoundingBoxMode(SPRITE_BBOX_FULL);
    EXPECT_EQ(s.m_BBoxMode, SPRITE_BBOX_FULL);
    ExpectBox(s, 0, 0, 7, 5);
    // The box is only set while manual.
    s.SetBoundingBox({1, 1, 2, 2});
    ExpectBox(s, 0, 0, 7, 5);
    s.SetBoundingBoxMode(SPRITE_BBOX_MANUAL);
    s.SetBoundingBox({1, 1, 2, 2});
    ExpectBox(s, 1, 1, 2, 2);
}

}  // namespace KW_LOCAL
}  // namespace
