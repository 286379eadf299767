// Range operations: copies with wrap-around, fills, digests of a range and base64.
#include <algorithm>

#include "BufferTestSupport.h"
#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

std::vector<uint8_t> Counting(int n, uint8_t first = 0) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    // The cast keeps the low eight bits, so a long run would start again at 0 after 255.
    for (int i = 0; i < n; ++i) v[size_t(i)] = static_cast<uint8_t>(first + i);
    return v;
}

// Takes ownership of the text and frees it after copying. A null result becomes "<null>", so a
// comparison can tell it from an empty text.
std::string TakeText(char* text) {
    std::string s = text ? text : "<null>";
    MEM_FREE(text);
    return s;
}

TEST(BufferCopy, FromAWrapSourceIntoAFixedBuffer) {
    Buffer_Standard source(10, BUFFER_WRAP, 1);
    SetBytes(source, Counting(10));
    Buffer_Standard dest(10, BUFFER_FIXED, 1);
    source.Copy(8, 6, &dest, 0);
    EXPECT_EQ(BufferBytes(dest, 0, 6), (std::vector<uint8_t>{8, 9, 0, 1, 2, 3}));
}

TEST(BufferCopy, DestinationTypeDecidesWhatHappensAtItsEnd) {
    const std::vector<uint8_t> source = Counting(6, 1);
    Buffer_Standard fixed(10, BUFFER_FIXED, 1);
    // The last three flags are, in order: the destination may grow, the destination wraps, the
    // source wraps. The answer is the destination offset after the last byte, here 7 + 3 = 10
    // because only three bytes fit.
    EXPECT_EQ(Buffer_CopyWrapped(&fixed, source.data(), 6, 0, 6, 7, false, false, false), 10);
    EXPECT_EQ(BufferBytes(fixed, 7, 3), (std::vector<uint8_t>{1, 2, 3}));

    Buffer_Standard grow(10, BUFFER_GROW, 1);
    EXPECT_EQ(Buffer_CopyWrapped(&grow, source.data(), 6, 0, 6, 7, true, false, false), 13);
    // A copy grows to exactly 7 + 6 = 13, without the doubling that a typed write uses.
    EXPECT_EQ(grow.m_Size, 13);
    EXPECT_EQ(BufferBytes(grow, 7, 6), source);

    Buffer_Standard wrap(10, BUFFER_WRAP, 1);
    // 7 + 6 = 13 is 3 modulo the size of 10.
    EXPECT_EQ(Buffer_CopyWrapped(&wrap, source.data(), 6, 0, 6, 7, false, true, false), 3);
    EXPECT_EQ(BufferBytes(wrap), (std::vector<uint8_t>{4, 5, 6, 0, 0, 0, 0, 1, 2, 3}));
}

TEST(BufferCopy, SourceOffsetsAreClampedOrWrapped) {
    const std::vector<uint8_t> source = Counting(5, 10);
    Buffer_Standard dest(8, BUFFER_FIXED, 1);
    // Past the end of a source that does not wrap: only its last byte.
    EXPECT_EQ(Buffer_CopyWrapped(&dest, source.data(), 5, 9, -1, 0, false, false, false), 1);
    // Offset 9 is clamped to 4, the last of the five bytes, which holds 10 + 4.
    EXPECT_EQ(dest.m_pData[0], 14);
    // A negative offset starts at 0.
    EXPECT_EQ(Buffer_CopyWrapped(&dest, source.data(), 5, -3, 2, 0, false, false, false), 2);
    EXPECT_EQ(BufferBytes(dest, 0, 2), (std::vector<uint8_t>{10, 11}));
    // A wrapping source takes the offset modulo its length and goes on at its start as often as
    // the count asks: pieces of 1, 5 and 2 bytes, the last ending at the destination's end, so
    // the offset after it is 8 modulo 8.
    EXPECT_EQ(Buffer_CopyWrapped(&dest, source.data(), 5, -1, 8, 0, false, false, true), 0);
    EXPECT_EQ(BufferBytes(dest), (std::vector<uint8_t>{14, 10, 11, 12, 13, 14, 10, 11}));
}

// The copy as its steps read, one byte at a time: the source offset brought into range (a source
// that does not wrap clamps it and clips the count), the destination's offset likewise, and
// then byte after byte, each side going on at its start when it passes its end. Answers the
// destination offset after the last byte (modulo the destination's size on a wrapping copy),
// or -1. Counts here stay small enough to walk.
struct CopyModel {
    std::vector<uint8_t> dest;
    // The end of the highest byte written so far, to be compared with the buffer's m_UsedSize.
    int64_t used;
    int64_t answer;
};

// The destination is taken by value, so the caller's bytes stay as they were and the result
// travels back in the model. The source must not be empty, since its length is used as a divisor
// and as the upper bound of the clamp.
CopyModel ModelCopy(const std::vector<uint8_t>& source, bool sourceWraps, int64_t sourceOffset, int64_t count,
                    std::vector<uint8_t> dest, int64_t used, int32_t destType, int64_t destOffset) {
    const int64_t length = static_cast<int64_t>(source.size());
    // An empty destination grows whatever its type is. Growing is tested before wrapping below,
    // because a size of 0 could not serve as a modulus.
    const bool grow = destType == BUFFER_GROW || dest.empty();
    const bool destWraps = destType == BUFFER_WRAP;
    int64_t n = count < 0 ? length : count;
    bool wrapping = false;
    if (sourceWraps) {
        // The remainder of a negative number is negative or zero in C++, so the length is added
        // before the second modulo: -3 with a length of 16 gives 13.
        sourceOffset = ((sourceOffset % length) + length) % length;
        // The flag concerns the destination's offset too. Once the source passes its end, the
        // answer is taken modulo the destination's size even if the destination itself does not
        // wrap, so a copy that ends exactly at the end answers 0 and not the size.
        wrapping = sourceOffset + n > length;
    } else {
        // Clamping comes before clipping: the count is cut to what is left from the clamped
        // offset, so an offset past the end still yields one byte.
        sourceOffset = std::clamp<int64_t>(sourceOffset, 0, length - 1);
        n = std::min(n, length - sourceOffset);
    }
    if (grow) {
        destOffset = std::max<int64_t>(destOffset, 0);
        // Bytes between the old end and the offset are filled with zero. An empty destination with
        // offset 2 and 33 bytes to copy becomes 35 long, the first two of them zero.
        if (destOffset + n > static_cast<int64_t>(dest.size())) dest.resize(size_t(destOffset + n), 0);
    } else if (destWraps) {
        const int64_t size = static_cast<int64_t>(dest.size());
        destOffset = ((destOffset % size) + size) % size;
        // The comparison is strict, so a copy that just reaches the end does not wrap on its own
        // account and answers the size, not 0.
        wrapping = wrapping || destOffset + n > size;
    } else {
        // An offset at or past the end leaves bytes and used size untouched. This is the model's
        // only -1.
        if (destOffset >= static_cast<int64_t>(dest.size())) return {dest, used, -1};
        destOffset = std::max<int64_t>(destOffset, 0);
        n = std::min(n, static_cast<int64_t>(dest.size()) - destOffset);
    }
    // Taken after any growth, because the loop uses it both as modulus and as the cap on the used
    // size.
    const int64_t size = static_cast<int64_t>(dest.size());
    for (int64_t k = 0; k < n; ++k) {
        dest[size_t(destOffset)] = source[size_t(sourceOffset)];
        used = std::min(std::max(used, destOffset + 1), size);
        destOffset = wrapping ? (destOffset + 1) % size : destOffset + 1;
        // A source that does not wrap never reads again from its start: its count was clipped
        // above, so this can return to 0 only after the last byte.
        sourceOffset = (sourceOffset + 1) % length;
    }
    return {dest, used, destOffset};
}

// A wrap buffer as a source is read round and round for the whole count; what the destination
// does at its end decides how much of it stays. Each case is checked against the byte-by-byte
// model above.
TEST(BufferCopy, AWrapSourceGoesRoundForTheWholeCount) {
    struct Case {
        const char* name;
        int32_t sourceOffset, count;
        int32_t destType, destSize, destOffset;
    };
    // The source has 16 bytes. In the first case 4 + 53 passes its end, so the answer is 53 modulo
    // the grown size of 53, which is 0. In the fourth, 100 is clipped to 37 - 5 = 32 and the
    // answer is again 0; the fifth also passes the source's end but stops at 5 + 10 = 15. In the
    // last, -7 becomes 13.
    const Case cases[] = {
        {"grow, three laps and a bit", 4, 53, BUFFER_GROW, 0, 0},
        {"grow from an offset, keeping the bytes before it", -3, 40, BUFFER_GROW, 10, 6},
        {"an empty fixed buffer grows", 15, 33, BUFFER_FIXED, 0, 2},
        {"fixed, clipped at its end", 9, 100, BUFFER_FIXED, 37, 5},
        {"fixed, less than a lap", 9, 10, BUFFER_FIXED, 37, 5},
        {"wrap, several of its own laps", 4, 1000, BUFFER_WRAP, 24, 8},
        {"wrap, a count of exactly its size", 0, 24, BUFFER_WRAP, 24, 13},
        {"wrap, smaller than the source", 7, 29, BUFFER_WRAP, 5, 3},
        {"wrap, a negative offset", 2, 50, BUFFER_WRAP, 20, -7},
    };
    std::vector<uint8_t> bytes = Counting(16, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard source(16, BUFFER_WRAP, 1);
        SetBytes(source, bytes);
        Buffer_Standard dest(c.destSize, c.destType, 1);
        // Source bytes are 1 to 16, earlier destination bytes start at 100 and gaps are 0, so a
        // mismatch tells whether a byte was copied, kept or newly added.
        const std::vector<uint8_t> before = Counting(c.destSize, 100);
        if (c.destSize > 0) SetBytes(dest, before);
        // A new buffer counts as fully used, which would hide what the copy does to the used size,
        // so both sides start from 0.
        dest.m_UsedSize = 0;
        const CopyModel model = ModelCopy(bytes, true, c.sourceOffset, c.count, before, 0, c.destType, c.destOffset);
        // The caller passes the decision to grow as a flag, so an empty fixed buffer has to be
        // picked out here, in the same way as in the model.
        const bool grow = c.destType == BUFFER_GROW || c.destSize == 0;
        EXPECT_EQ(Buffer_CopyWrapped(&dest, source.m_pData, 16, c.sourceOffset, c.count, c.destOffset, grow,
                                     c.destType == BUFFER_WRAP, true),
                  model.answer);
        EXPECT_EQ(BufferBytes(dest), model.dest);
        EXPECT_EQ(dest.m_UsedSize, model.used);
    }
}

// A count of 2^31 - 1 from a 16-byte wrap buffer: a wrapping destination keeps only its last
// lap, which bytes 16k + 4 ... of the source fill; a grow destination would have to pass the
// largest size a buffer can have and is refused, unchanged.
TEST(BufferCopy, TheLargestCountEndsInItsLastLap) {
    Buffer_Standard source(16, BUFFER_WRAP, 1);
    SetBytes(source, Counting(16, 1));

    // Byte k of the copy comes from source offset (4 + k) mod 16 and lands on (8 + k) mod 16;
    // the last of the 2^31 - 1 bytes, k = 2^31 - 2, lands on 6 with source offset 2.
    Buffer_Standard wrap(16, BUFFER_WRAP, 1);
    EXPECT_EQ(Buffer_CopyWrapped(&wrap, source.m_pData, 16, 4, INT32_MAX, 8, false, true, true), 7);
    std::vector<uint8_t> expected(16);
    // Solving (8 + k) mod 16 = p for k gives source offset (p - 4) mod 16, written as p + 12 to
    // stay positive. Position 0 thus holds source byte 12, whose value is 13.
    for (int p = 0; p < 16; ++p) expected[size_t(p)] = static_cast<uint8_t>(1 + (p + 12) % 16);
    EXPECT_EQ(BufferBytes(wrap), expected);

    Buffer_Standard grow(4, BUFFER_GROW, 1);
    SetBytes(grow, {9, 8, 7, 6});
    // Offset 1 plus 2^31 - 1 bytes would end at 2^31, one more than int32_t can hold, so the sum
    // must not be formed in 32 bits.
    EXPECT_EQ(Buffer_CopyWrapped(&grow, source.m_pData, 16, 4, INT32_MAX, 1, true, false, true), -1);
    EXPECT_EQ(BufferBytes(grow), (std::vector<uint8_t>{9, 8, 7, 6}));

    // A raw destination that does not wrap takes as much as it holds.
    std::vector<uint8_t> raw(40, 0), laps(40);
    for (int k = 0; k < 40; ++k) laps[size_t(k)] = static_cast<uint8_t>(1 + (4 + k) % 16);
    // The count is clipped to 40. The source has passed its end, so the final offset of 40 is
    // answered modulo 40 as 0.
    EXPECT_EQ(Buffer_CopyWrappedRaw(raw.data(), 40, source.m_pData, 16, 4, INT32_MAX, 0, false, true), 0);
    EXPECT_EQ(raw, laps);
}

TEST(BufferCopy, NothingToDoAnswersMinusOne) {
    const uint8_t byte = 1;
    Buffer_Standard dest(4, BUFFER_FIXED, 1);
    EXPECT_EQ(Buffer_CopyWrapped(nullptr, &byte, 1, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyWrapped(&dest, nullptr, 1, 0, 1, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyWrapped(&dest, &byte, 0, 0, 1, 0, false, false, false), -1);
    // A destination offset equal to the size leaves no room for even one byte.
    EXPECT_EQ(Buffer_CopyWrapped(&dest, &byte, 1, 0, 1, 4, false, false, false), -1);
    // The flag decides about growing, not the size: with it off, an empty destination takes
    // nothing.
    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    EXPECT_EQ(Buffer_CopyWrapped(&empty, &byte, 1, 0, 1, 0, false, false, false), -1);
}

TEST(BufferCopy, RawBlocks) {
    const std::vector<uint8_t> source = Counting(4, 1);
    std::vector<uint8_t> dest(6, 0);
    // The raw form has no flag for growing; its last two say whether the destination and the
    // source wrap. A count of -1 takes all four bytes, which land on 4, 5, 0 and 1, and 8 % 6 = 2.
    EXPECT_EQ(Buffer_CopyWrappedRaw(dest.data(), 6, source.data(), 4, 0, -1, 4, true, false), 2);
    EXPECT_EQ(dest, (std::vector<uint8_t>{3, 4, 0, 0, 1, 2}));
    EXPECT_EQ(Buffer_CopyWrappedRaw(dest.data(), 6, source.data(), 4, 0, -1, 6, false, false), -1);
    // Two bytes fit. Neither side wraps, so the answer is the size itself, 6, rather than 0.
    EXPECT_EQ(Buffer_CopyWrappedRaw(dest.data(), 6, source.data(), 4, 0, -1, 4, false, false), 6);
    EXPECT_EQ(Buffer_CopyWrappedRaw(nullptr, 6, source.data(), 4, 0, -1, 0, false, false), -1);
}

TEST(BufferCopy, IntoAnEmptyBufferGrowsIt) {
    Buffer_Standard source(4, BUFFER_FIXED, 1);
    SetBytes(source, {1, 2, 3, 4});
    Buffer_Standard empty(0, BUFFER_FIXED, 1);
    // Three bytes remain from source offset 1, so the size becomes 2 + 3 = 5 even though the type
    // is fixed. Copy differs here from the plain call with the grow flag off, which refuses an
    // empty destination.
    source.Copy(1, -1, &empty, 2);
    EXPECT_EQ(empty.m_Size, 5);
    EXPECT_EQ(BufferBytes(empty), (std::vector<uint8_t>{0, 0, 2, 3, 4}));
}

TEST(BufferCopy, OntoItselfWhileGrowingKeepsTheSourceBytes) {
    Buffer_Standard b(4, BUFFER_GROW, 1);
    SetBytes(b, {1, 2, 3, 4});
    // The ranges overlap at byte 3: the first byte copied lands on the last one still to be read.
    // A simple forward copy would read back 1 there, while the result must end in 4. Growing may
    // also move the storage that the source bytes are in.
    b.Copy(0, 4, &b, 3);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 4}));
}

TEST(BufferFill, CopiesAtAlignedOffsetsWithZeroGaps) {
    struct Case {
        const char* name;
        int32_t alignment, offset, length, type;
        double value;
        std::vector<uint8_t> expected;
    };
    // A filler that none of the fills writes, so bytes left alone stand apart from gaps set to
    // zero.
    const uint8_t E = 0xee;
    // In the third case the range is 2 to 12 and the first copy starts at the next multiple of 4,
    // so bytes 2 and 3 become zero. In the fourth, two copies take 8 of the 10 bytes; the
    // remaining two are zeroed, and the bytes after the range keep their filler.
    const Case cases[] = {
        {"bytes at alignment 4", 4, 0, -1, BUFFER_U8, 7, {7, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0}},
        {"bytes at alignment 1", 1, 0, -1, BUFFER_U8, 7, std::vector<uint8_t>(12, 7)},
        {"s32 from an unaligned offset", 4, 2, 10, BUFFER_S32, 0x01020304,
         {E, E, 0, 0, 4, 3, 2, 1, 4, 3, 2, 1}},
        {"a tail too short for a copy is zeroed", 1, 0, 10, BUFFER_S32, -1,
         {255, 255, 255, 255, 255, 255, 255, 255, 0, 0, E, E}},
        {"length clipped to the end", 2, 8, 100, BUFFER_S16, 0x0102, {E, E, E, E, E, E, E, E, 2, 1, 2, 1}},
        {"offset past the end does nothing", 1, 12, 4, BUFFER_U8, 1, std::vector<uint8_t>(12, E)},
        {"negative offset does nothing", 1, -1, 4, BUFFER_U8, 1, std::vector<uint8_t>(12, E)},
        {"half float does nothing", 1, 0, -1, BUFFER_F16, 1, std::vector<uint8_t>(12, E)},
        {"u64 does nothing", 1, 0, -1, BUFFER_U64, 1, std::vector<uint8_t>(12, E)},
        {"zero length does nothing", 1, 0, 0, BUFFER_U8, 1, std::vector<uint8_t>(12, E)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard b(12, BUFFER_FIXED, c.alignment);
        SetBytes(b, std::vector<uint8_t>(12, E));
        DynValue v = RealValue(c.value);
        b.Fill(c.offset, c.type, &v, c.length, false);
        EXPECT_EQ(BufferBytes(b), c.expected);
        // Fill works on offsets and leaves the position where it was.
        EXPECT_EQ(b.m_Position, 0);
    }
}

TEST(BufferFill, WrapBufferFillsAroundItsEnd) {
    Buffer_Standard b(8, BUFFER_WRAP, 1);
    DynValue v = RealValue(0x0201);
    // 14 % 8 = 6, so the first copy takes bytes 6 and 7 and the second goes on at 0.
    b.Fill(14, BUFFER_U16, &v, 4, false);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{1, 2, 0, 0, 0, 0, 1, 2}));
}

TEST(BufferFill, PitchPlacesCopiesAndCanLeaveGapsAlone) {
    Buffer_Standard b(10, BUFFER_FIXED, 4);
    SetBytes(b, std::vector<uint8_t>(10, 0xee));
    DynValue v = RealValue(0x04030201);
    // Copies start at 0, 3 and 6. Each is cut to the pitch of 3, so the value's fourth byte never
    // appears; the last byte has no room for a full step and, with the final flag off, is left
    // alone.
    Buffer_FillRange(&b, 0, -1, BUFFER_S32, &v, 3, false);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2, 3, 0xee}));
    // With the final flag on, the bytes between the copies are set to zero.
    Buffer_FillRange(&b, 0, -1, BUFFER_U8, &v, 3, true);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 1, 0, 0, 1}));
    // Packed copies, whatever the alignment.
    b.Fill(0, BUFFER_U8, &v, -1, true);
    EXPECT_EQ(BufferBytes(b), std::vector<uint8_t>(10, 1));
}

TEST(BufferFill, EmptyTextNeverLoops) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    TextValue empty("");
    // An empty text contributes no bytes, so a step taken from its length would be 0 and the fill
    // would never advance. The call has to return all the same.
    Buffer_FillRange(&b, 0, -1, BUFFER_TEXT, &empty.value, -1, true);
    TextValue ab("ab");
    Buffer_FillRange(&b, 0, -1, BUFFER_TEXT, &ab.value, -1, true);
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{'a', 'b', 'a', 'b'}));
}

TEST(BufferDigests, RangesOfTheBuffer) {
    Buffer_Standard b(8, BUFFER_FIXED, 1);
    SetBytes(b, {'x', 'a', 'b', 'c', 'y', 'y', 'y', 'y'});
    // Bytes 1 to 3 spell "abc", whose digests are well-known reference values, so an offset that
    // is wrong by one shows up at once.
    EXPECT_EQ(TakeText(b.MD5(1, 3)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TakeText(b.SHA1(1, 3)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // A range of length 0 has a digest, that of empty input. A buffer of size 0 is different and
    // answers null, as checked below.
    EXPECT_EQ(TakeText(b.MD5(3, 0)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(TakeText(b.SHA1(3, 0)), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // Offsets are clamped and lengths clipped on a buffer that does not wrap.
    EXPECT_EQ(TakeText(b.MD5(-5, 100)), TakeText(b.MD5(0, -1)));
    // 50 is clamped to 7, and the length is then clipped to the one byte left there.
    EXPECT_EQ(TakeText(b.MD5(50, 3)), TakeText(b.MD5(7, 1)));

    Buffer_Standard wrap(6, BUFFER_WRAP, 1);
    SetBytes(wrap, {'b', 'c', 'q', 'q', 'q', 'a'});
    // Offset 5 holds 'a' and the range goes on at 0 with 'b' and 'c'; offset -1 below names the
    // same start.
    EXPECT_EQ(TakeText(wrap.MD5(5, 3)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(TakeText(wrap.SHA1(-1, 3)), "a9993e364706816aba3e25717850c26c9cd0d89d");

    Buffer_Standard empty;
    EXPECT_EQ(empty.MD5(0, -1), nullptr);
    EXPECT_EQ(empty.SHA1(0, -1), nullptr);
}

TEST(BufferDigests, WrapLengthGoesRoundMoreThanOnce) {
    Buffer_Standard wrap(2, BUFFER_WRAP, 1);
    SetBytes(wrap, {'a', 'b'});
    Buffer_Standard flat(5, BUFFER_FIXED, 1);
    SetBytes(flat, {'b', 'a', 'b', 'a', 'b'});
    // Five bytes from offset 1 of "ab" read b, a, b, a, b: a length above the buffer's size is not
    // clipped when it wraps.
    EXPECT_EQ(TakeText(wrap.MD5(1, 5)), TakeText(flat.MD5(0, -1)));
}

TEST(BufferBase64, EncodesARange) {
    Buffer_Standard b(5, BUFFER_FIXED, 1);
    SetBytes(b, {0x00, 0x10, 0x83, 'a', 'b'});
    // The 24 bits of these three bytes split into the six-bit groups 0, 1, 2 and 3, the first four
    // letters of the base64 alphabet.
    EXPECT_EQ(TakeText(b.Base64Encode(0, 3)), "ABCD");
    EXPECT_EQ(TakeText(b.Base64Encode(3, -1)), "YWI=");
    EXPECT_EQ(TakeText(b.Base64Encode(3, 0)), "");
    Buffer_Standard empty;
    // An empty buffer gives an empty text, not null as the digests do; TakeText would show null as
    // "<null>".
    EXPECT_EQ(TakeText(empty.Base64Encode(0, -1)), "");
}

TEST(BufferBase64, DecodingDeliversTheZeroPaddedBlock) {
    Buffer_Standard b;
    ASSERT_TRUE(b.Base64Decode("ABCD", 0, -1));
    // Three decoded bytes are followed by four zeros, and the empty text below yields just the
    // four zeros. A caller cannot take the buffer's size as the length of the decoded data.
    EXPECT_EQ(BufferBytes(b), (std::vector<uint8_t>{0x00, 0x10, 0x83, 0, 0, 0, 0}));

    Buffer_Standard fromEmpty;
    ASSERT_TRUE(fromEmpty.Base64Decode("", 0, -1));
    EXPECT_EQ(BufferBytes(fromEmpty), std::vector<uint8_t>(4, 0));

    Buffer_Standard none;
    // A null text is refused and, unlike an empty one, does not make the buffer grow.
    EXPECT_FALSE(none.Base64Decode(nullptr, 0, -1));
    EXPECT_EQ(none.m_Size, 0);

    // Into a fixed buffer the bytes are clipped at its end.
    Buffer_Standard fixed(5, BUFFER_FIXED, 1);
    SetBytes(fixed, std::vector<uint8_t>(5, 0xee));
    ASSERT_TRUE(fixed.Base64Decode("YWJj", 2, -1));
    // The three decoded bytes fill the buffer from offset 2 to its end, so the zero padding is
    // what gets clipped.
    EXPECT_EQ(BufferBytes(fixed), (std::vector<uint8_t>{0xee, 0xee, 'a', 'b', 'c'}));
}

TEST(BufferBase64, RoundTripGivesTheBytesFirst) {
    // Lengths 0 to 10 cover each remainder modulo 3, and so texts with no, one and two padding
    // characters.
    for (int n = 0; n <= 10; ++n) {
        SCOPED_TRACE(n);
        Buffer_Standard source(n, BUFFER_FIXED, 1);
        std::vector<uint8_t> bytes(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) bytes[size_t(i)] = static_cast<uint8_t>(i * 97 + 13);
        if (n > 0) SetBytes(source, bytes);
        std::string text = TakeText(source.Base64Encode(0, -1));
        Buffer_Standard decoded;
        ASSERT_TRUE(decoded.Base64Decode(text.c_str(), 0, -1));
        ASSERT_GE(decoded.m_Size, n);
        EXPECT_EQ(BufferBytes(decoded, 0, n), bytes);
        // Whatever lies beyond the original bytes must be zero; how much there is stays open.
        EXPECT_EQ(BufferBytes(decoded, n), std::vector<uint8_t>(size_t(decoded.m_Size - n), 0));
    }
}

TEST(BufferCopyRange, ClampsAndClips) {
    Buffer_Standard b(4, BUFFER_FIXED, 1);
    SetBytes(b, {1, 2, 3, 4});
    int32_t length = -1;
    // The length goes in as an argument and the number of bytes delivered comes back through the
    // pointer. The block belongs to the caller, who frees it. Clamping -2 to 0 does not shorten
    // the range, so three bytes come back, not one.
    uint8_t* block = Buffer_CopyRange(&b, -2, 3, &length);
    ASSERT_EQ(length, 3);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 3), (std::vector<uint8_t>{1, 2, 3}));
    MEM_FREE(block);
    // 9 is clamped to 3, the last offset, and -1 takes what is left from there: one byte.
    block = Buffer_CopyRange(&b, 9, -1, &length);
    ASSERT_EQ(length, 1);
    EXPECT_EQ(block[0], 4);
    MEM_FREE(block);
    Buffer_Standard empty;
    EXPECT_EQ(Buffer_CopyRange(&empty, 0, -1, &length), nullptr);
    // The length is set even when no block is returned, so the 1 from the call before does not
    // linger.
    EXPECT_EQ(length, 0);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

TEST(BufferUsedSize, FollowsTheHighestByteEachOperationWrites) {
    struct Case {
        const char* name;
        void (*operation)(IBuffer&);
        int32_t used;
    };
    // Static, so that the lambdas below can use it without a capture; a lambda that captures would
    // not convert to the plain function pointer in Case.
    static const uint8_t kBytes[3] = {1, 2, 3};
    // A write moves the used size to the end of its last byte: 6 + 2 = 8 for the two-byte value, 5
    // + 2 = 7 for the fill, 7 + 3 = 10 for the copy. The two reading operations leave it at 4,
    // even though they reach bytes beyond that.
    const Case cases[] = {
        {"write", [](IBuffer& b) { b.Seek(0, 6); WriteReal(b, BUFFER_S16, 1); }, 8},
        {"poke", [](IBuffer& b) { DynValue v = RealValue(1); b.Poke(8, BUFFER_U8, &v); }, 9},
        {"fill", [](IBuffer& b) { DynValue v = RealValue(1); b.Fill(5, BUFFER_U8, &v, 2, false); }, 7},
        {"copy", [](IBuffer& b) { Buffer_CopyWrapped(&b, kBytes, 3, 0, -1, 7, false, false, false); }, 10},
        {"block", [](IBuffer& b) { b.Seek(0, 9); b.WriteBlock(kBytes, 1, 3); }, 12},
        {"read block", [](IBuffer& b) { uint8_t out[12]; b.ReadBlock(out, 1, 12); }, 4},
        {"peek", [](IBuffer& b) { ResultValue r; b.Peek(10, BUFFER_U8, &r.value); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard b(4, BUFFER_FIXED, 1);
        // Resizing leaves the used size at 4 and opens eight bytes above it, so each operation has
        // room to raise it by a different amount.
        b.Resize(12);
        ASSERT_EQ(b.m_UsedSize, 4);
        c.operation(b);
        EXPECT_EQ(b.m_UsedSize, c.used);
    }
}

}  // namespace KW_LOCAL
}  // namespace
