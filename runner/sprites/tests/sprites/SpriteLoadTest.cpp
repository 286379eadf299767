// Reading the SPRT chunk: record fields, page entries used in place, masks unpacked from
// their bits, empty slots, special sprites, and damaged chunks refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <cctype>
#include <functional>

#include "SpriteFile.h"
#include "core/Instance.h"
#include "graphics/Texture.h"
#include "sprites/Sprite.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

// A 10 × 3 mask (the width is not a multiple of 8, so every row has padding bits).
std::vector<uint8_t> BallMask() {
    return {0, 1, 1, 0, 0, 0, 0, 0, 1, 1,  //
            1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  //
            0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

// Each word goes out in the byte order of the machine running the test, four bytes per word with
// no padding between them.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&w);
        out.insert(out.end(), p, p + 4);
    }
    return out;
}

// Slots: 0 ball (three frames, one mask), 1 empty, 2 plain (no masks), 3 a second "spr_ball"
// with a frame without entry, 4 a vector sprite, 5 a skeleton sprite.
kwdata::DataFileWriter StandardWriter() {
    kwdata::DataFileWriter w;
    w.AddTexturePage(kwdata::TexturePage{0, kwdata::SolidPng(16, 16, 255, 0, 0, 255)});
    w.AddPageEntry({0, 0, 10, 3, 0, 0, 10, 3, 10, 3, 0});
    // This entry is trimmed: its 8 × 2 image sits at (1, 1) in the full 10 × 3 frame. The other
    // two fill the frame, so only this one shows whether the crop offset is used.
    w.AddPageEntry({2, 4, 8, 2, 1, 1, 8, 2, 10, 3, 0});
    w.AddPageEntry({0, 8, 10, 3, 0, 0, 10, 3, 10, 3, 0});

    kwdata::Sprite ball;
    ball.name = "spr_ball";
    ball.width = 10;
    ball.height = 3;
    ball.bboxLeft = 1, ball.bboxRight = 8, ball.bboxBottom = 2, ball.bboxTop = 0;
    ball.transparent = true;
    ball.smooth = true;
    ball.preload = false;
    ball.bboxMode = 2;
    ball.precise = true;
    ball.originX = 4, ball.originY = 1;
    ball.frames = {0, 1, 2};
    ball.masks = {BallMask()};
    w.AddSprite(ball);
    w.AddEmptySprite();

    kwdata::Sprite plain;
    plain.name = "spr_plain";
    plain.width = 5, plain.height = 5;
    plain.transparent = false;
    plain.precise = false;
    plain.frames = {0};
    w.AddSprite(plain);

    kwdata::Sprite twin;
    twin.name = "spr_ball";
    twin.width = 2, twin.height = 2;
    // -1 names no page entry; after loading, the frame is still counted but its entry pointer is
    // null.
    twin.frames = {-1};
    w.AddSprite(twin);

    kwdata::Sprite vector;
    vector.name = "spr_vector";
    vector.specialKind = 1;
    vector.specialData = Words({1, 2, 3});
    w.AddSprite(vector);

    kwdata::Sprite skeleton;
    skeleton.name = "spr_skeleton";
    skeleton.specialKind = 2;
    // The first two words are the byte lengths of the texts that follow, 4 for "SKEL" and 3 for
    // "atl". The other three are the values handed on to the skeleton loader. Changing either text
    // means changing its length here.
    skeleton.specialData = Words({4, 3, 7, 8, 9});
    for (char c : std::string("SKELatl")) skeleton.specialData.push_back(static_cast<uint8_t>(c));
    w.AddSprite(skeleton);
    return w;
}

// The sprite table and the special hooks are global, so every test starts with an empty table and
// leaves both reset for the next one.
class SpriteLoadTest : public ::testing::Test {
protected:
    void SetUp() override { Sprite_DeleteAll(); }
    void TearDown() override {
        // Sprites go before the hooks are reset, so that a skeleton still in the table can reach
        // its deleteSkeleton hook. The test's own BuiltFile is already destroyed at this point, so
        // deletion must not follow page entries into its bytes.
        Sprite_DeleteAll();
        g_SpriteSpecialHooks = SpriteSpecialHooks{};
    }
    bool Load(BuiltFile& file) { return Sprite_Load(file.View(), file.Chunk("SPRT")); }
    TexturePageEntry* EntryAt(BuiltFile& file, size_t i) {
        // Points into the file's own bytes, which lets tests compare addresses and not just
        // contents.
        return reinterpret_cast<TexturePageEntry*>(file.bytes.data() + file.Entry("TPAG", i));
    }
};

TEST_F(SpriteLoadTest, RecordFieldsAreRead) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    // The empty slot 1 is counted too, so indices match the order in which the writer added the
    // sprites.
    ASSERT_EQ(Sprite_Count(), 6);
    const CSprite* ball = Sprite_Get(0);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->m_Width, 10);
    EXPECT_EQ(ball->m_Height, 3);
    EXPECT_EQ(ball->m_BBoxLeft, 1);
    EXPECT_EQ(ball->m_BBoxRight, 8);
    EXPECT_EQ(ball->m_BBoxBottom, 2);
    EXPECT_EQ(ball->m_BBoxTop, 0);
    EXPECT_TRUE(ball->m_Transparent);
    EXPECT_TRUE(ball->m_Smooth);
    EXPECT_FALSE(ball->m_Preload);
    EXPECT_EQ(ball->m_BBoxMode, 2);
    EXPECT_TRUE(ball->m_Precise);
    EXPECT_EQ(ball->m_XOrigin, 4);
    EXPECT_EQ(ball->m_YOrigin, 1);
    EXPECT_EQ(ball->m_FrameCount, 3);
    EXPECT_EQ(ball->m_Kind, SPRITE_KIND_BITMAP);
    EXPECT_EQ(ball->m_Index, 0);
    EXPECT_STREQ(ball->m_pName, "spr_ball");
    // Compares pointers, not text: the sprite and the table share one name string.
    EXPECT_EQ(ball->m_pName, Sprite_GetName(0));
    // Largest corner distance from (4, 1) in a 10 × 3 frame: sqrt(36 + 4) = 6.32 → 7.
    EXPECT_EQ(ball->m_CullRadius, 7);

    const CSprite* plain = Sprite_Get(2);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->m_Transparent);
    EXPECT_FALSE(plain->m_Precise);
    EXPECT_FALSE(plain->m_HasMasks);
    EXPECT_EQ(plain->GetMaskCount(), 0);
    EXPECT_EQ(plain->m_CullRadius, 8);  // sqrt(50) = 7.07 → 8, without masks too
}

TEST_F(SpriteLoadTest, PageEntriesAreUsedWhereTheyLie) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    const CSprite* ball = Sprite_Get(0);
    ASSERT_EQ(ball->m_PageEntries.size(), 3u);
    // Equal addresses prove that the loader did not copy the entries, which is why the file's
    // bytes have to stay in place while the sprites live.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ball->m_PageEntries[i], EntryAt(file, i)) << i;
    EXPECT_TRUE(ball->DrawsFromDataFile());
    EXPECT_FALSE(ball->m_OwnsPageEntries);
    // An offset of 0 gives a null entry.
    const CSprite* twin = Sprite_Get(3);
    ASSERT_EQ(twin->m_PageEntries.size(), 1u);
    EXPECT_EQ(twin->m_PageEntries[0], nullptr);
}

TEST_F(SpriteLoadTest, MasksAreUnpackedMostSignificantBitFirstIgnoringPadding) {
    BuiltFile file = BuildFile(StandardWriter());
    // Set every padding bit of the ball's mask rows (bits 2..7 of each row's second byte).
    const uint32_t record = file.Entry("SPRT", 0);
    // The frame entries start at 60, the ball has three of 4 bytes each, and the mask count takes
    // 4 more, so the mask bits start at 76.
    const uint32_t masks = record + 60 + 3 * 4 + 4;
    // A 10 pixel row takes 2 bytes, and only the top two bits of the second are pixels. Row 0 ends
    // in 1, 1, so its second byte goes from 0xC0 to 0xFF and must still unpack to the same ten
    // values.
    for (uint32_t row = 0; row < 3; ++row) file.bytes[masks + row * 2 + 1] |= 0x3f;
    ASSERT_TRUE(Load(file));
    const CSprite* ball = Sprite_Get(0);
    ASSERT_TRUE(ball->m_HasMasks);
    ASSERT_EQ(ball->GetMaskCount(), 1);
    EXPECT_EQ(ball->m_Masks[0], BallMask());
}

TEST_F(SpriteLoadTest, EmptySlotsAndNames) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_EQ(Sprite_Get(1), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(-1), "<undefined>");
    // 6 is the count, so this is the first index past the end; it gets the same answer as an empty
    // slot or a negative index.
    EXPECT_STREQ(Sprite_GetName(6), "<undefined>");
    EXPECT_EQ(Sprite_Get(6), nullptr);
    EXPECT_EQ(Sprite_Get(-1), nullptr);
    // Two sprites share a name: the lower index is found.
    EXPECT_EQ(Sprite_Find("spr_ball"), 0);
    EXPECT_EQ(Sprite_Find("spr_plain"), 2);
    // Names are matched with regard to case.
    EXPECT_EQ(Sprite_Find("SPR_PLAIN"), -1);
    EXPECT_EQ(Sprite_Find("missing"), -1);
}

TEST_F(SpriteLoadTest, SpecialSpritesKeepTheirKind) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    const CSprite* vector = Sprite_Get(4);
    ASSERT_NE(vector, nullptr);
    EXPECT_EQ(vector->m_Kind, SPRITE_KIND_VECTOR);
    EXPECT_TRUE(vector->m_VectorFromDataFile);
    // No loader is installed in this test, so nothing has supplied a frame count for the vector
    // sprite.
    EXPECT_EQ(vector->m_FrameCount, 0);
    EXPECT_FALSE(vector->m_HasPageEntries);
    // With no page entries there is no texture to name, and -1 stands for none.
    EXPECT_EQ(vector->GetTexture(0), -1);
    const CSprite* skeleton = Sprite_Get(5);
    EXPECT_EQ(skeleton->m_Kind, SPRITE_KIND_SKELETAL);
    // A skeleton sprite has no frame list in its record; its count is this constant.
    EXPECT_EQ(skeleton->m_FrameCount, SPRITE_SKELETON_FRAMES);
}

// Records what the loader hooks were given. The lambdas below capture nothing, so they have to
// pass their findings to the test through a global.
struct SkeletonSeen {
    std::string skeleton, atlas;
    uint32_t values[3] = {};
    uint64_t vectorOffset = 0;
};
SkeletonSeen g_Seen;
// Only its address matters: it plays the part of the loaded skeleton, so the test can recognise
// the same pointer in the sprite and again on deletion.
int g_SkeletonToken = 0;

TEST_F(SpriteLoadTest, SpecialDataGoesToItsLoaders) {
    g_Seen = SkeletonSeen{};
    g_SpriteSpecialHooks.loadVector = [](CSprite* sprite, const DataFileView&, uint64_t offset) {
        g_Seen.vectorOffset = offset;
        // The hook sets the frame count itself, and the test checks below that the loader keeps
        // it.
        sprite->m_FrameCount = 2;
        return true;
    };
    g_SpriteSpecialHooks.loadSkeleton = [](CSprite*, const uint8_t* s, uint32_t sl, const uint8_t* a, uint32_t al,
                                           const uint32_t values[3]) -> void* {
        g_Seen.skeleton.assign(reinterpret_cast<const char*>(s), sl);
        g_Seen.atlas.assign(reinterpret_cast<const char*>(a), al);
        for (int i = 0; i < 3; ++i) g_Seen.values[i] = values[i];
        return &g_SkeletonToken;
    };
    // Static so that the lambda can use it without a capture. It keeps its value if the test is
    // repeated in one process, hence the separate reset.
    static int deleted = 0;
    deleted = 0;
    g_SpriteSpecialHooks.deleteSkeleton = [](void* p) {
        if (p == &g_SkeletonToken) ++deleted;
    };
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    // The vector loader gets a file offset, not a pointer: special data starts 72 bytes into the
    // record.
    EXPECT_EQ(g_Seen.vectorOffset, file.Entry("SPRT", 4) + 72u);
    EXPECT_EQ(Sprite_Get(4)->m_FrameCount, 2);
    // The two texts lie back to back without terminators, so a wrong length would show up as
    // letters moved from one to the other.
    EXPECT_EQ(g_Seen.skeleton, "SKEL");
    EXPECT_EQ(g_Seen.atlas, "atl");
    EXPECT_EQ(g_Seen.values[0], 7u);
    EXPECT_EQ(g_Seen.values[2], 9u);
    EXPECT_EQ(Sprite_Get(5)->m_pSkeleton, &g_SkeletonToken);
    Sprite_DeleteAll();
    // Exactly one call: the sprite gives its skeleton back once, and the vector sprite does not
    // reach this hook with the token.
    EXPECT_EQ(deleted, 1);
}

TEST_F(SpriteLoadTest, TexturesOfDataFileSprites) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    // For sprites drawn from the file this must change nothing: no textures of their own, and the
    // entries still point into the file.
    Sprite_InitTextures();
    const CSprite* ball = Sprite_Get(0);
    EXPECT_TRUE(ball->m_Textures.empty());
    EXPECT_FALSE(ball->m_OwnsPageEntries);
    EXPECT_EQ(ball->m_PageEntries[0], EntryAt(file, 0));
    // The texture of a data-file frame is its page entry; frame -1 of three is frame 2.
    EXPECT_EQ(ball->GetTexture(-1), TPE_Handle(EntryAt(file, 2)));
    // Frame numbers wrap by the frame count: 4 of three frames is frame 1.
    EXPECT_EQ(ball->GetTexture(4), TPE_Handle(EntryAt(file, 1)));
    EXPECT_EQ(TPE_FromHandle(ball->GetTexture(0)), EntryAt(file, 0));
    // Special sprites have no frame images: they get no page entries either.
    EXPECT_FALSE(Sprite_Get(4)->m_HasPageEntries);
    EXPECT_FALSE(Sprite_Get(5)->m_HasPageEntries);
}

TEST_F(SpriteLoadTest, FrameRectanglesComeFromTheEntries) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    const CSprite* ball = Sprite_Get(0);
    const SpriteRect r = ball->GetFrameRect(1);  // crop (1, 1), source 8 × 2
    EXPECT_EQ(r.left, 1);
    // Right and bottom are exclusive: left 1 plus width 8 is 9, top 1 plus height 2 is 3.
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 9);
    EXPECT_EQ(r.bottom, 3);
    // Unlike GetTexture, the rectangle does not wrap the frame: -1 and 3 both lie outside 0..2 and
    // give an empty rectangle.
    for (int32_t frame : {-1, 3}) {
        const SpriteRect none = ball->GetFrameRect(frame);
        // The OR is zero only when all four sides are zero.
        EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0) << frame;
    }
    const SpriteRect nullEntry = Sprite_Get(3)->GetFrameRect(0);
    EXPECT_EQ(nullEntry.right, 0);
}

TEST_F(SpriteLoadTest, InstancesReadTheirSpriteThroughTheHook) {
    // Cleared first, so that finding it set afterwards shows that loading sprites installs it.
    g_InstanceHooks.getSprite = nullptr;
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    ASSERT_NE(g_InstanceHooks.getSprite, nullptr);
    SpriteShapeInfo info{};
    ASSERT_TRUE(g_InstanceHooks.getSprite(0, &info));
    EXPECT_EQ(info.bboxLeft, 1);
    EXPECT_EQ(info.bboxTop, 0);
    EXPECT_EQ(info.bboxRight, 8);
    EXPECT_EQ(info.bboxBottom, 2);
    EXPECT_EQ(info.originX, 4);
    EXPECT_EQ(info.originY, 1);
    EXPECT_EQ(info.frameCount, 3);
    EXPECT_EQ(info.precise, 1);
    EXPECT_EQ(info.kind, SPRITE_KIND_BITMAP);
    // An empty slot and an index past the table both answer false, so the caller must check the
    // result before using info.
    EXPECT_FALSE(g_InstanceHooks.getSprite(1, &info));
    EXPECT_FALSE(g_InstanceHooks.getSprite(99, &info));
}

TEST_F(SpriteLoadTest, EntriesMustBeListedInTheTexturePageChunk) {
    BuiltFile file = BuildFile(StandardWriter());
    const DataChunk tpag = file.Chunk("TPAG");
    ASSERT_TRUE(Load(file));
    // The list has to be loaded before the check, which compares the sprites' entries with it.
    ASSERT_TRUE(TPE_LoadList(file.bytes.data(), file.bytes.size(), tpag.offset, tpag.length));
    EXPECT_TRUE(Sprite_CheckPageEntries(file.View()));
    EXPECT_EQ(Sprite_Count(), 6);
    // An entry inside the file that the list does not name.
    file.PutU32(file.Entry("SPRT", 0) + 64, file.Entry("TPAG", 1) + 2);
    // Loading still succeeds, because the shifted entry lies inside the file. Only the later check
    // against the list can tell that it starts 2 bytes into a real entry.
    ASSERT_TRUE(Load(file));
    EXPECT_FALSE(Sprite_CheckPageEntries(file.View()));
    // One bad entry empties the whole table, and the error names the sprite it belongs to.
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_NE(std::string(Sprite_LoadError()).find("spr_ball"), std::string::npos);
    // The entry list was made from this file's bytes, which go away when the test ends.
    TPE_ClearTable();
}

TEST_F(SpriteLoadTest, SizeForTheBuiltInVariables) {
    BuiltFile file = BuildFile(StandardWriter());
    ASSERT_TRUE(Load(file));
    int32_t w = 0, h = 0;
    ASSERT_TRUE(Sprite_GetSize(0, &w, &h));
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 3);
    EXPECT_FALSE(Sprite_GetSize(1, &w, &h));
    EXPECT_FALSE(Sprite_GetSize(-1, &w, &h));
}

// ---- Damaged chunks ---------------------------------------------------------------------------

struct Damage {
    const char* what;
    std::function<void(BuiltFile&)> apply;
};

class SpriteDamageTest : public SpriteLoadTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(SpriteDamageTest, IsRefusedAndLeavesTheTableEmpty) {
    // A table that was filled before stays as the walk left it: emptied, not half-loaded.
    BuiltFile good = BuildFile(StandardWriter());
    BuiltFile file = BuildFile(StandardWriter());
    GetParam().apply(file);
    EXPECT_FALSE(Load(file));
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_STRNE(Sprite_LoadError(), "");
    // The same table loads from a sound file afterwards.
    EXPECT_TRUE(Load(good));
    EXPECT_EQ(Sprite_Count(), 6);
}

uint32_t Record(BuiltFile& f, size_t i) { return f.Entry("SPRT", i); }
uint32_t Size(BuiltFile& f) { return static_cast<uint32_t>(f.bytes.size()); }

// The chunk opens with the sprite count, then one record offset per sprite. In a record the name
// is at 0, width at 4, height at 8, frame count at 56 and the frame entries from 60. The ball's
// three entries put its mask count at 60 + 3 × 4 = 72. Special records have their kind at 64 and
// their data from 72.
INSTANTIATE_TEST_SUITE_P(
    Sprites, SpriteDamageTest,
    ::testing::Values(
        Damage{"count beyond chunk",
               [](BuiltFile& f) { f.PutU32(f.Chunk("SPRT").offset, 100000); }},
        Damage{"record beyond file",
               [](BuiltFile& f) { f.PutU32(f.Chunk("SPRT").offset + 4, Size(f) - 8); }},
        Damage{"name beyond file", [](BuiltFile& f) { f.PutU32(Record(f, 0), Size(f) + 16); }},
        Damage{"name of zero", [](BuiltFile& f) { f.PutU32(Record(f, 2), 0); }},
        Damage{"page entry beyond file", [](BuiltFile& f) { f.PutU32(Record(f, 0) + 64, Size(f) - 10); }},
        Damage{"frame count past the file", [](BuiltFile& f) { f.PutU32(Record(f, 2) + 56, 0x7fffffff); }},
        Damage{"frame count below -1", [](BuiltFile& f) { f.PutU32(Record(f, 2) + 56, static_cast<uint32_t>(-2)); }},
        Damage{"mask count past the file", [](BuiltFile& f) { f.PutU32(Record(f, 0) + 72, 0x10000000); }},
        Damage{"mask larger than the file",
               [](BuiltFile& f) {
                   // A row this wide takes 0x10000000 bytes, and times 0x7fffffff rows that is
                   // about 2^59, so the size does not fit in 32 bits and must not be allowed to
                   // wrap into something that looks small.
                   f.PutU32(Record(f, 0) + 4, 0x7fffffff);
                   f.PutU32(Record(f, 0) + 8, 0x7fffffff);
               }},
        Damage{"masks with no width", [](BuiltFile& f) { f.PutU32(Record(f, 0) + 4, 0); }},
        Damage{"masks with a negative height",
               [](BuiltFile& f) { f.PutU32(Record(f, 0) + 8, static_cast<uint32_t>(-3)); }},
        Damage{"unknown special kind", [](BuiltFile& f) { f.PutU32(Record(f, 4) + 64, 9); }},
        Damage{"skeleton data past the file", [](BuiltFile& f) { f.PutU32(Record(f, 5) + 72, 0xfffffff0u); }}),
    [](const ::testing::TestParamInfo<Damage>& info) {
        // GoogleTest accepts only letters, digits and underscores here: "frame count below -1"
        // becomes "frame_count_below__1".
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST_F(SpriteLoadTest, AFileCutShortIsRefused) {
    BuiltFile file = BuildFile(StandardWriter());
    // The file ends in the middle of the ball's masks.
    const uint64_t cut = file.Entry("SPRT", 0) + 60 + 16 + 3;
    DataFileView view{file.bytes.data(), cut};
    // The chunk keeps its full length and now reaches past the end of the view, so the loader has
    // to go by the file size as well.
    DataChunk chunk = file.Chunk("SPRT");
    EXPECT_FALSE(Sprite_Load(view, chunk));
    EXPECT_EQ(Sprite_Count(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
