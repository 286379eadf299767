// Memory-held file handles.
#include "FileAreaFixture.h"
#include "storage/Buffer.h"
#include "storage/FileHandle.h"

namespace {
namespace KW_LOCAL {

using FileHandles = FileAreaTest;

// Checks file handles whose data sits in a memory buffer, filled from disk or from a given text.
// LoadSave_FGetSize answers the current position here, and LoadSave_FDataSize the number of bytes
// held. Writes change the buffer, and the write flag decides whether LoadSave_FClose puts it on
// disk.
std::string HandleBytes(BufferFileHandle* h) {
    return std::string(reinterpret_cast<const char*>(h->buffer->m_pData), size_t(LoadSave_FDataSize(h)));
}

// The file holds six bytes, three of them the byte order mark: "rt" starts behind it at 3, "rb" at
// 0 and "a" at 6. "w" drops the data, "rw" keeps it, and "b" alone opens nothing.
TEST_F(FileHandles, ModesDecideWhatIsLoadedAndWritten) {
    WriteDisk(m_Save + "/m.txt", "\xEF\xBB\xBF" "abc");
    const struct {
        const char* mode;
        bool opens;
        int64_t position;
        int64_t size;
        bool writes;
    } cases[] = {
        {"rt", true, 3, 6, false}, {"rb", true, 0, 6, false}, {"w", true, 0, 0, true},
        {"a", true, 6, 6, true},   {"rw", true, 0, 6, true},  {"b", false, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        BufferFileHandle* h = LoadSave_FOpen("m.txt", c.mode);
        ASSERT_EQ(h != nullptr, c.opens);
        if (h == nullptr) continue;
        EXPECT_EQ(LoadSave_FGetSize(h), c.position);
        EXPECT_EQ(LoadSave_FDataSize(h), c.size);
        EXPECT_EQ(h->write != 0, c.writes);
        // Otherwise closing the "w" case would empty the file and "a" would no longer start at 6.
        h->write = 0;  // leave the file as it is
        LoadSave_FClose(h);
    }
    EXPECT_EQ(LoadSave_FOpen("missing.txt", "r"), nullptr);
    BufferFileHandle* created = LoadSave_FOpen("missing.txt", "a");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(LoadSave_FClose(created));
    EXPECT_EQ(ReadDisk(m_Save + "/missing.txt"), "");
}

TEST_F(FileHandles, TextWritesTurnLoneLineFeedsIntoCrLf) {
    BufferFileHandle* h = LoadSave_FOpen("t.txt", "w");
    // The answer counts the bytes stored: three characters with one lone line feed make 4.
    EXPECT_EQ(LoadSave_FWriteText(h, "a\nb"), 4);
    EXPECT_EQ(LoadSave_FWriteText(h, "c\r\nd"), 4);
    EXPECT_EQ(LoadSave_FWriteText(h, "\n"), 2);
    EXPECT_EQ(LoadSave_FWriteText(h, ""), 0);
    EXPECT_EQ(HandleBytes(h), "a\r\nbc\r\nd\r\n");
    LoadSave_FClose(h);
}

TEST_F(FileHandles, ReadingNumbersStopsOnNonNumbers) {
    BufferFileHandle* h = LoadSave_FOpenFromText("  12.5e1,");
    double v = 0;
    // Skipped blanks are not counted: the answer is 6 but the position is 8. The next read fails
    // at the comma and stays there.
    EXPECT_EQ(LoadSave_FReadReal(h, &v), 6);
    EXPECT_EQ(v, 125);
    EXPECT_EQ(LoadSave_FGetSize(h), 8);
    EXPECT_EQ(LoadSave_FReadReal(h, &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(LoadSave_FGetSize(h), 8);
    LoadSave_FClose(h);

    // A number that runs to the very end of the data is read without looking past it.
    h = LoadSave_FOpenFromText("-7.25e-1");
    EXPECT_EQ(LoadSave_FReadReal(h, &v), 8);
    EXPECT_EQ(v, -0.725);
    LoadSave_FClose(h);
}

TEST_F(FileHandles, GetCharAtTheEndGivesTheEndMarker) {
    BufferFileHandle* h = LoadSave_FOpenFromText("z");
    EXPECT_EQ(LoadSave_FGetChar(h), 'z');
    EXPECT_EQ(LoadSave_FGetChar(h), 0xFF);
    EXPECT_EQ(LoadSave_FGetChar(h), 0xFF);
    // Reads past the end still move the position: one byte and two markers make 3.
    EXPECT_EQ(LoadSave_FGetSize(h), 3);
    EXPECT_TRUE(LoadSave_FEof(h));
    LoadSave_FClose(h);
}

TEST_F(FileHandles, SeekRules) {
    BufferFileHandle* h = LoadSave_FOpenFromText("0123456789");
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // 3 gives 10 - 3 = 7. Results below 0 become 0, and -1 from the end stops at 10. From the
    // start, 20 is accepted although it lies past the data, and the unknown origin 9 moves
    // nothing.
    EXPECT_EQ(LoadSave_FSeek(h, -5, 0), 0);
    EXPECT_EQ(LoadSave_FSeek(h, 4, 0), 4);
    EXPECT_EQ(LoadSave_FSeek(h, -10, 1), 0);
    EXPECT_EQ(LoadSave_FSeek(h, 3, 2), 7);
    EXPECT_EQ(LoadSave_FSeek(h, 50, 2), 0);
    EXPECT_EQ(LoadSave_FSeek(h, -1, 2), 10);
    EXPECT_EQ(LoadSave_FSeek(h, 20, 0), 20);
    EXPECT_EQ(LoadSave_FSeek(h, 1, 9), 20);
    char out[4];
    EXPECT_EQ(LoadSave_FRead(out, 1, 4, h), 0u);
    LoadSave_FClose(h);
}

TEST_F(FileHandles, ManySmallWritesGrowTheBlockGeometrically) {
    BufferFileHandle* h = LoadSave_FOpen("big.txt", "w");
    int reallocations = 0;
    const uint8_t* last = nullptr;
    for (int i = 0; i < 50000; ++i) {
        LoadSave_FWriteText(h, "1.23457e+008 ");
        // A changed address counts as a new block, the first one included; 650000 bytes must need
        // fewer than 40.
        if (h->buffer->m_pData != last) {
            ++reallocations;
            last = h->buffer->m_pData;
        }
    }
    EXPECT_EQ(LoadSave_FDataSize(h), 50000 * 13);
    EXPECT_LT(reallocations, 40);
    h->write = 0;
    LoadSave_FClose(h);
}

}  // namespace KW_LOCAL
}  // namespace
