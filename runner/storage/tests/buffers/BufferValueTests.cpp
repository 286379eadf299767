// Typed writes and reads: what each value type stores and reads back, the text types, and
// the fast buffer's byte-only slots.
#include <cmath>
#include <limits>

#include "BufferTestSupport.h"
#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

// Writes known values into small buffers and checks the return code, the raw bytes and the
// position, then seeks back and reads the value again. The seek matters because reads and writes
// share m_Position. Numeric types are driven by a table of ValueCase rows. Text types and
// Buffer_Fast have separate tests, since a text's size depends on its content and the fast buffer
// takes single bytes alone.
struct ValueCase {
    const char* name;
    int32_t type;
    double written;
    std::vector<uint8_t> stored;
    double readBack;
};

std::vector<uint8_t> BytesOf(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

TEST(BufferValues, EachTypeStoresLittleEndianAndReadsBack) {
    // 0.1 has no exact binary form and its single differs from its double, so the f32 row expects
    // the single widened back to double, not 0.1 itself.
    const float f = 0.1f;
    const double half = 1.5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Small unsigned types wrap: 300 - 256 = 44 and 65537 - 65536 = 1. Signed 32 bits do not:
    // 3000000000 would wrap to -1294967296, but the row expects the smallest value, bytes 0, 0, 0,
    // 0x80. NaN becomes 0 in the integer types tried here, and a bool is true above 0.5, not at
    // it.
    const ValueCase cases[] = {
        {"u8 of 300 keeps the low byte", BUFFER_U8, 300, {44}, 44},
        {"u8 of -1", BUFFER_U8, -1, {255}, 255},
        {"u8 truncates toward zero", BUFFER_U8, 7.9, {7}, 7},
        {"u8 of NaN", BUFFER_U8, nan, {0}, 0},
        {"s8 of -1", BUFFER_S8, -1, {0xff}, -1},
        {"s8 of 200", BUFFER_S8, 200, {200}, -56},
        {"u16 of 65537", BUFFER_U16, 65537, {1, 0}, 1},
        {"s16 of -2", BUFFER_S16, -2, {0xfe, 0xff}, -2},
        {"u32 of 4294967295", BUFFER_U32, 4294967295.0, {0xff, 0xff, 0xff, 0xff}, 4294967295.0},
        {"u32 of -1", BUFFER_U32, -1, {0xff, 0xff, 0xff, 0xff}, 4294967295.0},
        {"u32 of NaN", BUFFER_U32, nan, {0, 0, 0, 0}, 0},
        {"s32 of 3000000000", BUFFER_S32, 3000000000.0, {0, 0, 0, 0x80}, -2147483648.0},
        {"s32 of -5.9", BUFFER_S32, -5.9, {0xfb, 0xff, 0xff, 0xff}, -5},
        {"s32 of 0x01020304", BUFFER_S32, 0x01020304, {4, 3, 2, 1}, 0x01020304},
        {"f32 of 0.1", BUFFER_F32, 0.1, BytesOf(&f, 4), static_cast<double>(f)},
        {"f64 of 1.5", BUFFER_F64, 1.5, BytesOf(&half, 8), 1.5},
        {"bool of 0.5", BUFFER_BOOL, 0.5, {0}, 0},
        {"bool of 0.51", BUFFER_BOOL, 0.51, {1}, 1},
        {"bool of 7", BUFFER_BOOL, 7, {1}, 1},
        {"u64 of 1.5 keeps the payload", BUFFER_U64, 1.5, BytesOf(&half, 8), 1.5},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard b(16, BUFFER_FIXED, 1);
        ASSERT_EQ(WriteReal(b, c.type, c.written), 0);
        // The position moves by exactly the stored size, since alignment 1 adds no padding.
        EXPECT_EQ(b.m_Position, static_cast<int32_t>(c.stored.size()));
        EXPECT_EQ(BufferBytes(b, 0, static_cast<int32_t>(c.stored.size())), c.stored);
        b.Seek(0, 0);
        ReadOutcome r = ReadReal(b, c.type);
        EXPECT_EQ(r.code, 0);
        // Exact comparison works even for the NaN rows, because their expected result is 0 and not
        // NaN.
        EXPECT_EQ(r.value, c.readBack);
    }
}

TEST(BufferValues, ByteWrittenAsU8ReadsAsSignedWithS8) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    WriteReal(b, BUFFER_U8, -1);
    b.Seek(0, 0);
    EXPECT_EQ(ReadReal(b, BUFFER_U8).value, 255);
    b.Seek(0, 0);
    EXPECT_EQ(ReadReal(b, BUFFER_S8).value, -1);
}

// The two directions fail differently. The write returns -1 and leaves both the bytes and the
// position alone, while the read returns -1, yields 0 and still steps over the type's 2 bytes.
TEST(BufferValues, HalfFloatIsNeitherWrittenNorDecoded) {
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    SetBytes(b, {9, 9, 9, 9});
    EXPECT_EQ(WriteReal(b, BUFFER_F16, 1.0), -1);
    EXPECT_EQ(b.m_Position, 0);
    EXPECT_EQ(BufferBytes(b, 0, 2), (std::vector<uint8_t>{9, 9}));
    ReadOutcome r = ReadReal(b, BUFFER_F16);
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(b.m_Position, 2);
    EXPECT_EQ(PeekReal(b, 0, BUFFER_F16), 0);
}

TEST(BufferValues, UnknownTypesAreRefused) {
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    // 14 is the first number past the table of sizes below, and 0 and -1 cover the lower edge.
    // Refused reads and writes leave the position at 0, because the size of these types is 0.
    for (int32_t type : {0, 14, -1, 1000}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(WriteReal(b, type, 1), -1);
        EXPECT_EQ(ReadReal(b, type).code, -1);
        EXPECT_EQ(Buffer_SizeOfType(type), 0);
    }
    EXPECT_EQ(b.m_Position, 0);
}

TEST(BufferValues, SizeOfEachType) {
    // The index is the type number. A 0 means that no fixed size is reported, the same answer that
    // numbers outside the table get.
    const int32_t expected[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
    for (int32_t type = 0; type < 14; ++type) EXPECT_EQ(Buffer_SizeOfType(type), expected[type]) << type;
}

TEST(BufferTexts, StringWritesItsTerminatorAndTextDoesNot) {
    Buffer_Standard b(16, BUFFER_FIXED, 1);
    // The 0xee fill makes untouched bytes visible: index 5 must still hold it after the text
    // write, which a stray terminator would have turned into 0.
    SetBytes(b, std::vector<uint8_t>(16, 0xee));
    TextValue hi("hi");
    EXPECT_EQ(b.Write(BUFFER_STRING, &hi.value), 0);
    EXPECT_EQ(b.m_Position, 3);
    EXPECT_EQ(b.Write(BUFFER_TEXT, &hi.value), 0);
    EXPECT_EQ(b.m_Position, 5);
    EXPECT_EQ(BufferBytes(b, 0, 6), (std::vector<uint8_t>{'h', 'i', 0, 'h', 'i', 0xee}));
}

TEST(BufferTexts, TextTypesNeedAText) {
    Buffer_Standard b(16, BUFFER_FIXED, 1);
    EXPECT_EQ(WriteReal(b, BUFFER_STRING, 5), -1);
    EXPECT_EQ(WriteReal(b, BUFFER_TEXT, 5), -1);
    EXPECT_EQ(b.m_Position, 0);
}

TEST(BufferTexts, ReadStopsAtTheTerminatorAndSkipsIt) {
    Buffer_Standard b(16, BUFFER_FIXED, 1);
    TextValue text("abc");
    b.Write(BUFFER_STRING, &text.value);
    b.Write(BUFFER_STRING, &text.value);
    b.Seek(0, 0);
    // Both types read the same way: four bytes consumed for \"abc\", three letters and the
    // terminator, so two reads end at 8.
    for (int32_t type : {BUFFER_STRING, BUFFER_TEXT}) {
        ResultValue r;
        EXPECT_EQ(b.Read(type, &r.value), 0);
        EXPECT_EQ(r.value.Kind(), VALUE_STRING);
        EXPECT_EQ(r.Text(), "abc");
    }
    EXPECT_EQ(b.m_Position, 8);
}

// The block is filled to its last byte, so no terminator stops the read and the used size has to.
// The position still counts the terminator that was not there: 8 letters + 1 = 9, one past the
// end.
TEST(BufferTexts, ReadWithoutTerminatorEndsAtTheUsedSize) {
    uint8_t* block = static_cast<uint8_t*>(MEM_ALLOC(8));
    std::memcpy(block, "abcdefgh", 8);
    Buffer_Standard b(block, 8, BUFFER_FIXED, 1, true);
    ResultValue r;
    EXPECT_EQ(b.Read(BUFFER_STRING, &r.value), 0);
    EXPECT_EQ(r.Text(), "abcdefgh");
    EXPECT_EQ(b.m_Position, 9);
}

TEST(BufferTexts, WriteStringAndReadStringRoundTrip) {
    // Starting from one byte, the buffer has to grow during the first write already.
    Buffer_Standard b(1, BUFFER_GROW, 1);
    EXPECT_EQ(b.WriteString("first"), 0);
    EXPECT_EQ(b.WriteString(""), 0);
    EXPECT_EQ(b.WriteString(nullptr), 0);
    EXPECT_EQ(b.WriteString("last"), 0);
    b.Seek(0, 0);
    // A null pointer is stored as the one-byte text 0x04, so it comes back distinct from the empty
    // text before it.
    const char* expected[] = {"first", "", "\x04", "last"};
    for (const char* e : expected) {
        char* text = b.ReadString();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, e);
        // ReadString hands over a block that the caller must release with MEM_FREE.
        MEM_FREE(text);
    }
    // Past the end nothing is read.
    Buffer_Standard fixed(2, BUFFER_FIXED, 1);
    fixed.Seek(0, 2);
    EXPECT_EQ(fixed.ReadString(), nullptr);
}

TEST(BufferFast, OnlyBytesInsideTheBuffer) {
    Buffer_Fast b(4, 8);
    // Two refusals are told apart: -4 for a type that is not a single byte, -2 for a byte outside
    // the buffer. The failed calls do not move the position, so the four writes that follow still
    // fill indexes 0 to 3.
    EXPECT_EQ(WriteReal(b, BUFFER_S32, 1), -4);
    EXPECT_EQ(ReadReal(b, BUFFER_S32).code, -4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(WriteReal(b, BUFFER_U8, 250 + i), 0);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 1), -2);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{250, 251, 252, 253}));
    ReadOutcome atEnd = ReadReal(b, BUFFER_U8);
    EXPECT_EQ(atEnd.code, -2);
    EXPECT_EQ(atEnd.value, 0);
    b.Seek(0, 1);
    EXPECT_EQ(ReadReal(b, BUFFER_U8).value, 251);
    EXPECT_EQ(b.m_Position, 2);

    DynValue seven = RealValue(7);
    b.Poke(3, BUFFER_U8, &seven);
    // Index 3 is the last byte and 4 the first one outside. Peek has no code checked here: a
    // position outside the buffer or a wider type shows up as the value 0.
    EXPECT_EQ(PeekReal(b, 3, BUFFER_U8), 7);
    EXPECT_EQ(PeekReal(b, 4, BUFFER_U8), 0);
    EXPECT_EQ(PeekReal(b, -1, BUFFER_U8), 0);
    EXPECT_EQ(PeekReal(b, 0, BUFFER_U16), 0);
}

}  // namespace KW_LOCAL
}  // namespace
