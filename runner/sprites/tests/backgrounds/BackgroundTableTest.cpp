// Reading the BGND chunk and the background table: sizes from the page entries, empty
// slots, names, deletion, additions that fail, URL loads, and damaged chunks refused whole.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "../sprites/SpriteFile.h"
#include "graphics/Texture.h"
#include "sprites/Background.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

// Slots: 0 "bg_sky" on a 64 × 64 entry, 1 empty, 2 "bg_tile" on a 16 × 16 entry, 3 "bg_none"
// without entry.
kwdata::DataFileWriter StandardWriter() {
    // Slots follow the order of the Add calls, and AddEmptyBackground uses up index 1. Later tests
    // rely on that gap and on the count of 4.
    kwdata::DataFileWriter w;
    w.AddTexturePage(kwdata::TexturePage{0, kwdata::SolidPng(128, 128, 0, 0, 255, 255)});
    w.AddPageEntry({0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 0});
    w.AddPageEntry({64, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    kwdata::Background sky;
    sky.name = "bg_sky";
    // Two flags are set and preload is cleared, so a reader that mixed up preload with either of
    // the others would be noticed.
    sky.transparent = true;
    sky.smooth = true;
    sky.preload = false;
    sky.pageEntry = 0;
    w.AddBackground(sky);
    w.AddEmptyBackground();
    kwdata::Background tile;
    tile.name = "bg_tile";
    tile.pageEntry = 1;
    w.AddBackground(tile);
    kwdata::Background none;
    // No page entry is given, so the record loads with a null entry and a size of 0 × 0.
    none.name = "bg_none";
    w.AddBackground(none);
    return w;
}

class BackgroundTableTest : public ::testing::Test {
protected:
    void SetUp() override { Background_DeleteAll(); }
    void TearDown() override {
        Background_DeleteAll();
        // The hooks are global, so one installed by a test would otherwise still answer in the
        // next.
        g_BackgroundHttpHooks = BackgroundHttpHooks{};
    }
    // Only the background chunk is read. Sizes come straight from the entries in the file, so
    // these tests need no texture pages.
    bool Load(BuiltFile& file) { return Background_Load(file.View(), file.Chunk("BGND")); }
};

TEST_F(BackgroundTableTest, RecordsTakeTheirSizeFromTheirEntries) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(Background_Count(), 4);
    const BackgroundResource* sky = Background_Get(0);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->GetWidth(), 64);
    EXPECT_EQ(sky->GetHeight(), 64);
    EXPECT_TRUE(sky->GetTransparent());
    EXPECT_TRUE(sky->GetSmooth());
    EXPECT_FALSE(sky->GetPreload());
    EXPECT_EQ(sky->GetTextureIndex(), -1);
    EXPECT_EQ(sky->GetBitmap(), nullptr);
    // The entry is not copied: the background points into the bytes of the file. The file must
    // stay in memory, unmoved, while the entry is used.
    EXPECT_EQ(sky->GetPageEntry(),
              reinterpret_cast<TexturePageEntry*>(file.bytes.data() + file.Entry("TPAG", 0)));
    EXPECT_EQ(Background_Get(2)->GetWidth(), 16);
    const BackgroundResource* none = Background_Get(3);
    EXPECT_EQ(none->GetPageEntry(), nullptr);
    EXPECT_EQ(none->GetWidth(), 0);
    EXPECT_EQ(none->GetHeight(), 0);
}

TEST_F(BackgroundTableTest, NamesAndEmptySlots) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_EQ(Background_Get(1), nullptr);
    // An empty slot and an index past the end give the same text, so a caller never gets null for
    // either.
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(4), "<undefined>");
    EXPECT_STREQ(Background_GetName(2), "bg_tile");
    EXPECT_EQ(Background_Find("bg_tile"), 2);
    // Names are compared with their case, and a null name finds nothing.
    EXPECT_EQ(Background_Find("BG_TILE"), -1);
    EXPECT_EQ(Background_Find(nullptr), -1);
    EXPECT_EQ(Background_Get(-1), nullptr);
}

TEST_F(BackgroundTableTest, DeleteKeepsTheSlot) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    EXPECT_TRUE(Background_Delete(2));
    // The count stays 4, so the indexes of the other backgrounds do not shift. Deleting the
    // emptied slot again answers false, as does index 4, one past the end.
    EXPECT_EQ(Background_Count(), 4);
    EXPECT_FALSE(Background_Exists(2));
    EXPECT_STREQ(Background_GetName(2), "<undefined>");
    EXPECT_FALSE(Background_Delete(2));
    EXPECT_FALSE(Background_Delete(4));
}

TEST_F(BackgroundTableTest, AddedSlotsAreNamedByIndex) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    // New backgrounds go at the end: slot 1 is empty but is not used again.
    EXPECT_EQ(Background_AddEmpty(), 4);
    EXPECT_STREQ(Background_GetName(4), "__newbackground4");
    EXPECT_EQ(Background_Get(4)->GetWidth(), 0);
}

TEST_F(BackgroundTableTest, AddingAMissingFileChangesNothing) {
    EXPECT_EQ(Background_Add("no_such_background_file.png", false, false, true), -1);
    EXPECT_EQ(Background_Add(nullptr, false, false, true), -1);
    EXPECT_EQ(Background_Count(), 0);
    Background_AddEmpty();
    // Slot 0 exists and only the file is missing. The two calls after it fail on the index: 1 is
    // one past the end and -1 is below the range.
    EXPECT_FALSE(Background_Replace(0, "no_such_background_file.png", false, false, true));
    EXPECT_FALSE(Background_Replace(1, "x.png", false, false, true));
    EXPECT_FALSE(Background_Replace(-1, "x.png", false, false, true));
}

TEST_F(BackgroundTableTest, AssignNeedsAUsedSourceAndADestinationInRange) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    // The destination comes first and the source second. Both refused calls leave background 0 at
    // its width of 64.
    EXPECT_FALSE(Background_Assign(0, 1));  // empty source
    EXPECT_FALSE(Background_Assign(4, 0));  // destination out of range
    EXPECT_EQ(Background_Get(0)->GetWidth(), 64);
    // An empty destination slot gets a background of its own.
    ASSERT_TRUE(Background_Assign(1, 2));
    ASSERT_TRUE(Background_Exists(1));
    EXPECT_EQ(Background_Get(1)->GetWidth(), 16);
    // A background drawn from a page is assigned by sharing the entry pointer, whereas a bitmap is
    // copied.
    EXPECT_EQ(Background_Get(1)->GetPageEntry(), Background_Get(2)->GetPageEntry());
}

std::string g_Url;
// The hook leaves what it was given in these globals for the test to read. The -1 values cannot be
// taken for a real request.
BackgroundRequest g_Request{-1, -1};

TEST_F(BackgroundTableTest, UrlsAnswerTheNewIndexAtOnce) {
    g_BackgroundHttpHooks.get = [](const char* url, const BackgroundRequest& request) {
        // The address is copied into a string, so it can be used after the hook has returned.
        g_Url = url;
        g_Request = request;
        return true;
    };
    // This takes index 0, so the URL gets 1 and a request left at zero would show.
    Background_AddEmpty();
    EXPECT_EQ(Background_Add("http://example.test/a.png", true, false, true), 1);
    EXPECT_EQ(g_Url, "http://example.test/a.png");
    EXPECT_EQ(g_Request.index, 1);
    // The arguments true, false, true stand for remove, smooth and preload in that order, so the
    // smooth bit must be missing.
    EXPECT_EQ(g_Request.flags, BACKGROUND_REQUEST_REMOVE | BACKGROUND_REQUEST_PRELOAD);
    EXPECT_EQ(Background_Get(1)->GetWidth(), 0);
    // The request failed: the event's status tells whether data came, the slot stays empty.
    EXPECT_EQ(Background_ImageArrived(g_Url.c_str(), g_Request, 404, nullptr, 0), -1);
    // Any bytes count as data, even with status 404 and nothing decodable in them, so the answer
    // is 0 instead of -1. The background itself stays without an image.
    const uint8_t junk[] = {1, 2, 3};
    EXPECT_EQ(Background_ImageArrived(g_Url.c_str(), g_Request, 404, junk, sizeof junk), 0);
    EXPECT_EQ(Background_Get(1)->GetWidth(), 0);
    // Replacing from a URL answers false at once.
    EXPECT_FALSE(Background_Replace(0, "https://example.test/b.png", false, true, false));
    // The request names the slot to be replaced, and false, true, false leaves only the smooth
    // flag.
    EXPECT_EQ(g_Request.index, 0);
    EXPECT_EQ(g_Request.flags, BACKGROUND_REQUEST_SMOOTH);
}

TEST_F(BackgroundTableTest, EntriesMustBeListedInTheTexturePageChunk) {
    BuiltFile file = BuildFile(StandardWriter());
    const DataChunk tpag = file.Chunk("TPAG");
    ASSERT_TRUE(Load(file));
    // Background_CheckPageEntries compares the entries of the backgrounds with this list, so it
    // has to be loaded before the check.
    ASSERT_TRUE(TPE_LoadList(file.bytes.data(), file.bytes.size(), tpag.offset, tpag.length));
    EXPECT_TRUE(Background_CheckPageEntries(file.View()));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Background_GetSize(2, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_FALSE(Background_GetSize(1, &w, &h));
    // The page entry offset sits 16 bytes into the record. Moved 4 bytes into the first entry, it
    // still lies within the file, so loading accepts it, but no listed entry starts there.
    file.PutU32(file.Entry("BGND", 2) + 16, file.Entry("TPAG", 0) + 4);
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(Background_CheckPageEntries(file.View()));
    // One bad entry empties the whole table, not just slot 2.
    EXPECT_EQ(Background_Count(), 0);
    // The fixture does not clear the entry list, so the test does it before the file it was read
    // from goes away.
    TPE_ClearTable();
}

// ---- Damaged chunks ---------------------------------------------------------------------------

struct Damage {
    // Also used as the name of the test case, so it must differ between cases.
    const char* what;
    std::function<void(BuiltFile&)> apply;
};

// Deriving from the table fixture brings its SetUp, TearDown and Load to every damaged file.
class BackgroundDamageTest : public BackgroundTableTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(BackgroundDamageTest, IsRefusedAndLeavesTheTableEmpty) {
    BuiltFile file = BuildFile(StandardWriter());
    // The file is sound until one value is overwritten, so a refusal can only come from that
    // value.
    GetParam().apply(file);
    EXPECT_FALSE(Load(file));
    // Records ahead of the damaged one must not stay either: with a bad name in slot 2, slot 0 was
    // still readable.
    EXPECT_EQ(Background_Count(), 0);
    EXPECT_STRNE(Background_LoadError(), "");
}

// The chunk starts with the count, then the record offsets from +4; a record has its name offset
// at +0 and its page entry offset at +16. Two cases start inside the file but too near its end: 12
// bytes are too few for a record and 21 too few for a page entry.
INSTANTIATE_TEST_SUITE_P(
    Backgrounds, BackgroundDamageTest,
    ::testing::Values(
        Damage{"count beyond chunk", [](BuiltFile& f) { f.PutU32(f.Chunk("BGND").offset, 5000); }},
        Damage{"record beyond file",
               [](BuiltFile& f) { f.PutU32(f.Chunk("BGND").offset + 4, static_cast<uint32_t>(f.bytes.size()) - 12); }},
        Damage{"name beyond file",
               [](BuiltFile& f) { f.PutU32(f.Entry("BGND", 2), static_cast<uint32_t>(f.bytes.size()) + 4); }},
        Damage{"page entry beyond file",
               [](BuiltFile& f) { f.PutU32(f.Entry("BGND", 0) + 16, static_cast<uint32_t>(f.bytes.size()) - 21); }}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // Test names may hold only letters, digits and underscores, so "count beyond chunk"
        // becomes "count_beyond_chunk". The cast matters because isalnum is undefined for negative
        // char values.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace KW_LOCAL
}  // namespace
