// The in-memory stream and the inflation of compressed streams.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../files/FileAreaFixture.h"
#include "core/MemoryManager.h"
#include "storage/MemoryStream.h"

namespace {
namespace KW_LOCAL {

// ToHexText hands back heap text the caller must release with MEM_FREE, so the std::string copy is
// taken first. A null result counts as the empty text.
std::string Hex(CMemoryStream& s) {
    char* text = nullptr;
    s.ToHexText(&text);
    std::string result = text != nullptr ? text : "";
    MEM_FREE(text);
    return result;
}

// GetSize gives the allocated block, GetPosition the bytes written. After the first 4 bytes the
// block doubles only when the next write doesn't fit: the writes ending at 8, 12, 16 and 20 bytes
// see blocks of 8, 16, 16 and 32.
TEST(MemoryStream, IntegersGrowTheBlockByDoubling) {
    CMemoryStream s(0);
    s.WriteInt32(1);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    EXPECT_EQ(Hex(s), "01000000");
    const int64_t sizes[] = {8, 16, 16, 32};
    for (int64_t expected : sizes) {
        s.WriteInt32(-2);
        EXPECT_EQ(s.GetSize(), expected);
    }
    EXPECT_EQ(s.GetPosition(), 20);
    // The text covers the bytes up to the position, not the whole block: 20 bytes give 40 digits
    // although the block holds 32.
    EXPECT_EQ(Hex(s).size(), 40u);
    // Digits 8 to 15 are the second integer, -2, stored with its low byte first.
    EXPECT_EQ(Hex(s).substr(8, 8), "FEFFFFFF");
}

TEST(MemoryStream, ValuesReadBackAndReadsAtTheEndGiveZero) {
    CMemoryStream s(0);
    s.WriteInt32(-123456);
    s.WriteReal(0.1);
    s.WriteString("héllo");
    // A null text is written as a value of its own and must come back as null, with the position
    // ending where writing stopped.
    s.WriteString(nullptr);
    const int64_t end = s.GetPosition();
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), -123456);
    EXPECT_EQ(s.ReadReal(), 0.1);
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "héllo");
    MEM_FREE(text);
    // The pointer still holds the address just freed, so the null check below passes only if
    // ReadString stores a result in it.
    s.ReadString(&text);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(s.GetPosition(), end);
    // Origin 2 counts from the end of the block, which may lie beyond the last value written.
    s.Seek(0, 2);
    EXPECT_EQ(s.ReadInt32(), 0);
    EXPECT_EQ(s.ReadReal(), 0);
    EXPECT_EQ(s.GetPosition(), s.GetSize());
}

TEST(MemoryStream, ShortDataReadsAsZerosAndLengthsNeverOverrun) {
    CMemoryStream s(0);
    const uint8_t partial[] = {0x34, 0x12};
    s.WriteBytes(partial, 2);
    s.FreeData();
    // Two bytes are too few for an integer. The missing high bytes count as zero, so 34 12 reads
    // as 0x00001234.
    s.FromHexText("3412");
    EXPECT_EQ(s.ReadInt32(), 0x1234);
    // The first four bytes read as 0x7FFFFFFF. ReadString has to cut that length to the three
    // bytes left and end the text itself, because the data holds no terminator.
    s.FromHexText("FFFFFF7F616263");  // a length far beyond the three bytes that follow
    char* text = nullptr;
    s.ReadString(&text);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    MEM_FREE(text);
}

TEST(MemoryStream, HexTextInEitherCase) {
    CMemoryStream upper(0), lower(0);
    upper.FromHexText("00FFA0");
    lower.FromHexText("00ffa0");
    ASSERT_EQ(upper.GetSize(), 3);
    ASSERT_EQ(lower.GetSize(), 3);
    EXPECT_EQ(std::memcmp(upper.GetData(), lower.GetData(), 3), 0);
    EXPECT_EQ(upper.GetData()[2], 0xA0);
    EXPECT_EQ(upper.GetPosition(), 0);
    // FromHexText leaves the position at 0, and the hex text stops at the position, so the stream
    // is moved to its end first. The digits come out in upper case whichever case was read.
    upper.Seek(0, 2);
    EXPECT_EQ(Hex(upper), "00FFA0");
    CMemoryStream empty(0);
    EXPECT_EQ(Hex(empty), "");
}

// Origin 2 counts from the end (16 - 4 = 12), 1 from the current position (12 + 2 = 14) and 0 from
// the start. An unknown origin such as 7 leaves the position at 3.
TEST(MemoryStream, SeekOrigins) {
    CMemoryStream s(16);
    EXPECT_EQ(s.Seek(-4, 2), 12);
    EXPECT_EQ(s.Seek(2, 1), 14);
    EXPECT_EQ(s.Seek(3, 0), 3);
    EXPECT_EQ(s.Seek(100, 7), 3);
}

TEST(MemoryStream, CopyAndView) {
    CMemoryStream source(0);
    const char bytes[] = "0123456789";
    source.WriteBytes(bytes, 10);
    source.SetPosition(2);
    CMemoryStream view(0);
    // With true as the last argument the view points into the source's block instead of copying.
    // The source still moves on by the three bytes taken, from 2 to 5.
    EXPECT_EQ(view.CopyFrom(&source, 3, true), 3);
    EXPECT_EQ(view.GetSize(), 3);
    EXPECT_EQ(view.GetData(), source.GetData() + 2);
    EXPECT_EQ(source.GetPosition(), 5);
    view.FreeData();  // borrowed data stays with its owner

    CMemoryStream copy(0);
    // A count beyond the end is cut to what remains: from position 5 of 10 that is five bytes.
    // Reading them also shows that the source outlived the view's FreeData.
    EXPECT_EQ(copy.CopyFrom(&source, 100, false), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy.GetData()), 5), "56789");
    CMemoryStream whole(0);
    // A count of 0 means the whole source from its start. The source stands at its end here, yet
    // all ten bytes are copied.
    whole.CopyFrom(&source, 0, false);
    EXPECT_EQ(whole.GetPosition(), 10);
    EXPECT_EQ(source.GetPosition(), source.GetSize());
}

TEST(MemoryStream, SubstitutionIsAPermutation) {
    CMemoryStream s(256);
    for (int i = 0; i < 256; ++i) s.GetData()[i] = uint8_t(i);
    s.SubstituteBytes(0x1234, 0, 0);
    // 256 different inputs must reach 256 different outputs. If two bytes mapped to the same
    // value, some entry would stay false and the count would fall short.
    std::vector<bool> seen(256);
    for (int i = 0; i < 256; ++i) seen[s.GetData()[i]] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
    // A second stream with the same arguments must give the same bytes, so the mapping depends on
    // no state left over from the first call.
    CMemoryStream again(256);
    for (int i = 0; i < 256; ++i) again.GetData()[i] = uint8_t(i);
    again.SubstituteBytes(0x1234, 0, 0);
    EXPECT_EQ(std::memcmp(s.GetData(), again.GetData(), 256), 0);
}

// Bytes from Python's zlib.compress of a text, read through a pipe.
std::string PythonCompressed(const std::string& pythonExpression) {
    // The expression sits inside a double-quoted shell argument, so it must hold no double quote
    // and nothing the shell expands there. The callers use single-quoted Python literals.
    const std::string command = "python3 -c \"import sys,zlib; sys.stdout.buffer.write(zlib.compress(" +
                                pythonExpression + "))\"";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    // The exit status is dropped. A failed Python run shows up as empty output, which is why the
    // tests check the length before using the bytes.
    pclose(pipe);
    return out;
}

// Writes the layout ZDecompressStream reads: a four-byte count of compressed bytes, then the
// bytes.
void WriteLengthAndBytes(CMemoryStream& s, const std::string& bytes) {
    s.WriteInt32(static_cast<int32_t>(bytes.size()));
    s.WriteBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
}

class Inflation : public FileAreaTest {};

TEST_F(Inflation, InflatesWhatPythonCompressed) {
    // Larger than the 16384-byte windows, so the loop takes several rounds each way.
    const std::string compressed = PythonCompressed("bytes(range(256))*300+b'end'");
    ASSERT_FALSE(compressed.empty());
    CMemoryStream source(0);
    source.WriteInt32(77);  // something before the stream
    WriteLengthAndBytes(source, compressed);
    source.WriteInt32(99);  // and after it
    // Skips the 77, so the call starts at the length field.
    source.SetPosition(4);
    CMemoryStream* out = ZDecompressStream(&source);
    ASSERT_NE(out, nullptr);
    // The block may be larger than the 76803 bytes of data, hence the lower bound instead of an
    // exact size.
    ASSERT_EQ(out->GetSize() >= 256 * 300 + 3, true);
    EXPECT_EQ(out->GetPosition(), 0);
    for (int i = 0; i < 256 * 300; ++i) ASSERT_EQ(out->GetData()[i], uint8_t(i % 256)) << i;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out->GetData()) + 256 * 300, 3), "end");
    // The source must stand just behind the compressed bytes, or the 99 would not be read.
    EXPECT_EQ(source.ReadInt32(), 99);
    EXPECT_NE(Log().find("ZDecompressStream " + std::to_string(compressed.size()) + "\n"), std::string::npos);
    EXPECT_NE(Log().find("Done ZDecompressStream\n"), std::string::npos);
    delete out;
}

TEST_F(Inflation, DamagedOrShortStreamsGiveNull) {
    const std::string compressed = PythonCompressed("b'hello world'*50");
    // Ensures there are enough bytes for the half taken below and for the four copied into the
    // last stream.
    ASSERT_GT(compressed.size(), 8u);
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"Truncated", compressed.substr(0, compressed.size() / 2)},
        {"NotZlib", std::string(32, 'x')},
        {"Empty", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CMemoryStream source(0);
        WriteLengthAndBytes(source, c.bytes);
        source.SetPosition(0);
        EXPECT_EQ(ZDecompressStream(&source), nullptr);
    }
    CMemoryStream lying(0);
    // The length field says 1048576 bytes while only four follow.
    lying.WriteInt32(1 << 20);  // claims more than there is
    lying.WriteBytes(compressed.data(), 4);
    lying.SetPosition(0);
    EXPECT_EQ(ZDecompressStream(&lying), nullptr);
}

TEST_F(Inflation, LoadFileTakesTheSaveCopyFromAnOffset) {
    WriteDisk(m_Bundle + "/m.bin", "bundle data");
    WriteDisk(m_Save + "/m.bin", "save data");
    CMemoryStream s(0);
    // Offset 5 cuts "save data" to "data". The bundle copy would leave "e data", six bytes, so the
    // size alone tells the two files apart.
    s.LoadFile("m.bin", 5);
    ASSERT_EQ(s.GetSize(), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.GetData()), 4), "data");
    // Loading a file that does not exist drops the data of the previous load instead of keeping
    // it.
    s.LoadFile("absent.bin", 0);
    EXPECT_EQ(s.GetData(), nullptr);
    EXPECT_EQ(s.GetSize(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
