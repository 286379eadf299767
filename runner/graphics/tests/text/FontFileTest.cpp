// Font files through FreeType: a DejaVu face from the bundle area drawn legibly (checked
// against Pillow's own rendering), files that cannot be used, the atlas's size and cells, and
// more distinct characters in one frame than the atlas has cells.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "TextFixture.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/GRTexture.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextDraw.h"
#include "storage/LoadSave.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

namespace fs = std::filesystem;

constexpr uint32_t kBlack = 0xFF000000u;

// Gives each test a bundle folder of its own holding one real font file, with a frame already
// begun on black and white as the drawing colour.
class FontFileTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        // copy_file does not create folders, so this one has to exist first.
        fs::create_directories(m_Dir.Path("bundle"));
        fs::copy_file(KW_DEJAVU_SANS, m_Dir.Path("bundle/DejaVuSans.ttf"));
        setenv("XDG_DATA_HOME", m_Dir.Path("save").c_str(), 1);
        LoadSave_SetGameName("fontfile");
        LoadSave_SetBundleFolder(m_Dir.Path("bundle").c_str());
        LoadSave_ResetAreas();
        BeginFrame(kBlack);
        GR_SetColour(0xFFFFFF);
    }
    void TearDown() override {
        TextTest::TearDown();
        // The bundle path lies in the temporary folder, which goes away with the fixture, so it
        // must not stay set for later tests.
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
    }
    // Returns the first glyph with the character, or null if the font has none. The space is in
    // the list twice, and the earlier one is found.
    static const FontGlyph* GlyphOf(const CFontKW* font, uint16_t c) {
        for (int32_t i = 0; i < font->m_GlyphCount; ++i)
            if (font->m_Glyphs[i]->character == c) return font->m_Glyphs[i];
        return nullptr;
    }
    // Each interpreter is tried by importing both modules with its output thrown away; exit status
    // 0 means it can be used. An empty string means that none can, and the caller then skips its
    // test.
    static std::string Python() {
        for (const char* python : {"/usr/bin/python3", "python3"}) {
            const std::string command = std::string(python) + " -c 'import PIL, numpy' >/dev/null 2>&1";
            if (std::system(command.c_str()) == 0) return python;
        }
        return {};
    }

    kwtest::TempFolder m_Dir{"kw_fontfile_"};
};

TEST_F(FontFileTest, ADejaVuFaceFromTheBundleAreaDrawsLegibleText) {
    const std::string python = Python();
    if (python.empty()) GTEST_SKIP() << "python3 with Pillow and numpy is not available";
    const int32_t index = Font_Add("DejaVuSans.ttf", 24, false, false, 32, 127);
    EXPECT_STREQ(Font_GetName(index), ("__newfont" + std::to_string(index)).c_str());
    CFontKW* font = Font_Data(index);
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetName(), "DejaVuSans.ttf");
    // More than 1000 glyphs, although the range asked for was only 32 to 127: the range does not
    // limit what a font file supplies.
    EXPECT_GT(font->m_GlyphCount, 1000);
    EXPECT_GE(font->m_OwnTexture, 0);
    EXPECT_EQ(font->GetTexture(), font->m_OwnTexture);

    GR_Text_SetFont(index);
    GR_Text_Draw(3, 4, "Hig", -1, -1);
    const std::vector<uint32_t> screen = ReadBackBuffer();
    std::string grey;
    // White text on black has equal red, green and blue, so the lowest byte alone is the
    // brightness. The script gets one byte per pixel, top row first.
    for (const uint32_t p : screen) grey += static_cast<char>(p & 0xFF);
    const std::string raw = m_Dir.Path("screen.raw");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the script reads it.
    std::ofstream(raw, std::ios::binary) << grey;
    // The size 24, the text Hig and the position 3 4 repeat the calls above and must change with
    // them, or the script compares two different pictures. KW_SOURCE_DIR has to be set in the
    // environment.
    const std::string command = "'" + python + "' '" + std::getenv("KW_SOURCE_DIR") +
                                "/runner/graphics/tests/text/text_match.py' '" + KW_DEJAVU_SANS + "' 24 Hig '" + raw +
                                "' " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 3 4";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[64] = {};
    // The result is kept and asserted only after pclose, so the pipe is closed even when nothing
    // could be read.
    const bool read = std::fgets(line, sizeof(line), pipe) != nullptr;
    ASSERT_EQ(pclose(pipe), 0) << command;
    ASSERT_TRUE(read);
    // atof gives 0 for text that is not a number, which fails the bound as well.
    EXPECT_GT(std::atof(line), 0.95) << "correlation with Pillow's rendering: " << line;
}

TEST_F(FontFileTest, AFileThatCannotBeUsedLogsWhyAndGivesAFontThatDrawsNothing) {
    std::ofstream(m_Dir.Path("bundle/broken.ttf")) << "not a font";
    struct Case {
        const char* name;
        int32_t size;
        const char* log;
    };
    // Each case stops at a later step: finding the file, opening it as a font, setting the size,
    // and fitting the atlas on the device.
    const Case cases[] = {
        {"missing.ttf", 12, "FreeType :: unable to find font file missing.ttf\n"},
        {"broken.ttf", 12, ":: Unable to open font file broken.ttf\n"},
        {"DejaVuSans.ttf", -5, ":: Unable to set font pixel size\n"},
        {"DejaVuSans.ttf", 3000, "larger than the device allows :: Unable to use font file DejaVuSans.ttf\n"},
    };
    for (const Case& c : cases) {
        // Without this, a message from an earlier case could satisfy the search.
        m_Log->Clear();
        const int32_t count = Font_Count();
        const int32_t index = Font_Add(c.name, c.size, false, false, 32, 127);
        // A font that failed still takes the next index, so its index equals the count from before
        // the call.
        EXPECT_EQ(index, count) << c.name;
        EXPECT_NE(m_Log->Text().find(c.log), std::string::npos) << c.name << " " << c.size << ": " << m_Log->Text();
        CFontKW* font = Font_Data(index);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->m_GlyphCount, 0) << c.name;
        GR_Text_SetFont(index);
        GR_Text_Draw(2, 2, "Hello", -1, -1);
        EXPECT_TRUE(PixelsNot(kBlack).empty()) << c.name;
        EXPECT_EQ(GR_Text_Width("Hello", -1, -1), 0) << c.name;
    }
    const FT_LibraryRec_* library = Font_FreeTypeLibrary();
    ASSERT_NE(library, nullptr);
    Font_InitAndClear();
    EXPECT_EQ(Font_FreeTypeLibrary(), library) << "FreeType is initialised once";
}

TEST(GlyphAtlasLayout, TheAtlasHoldsTwentyCellsAndItsCellsStartTwoPixelsIn) {
    // Twenty cells of 100 x 100 take 200,000 texels and fit in 512 x 512, which has 262,144; at
    // 120 x 120 they take 288,000, so the side doubles to 1024. 512 is also used for small cells,
    // so a limit of 256 gives 0, meaning no atlas is possible. Cells of 2000 x 2000 are far too
    // big for 4096.
    EXPECT_EQ(GlyphAtlas_ChooseSide(20, 30, 8192), 512);
    EXPECT_EQ(GlyphAtlas_ChooseSide(100, 100, 8192), 512);
    EXPECT_EQ(GlyphAtlas_ChooseSide(120, 120, 8192), 1024);
    EXPECT_EQ(GlyphAtlas_ChooseSide(20, 30, 256), 0);
    EXPECT_EQ(GlyphAtlas_ChooseSide(2000, 2000, 4096), 0);

    GlyphAtlas atlas;
    atlas.MakeCells(512, 512, 30, 20);
    // Columns step by 32, the cell's 30 and a gap of 2. With the same gap, 23 rows of 20 fit, and
    // 345 is 23 * 15. A sixteenth column would end exactly on the edge at 512 and is not made.
    EXPECT_EQ(atlas.m_CellCount, 345);
    ASSERT_NE(atlas.m_Head, nullptr);
    EXPECT_EQ(atlas.m_Head->x, 2);
    EXPECT_EQ(atlas.m_Head->y, 2);
    EXPECT_EQ(atlas.m_Head->next->x, 34);
    EXPECT_EQ(atlas.m_Head->next->y, 2);
    int32_t cells = 0;
    for (const GlyphAtlasCell* c = atlas.m_Head; c != nullptr; c = c->next, ++cells) {
        EXPECT_GE(c->x, 2);
        EXPECT_LE(c->x + 30, 512);
        EXPECT_LE(c->y + 20, 512);
    }
    // The list must hold as many cells as the count says, and end at the tail.
    EXPECT_EQ(cells, 345);
    EXPECT_EQ(atlas.m_Tail->next, nullptr);
}

TEST_F(FontFileTest, CharactersOutsideSixteenBitsAreLeftOutOfTheGlyphs) {
    const int32_t index = Font_Add("DejaVuSans.ttf", 12, false, false, 32, 127);
    const CFontKW* font = Font_Data(index);
    ASSERT_GT(font->m_GlyphCount, 1);
    // The same map walked here: only its 16-bit characters (and the extra space) are glyphs.
    FT_Library library;
    // A library and face of the test's own keep this count independent of the font code being
    // tested.
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, KW_DEJAVU_SANS, 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    int32_t small = 0, large = 0;
    FT_UInt gindex = 0;
    // FreeType ends the walk by setting the glyph index to 0, not by a special character value.
    for (FT_ULong c = FT_Get_First_Char(face, &gindex); gindex != 0; c = FT_Get_Next_Char(face, c, &gindex))
        (c <= 0xFFFF ? small : large) += 1;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_EQ(font->m_GlyphCount, small + 1);
    int32_t repeats = 0;
    for (int32_t i = 1; i < font->m_GlyphCount; ++i) {
        ASSERT_LE(font->m_Glyphs[i - 1]->character, font->m_Glyphs[i]->character);
        // Adds 1 for each pair of equal neighbours. The glyphs are in rising order, so equal
        // characters stand side by side and no duplicate is missed.
        repeats += font->m_Glyphs[i - 1]->character == font->m_Glyphs[i]->character;
    }
    EXPECT_EQ(repeats, 1) << "only the space is there twice";
    // A cell can be handed from one glyph to another, so every glyph must fit the common cell
    // size.
    for (int32_t i = 0; i < font->m_GlyphCount; ++i) {
        EXPECT_LE(font->m_Glyphs[i]->width, font->m_Atlas.m_CellWidth);
        EXPECT_LE(font->m_Glyphs[i]->height, font->m_Atlas.m_CellHeight);
    }
}

TEST_F(FontFileTest, MoreDistinctCharactersInAFrameThanCellsStillDrawRight) {
    const int32_t index = Font_Add("DejaVuSans.ttf", 24, false, false, 32, 127);
    CFontKW* font = Font_Data(index);
    ASSERT_NE(font, nullptr);
    GR_Text_SetFont(index);
    // "H" alone, as the reference.
    GR_Text_Draw(4, 4, "H", -1, -1);
    const std::vector<uint32_t> alone = ReadBackBuffer();
    // Guards the final comparison: two blank screens would be equal too.
    ASSERT_FALSE(PixelsNot(kBlack).empty());
    GR_Draw_Clear(0xFF000000u);

    // "H" again, then more distinct characters than there are cells, below the screen: the cell
    // "H" was drawn from is reused in this frame while its quad still waits in the batch.
    GR_Text_Draw(4, 4, "H", -1, -1);
    std::string many;
    int32_t added = 0;
    // Twenty more characters than cells, so some cells must be used twice within the frame.
    for (int32_t i = 0; i < font->m_GlyphCount && added < font->m_Atlas.m_CellCount + 20; ++i) {
        const uint16_t c = font->m_Glyphs[i]->character;
        // H is skipped because drawing it again would give it a cell back and hide the reuse;
        // codes up to 32 are the controls and the space.
        if (c <= 32 || c == 'H') continue;
        char encoded[4] = {};
        char* cursor = encoded;
        // The call moves the cursor past the bytes it writes, so the distance from the start is
        // the character's length.
        UTF8_EncodeChar(&cursor, c);
        many.append(encoded, static_cast<size_t>(cursor - encoded));
        ++added;
    }
    ASSERT_GT(added, font->m_Atlas.m_CellCount);
    GR_Text_Draw(0, 200, many.c_str(), -1, -1);
    // An x of -1 means the glyph has no cell now.
    EXPECT_EQ(GlyphOf(font, 'H')->x, -1) << "the cell of H was taken for another glyph";
    // The same picture as the reference means the waiting quad was drawn before its cell received
    // another glyph.
    EXPECT_EQ(ReadBackBuffer(), alone);

    // Nothing was copied outside the cells: the gaps between them stay clear.
    const GlyphAtlas& atlas = font->m_Atlas;
    // Marks each texel that belongs to a cell; all the others are gaps or border.
    std::vector<bool> inCell(static_cast<size_t>(atlas.m_TextureWidth) * atlas.m_TextureHeight, false);
    for (const GlyphAtlasCell* c = atlas.m_Head; c != nullptr; c = c->next)
        for (int32_t y = 0; y < atlas.m_CellHeight; ++y)
            for (int32_t x = 0; x < atlas.m_CellWidth; ++x)
                inCell[static_cast<size_t>(c->y + y) * atlas.m_TextureWidth + c->x + x] = true;
    const auto* texels = static_cast<const uint32_t*>(atlas.m_Record->m_pPixels);
    int32_t inked = 0;
    for (size_t i = 0; i < inCell.size(); ++i) {
        if (!inCell[i]) {
            ASSERT_EQ(texels[i] >> 24, 0u) << "texel " << i % atlas.m_TextureWidth << "," << i / atlas.m_TextureWidth;
        }
        // Counts texels with more than half alpha. The bound below shows that glyphs really were
        // copied, since an empty atlas would pass the gap check.
        inked += (texels[i] >> 24) > 128;
    }
    EXPECT_GT(inked, 1000);
}

}  // namespace KW_LOCAL
}  // namespace
