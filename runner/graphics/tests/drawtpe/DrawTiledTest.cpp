// Tiled textures and entries: tile placement, refusals and requests of whole rows.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/DrawTPE.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

class DrawTiledTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        Graphics_SetVertexBufferMethod(2);
        BeginFrame();
        m_Page = MakeTexture(32, 32, std::vector<uint32_t>(32 * 32, 0xFFFFFFFFu));
        m_Entry = TexturePageEntry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(m_Page)};
    }
    int32_t m_Page = -1;
    TexturePageEntry m_Entry{};
};

TEST_F(DrawTiledTest, ATooSmallScaleDrawsNothing) {
    EXPECT_FALSE(Texture_DrawTiled(m_Page, 0, 0, 0, 0, 0.01f, 1, true, true, 0, 0, 64, 48, 0xFFFFFF, 1));
    EXPECT_FALSE(TPE_DrawTiled(&m_Entry, 0, 0, 0, 0, 0.00005f, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    EXPECT_EQ(DrawCalls(), 0u);
}

TEST_F(DrawTiledTest, TexturesTileAsFansOverTheRegion) {
    // 32-pixel tiles from (10, 10) over a 64 x 48 region: columns and rows start at
    // 10 mod 32 - 32 = -22, which still reaches into the region: -22, 10 and 42 each.
    ASSERT_TRUE(Texture_DrawTiled(m_Page, 0, 0, 10, 10, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFF, 1));
    EXPECT_EQ(DrawCalls(), 9u);  // fans never join: one request per tile
    // A region that starts further on skips the columns before it.
    GraphicsFlush();
    const uint64_t skipped = DrawCalls();
    ASSERT_TRUE(Texture_DrawTiled(m_Page, 0, 0, 10, 10, 1, 1, true, false, 20, 0, 30, 48, 0xFFFFFF, 1));
    EXPECT_EQ(DrawCalls() - skipped, 2u);  // columns 10 and 42
    // Without either flag exactly one tile at the position, shifted by the scaled origin.
    GraphicsFlush();
    const uint64_t before = DrawCalls();
    ASSERT_TRUE(Texture_DrawTiled(m_Page, 4, 2, 10, 10, 0.5f, 0.5f, false, false, 0, 0, 64, 48, 0xFFFFFF, 1));
    EXPECT_EQ(g_Batch.type, PR_TRIANGLEFAN);
    const auto v = PendingVertices<BatchVertex24>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].x, 8.0f);
    EXPECT_FLOAT_EQ(v[0].y, 9.0f);
    EXPECT_FLOAT_EQ(v[2].x, 24.0f);
    EXPECT_EQ(DrawCalls() - before, 1u);
}

TEST_F(DrawTiledTest, AnEntryWithoutTilingIsOneExtendedDraw) {
    ASSERT_TRUE(TPE_DrawExt(&m_Entry, 1, 1, 20, 20, 2, 2, 0, 0xFFFFFF, 1));
    const auto ext = PendingVertices<BatchVertex24>();
    GraphicsFlush();
    ASSERT_TRUE(TPE_DrawTiled(&m_Entry, 1, 1, 20, 20, 2, 2, false, false, 0, 0, 0, 0, 0xFFFFFF, 1));
    const auto tiled = PendingVertices<BatchVertex24>();
    ASSERT_EQ(tiled.size(), ext.size());
    for (size_t i = 0; i < ext.size(); ++i) {
        EXPECT_FLOAT_EQ(tiled[i].x, ext[i].x);
        EXPECT_FLOAT_EQ(tiled[i].y, ext[i].y);
        EXPECT_FLOAT_EQ(tiled[i].u, ext[i].u);
    }
}

TEST_F(DrawTiledTest, AnEntryTilesTheVisibleRectangleInOrderC) {
    GR_SetVisibleRect(0, 0, 64, 48);
    ASSERT_TRUE(TPE_DrawTiled(&m_Entry, 0, 0, 3, 5, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    const auto v = PendingVertices<BatchVertex24>();
    // Columns: trunc((64 + 7) / 8 + 2) = 10; rows: trunc((48 + 7) / 8 + 2) = 8.
    ASSERT_EQ(v.size(), 6u * 10 * 8);
    // The first tile starts at left + fmod(3, 8) - 8 = -5, top + fmod(5, 8) - 8 = -3.
    // Order C: BL, TL, TR, TR, BR, BL.
    EXPECT_FLOAT_EQ(v[1].x, -5.0f);
    EXPECT_FLOAT_EQ(v[1].y, -3.0f);
    EXPECT_FLOAT_EQ(v[0].y, 5.0f);
    EXPECT_FLOAT_EQ(v[2].x, 3.0f);
    EXPECT_FLOAT_EQ(v[6 + 1].x, 3.0f);  // the next column
    EXPECT_FLOAT_EQ(v[60 + 1].y, 5.0f);  // the next row
    EXPECT_EQ(DrawCalls(), 1u);
}

TEST_F(DrawTiledTest, ALargeViewIsSplitIntoRequestsOfWholeRows) {
    // 1-pixel tiles over 400 x 300: 402 columns and 302 rows, far more than one request holds.
    TexturePageEntry tiny{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, static_cast<int16_t>(m_Page)};
    GR_SetVisibleRect(0, 0, 400, 300);
    ASSERT_TRUE(TPE_DrawTiled(&tiny, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    // 65536 / (6 * 402) = 27 rows per request (the batch may join requests, but each one
    // holds whole rows): what is pending is whole rows.
    EXPECT_EQ(g_Batch.vertexCount % (6u * 402), 0u);
    EXPECT_GT(g_Batch.vertexCount, 0u);
    EXPECT_GT(DrawCalls(), 1u);
    // Every tile was drawn: the screen is white.
    EXPECT_TRUE(PixelsNot(0xFFFFFFFFu).empty());
}

}  // namespace KW_LOCAL
}  // namespace
