// Masks: from frame alpha, from shapes inside the box, united across frames, from runs.
#include <gtest/gtest.h>

#include "CollisionSprites.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

// The solid pixels of kDot and kCorner never coincide, so a mask shows which frames it was built
// from.
const Picture kDot = {".....", ".....", "..#..", ".....", "....."};
const Picture kCorner = {"#....", ".....", ".....", ".....", "....."};
const Picture kEmpty5 = {".....", ".....", ".....", ".....", "....."};

TEST(MaskBuildTest, FromBitmapsMarksPixelsWithAlpha) {
    CSprite s;
    GiveFrames(s, {kDot, kCorner});
    // FrameOf gives clear and solid pixels the same white and varies only the alpha, so colour
    // cannot influence the masks. Both sides of the comparisons below hold one entry per pixel,
    // row after row.
    s.BuildMasksFromBitmaps();
    ASSERT_TRUE(s.m_HasMasks);
    ASSERT_EQ(s.GetMaskCount(), 2);
    EXPECT_EQ(s.m_Masks[0], MaskOf(kDot));
    EXPECT_EQ(s.m_Masks[1], MaskOf(kCorner));
}

TEST(MaskBuildTest, FromBitmapsNeedsPreciseTransparentImages) {
    struct Case {
        const char* what;
        bool precise, transparent;
        bool dataFile;
    };
    TexturePageEntry entry{};
    // Each case breaks one condition and leaves the other two met, so a failure points at the
    // condition named in the trace.
    for (const Case& c : {Case{"not precise", false, true, false}, Case{"opaque", true, false, false},
                          Case{"data-file sprite", true, true, true}}) {
        SCOPED_TRACE(c.what);
        CSprite s;
        GiveFrames(s, {kDot});
        s.m_Precise = c.precise;
        s.m_Transparent = c.transparent;
        // The frame images from GiveFrames stay in place, so the page entries alone must stop the
        // build.
        if (c.dataFile) {
            s.m_PageEntries = {&entry};
            s.m_HasPageEntries = true;
        }
        // An old mask is planted first: a sprite that may not have masks must lose those it holds,
        // not merely skip the build.
        s.m_Masks.push_back(MaskOf(kCorner));
        s.m_HasMasks = true;
        s.BuildMasksFromBitmaps();
        EXPECT_FALSE(s.m_HasMasks);
        EXPECT_EQ(s.GetMaskCount(), 0);
    }
}

TEST(MaskBuildTest, SetPreciseRebuildsOnChange) {
    CSprite s;
    GiveFrames(s, {kDot});
    // Writing the field directly builds nothing, so the setter below sees a real change from false
    // to true.
    s.m_Precise = false;
    s.SetPrecise(true);
    ASSERT_EQ(s.GetMaskCount(), 1);
    EXPECT_EQ(s.m_Masks[0], MaskOf(kDot));
    s.SetPrecise(false);
    EXPECT_FALSE(s.m_HasMasks);
}

// The name in what also becomes the test name suffix, so it must be unique and hold only
// characters that googletest accepts there.
struct ShapeCase {
    const char* what;
    int32_t shape;
    Picture expected;
};

class MaskShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MaskShapeTest, FillsTheBox) {
    CSprite s;
    // The frame is fully clear, so the solid pixels expected below come from the shape and not
    // from alpha. Column 5 and row 5 lie outside the box and stay clear for every shape.
    GiveFrames(s, {{"......", "......", "......", "......", "......", "......"}});
    // A manual box of 5 × 5 (clamped from beyond the frame on the right).
    s.GenerateCollisionMasks(true, SPRITE_BBOX_MANUAL, {0, 0, 4, 4}, GetParam().shape, 0);
    ASSERT_TRUE(s.m_HasMasks);
    ASSERT_EQ(s.GetMaskCount(), 1);
    EXPECT_EQ(s.m_Masks[0], MaskOf(GetParam().expected));
}

// In the 5 × 5 box the ellipse drops just the four corner pixels. The diamond keeps pixels whose
// column and row distances from the centre (2, 2) add up to at most 2. An unknown shape still
// gives a mask, but a clear one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MaskShapeTest,
    ::testing::Values(
        ShapeCase{"rectangle", SPRITE_MASK_RECTANGLE,
                  {"#####.", "#####.", "#####.", "#####.", "#####.", "......"}},
        ShapeCase{"ellipse", SPRITE_MASK_ELLIPSE, {".###..", "#####.", "#####.", "#####.", ".###..", "......"}},
        ShapeCase{"diamond", SPRITE_MASK_DIAMOND, {"..#...", ".###..", "#####.", ".###..", "..#...", "......"}},
        ShapeCase{"unknown", 7, {"......", "......", "......", "......", "......", "......"}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.what); });

TEST(MaskBuildTest, ManualBoxIsClampedToTheFrame) {
    CSprite s;
    GiveFrames(s, {kEmpty5});
    s.m_BBoxMode = SPRITE_BBOX_AUTOMATIC;
    // Each edge is clamped on its own: -3 becomes 0, 12 and 40 become 4, and 3 stays. The
    // rectangle then fills rows 3 and 4.
    s.GenerateCollisionMasks(true, SPRITE_BBOX_MANUAL, {-3, 3, 12, 40}, SPRITE_MASK_RECTANGLE, 0);
    EXPECT_EQ(s.m_BBoxLeft, 0);
    EXPECT_EQ(s.m_BBoxTop, 3);
    EXPECT_EQ(s.m_BBoxRight, 4);
    EXPECT_EQ(s.m_BBoxBottom, 4);
    EXPECT_EQ(s.m_BBoxMode, SPRITE_BBOX_AUTOMATIC);  // the stored mode is not changed
    EXPECT_EQ(s.m_Masks[0], MaskOf({".....", ".....", ".....", "#####", "#####"}));
}

TEST(MaskBuildTest, PreciseShapeComparesTheAlphaInPlace) {
    CSprite s;
    GiveFrames(s, {kEmpty5});
    s.m_Bitmaps[0]->GetPixels()[0] = 0x01000000u;  // alpha 1
    // The alpha is compared while still in the top byte, so alpha 1 counts as 0x01000000, far
    // above a threshold of 128.
    s.GenerateCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 128);
    EXPECT_EQ(s.m_Masks[0][0], 1);
    // The threshold is now equal to the pixel's alpha bits, and the pixel turns clear: the
    // comparison is strict.
    s.GenerateCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0x01000000u);
    EXPECT_EQ(s.m_Masks[0][0], 0);
}

TEST(MaskBuildTest, JoinedMasksHoldTheFirstFramesPixels) {
    CSprite s;
    GiveFrames(s, {kCorner, kDot, kEmpty5});
    // False as the first argument joins the masks: every frame gets its own pixels plus those of
    // frame 0.
    s.GenerateCollisionMasks(false, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0);
    ASSERT_EQ(s.GetMaskCount(), 3);
    EXPECT_EQ(s.m_Masks[0], MaskOf(kCorner));
    EXPECT_EQ(s.m_Masks[1], MaskOf({"#....", ".....", "..#..", ".....", "....."}));
    // Frame 2 has no solid pixels and receives just the corner of frame 0. The dot of frame 1 is
    // not carried forward, so this is no running union.
    EXPECT_EQ(s.m_Masks[2], MaskOf(kCorner));
    s.GenerateCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_PRECISE, 0);
    EXPECT_EQ(s.m_Masks[1], MaskOf(kDot));
}

TEST(MaskBuildTest, GeneratingSkipsDataFileAndSpecialSprites) {
    TexturePageEntry entry{};
    CSprite dataFile;
    GiveMasks(dataFile, {kDot}, 1);
    dataFile.m_PageEntries = {&entry};
    dataFile.m_HasPageEntries = true;
    dataFile.GenerateCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_RECTANGLE, 0);
    // The mask given above is dropped and no rectangle replaces it.
    EXPECT_FALSE(dataFile.m_HasMasks);
    CSprite vector;
    GiveMasks(vector, {kDot}, 1);
    vector.m_Kind = SPRITE_KIND_VECTOR;
    vector.GenerateCollisionMasks(true, SPRITE_BBOX_FULL, {}, SPRITE_MASK_RECTANGLE, 0);
    // A vector sprite is left alone instead: its old mask survives, where a full rectangle would
    // have made all 25 pixels solid.
    EXPECT_TRUE(vector.m_HasMasks);
    EXPECT_EQ(vector.m_Masks[0], MaskOf(kDot));
}

TEST(MaskBuildTest, RunsFillMasksFromTheStart) {
    CSprite s;
    // The size must be set before the runs are read, since it fixes the mask length: 4 × 2 gives 8
    // pixels.
    s.m_Width = 4, s.m_Height = 2;
    // 3 solid, 2 clear, then a run of 6 solid cut at the mask's end.
    const uint8_t first[] = {0x82, 0x01, 0x85};
    // One clear pixel, then one solid. The runs end after 2 of the 8 pixels, and the rest stay
    // clear.
    const uint8_t second[] = {0x00, 0x80};
    const uint8_t* data[] = {first, second};
    // The lengths count the bytes of each run list, not pixels.
    const uint32_t lengths[] = {3, 2};
    s.SetMasksFromRLE(data, lengths, 2);
    ASSERT_EQ(s.GetMaskCount(), 2);
    EXPECT_EQ(s.m_Masks[0], (SpriteMask{1, 1, 1, 0, 0, 1, 1, 1}));
    EXPECT_EQ(s.m_Masks[1], (SpriteMask{0, 1, 0, 0, 0, 0, 0, 0}));
    // For a sprite that is not precise, the same runs give no masks and the earlier ones are
    // removed.
    s.m_Precise = false;
    s.SetMasksFromRLE(data, lengths, 2);
    EXPECT_FALSE(s.m_HasMasks);
}

}  // namespace KW_LOCAL
}  // namespace
