// A data file's font through the resource loaders the runner installs: the FONT chunk read in
// the chunk walk beside the texture pages, its page entry checked after the walk, the font
// found by name (also as a named constant), drawn glyph by glyph, and freed with the game data.
#include <gtest/gtest.h>

#include <cstring>

#include "TextFixture.h"
#include "core/Constants.h"
#include "game/DataFile.h"
#include "game/DataFileChunks.h"
#include "graphics/DebugOverlay.h"
#include "graphics/Primitives2D.h"
#include "graphics/TextDraw.h"
#include "kilnrun/KilnRun.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kRed = 0xFFFF0000u;    // 0xAARRGGBB
constexpr uint32_t kGreen = 0xFF00FF00u;

class FontChunkTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        KilnRun_InstallResources();
        DataFile_ClearError();
        Chunk_ResetResources();
    }
    void TearDown() override {
        Chunk_FreeResources();
        Chunk_SetResourceLoaders(nullptr);
        g_ConstantHooks = ConstantHooks{};
        DataFile_ClearError();
        TextTest::TearDown();
    }

    // A 16 x 8 page: "A" a 3 x 5 red block at (0, 0), "B" a 4 x 7 green block at (8, 0).
    // "A" is drawn 1 pixel right of the pen and moves it 5; "B" 2 right, moving it 6.
    static kwdata::DataFileWriter Game() {
        kwdata::DataFileWriter w;
        std::vector<uint32_t> page(16 * 8, 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x) page[static_cast<size_t>(y * 16 + x)] = kRed;
        for (int y = 0; y < 7; ++y)
            for (int x = 8; x < 12; ++x) page[static_cast<size_t>(y * 16 + x)] = kGreen;
        w.AddTexturePage(kwdata::TexturePage{0, EncodePNG(16, 8, page)});
        kwdata::Font font;
        font.name = "font0";
        font.faceName = "Cordia New";
        font.size = 15;
        font.pageEntry = w.AddPageEntry({0, 0, 16, 8, 0, 0, 16, 8, 16, 8, 0});
        kwdata::FontGlyph a, b;
        a.character = 'A', a.x = 0, a.width = 3, a.height = 5, a.shift = 5, a.offset = 1;
        b.character = 'B', b.x = 8, b.width = 4, b.height = 7, b.shift = 6, b.offset = 2;
        font.glyphs = {a, b};
        w.AddFont(font);
        return w;
    }

    // Builds the file (then lets `damage` change it) and walks its resource chunks.
    bool Load(const kwdata::DataFileWriter& w, void (*damage)(std::vector<uint8_t>&, const kwdata::DataFileLayout&) = nullptr) {
        kwdata::DataFileLayout layout;
        std::string error;
        EXPECT_TRUE(w.Build(m_File, &error, &layout)) << error;
        if (damage != nullptr) damage(m_File, layout);
        const DataFileView view{m_File.data(), m_File.size()};
        const bool walked = Chunk_Walk(
            view,
            [](const DataFileView& v, const uint8_t* tag, const DataChunk& chunk, void*) {
                for (const char* resource : {"TPAG", "TXTR", "FONT"})
                    if (std::memcmp(tag, resource, 4) == 0 && chunk.length > 0)
                        return Chunk_Dispatch(v, tag, chunk) != ChunkDispatch::Failed;
                return true;
            },
            nullptr);
        return walked && Chunk_AfterWalk(view);
    }

    std::vector<uint8_t> m_File;
};

TEST_F(FontChunkTest, TheFileFontIsFoundByItsExactNameAndDrawsEachGlyphAtItsOffset) {
    ASSERT_TRUE(Load(Game())) << DataFile_ErrorText();
    EXPECT_EQ(Font_Find("font0"), 0);
    EXPECT_EQ(Font_Find("Font0"), -1);
    EXPECT_STREQ(Font_GetName(-1), "<undefined>");
    DynValue value;
    EXPECT_TRUE(Code_Constant_Evaluate("font0", &value));
    EXPECT_EQ(value.real, 0.0);

    BeginFrame(kBlack);
    GR_Text_SetFont(Font_Find("font0"));
    GR_SetColour(0xFFFFFF);
    GR_Text_Draw(10, 10, "AB", -1, -1);
    const std::vector<uint32_t> screen = ReadBackBuffer();
    for (int32_t y = 6; y < 22; ++y) {
        for (int32_t x = 6; x < 26; ++x) {
            uint32_t want = kBlack;
            if (x >= 11 && x < 14 && y >= 10 && y < 15) want = kRed;    // pen 10 + offset 1
            if (x >= 17 && x < 21 && y >= 10 && y < 17) want = kGreen;  // pen 15 + offset 2
            ASSERT_EQ(screen[static_cast<size_t>(y) * kWidth + x], want) << "pixel " << x << "," << y;
        }
    }
}

TEST_F(FontChunkTest, ADamagedFontChunkFailsTheLoadWithItsReason) {
    EXPECT_FALSE(Load(Game(), [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
        const uint32_t glyphList = layout.Entry("FONT", 0) + 44;
        const uint32_t outside = static_cast<uint32_t>(bytes.size()) + 64;
        std::memcpy(bytes.data() + glyphList, &outside, 4);
    }));
    EXPECT_NE(std::string(DataFile_ErrorText()).find("font 0: glyph 0 lies outside the file"), std::string::npos)
        << DataFile_ErrorText();
    EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontChunkTest, AFontNamingAnUnlistedPageEntryFailsTheLoad) {
    kwdata::DataFileWriter w = Game();
    w.AddPageEntry({0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0});
    EXPECT_FALSE(Load(w, [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
        // The TPAG list's first offset moves to the second entry: the font's entry is no longer listed.
        const uint32_t list = layout.Chunk("TPAG")->bodyOffset;
        std::memcpy(bytes.data() + list + 4, bytes.data() + list + 8, 4);
    }));
    EXPECT_NE(std::string(DataFile_ErrorText()).find("font 0 (font0) uses a texture-page entry"), std::string::npos)
        << DataFile_ErrorText();
    EXPECT_EQ(Font_Count(), 0);
}

TEST_F(FontChunkTest, FreeingTheGameDataFreesTheFontsAndTheDefaultFont) {
    ASSERT_TRUE(Load(Game())) << DataFile_ErrorText();
    GR_Text_SetFont(-1);
    ASSERT_NE(Font_Default(), nullptr);
    Chunk_FreeResources();
    EXPECT_EQ(Font_Count(), 0);
    EXPECT_EQ(Font_Default(), nullptr);
    // The debug overlay makes its record anew at the next graphics start.
    EXPECT_EQ(DebugOverlay_FontRecord(), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
