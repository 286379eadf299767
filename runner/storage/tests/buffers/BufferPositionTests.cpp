// The position under each buffer type: alignment, growing, wrapping, seeking, peek and poke
// at offsets, resizing and the block operations.
#include "BufferTestSupport.h"

namespace {
namespace KW_LOCAL {

TEST(BufferConstruction, AlignmentBecomesAPowerOfTwo) {
    // The expected values match a rule in which the alignment counts modulo 512 and is then
    // rounded up: 514 leaves 2, and 512 and 1024 leave 0, which gives 1 just as an alignment of 0
    // does.
    const int32_t cases[][2] = {{1, 1}, {0, 1}, {3, 4}, {4, 4}, {5, 8}, {300, 512}, {511, 512}, {512, 1}, {1024, 1},
                                {513, 1}, {514, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_EQ(Buffer_NormaliseAlignment(c[0]), c[1]);
        Buffer_Standard b(10, BUFFER_FIXED, c[0]);
        EXPECT_EQ(b.m_Alignment, c[1]);
        // The alignment holds for the memory address itself, not just for offsets into the buffer.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.m_pData) % uintptr_t(c[1]), 0u);
        EXPECT_EQ(b.m_Size, 10);
        // A new buffer counts its whole size as used, although nothing has been written yet.
        EXPECT_EQ(b.m_UsedSize, 10);
        EXPECT_EQ(BufferBytes(b), std::vector<uint8_t>(10, 0));
    }
}

TEST(BufferConstruction, DefaultIsAnEmptyGrowBuffer) {
    Buffer_Standard b;
    EXPECT_EQ(b.m_Size, 0);
    EXPECT_EQ(b.m_Type, BUFFER_GROW);
    EXPECT_EQ(b.m_Alignment, 1);
    EXPECT_TRUE(b.m_Owns);
}

TEST(BufferAlignment, WriteAtAnUnalignedPositionMovesToTheNextMultiple) {
    Buffer_Standard b(16, BUFFER_FIXED, 4);
    b.Seek(0, 3);
    // Position 3 is rounded up to 4 before the write, so the value takes bytes 4 to 7, lowest byte
    // first, and byte 3 stays zero.
    ASSERT_EQ(WriteReal(b, BUFFER_S32, 0x11223344), 0);
    EXPECT_EQ(b.m_Position, 8);
    EXPECT_EQ(BufferBytes(b, 3, 5), (std::vector<uint8_t>{0, 0x44, 0x33, 0x22, 0x11}));
    // Single bytes are aligned as well.
    b.Seek(0, 9);
    // 9 rounds up to 12, and the one byte ends at 13.
    WriteReal(b, BUFFER_U8, 1);
    EXPECT_EQ(b.m_Position, 13);
}

TEST(BufferAlignment, FailedWriteKeepsTheAlignedPosition) {
    Buffer_Standard b(10, BUFFER_FIXED, 4);
    b.Seek(0, 6);
    // 6 is rounded up to 8, and four bytes from there would end at 12, past the size of 10. The
    // refusal comes after the rounding, so the position is not put back to 6.
    EXPECT_EQ(WriteReal(b, BUFFER_S32, 1), -2);
    EXPECT_EQ(b.m_Position, 8);
    EXPECT_EQ(BufferBytes(b), std::vector<uint8_t>(10, 0));
}

TEST(BufferFixed, NothingMovesPastTheEnd) {
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    b.Seek(0, 8);
    // Two of the four bytes would still fit, but a typed write is all or nothing.
    EXPECT_EQ(WriteReal(b, BUFFER_S32, -1), -2);
    EXPECT_EQ(BufferBytes(b), std::vector<uint8_t>(10, 0));
    b.Seek(0, 9);
    ReadOutcome r = ReadReal(b, BUFFER_U16);
    EXPECT_EQ(r.code, -1);
    // A failed read reports twice: the code is -1, and the value holds -3 in place of data.
    EXPECT_EQ(r.value, -3);
    b.Seek(0, 10);
    EXPECT_EQ(ReadReal(b, BUFFER_U8).value, -3);
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 1), -2);
}

TEST(BufferFixed, VertexBufferTypeBehavesAsFixed) {
    Buffer_Standard b(4, BUFFER_VBUFFER, 1);
    EXPECT_EQ(WriteReal(b, BUFFER_S32, 1), 0);
    // The first write filled all four bytes. A grow buffer would double here; this type refuses
    // and keeps its size.
    EXPECT_EQ(WriteReal(b, BUFFER_U8, 1), -2);
    EXPECT_EQ(b.m_Size, 4);
}

TEST(BufferGrow, DoublesUntilTheValueFits) {
    Buffer_Standard b(10, BUFFER_GROW, 1);
    b.Seek(0, 10);
    ASSERT_EQ(WriteReal(b, BUFFER_S32, 7), 0);
    // The value ends at 14, so one doubling from 10 is enough. The size runs ahead of the used
    // size, which stops at the last byte written.
    EXPECT_EQ(b.m_Size, 20);
    EXPECT_EQ(b.m_Position, 14);
    EXPECT_EQ(b.m_UsedSize, 14);
    EXPECT_EQ(PeekReal(b, 10, BUFFER_S32), 7);

    Buffer_Standard t(10, BUFFER_GROW, 1);
    TextValue text("abcdefghijklmnopqrstuvwxy");  // 25 characters and the terminator
    ASSERT_EQ(t.Write(BUFFER_STRING, &text.value), 0);
    // 26 bytes fit neither 10 nor 20, so the size doubles twice.
    EXPECT_EQ(t.m_Size, 40);
    EXPECT_EQ(t.m_Position, 26);
}

TEST(BufferGrow, GrowKeepsTheContentsAndZeroesTheNewBytes) {
    Buffer_Standard b(4, BUFFER_GROW, 1);
    SetBytes(b, {1, 2, 3, 4});
    b.Seek(0, 4);
    WriteReal(b, BUFFER_U8, 5);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0, 0, 0}));
}

TEST(BufferGrow, AnEmptyGrowBufferGrowsEnoughForTheValue) {
    Buffer_Standard empty;
    ASSERT_EQ(WriteReal(empty, BUFFER_F64, 2.5), 0);
    // Doubling a size of 0 gives 0 again, so growth needs another start here. The check asks for
    // enough room and leaves the exact size open.
    EXPECT_GE(empty.m_Size, 8);
    EXPECT_EQ(PeekReal(empty, 0, BUFFER_F64), 2.5);

    Buffer_Standard shrunk(8, BUFFER_GROW, 1);
    shrunk.Resize(0);
    ASSERT_EQ(WriteReal(shrunk, BUFFER_U8, 9), 0);
    EXPECT_GE(shrunk.m_Size, 1);
    EXPECT_EQ(PeekReal(shrunk, 0, BUFFER_U8), 9);
}

TEST(BufferWrap, MultiByteValuesWrapAndKeepTheAlignmentPhase) {
    Buffer_Standard b(10, BUFFER_WRAP, 4);
    b.Seek(0, 8);
    ASSERT_EQ(WriteReal(b, BUFFER_S32, 0x04030201), 0);
    // The write starts at 8, puts 1 and 2 in the last two bytes and goes on with 3 and 4 at offset
    // 0.
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{3, 4, 0, 0, 0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(b.m_Position, 2);
    // Passing the end adds the size modulo the alignment to the phase, 10 % 4 = 2. Position plus
    // phase gives the alignment along the stream: 2 + 2 = 4 is a multiple of 4, so no padding is
    // due. Without the phase, position 2 would be rounded up to 4.
    EXPECT_EQ(b.m_WrapPhase, 2);
    // The next value is aligned along the stream, so it starts at 2 as well.
    ASSERT_EQ(WriteReal(b, BUFFER_S32, 0x08070605), 0);
    EXPECT_EQ(BufferBytes(b, 2, 4), (std::vector<uint8_t>{5, 6, 7, 8}));
    EXPECT_EQ(b.m_Position, 6);
}

TEST(BufferWrap, ReadsWrapTheSameWay) {
    Buffer_Standard b(10, BUFFER_WRAP, 4);
    SetBytes(b, {3, 4, 0, 0, 0, 0, 0, 0, 1, 2});
    b.Seek(0, 8);
    ReadOutcome r = ReadReal(b, BUFFER_S32);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.value, 0x04030201);
    EXPECT_EQ(b.m_Position, 2);
    EXPECT_EQ(b.m_WrapPhase, 2);
}

TEST(BufferWrap, SingleByteMayLeaveThePositionAtTheSize) {
    Buffer_Standard b(4, BUFFER_WRAP, 1);
    b.Seek(0, 3);
    WriteReal(b, BUFFER_U8, 1);
    // A one-byte write that ends exactly at the size does not wrap at once; the next write does,
    // and lands on byte 0.
    EXPECT_EQ(b.m_Position, 4);
    WriteReal(b, BUFFER_U8, 2);
    EXPECT_EQ(b.m_Position, 1);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{2, 0, 0, 1}));
}

TEST(BufferSeek, ModesFromTheStartRelativeAndTheEnd) {
    struct Case {
        int32_t type, start, mode, offset, expected;
    };
    // Mode 2 counts back from the end, 10 - 3 = 7, and is held between 0 and 10. Modes 0 and 1
    // stop at 0 but may pass the end of a fixed buffer, 5 + 20 = 25. On a wrap buffer a relative
    // move is taken modulo the size, so 5 - 27 = -22 becomes 8. Mode 9 leaves the position at 4.
    const Case cases[] = {
        {BUFFER_FIXED, 0, 2, 3, 7},    {BUFFER_FIXED, 0, 2, 20, 0},  {BUFFER_FIXED, 0, 2, -4, 10},
        {BUFFER_FIXED, 5, 0, -5, 0},   {BUFFER_FIXED, 0, 0, 50, 50}, {BUFFER_FIXED, 5, 1, -9, 0},
        {BUFFER_FIXED, 5, 1, 20, 25},  {BUFFER_WRAP, 5, 1, 7, 2},    {BUFFER_WRAP, 5, 1, -7, 8},
        {BUFFER_WRAP, 5, 1, -27, 8},   {BUFFER_FIXED, 4, 9, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.start << " " << c.mode << " " << c.offset);
        Buffer_Standard b(10, c.type, 1);
        b.Seek(0, c.start);
        EXPECT_EQ(b.Seek(c.mode, c.offset), c.expected);
        EXPECT_EQ(b.m_Position, c.expected);
    }
}

TEST(BufferSeek, WrapPhaseFollowsRelativeSeeks) {
    Buffer_Standard b(10, BUFFER_WRAP, 4);
    b.Seek(0, 8);
    EXPECT_EQ(b.Seek(1, 4), 2);
    EXPECT_EQ(b.m_WrapPhase, 2);
    // Going back across the start takes the lap's 2 off the phase again.
    EXPECT_EQ(b.Seek(1, -4), 8);
    EXPECT_EQ(b.m_WrapPhase, 0);
    // 8 + 30 = 38 is three laps and 8, so the position comes out the same while the phase moves
    // on.
    b.Seek(1, 30);
    EXPECT_EQ(b.m_Position, 8);
    EXPECT_EQ(b.m_WrapPhase, (0 + 3 * 10) % 4);
    b.Seek(0, 3);
    EXPECT_EQ(b.m_WrapPhase, 0);
}

TEST(BufferSeek, PastTheEndOfAFixedBufferReadsOutside) {
    Buffer_Standard b(10, BUFFER_FIXED, 1);
    b.Seek(0, 50);
    // The seek itself is accepted; the error shows up at the access.
    EXPECT_EQ(ReadReal(b, BUFFER_U8).value, -3);
    Buffer_Standard g(10, BUFFER_GROW, 1);
    g.Seek(0, 50);
    EXPECT_EQ(WriteReal(g, BUFFER_U8, 1), 0);
    // The byte at 50 needs a size of 51, reached by 10, 20, 40, 80.
    EXPECT_EQ(g.m_Size, 80);
}

TEST(BufferPeekPoke, OffsetsUnderEachType) {
    Buffer_Standard fixed(10, BUFFER_FIXED, 1);
    SetBytes(fixed, {0, 0, 0, 0, 0, 0, 0, 0, 1, 2});
    // Only two bytes are left at 8, so the four-byte peek gives 0 rather than a partial value.
    EXPECT_EQ(PeekReal(fixed, 8, BUFFER_S32), 0);
    EXPECT_EQ(PeekReal(fixed, 8, BUFFER_U16), 0x0201);
    EXPECT_EQ(PeekReal(fixed, -1, BUFFER_U8), 0);

    Buffer_Standard wrap(10, BUFFER_WRAP, 4);
    SetBytes(wrap, {3, 4, 0, 0, 0, 0, 0, 0, 1, 2});
    EXPECT_EQ(PeekReal(wrap, 8, BUFFER_S32), 0x04030201);
    // 18 % 10 = 8, the same place as the peek before.
    EXPECT_EQ(PeekReal(wrap, 18, BUFFER_S32), 0x04030201);
    EXPECT_EQ(wrap.m_Position, 0);

    DynValue v = RealValue(0x0a0b0c0d);
    wrap.Poke(28, BUFFER_S32, &v);
    // 28 % 10 = 8, so the low two bytes land on 8 and 9 and the high two on 0 and 1.
    EXPECT_EQ(BufferBytes(wrap), (std::vector<uint8_t>{0x0b, 0x0a, 0, 0, 0, 0, 0, 0, 0x0d, 0x0c}));
    fixed.Poke(8, BUFFER_S32, &v);
    EXPECT_EQ(BufferBytes(fixed, 8, 2), (std::vector<uint8_t>{1, 2}));
    fixed.Poke(-1, BUFFER_U8, &v);
    fixed.Poke(0, BUFFER_U64, &v);
    fixed.Poke(0, BUFFER_F16, &v);
    EXPECT_EQ(BufferBytes(fixed, 0, 8), std::vector<uint8_t>(8, 0));
    // 6 + 4 = 10 ends exactly at the size, so this is the last offset where four bytes fit.
    fixed.Poke(6, BUFFER_S32, &v);
    EXPECT_EQ(BufferBytes(fixed, 6, 4), (std::vector<uint8_t>{0x0d, 0x0c, 0x0b, 0x0a}));
    EXPECT_EQ(fixed.m_Position, 0);
}

TEST(BufferPeekPoke, PeekLeavesTypesItCannotDecodeAtZero) {
    Buffer_Standard b(16, BUFFER_FIXED, 1);
    SetBytes(b, std::vector<uint8_t>(16, 0x41));
    // With every byte at 0x41 a real decode would not come out as 0, so a 0 shows that nothing was
    // decoded.
    for (int32_t type : {BUFFER_F16, BUFFER_STRING, BUFFER_U64, BUFFER_TEXT}) EXPECT_EQ(PeekReal(b, 0, type), 0);
}

TEST(BufferResize, KeepsBytesAndResetsAPositionBeyondTheEnd) {
    Buffer_Standard b(10, BUFFER_WRAP, 4);
    SetBytes(b, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    b.Seek(0, 8);
    WriteReal(b, BUFFER_S32, 0);
    ASSERT_EQ(b.m_WrapPhase, 2);
    // The wrapped write left the position at 2, so this moves it to 7: inside the old size of 10
    // but beyond the new size of 6.
    b.Seek(1, 5);
    EXPECT_EQ(b.Resize(6), 6);
    EXPECT_EQ(b.m_Position, 0);
    EXPECT_EQ(b.m_WrapPhase, 0);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{0, 0, 3, 4, 5, 6}));
    b.Resize(8);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{0, 0, 3, 4, 5, 6, 0, 0}));
    // Shrinking cut the used size to 6; growing again adds zero bytes but does not count them as
    // used.
    EXPECT_EQ(b.m_UsedSize, 6);
    // A negative size is refused.
    EXPECT_EQ(b.Resize(-1), 6);
    EXPECT_EQ(b.m_Size, 8);
}

TEST(BufferBlocks, WriteBlockUnderEachType) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard grow(4, BUFFER_GROW, 1);
    grow.Seek(0, 2);
    EXPECT_EQ(grow.WriteBlock(bytes, 1, 6), 6);
    EXPECT_EQ(grow.m_Size, 8);  // exactly what is needed, no doubling
    EXPECT_EQ(grow.m_Position, 8);

    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    fixed.Seek(0, 2);
    // Unlike a typed write, a block is clipped: two of the six bytes fit, and the answer counts
    // bytes, not elements of size 2.
    EXPECT_EQ(fixed.WriteBlock(bytes, 2, 3), 2);
    EXPECT_EQ(BufferBytes(fixed), (std::vector<uint8_t>{0, 0, 1, 2}));
    EXPECT_EQ(fixed.WriteBlock(bytes, 1, 1), 0);
    EXPECT_EQ(fixed.WriteBlock(nullptr, 1, 1), 0);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    wrap.Seek(0, 2);
    EXPECT_EQ(wrap.WriteBlock(bytes, 1, 6), 6);
    EXPECT_EQ(BufferBytes(wrap), (std::vector<uint8_t>{3, 4, 5, 6}));
    // (2 + 6) % 4 = 0: a block that ends at the size wraps at once, unlike a one-byte write.
    EXPECT_EQ(wrap.m_Position, 0);
}

TEST(BufferBlocks, ReadBlockUnderEachType) {
    Buffer_Standard fixed(4, BUFFER_FIXED, 1);
    SetBytes(fixed, {1, 2, 3, 4});
    uint8_t out[8] = {};
    fixed.Seek(0, 1);
    EXPECT_EQ(fixed.ReadBlock(out, 1, 8), 3);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 4);
    EXPECT_EQ(fixed.ReadBlock(out, 1, 1), 0);

    Buffer_Standard wrap(4, BUFFER_WRAP, 1);
    SetBytes(wrap, {1, 2, 3, 4});
    wrap.Seek(0, 3);
    EXPECT_EQ(wrap.ReadBlock(out, 1, 6), 6);
    // The read goes round more than once, and (3 + 6) % 4 = 1 is where it stops.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{4, 1, 2, 3, 4, 1}));
    EXPECT_EQ(wrap.m_Position, 1);
}

}  // namespace KW_LOCAL
}  // namespace
