// The TPAG and TXTR chunks: entries used in place, one texture per page, the page numbers
// of the entries rewritten, and damaged lists refused.
#include <gtest/gtest.h>

#include <cstring>

#include "Graphics2DFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

// A small data file: a TPAG body, a TXTR body, the entries and the PNG pages.
class DataFileImage {
public:
    explicit DataFileImage() { bytes.resize(8, 0); }
    uint32_t Here() const { return static_cast<uint32_t>(bytes.size()); }
    void U32(uint32_t v) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void PutU32(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void Entry(const TexturePageEntry& e) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&e);
        bytes.insert(bytes.end(), p, p + sizeof(e));
    }
    void Append(const std::vector<uint8_t>& data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    // Offsets and lengths of the two chunk bodies once built.
    uint32_t tpag = 0, tpagLength = 0, txtr = 0, txtrLength = 0;
    std::vector<uint32_t> entryOffsets;
    std::vector<uint8_t> bytes;
};

// Two pages (2 x 2 red and 4 x 4 green) and three entries naming pages 1, 0 and the page
// given as the last one's number.
DataFileImage BuildFile(int16_t lastPage) {
    DataFileImage f;
    const int16_t pages[3] = {1, 0, lastPage};
    f.tpag = f.Here();
    f.U32(3);
    for (int i = 0; i < 3; ++i) f.U32(0);
    f.tpagLength = f.Here() - f.tpag;
    for (int i = 0; i < 3; ++i) {
        f.PutU32(f.tpag + 4 + 4 * i, f.Here());
        f.entryOffsets.push_back(f.Here());
        f.Entry(TexturePageEntry{0, 0, 2, 2, 0, 0, 2, 2, 2, 2, pages[i]});
    }
    f.txtr = f.Here();
    f.U32(2);
    f.U32(0);
    f.U32(0);
    const uint32_t records = f.Here();
    f.U32(1);  // flags
    f.U32(0);
    f.U32(0);
    f.U32(0);
    f.PutU32(f.txtr + 4, records);
    f.PutU32(f.txtr + 8, records + 8);
    f.PutU32(records + 4, f.Here());
    f.Append(EncodePNG(2, 2, std::vector<uint32_t>(4, 0xFFFF0000u)));
    f.PutU32(records + 12, f.Here());
    f.Append(EncodePNG(4, 4, std::vector<uint32_t>(16, 0xFF00FF00u)));
    f.txtrLength = f.Here() - f.txtr;
    return f;
}

class TexturePagesTest : public Graphics2DTest {
protected:
    bool LoadList(DataFileImage& f) { return TPE_LoadList(f.bytes.data(), f.bytes.size(), f.tpag, f.tpagLength); }
    bool LoadPages(DataFileImage& f) {
        return Texture_LoadPages(f.bytes.data(), f.bytes.size(), f.txtr, f.txtrLength);
    }
    TexturePageEntry* EntryAt(DataFileImage& f, int i) {
        return reinterpret_cast<TexturePageEntry*>(f.bytes.data() + f.entryOffsets[static_cast<size_t>(i)]);
    }
};

TEST_F(TexturePagesTest, PagesBecomeTexturesAndEntriesLeadToThem) {
    DataFileImage f = BuildFile(1);
    ASSERT_TRUE(LoadList(f));
    EXPECT_EQ(TPE_ListCount(), 3);
    EXPECT_EQ(TPE_FromFileOffset(f.entryOffsets[1]), EntryAt(f, 1));
    EXPECT_EQ(TPE_FromFileOffset(f.entryOffsets[1] + 1), nullptr);
    ASSERT_TRUE(LoadPages(f));
    ASSERT_EQ(Texture_PageCount(), 2);
    const int32_t page0 = Texture_PageIndex(0), page1 = Texture_PageIndex(1);
    EXPECT_EQ(EntryAt(f, 0)->texture, page1);
    EXPECT_EQ(EntryAt(f, 1)->texture, page0);
    EXPECT_EQ(EntryAt(f, 2)->texture, page1);
    ASSERT_NE(Texture_GetRecord(page1), nullptr);
    EXPECT_EQ(Texture_GetSlot(page0)->width, 2);
    EXPECT_EQ(Texture_GetSlot(page1)->width, 4);
    EXPECT_EQ(Texture_GetRecord(page1)->Width(), 4);
    EXPECT_EQ(m_Log->Text().find("what!!!!"), std::string::npos);
}

TEST_F(TexturePagesTest, APageNumberOutOfRangeIsLoggedAndKept) {
    for (int16_t bad : {int16_t{2}, int16_t{-1}}) {
        SCOPED_TRACE(bad);
        m_Log->Clear();
        DataFileImage f = BuildFile(bad);
        ASSERT_TRUE(LoadList(f));
        ASSERT_TRUE(LoadPages(f));
        EXPECT_EQ(EntryAt(f, 2)->texture, bad);
        EXPECT_NE(m_Log->Text().find("what!!!!\n"), std::string::npos);
        EXPECT_EQ(EntryAt(f, 1)->texture, Texture_PageIndex(0));
    }
}

TEST_F(TexturePagesTest, AnUnreadablePageStillTakesItsSlot) {
    DataFileImage f = BuildFile(0);
    // The second page's data starts past the end of the file.
    const uint32_t records = f.txtr + 12;
    f.PutU32(records + 12, static_cast<uint32_t>(f.bytes.size()) + 100);
    ASSERT_TRUE(LoadList(f));
    ASSERT_TRUE(LoadPages(f));
    const int32_t page1 = Texture_PageIndex(1);
    EXPECT_TRUE(Texture_IsValid(page1));
    EXPECT_EQ(Texture_GetRecord(page1), nullptr);
    EXPECT_EQ(Texture_GetSlot(page1)->width, 0);
    // A page whose PNG is cut short by the end of the file reads nothing past it.
    DataFileImage g = BuildFile(0);
    g.bytes.resize(g.bytes.size() - 20);
    ASSERT_TRUE(LoadList(g));
    EXPECT_TRUE(Texture_LoadPages(g.bytes.data(), g.bytes.size(), g.txtr, static_cast<uint32_t>(g.bytes.size()) - g.txtr));
    EXPECT_EQ(Texture_GetRecord(Texture_PageIndex(1)), nullptr);
}

TEST_F(TexturePagesTest, DamagedListsAreRefusedAndChangeNothing) {
    DataFileImage f = BuildFile(0);
    ASSERT_TRUE(LoadList(f));
    TexturePageEntry* before = TPE_ListEntry(0);
    // A count larger than the chunk holds.
    DataFileImage bigCount = BuildFile(0);
    bigCount.PutU32(bigCount.tpag, 1000);
    EXPECT_FALSE(LoadList(bigCount));
    // An entry that runs past the end of the file.
    DataFileImage outside = BuildFile(0);
    outside.PutU32(outside.tpag + 4, static_cast<uint32_t>(outside.bytes.size()) - 10);
    EXPECT_FALSE(LoadList(outside));
    // A body outside the file.
    EXPECT_FALSE(TPE_LoadList(f.bytes.data(), f.bytes.size(), static_cast<uint32_t>(f.bytes.size()) - 2, 16));
    EXPECT_EQ(TPE_ListEntry(0), before);
    EXPECT_EQ(TPE_ListCount(), 3);
    // The TXTR list is checked the same way.
    const int32_t textures = g_TextureCount;
    DataFileImage badPages = BuildFile(0);
    badPages.PutU32(badPages.txtr, 0x40000000u);
    EXPECT_FALSE(LoadPages(badPages));
    EXPECT_EQ(g_TextureCount, textures);
}

}  // namespace KW_LOCAL
}  // namespace
