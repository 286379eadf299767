// The font list: the FONT chunk and its checks, names and lookups, adding and replacing fonts,
// sprite fonts, the glyph lookup with its fallback box, and the built-in default font.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "TextFixture.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "game/DataFileView.h"
#include "graphics/DebugFont.h"
#include "graphics/FontSprites.h"
#include "graphics/TextDraw.h"
#include "tools/datafile/DataFileWriter.h"

namespace {
namespace KW_LOCAL {

kwdata::FontGlyph Glyph(uint16_t c, int16_t x, int16_t width, int16_t height, int16_t shift, int16_t offset) {
    kwdata::FontGlyph g;
    g.character = c;
    g.x = x;
    g.width = width;
    g.height = height;
    g.shift = shift;
    g.offset = offset;
    return g;
}

kwdata::Font OneFont(const std::string& name, std::vector<kwdata::FontGlyph> glyphs) {
    kwdata::Font font;
    font.name = name;
    font.faceName = "Test Face";
    font.size = 15;
    font.first = 32;
    font.last = 230;
    font.glyphs = std::move(glyphs);
    return font;
}

// A built data file and its FONT chunk.
struct BuiltFile {
    std::vector<uint8_t> bytes;
    kwdata::DataFileLayout layout;
    // The view points into this object's bytes and loaded fonts use their glyphs in place, so the
    // file must outlive any use of those fonts.
    DataFileView View() { return DataFileView{bytes.data(), bytes.size()}; }
    DataChunk Chunk() const {
        const kwdata::ChunkPlace* place = layout.Chunk("FONT");
        return DataChunk{place->bodyOffset, place->length};
    }
    // Overwrites four bytes at a file offset without a bounds check. It copies bytes because an
    // offset need not be aligned for a 32-bit write.
    void Put(uint32_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); }
};

BuiltFile Build(const kwdata::DataFileWriter& w) {
    BuiltFile file;
    std::string error;
    // A non-fatal check, because ASSERT_TRUE needs a function returning void. A failed build is
    // reported and the test goes on.
    EXPECT_TRUE(w.Build(file.bytes, &error, &file.layout)) << error;
    return file;
}

// Makes a list of three entries: fonts at 0 and 2 with an empty slot at 1. Only "boxed" carries
// the fallback glyph, so the two fonts answer differently for a missing character.
kwdata::DataFileWriter TwoFonts() {
    kwdata::DataFileWriter w;
    w.AddFont(OneFont("font0", {Glyph('A', 0, 3, 5, 5, 1), Glyph('B', 8, 4, 7, 6, 2)}));
    w.AddEmptyFont();
    w.AddFont(OneFont("boxed", {Glyph('A', 0, 3, 5, 5, 1), Glyph(kFontFallbackCharacter, 8, 4, 5, 9, 0)}));
    return w;
}

// A sprite table of one sprite (index 3): 2 frames, 10 x 12, frame images from x 2 to 7 and 1 to 9.
bool FakeExists(int32_t sprite) { return sprite == 3; }
int32_t FakeFrames(int32_t sprite) { return sprite == 3 ? 2 : 0; }
void FakeSize(int32_t, int32_t* w, int32_t* h) { *w = 10, *h = 12; }
// The two frames differ in both edges, so proportional spacing gives each its own shift and
// offset.
void FakeBounds(int32_t, int32_t frame, int32_t* left, int32_t* right) {
    *left = frame == 0 ? 2 : 1;
    *right = frame == 0 ? 7 : 9;
}
// The tests here read glyph metrics and draw no sprite text, so both draw entries only fill their
// places in the services.
void FakeDraw(int32_t, int32_t, float, float, float, float, float, uint32_t, float) {}
void FakeDrawGeneral(int32_t, int32_t, float, float, float, float, float, float, float, float, float, uint32_t,
                     uint32_t, uint32_t, uint32_t, float) {}

class FontListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The font list outlives a single test, so it is emptied before as well as after each one.
        Font_InitAndClear();
        Font_SpriteServices() = FontSpriteServices{FakeExists, FakeFrames, FakeSize, FakeBounds, FakeDraw,
                                                   FakeDrawGeneral};
    }
    void TearDown() override {
        Font_InitAndClear();
        GR_Text_Shutdown();
        Font_ResetSpriteServices();
    }
    // The characters of a font's glyphs in order.
    static std::vector<uint32_t> Characters(const CFontKW* font) {
        std::vector<uint32_t> out;
        for (int32_t i = 0; i < font->m_GlyphCount; ++i) out.push_back(font->m_Glyphs[i]->character);
        return out;
    }
};

TEST_F(FontListTest, TheChunkGivesNamedFontsWhoseGlyphsAreReadWhereTheyLie) {
    BuiltFile file = Build(TwoFonts());
    ASSERT_TRUE(Font_Load(file.View(), file.Chunk())) << Font_LoadError();
    EXPECT_EQ(Font_Count(), 3);
    EXPECT_EQ(Font_Find("font0"), 0);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(Font_Find("Font0"), -1);
    EXPECT_EQ(Font_Find("boxed"), 2);
    EXPECT_STREQ(Font_GetName(-1), "<undefined>");
    // The empty slot counts towards Font_Count and keeps its index, but it answers like an index
    // outside the list: no name, no data.
    EXPECT_STREQ(Font_GetName(1), "<undefined>");
    EXPECT_STREQ(Font_GetName(3), "<undefined>");
    EXPECT_FALSE(Font_Exists(1));
    EXPECT_EQ(Font_Data(1), nullptr);
    EXPECT_EQ(Font_Data(7), nullptr);

    CFontKW* font = Font_Data(0);
    ASSERT_NE(font, nullptr);
    // The font object reports its face name, while Font_Find and Font_GetName use the name
    // "font0".
    EXPECT_STREQ(font->GetName(), "Test Face");
    EXPECT_EQ(font->GetSize(), 15);
    EXPECT_EQ(font->GetFirst(), 32);
    EXPECT_EQ(font->GetLast(), 230);
    // The line height is that of the tallest glyph: 'A' is 5 high and 'B' is 7.
    EXPECT_EQ(font->GetLineHeight(nullptr), 7);
    const FontGlyph* b = font->FindGlyph('B');
    ASSERT_NE(b, nullptr);
    const auto* at = reinterpret_cast<const uint8_t*>(b);
    EXPECT_TRUE(at >= file.bytes.data() && at < file.bytes.data() + file.bytes.size()) << "not used in place";
    EXPECT_EQ(b->x, 8);
    EXPECT_EQ(b->shift, 6);
    EXPECT_EQ(b->offset, 2);
    // Widths add up the shifts, 5 + 6 + 5 = 16. The glyph offsets do not count.
    EXPECT_EQ(font->TextWidth(Wide("ABA").data()), 16);
    EXPECT_EQ(font->TextWidth(nullptr), 0);
}

TEST_F(FontListTest, AMissingCharacterFindsTheBoxGlyphWhenTheFontHasOne) {
    BuiltFile file = Build(TwoFonts());
    ASSERT_TRUE(Font_Load(file.View(), file.Chunk()));
    CFontKW* plain = Font_Data(0);
    CFontKW* boxed = Font_Data(2);
    EXPECT_EQ(plain->FindGlyph('Z'), nullptr);
    EXPECT_EQ(plain->FindGlyph(kFontFallbackCharacter), nullptr);
    ASSERT_NE(boxed->FindGlyph('Z'), nullptr);
    EXPECT_EQ(boxed->FindGlyph('Z')->character, kFontFallbackCharacter);
    EXPECT_EQ(boxed->GetGlyphAdvance('Z'), 9);
    EXPECT_EQ(plain->GetGlyphAdvance('Z'), 0);
    // 'A' advances 5 and the box standing in for 'Z' advances 9.
    EXPECT_EQ(boxed->TextWidth(Wide("AZ").data()), 14);
}

// Each case spoils one field in a fresh copy of a good file. The load must fail for that very
// reason and keep the three fonts loaded before.
TEST_F(FontListTest, ADamagedChunkFailsWithAReasonAndLeavesTheListAsItWas) {
    BuiltFile good = Build(TwoFonts());
    ASSERT_TRUE(Font_Load(good.View(), good.Chunk()));
    // The chunk body starts with the font count, and the offset of the first record follows at
    // body + 4.
    const uint32_t body = good.Chunk().offset;
    // Within the record the cases overwrite the name offset at 0, the face name offset at 4, the
    // page entry offset at 28, the glyph count at 40 and the first glyph's offset at 44.
    const uint32_t record = good.layout.Entry("FONT", 0);
    // Offsets such as past - 8 start inside the file but leave too few bytes for what should lie
    // there, so checking the start alone would not catch them.
    const uint32_t past = static_cast<uint32_t>(good.bytes.size());
    struct Case {
        const char* name;
        std::function<void(BuiltFile&, DataChunk&)> damage;
        const char* reason;
    };
    // The character table case leaves about 100 words, or 400 bytes, after the record offsets,
    // while 256 two-byte entries need 512. The glyph count 0x40000000 times four bytes is 2^32,
    // which wraps to 0 in 32-bit arithmetic, so a size computed that way would seem to fit.
    const Case cases[] = {
        {"count past the chunk", [&](BuiltFile& f, DataChunk&) { f.Put(body, 100000); }, "runs past its chunk"},
        {"no room for the character table",
         [&](BuiltFile& f, DataChunk& c) { f.Put(body, (c.length - 4) / 4 - 100); }, "character table"},
        {"record outside the file", [&](BuiltFile& f, DataChunk&) { f.Put(body + 4, past - 8); }, "record lies outside"},
        {"name outside the file", [&](BuiltFile& f, DataChunk&) { f.Put(record, past + 4); }, "name lies outside"},
        {"face name outside the file", [&](BuiltFile& f, DataChunk&) { f.Put(record + 4, 2); }, "face name"},
        {"page entry outside the file", [&](BuiltFile& f, DataChunk&) { f.Put(record + 28, past - 10); },
         "texture-page entry"},
        {"glyph list past the file", [&](BuiltFile& f, DataChunk&) { f.Put(record + 40, 0x40000000); }, "glyph list"},
        {"glyph outside the file", [&](BuiltFile& f, DataChunk&) { f.Put(record + 44, past - 15); }, "glyph 0"},
    };
    for (const Case& c : cases) {
        // A copy keeps the damage of one case out of the next, and leaves the bytes that the
        // loaded fonts point into untouched. Offsets taken from the good file hold for the copy
        // too.
        BuiltFile file = good;
        DataChunk chunk = file.Chunk();
        c.damage(file, chunk);
        EXPECT_FALSE(Font_Load(file.View(), chunk)) << c.name;
        // Matching part of the message shows that the intended check refused the chunk and not an
        // earlier one.
        EXPECT_NE(std::string(Font_LoadError()).find(c.reason), std::string::npos) << c.name << ": " << Font_LoadError();
        EXPECT_EQ(Font_Count(), 3) << c.name;
        EXPECT_EQ(Font_Find("font0"), 0) << c.name;
    }
}

TEST_F(FontListTest, AddingToAFullListGrowsItByFiveAndNamesTheNewFont) {
    kwdata::DataFileWriter w;
    w.AddFont(OneFont("font0", {Glyph('A', 0, 3, 5, 5, 1)}));
    BuiltFile file = Build(w);
    ASSERT_TRUE(Font_Load(file.View(), file.Chunk()));
    ASSERT_EQ(Font_Count(), 1);
    ASSERT_EQ(Font_Capacity(), 1);
    EXPECT_EQ(Font_AddSprite(3, 65, false, 0), 1);
    // The full list of capacity 1 grows by five, to 6.
    EXPECT_EQ(Font_Capacity(), 6);
    // The number in the name is the index of the new font.
    EXPECT_STREQ(Font_GetName(1), "__newfont1");
    EXPECT_EQ(Font_Find("__newfont1"), 1);

    EXPECT_TRUE(Font_Delete(1));
    EXPECT_FALSE(Font_Delete(1));
    EXPECT_FALSE(Font_Exists(1));
    // Deleting left slot 1 empty but did not shorten the list, and adding does not reuse the slot,
    // so the new font gets index 2.
    EXPECT_EQ(Font_AddSpriteExt(3, "xy", false, 0), 2);
    EXPECT_TRUE(Font_ReplaceSpriteExt(1, 3, "pq", false, 0));
    EXPECT_TRUE(Font_Exists(1));
    EXPECT_STREQ(Font_GetName(1), "<undefined>") << "a replaced empty slot has no name";
    // The count is the limit, not the capacity: the list holds indices 0 to 2, so 3 is refused
    // although there is room for six.
    EXPECT_FALSE(Font_ReplaceSpriteExt(3, 3, "pq", false, 0));
    EXPECT_FALSE(Font_ReplaceSprite(-1, 3, 65, false, 0));
    EXPECT_FALSE(Font_Replace(9, "x.ttf", 12, false, false, 32, 127));
}

TEST_F(FontListTest, ASpriteFontHasOneGlyphPerFrameAndASpaceAsWideAsTheWidest) {
    CFontKW font;
    font.InitFromSprite(3, "ABC", true, 1);
    // The sprite has two frames, so 'C' gets no glyph. The space is added without being in the
    // string.
    EXPECT_EQ(Characters(&font), (std::vector<uint32_t>{32, 'A', 'B'}));
    const FontGlyph* a = font.FindGlyph('A');
    const FontGlyph* b = font.FindGlyph('B');
    // In a sprite font the width field holds the frame number instead of a pixel width.
    EXPECT_EQ(a->width, 0) << "frame";
    EXPECT_EQ(b->width, 1) << "frame";
    // A proportional shift is right - left + separation: 7 - 2 + 1 = 6 here, and 9 - 1 + 1 = 9 for
    // 'B'. The offset is minus the left edge.
    EXPECT_EQ(a->shift, 6);
    EXPECT_EQ(a->offset, -2);
    EXPECT_EQ(b->shift, 9);
    EXPECT_EQ(font.FindGlyph(' ')->shift, 9);
    EXPECT_EQ(font.GetLineHeight(nullptr), 12);
    EXPECT_EQ(font.GetFirst(), 32);
    EXPECT_EQ(font.GetLast(), 35);

    CFontKW fixed;
    fixed.InitFromSprite(3, "A B", false, 2);
    EXPECT_EQ(Characters(&fixed), (std::vector<uint32_t>{32, 'A'})) << "a space among the kept characters";
    // Without proportional spacing the shift is the sprite's width plus the separation, 10 + 2 =
    // 12, and the offset stays 0.
    EXPECT_EQ(fixed.FindGlyph('A')->shift, 12);
    EXPECT_EQ(fixed.FindGlyph('A')->offset, 0);

    CFontKW missing;
    // The services know only sprite 3, so this leaves a font without glyphs or sprite.
    missing.InitFromSprite(4, "AB", true, 0);
    EXPECT_EQ(missing.m_GlyphCount, 0);
    EXPECT_EQ(missing.m_Sprite, -1);
}

// The expected lists are in ascending order, not frame order: starting at 255, the first frame
// takes 0x4FF from the table and the second takes 256, yet 256 is listed first.
TEST_F(FontListTest, AddSpriteReadsTheCharacterTableWhereItHasEntries) {
    kwdata::DataFileWriter w;
    w.AddFont(OneFont("font0", {Glyph('A', 0, 3, 5, 5, 1)}));
    std::vector<uint16_t> table(256);
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint16_t>(0x400 + i);
    w.SetFontCharacterTable(table);
    BuiltFile file = Build(w);

    // Without a table the characters are first + i themselves.
    EXPECT_EQ(Characters(Font_Data(Font_AddSprite(3, 65, false, 0))), (std::vector<uint32_t>{32, 65, 66}));
    ASSERT_TRUE(Font_Load(file.View(), file.Chunk()));
    EXPECT_EQ(Characters(Font_Data(Font_AddSprite(3, 65, false, 0))), (std::vector<uint32_t>{32, 0x441, 0x442}));
    // Past the table's last entry the character is first + i itself.
    EXPECT_EQ(Characters(Font_Data(Font_AddSprite(3, 255, false, 0))), (std::vector<uint32_t>{32, 256, 0x4FF}));
    // Replacing does not consult the table: the characters are 65 and 66 even though a table is
    // loaded.
    ASSERT_TRUE(Font_ReplaceSprite(0, 3, 65, false, 0));
    EXPECT_EQ(Characters(Font_Data(0)), (std::vector<uint32_t>{32, 65, 66}));
}

TEST_F(FontListTest, TheDefaultFontIsDebugWithEveryGlyphInsideItsImage) {
    // The list is empty, so index 5 names no font and the default one is used, with -1 in the text
    // state.
    GR_Text_SetFont(5);
    CFontKW* font = GR_Text_Font();
    ASSERT_EQ(font, Font_Default());
    EXPECT_EQ(g_TextState.font, -1);
    EXPECT_STREQ(font->GetName(), "debug");
    EXPECT_EQ(font->m_GlyphCount, 105);
    EXPECT_EQ(font->GetFirst(), 32);
    EXPECT_EQ(font->GetLast(), 136);
    EXPECT_EQ(font->m_Margin, 0.5f);
    EXPECT_EQ(font->GetLineHeight(nullptr), 15);
    int32_t tallest = 0;
    for (int32_t i = 0; i < font->m_GlyphCount; ++i) {
        const FontGlyph& g = *font->m_Glyphs[i];
        // The glyphs cover 32 to 136 without a gap, which makes 136 - 32 + 1 = 105.
        EXPECT_EQ(g.character, 32 + i);
        EXPECT_EQ(g.shift, g.width) << g.character;
        EXPECT_GT(g.width, 0) << g.character;
        EXPECT_GE(g.x, 0);
        EXPECT_GE(g.y, 0);
        EXPECT_LE(g.x + g.width, kDebugFontWidth) << g.character;
        EXPECT_LE(g.y + g.height, kDebugFontHeight) << g.character;
        tallest = std::max<int32_t>(tallest, g.height);
    }
    EXPECT_EQ(tallest, 15);
    // A separation of -1 steps by the line height: 3 * 15 = 45. With a separation of 4 the last
    // line still counts in full: 2 * 4 + 15 = 23.
    EXPECT_EQ(GR_Text_Height("a#b#c", -1, -1), 45);
    EXPECT_EQ(GR_Text_Height("a#b#c", 4, -1), 23);
    EXPECT_EQ(GR_Text_Height("", -1, -1), 0);
    // The widest line decides the width, here the second.
    EXPECT_EQ(GR_Text_Width("ab#abc", -1, -1), font->TextWidth(Wide("abc").data()));
    EXPECT_EQ(GR_Text_Width("", -1, -1), 0);
}

// A plain TEST, because the fixture would install the services that must be absent here.
TEST(FontSpriteServices, AnEntryNeverInstalledRaisesTheErrorNamingIt) {
    // Static, so that the reporter lambda can write to it without a capture.
    static std::string s_Message;
    struct Exited {};
    Font_ResetSpriteServices();
    const RuntimeErrorReporter previous = Runtime_SetErrorReporter([](const char* message, bool) { s_Message = message; });
    // Throwing from the interceptor unwinds out of InitFromSprite, so the test can observe the
    // exit instead of the process ending.
    const ProcessExitInterceptor previousExit = Process_SetExitInterceptor([](int) { throw Exited{}; });
    CFontKW font;
    EXPECT_THROW(font.InitFromSprite(0, "A", false, 0), Exited);
    // Both hooks are put back before the last check, so later tests do not run with them.
    Process_SetExitInterceptor(previousExit);
    Runtime_SetErrorReporter(previous);
    EXPECT_NE(s_Message.find("FontSpriteServices::exists is not installed"), std::string::npos) << s_Message;
}

}  // namespace KW_LOCAL
}  // namespace
