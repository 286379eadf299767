// The quads the texture and entry drawers write: positions, texture coordinates, vertex
// orders, rotation thresholds, colours and corner numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics2DFixture.h"
#include "graphics/DrawTPE.h"
#include "graphics/Primitives2D.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

// Draws single quads through the entry and texture functions and checks the vertices waiting in
// the batch, not pixels. SetUp opens a frame and builds a white 64 x 64 page plus an entry on it;
// a test draws, then Take copies out the pending vertices and flushes them. Expected texture
// coordinates are therefore page pixels divided by 64. What an index into the vertices means
// depends on the corner order of the drawer under test, so the order noted in a test has to be
// known before its indices are changed.
class DrawTextureQuadsTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        Graphics_SetVertexBufferMethod(2);
        BeginFrame();
        m_Page = MakeTexture(64, 64, std::vector<uint32_t>(64 * 64, 0xFFFFFFFFu));
        // Source rectangle 10 x 12 at (16, 8) of the page, placed at offset (4, 2) inside a 20 x
        // 20 frame. The offset and the source differ on both axes, so a swapped or dropped term
        // shows up in the expected numbers.
        m_Entry = TexturePageEntry{16, 8, 10, 12, 4, 2, 10, 12, 20, 20, static_cast<int16_t>(m_Page)};
    }
    void TearDown() override {
        // The flag changes vertex colours, so it is cleared here even when a test stops early at a
        // failed ASSERT.
        GR_SetCornerIdFlag(false);
        Graphics2DTest::TearDown();
    }
    // The copy has to come before the flush, which hands the pending vertices on. Flushing also
    // lets a test draw again and find the new quad at index 0.
    std::vector<BatchVertex24> Take() {
        std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
        GraphicsFlush();
        return v;
    }
    // Compares floats exactly, which works because an unrotated quad gets the same edge value at
    // both corners. It needs at least three vertices, in order A.
    static bool AxisAligned(const std::vector<BatchVertex24>& v) {
        // Order A: TL, TR, BR: the top edge is level and the right edge upright.
        return v[0].y == v[1].y && v[1].x == v[2].x;
    }
    int32_t m_Page = -1;
    TexturePageEntry m_Entry{};
};

TEST_F(DrawTextureQuadsTest, NothingIsDrawnForANullEntryOrAnInvalidTexture) {
    TexturePageEntry orphan = m_Entry;
    // No texture is created under this index, so the entry itself is valid and only its texture
    // lookup can fail.
    orphan.texture = 77;
    EXPECT_FALSE(TPE_Draw(nullptr, 0, 0));
    EXPECT_FALSE(TPE_Draw(&orphan, 0, 0));
    EXPECT_FALSE(TPE_DrawExt(&orphan, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(TPE_DrawPart(&orphan, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_FALSE(TPE_DrawGeneral(&orphan, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(TPE_DrawQuad(&orphan, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1));
    EXPECT_FALSE(TPE_DrawTiled(&orphan, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(Texture_Draw(-1, 0, 0));
    EXPECT_FALSE(Texture_DrawExt(99, 0, 0, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Texture_DrawPart(99, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1));
    EXPECT_FALSE(Texture_DrawGeneral(99, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1));
    EXPECT_FALSE(Texture_DrawTiled(99, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 64, 48, 0, 1));
    // A refusal must come before any vertices are reserved; returning false alone would not be
    // enough.
    EXPECT_EQ(g_Batch.vertexCount, 0u);
}

TEST_F(DrawTextureQuadsTest, AnEntryIsPlacedAtItsOffsetWithItsSourceCoordinates) {
    // Left is 100 + 4 and top 50 + 2; adding the 10 x 12 size gives the far corner (114, 64). In
    // the page the same corner is (16 + 10, 8 + 12) = (26, 20).
    ASSERT_TRUE(TPE_Draw(&m_Entry, 100, 50));
    EXPECT_EQ(g_Batch.type, PR_TRIANGLELIST);
    EXPECT_EQ(g_Batch.kind, 24u);
    const auto v = Take();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 104.0f);
    EXPECT_FLOAT_EQ(v[0].y, 52.0f);
    EXPECT_FLOAT_EQ(v[2].x, 114.0f);
    EXPECT_FLOAT_EQ(v[2].y, 64.0f);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 64);
    EXPECT_FLOAT_EQ(v[2].u, 26.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 20.0f / 64);
    // Order A: TL, TR, BR, BR, BL, TL.
    EXPECT_FLOAT_EQ(v[3].x, v[2].x);
    EXPECT_FLOAT_EQ(v[4].x, v[0].x);
    EXPECT_FLOAT_EQ(v[4].y, v[2].y);
    EXPECT_FLOAT_EQ(v[5].y, v[0].y);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
}

TEST_F(DrawTextureQuadsTest, AZeroCropSizeBecomesOneInTheEntry) {
    m_Entry.cropWidth = 0;
    m_Entry.cropHeight = 0;
    ASSERT_TRUE(TPE_Draw(&m_Entry, 0, 0));
    // The drawer writes the correction through the pointer, so the caller's entry keeps the 1
    // after the draw.
    EXPECT_EQ(m_Entry.cropWidth, 1);
    EXPECT_EQ(m_Entry.cropHeight, 1);
}

TEST_F(DrawTextureQuadsTest, SmallAnglesAreNotApplied) {
    struct Case {
        bool general;
        float angle;
        bool aligned;
    };
    // Angles are in radians. The extended draw ignores 0.0005 but applies 0.005, while the general
    // draw still ignores 0.005 and applies 0.02, so the two thresholds must stay separate.
    const Case cases[] = {{false, 0.0005f, true}, {false, 0.005f, false}, {true, 0.005f, true}, {true, 0.02f, false}};
    for (const Case& c : cases) {
        if (c.general) {
            ASSERT_TRUE(TPE_DrawGeneral(&m_Entry, 0, 0, 20, 20, 30, 30, 1, 1, c.angle, 0, 0, 0, 0, 1));
        } else {
            ASSERT_TRUE(TPE_DrawExt(&m_Entry, 0, 0, 30, 30, 1, 1, c.angle, 0xFFFFFF, 1));
        }
        EXPECT_EQ(AxisAligned(Take()), c.aligned) << c.general << " " << c.angle;
    }
}

TEST_F(DrawTextureQuadsTest, ExtendedDrawsScaleAndTurnAboutTheirPivot) {
    // The pivot (4, 2) equals the entry's offset, which puts the top-left corner on the pivot: it
    // stays at (100, 100) whatever the angle. TR at (20, 0) turns to (0, -20), hence (100, 80).
    ASSERT_TRUE(TPE_DrawExt(&m_Entry, 4, 2, 100, 100, 2, 3, static_cast<float>(M_PI / 2), 0x0000FF, 0.5));
    const auto v = Take();
    // Offsets: left 0, top 0, right 20, bottom 36. A quarter turn takes (dx, dy) to (dy, -dx).
    EXPECT_NEAR(v[0].x, 100.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 100.0f, 1e-4);
    EXPECT_NEAR(v[1].x, 100.0f, 1e-4);   // TR: (20, 0)
    EXPECT_NEAR(v[1].y, 80.0f, 1e-4);
    EXPECT_NEAR(v[2].x, 136.0f, 1e-4);   // BR: (20, 36)
    // Input colours hold red in the low byte, vertex colours hold it in bits 16 to 23. The alpha
    // is 0.5 * 255 = 127.5, truncated to 0x7F.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
}

TEST_F(DrawTextureQuadsTest, AZeroSizedSlotIsDrawnAsEightByEight) {
    const int32_t index = Texture_FromRecord(nullptr, 0, 0);
    ASSERT_TRUE(Texture_DrawExt(index, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const auto v = Take();
    EXPECT_FLOAT_EQ(v[2].x, 8.0f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    // The draw stores the substitute size in the slot, together with the matching reciprocal 1 /
    // 8, so later reads of the slot see 8 as well.
    EXPECT_EQ(Texture_GetSlot(index)->width, 8);
    EXPECT_FLOAT_EQ(Texture_GetSlot(index)->reciprocalHeight, 0.125f);
}

TEST_F(DrawTextureQuadsTest, APartIsClippedToTheCroppedImage) {
    // x offset 4 of the frame: a part from 0, 10 wide starts 4 * scale further right and
    // is 6 frame pixels wide; its texture coordinates start at the source x.
    ASSERT_TRUE(TPE_DrawPart(&m_Entry, 0, 2, 10, 5, 50, 50, 1.5f, 1, 0, 0xFFFFFF, 1));
    const auto v = Take();
    // Order B: TL, TR, BL, TR, BR, BL.
    EXPECT_FLOAT_EQ(v[0].x, 56.0f);  // 50 + trunc(4 * 1.5)
    // Of the 10 requested frame pixels 4 lie left of the image; the other 6 are scaled to 6 * 1.5
    // = 9.
    EXPECT_FLOAT_EQ(v[1].x, 56.0f + 9.0f);
    EXPECT_FLOAT_EQ(v[2].x, 56.0f);
    // The part's top, 2, equals the entry's y offset, so no rows are cut: 5 rows reach from 50 to
    // 55 and from v pixel 8 to 13.
    EXPECT_FLOAT_EQ(v[2].y, 55.0f);
    EXPECT_FLOAT_EQ(v[4].x, 65.0f);
    EXPECT_FLOAT_EQ(v[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(v[1].u, 22.0f / 64);
    EXPECT_FLOAT_EQ(v[0].v, 8.0f / 64);
    EXPECT_FLOAT_EQ(v[2].v, 13.0f / 64);
}

TEST_F(DrawTextureQuadsTest, GeneralDrawsCarryFourCornerColours) {
    // The colours run clockwise from the top left. In order A that puts the third on v[2], the
    // bottom right, and the fourth on v[4], the bottom left. Alpha 127.5 becomes 0x80 when rounded
    // and 0x7F when truncated.
    ASSERT_TRUE(TPE_DrawGeneral(&m_Entry, 4, 2, 10, 12, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5));
    auto v = Take();
    // Rounded alpha for entries, truncated for textures.
    EXPECT_EQ(v[0].colour, 0x80FF0000u);
    EXPECT_EQ(v[1].colour, 0x8000FF00u);
    EXPECT_EQ(v[2].colour, 0x800000FFu);
    EXPECT_EQ(v[4].colour, 0x80FFFFFFu);
    ASSERT_TRUE(Texture_DrawGeneral(m_Page, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0.5));
    v = Take();
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
    // The last vertex is the top-left corner again, so it repeats the first colour.
    EXPECT_EQ(v[5].colour, 0x7FFF0000u);
}

TEST_F(DrawTextureQuadsTest, CornerNumbersFollowTheVertexPosition) {
    GR_SetCornerIdFlag(true);
    ASSERT_TRUE(TPE_Draw(&m_Entry, 0, 0));
    auto v = Take();
    // Bit 0 of the corner number goes into bit 0 of the colour and bit 1 into bit 16; the other
    // bits keep the draw's colour. Corner 2 on white gives 0xFFFFFFFE, corner 1 gives 0xFFFEFFFF.
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[static_cast<size_t>(i)].colour & 1u, static_cast<uint32_t>(corners[i] & 1)) << i;
        EXPECT_EQ((v[static_cast<size_t>(i)].colour >> 16) & 1u, static_cast<uint32_t>(corners[i] >> 1)) << i;
        EXPECT_EQ(v[static_cast<size_t>(i)].colour & 0xFFFEFFFEu, 0xFFFEFFFEu) << i;
    }
    // The whole-texture extended draw carries no corner numbers.
    ASSERT_TRUE(Texture_DrawExt(m_Page, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    v = Take();
    for (const BatchVertex24& vertex : v) EXPECT_EQ(vertex.colour, 0xFFFFFFFFu);
}

TEST_F(DrawTextureQuadsTest, AQuadMapsTheSourceCornersOntoFourPoints) {
    // The points run TL, TR, BR, BL and are used as given: the entry's offset (4, 2) is not added,
    // so v[1].x is 10 and not 14.
    ASSERT_TRUE(TPE_DrawQuad(&m_Entry, 0, 0, 10, 1, 12, 14, -2, 9, 0xFFFFFF, 1));
    const auto v = Take();
    EXPECT_FLOAT_EQ(v[1].x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].u, 26.0f / 64);
    EXPECT_FLOAT_EQ(v[1].v, 8.0f / 64);
    EXPECT_FLOAT_EQ(v[4].x, -2.0f);
    EXPECT_FLOAT_EQ(v[4].v, 20.0f / 64);
}

TEST_F(DrawTextureQuadsTest, APartOfATextureUsesPixelCoordinatesBeyondTheImage) {
    // Unlike a part of an entry, this one is not clipped: 60 + 8 = 68 passes the 64-pixel edge and
    // u exceeds 1. Here v[2] is the bottom-right corner, as in order A.
    ASSERT_TRUE(Texture_DrawPart(m_Page, 60, 0, 8, 4, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    const auto v = Take();
    EXPECT_FLOAT_EQ(v[0].u, 60.0f / 64);
    EXPECT_FLOAT_EQ(v[1].u, 68.0f / 64);
    EXPECT_FLOAT_EQ(v[2].x, 8.0f);
}

}  // namespace KW_LOCAL
}  // namespace
