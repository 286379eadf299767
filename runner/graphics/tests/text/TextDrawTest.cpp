// Drawing text: glyph quads of the default font and of a page font, alignments, rotation,
// corner colours, the text state's reset and the frame counter glyph atlases use.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TextFixture.h"
#include "game/DataFileView.h"
#include "graphics/Colour.h"
#include "graphics/DebugFont.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextDraw.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

class TextDrawTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // One block drawn from memory: the pending vertices can be read.
        Graphics_SetVertexBufferMethod(2);
        BeginFrame(0xFF000000u);
    }
    // A list of one font, "a" 7 wide (shift 7) and "b" 4 wide (shift 5, offset 1), both 5 high,
    // on a white texture; selected.
    void UseSevenPixelFont() {
        kwdata::DataFileWriter w;
        kwdata::Font font;
        font.name = "seven";
        font.faceName = "Seven";
        kwdata::FontGlyph a, b;
        a.character = 'a', a.x = 0, a.width = 7, a.height = 5, a.shift = 7;
        b.character = 'b', b.x = 8, b.width = 4, b.height = 5, b.shift = 5, b.offset = 1;
        font.glyphs = {a, b};
        font.pageEntry = w.AddPageEntry({0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0});
        w.AddFont(font);
        kwdata::DataFileLayout layout;
        std::string error;
        ASSERT_TRUE(w.Build(m_File, &error, &layout)) << error;
        const kwdata::ChunkPlace* chunk = layout.Chunk("FONT");
        ASSERT_TRUE(Font_Load(DataFileView{m_File.data(), m_File.size()}, DataChunk{chunk->bodyOffset, chunk->length}));
        // The page entry names the page by its number in the file: point it at a texture here.
        Font_Data(0)->m_PageEntry->texture = static_cast<int16_t>(MakeTexture(16, 8, std::vector<uint32_t>(128, ~0u)));
        GR_Text_SetFont(0);
    }
    std::vector<BatchVertex24> Quads() const { return PendingVertices<BatchVertex24>(); }

    std::vector<uint8_t> m_File;
};

TEST_F(TextDrawTest, WithNoFontSelectedTheDefaultFontDrawsQuadsHalfAPixelWiderEachSide) {
    GR_SetColour(0x00FF00);
    GR_Text_Draw(10, 5, "A", -1, -1);
    const std::vector<BatchVertex24> v = Quads();
    ASSERT_EQ(v.size(), 6u);
    const uint8_t* g = kDebugFontGlyphs['A' - 32];
    EXPECT_FLOAT_EQ(v[0].x, 9.5f);
    EXPECT_FLOAT_EQ(v[0].y, 4.5f);
    EXPECT_FLOAT_EQ(v[2].x, 10.0f + g[2] + 0.5f);
    EXPECT_FLOAT_EQ(v[2].y, 5.0f + g[3] + 0.5f);
    EXPECT_FLOAT_EQ(v[0].u, (g[0] - 0.5f) / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, (g[1] - 0.5f) / 128.0f);
    EXPECT_FLOAT_EQ(v[2].u, (g[0] + g[2] + 0.5f) / 256.0f);
    EXPECT_FLOAT_EQ(v[2].v, (g[1] + g[3] + 0.5f) / 128.0f);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
}

TEST_F(TextDrawTest, TheDefaultFontReadsBackAsItsImage) {
    GR_SetColour(0xFFFFFF);
    GR_Text_Draw(1, 2, "debug", -1, -1);
    const std::vector<uint32_t> screen = ReadBackBuffer();
    int32_t x = 1, lit = 0;
    for (const char c : std::string("debug")) {
        const uint8_t* g = kDebugFontGlyphs[c - 32];
        for (int32_t row = 0; row < g[3]; ++row) {
            for (int32_t col = 0; col < g[2]; ++col) {
                const int32_t want = kDebugFontCoverage[(g[1] + row) * kDebugFontWidth + g[0] + col];
                const uint32_t got = screen[static_cast<size_t>(2 + row) * kWidth + x + col];
                ASSERT_NEAR(static_cast<int32_t>(got & 0xFF), want, 1) << c << " at " << col << "," << row;
                lit += want > 128;
            }
        }
        x += g[2];
    }
    EXPECT_GT(lit, 20) << "the word left hardly any ink";
}

TEST_F(TextDrawTest, AlignmentsMoveLinesByTheirWidthAndTheTextByItsHeight) {
    UseSevenPixelFont();
    struct Case {
        int32_t halign, valign;
        const char* text;
        float x, y;  // of the first glyph's top-left corner
    };
    const Case cases[] = {
        {0, 0, "a", 20, 30}, {1, 0, "a", 17, 30}, {2, 0, "a", 13, 30},
        {0, 1, "a#a#a", 20, 8}, {0, 2, "a#a#a", 20, -15},
        // The missing "z" draws nothing and does not move the pen; "b" is drawn at its offset.
        {0, 0, "zb", 21, 30},
    };
    for (const Case& c : cases) {
        GraphicsFlush();
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        GR_Text_Draw(20, 30, c.text, c.valign == 0 ? -1 : 15, -1);
        const std::vector<BatchVertex24> v = Quads();
        ASSERT_FALSE(v.empty()) << c.text;
        EXPECT_FLOAT_EQ(v[0].x, c.x) << c.halign << "/" << c.valign << " " << c.text;
        EXPECT_FLOAT_EQ(v[0].y, c.y) << c.halign << "/" << c.valign << " " << c.text;
    }
    GraphicsFlush();
    GR_Text_SetHAlign(0);
    GR_Text_SetVAlign(0);
    GR_Text_Draw(0, 0, "ab", -1, -1);
    const std::vector<BatchVertex24> v = Quads();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[6].x, 8.0f) << "b at pen 7 + offset 1";
    EXPECT_FLOAT_EQ(v[8].x, 12.0f);
    EXPECT_EQ(GR_Text_Width("ab#a", -1, -1), 12);
}

TEST_F(TextDrawTest, TransformedTextTurnsItsQuadsAndStepsLinesAlongTheAngle) {
    UseSevenPixelFont();
    GR_Text_Draw_Transformed(20, 30, "a#a", 10, -1, 2, 1, 90);
    const std::vector<BatchVertex24> v = Quads();
    ASSERT_EQ(v.size(), 12u);
    // Turned by 90 degrees: the glyph's width runs up the screen, its height to the right.
    EXPECT_NEAR(v[0].x, 20, 1e-4);
    EXPECT_NEAR(v[0].y, 30, 1e-4);
    EXPECT_NEAR(v[1].x, 20, 1e-4);
    EXPECT_NEAR(v[1].y, 30 - 14, 1e-4);
    EXPECT_NEAR(v[2].x, 25, 1e-4);
    EXPECT_NEAR(v[2].y, 16, 1e-4);
    // The second line is one separation further along the turned vertical.
    EXPECT_NEAR(v[6].x, 30, 1e-4);
    EXPECT_NEAR(v[6].y, 30, 1e-4);
}

TEST_F(TextDrawTest, CornerColoursSpreadOverTheLine) {
    UseSevenPixelFont();
    const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, white = 0xFFFFFF;
    GR_Text_Draw_Colour(0, 0, "a", -1, -1, red, green, blue, white, 1.0);
    std::vector<BatchVertex24> v = Quads();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].colour, Colour_WithAlpha(red, 1.0));
    EXPECT_EQ(v[1].colour, Colour_WithAlpha(green, 1.0));
    EXPECT_EQ(v[2].colour, Colour_WithAlpha(blue, 1.0));
    EXPECT_EQ(v[4].colour, Colour_WithAlpha(white, 1.0));
    GraphicsFlush();
    // Two glyphs: the first ends 7 / 12 of the way along.
    GR_Text_Draw_Colour(0, 0, "ab", -1, -1, red, green, blue, white, 1.0);
    v = Quads();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[1].colour, Colour_WithAlpha(Colour_Lerp(red, green, 7.0 / 12.0), 1.0));
    EXPECT_EQ(v[7].colour, Colour_WithAlpha(Colour_Lerp(red, green, 1.0), 1.0));
}

TEST_F(TextDrawTest, ResettingTheTextStateRestoresFontAlignmentsAndColour) {
    UseSevenPixelFont();
    GR_Text_SetHAlign(2);
    GR_Text_SetVAlign(7);
    EXPECT_EQ(g_TextState.valign, 0) << "out of range";
    GR_SetColour(0x123456);
    GR_SetAlpha(0.25);
    GR_Text_Reset();
    EXPECT_EQ(g_TextState.font, -1);
    EXPECT_EQ(g_TextState.halign, 0);
    EXPECT_EQ(g_TextState.valign, 0);
    EXPECT_EQ(GR_GetColour(), 0xFF000000u);
    EXPECT_EQ(GR_GetAlpha(), 1.0);
}

TEST_F(TextDrawTest, TheFrameCounterAdvancesOnceAtEveryFrameEnd) {
    DebugOverlay_InstallServices();
    const int64_t before = DebugOverlay_FrameNumber();
    End_Frame(false);
    ASSERT_TRUE(Start_Frame());
    End_Frame(false);
    EXPECT_EQ(DebugOverlay_FrameNumber(), before + 2);
    ASSERT_TRUE(Start_Frame());
}

}  // namespace KW_LOCAL
}  // namespace
