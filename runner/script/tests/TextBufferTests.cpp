/*
 * Checks how two growable text buffers enlarge their storage while keeping their text whole, and
 * how digit characters map to values in a given base. Each buffer test is one running sequence, so
 * an expected length or capacity depends on the calls above it. Both buffers are freed at the end
 * of their test.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/TextBuffers.h"

namespace {
namespace KW_LOCAL {

TEST(TextBuilder, GrowsByHalfAgainAndKeepsItsText) {
    TextBuilder b;
    // Nothing is written yet, so the returned write position is the start of the block; 10 * 3 / 2
    // gives 15.
    EXPECT_EQ(TextBuilder_Reserve(&b, 10), b.data);
    EXPECT_EQ(b.capacity, 15);
    TextBuilder_Append(&b, "hello");
    TextBuilder_Append(&b, nullptr);
    TextBuilder_Append(&b, ", world");  // 8 bytes fit 15 - 5 - 1
    EXPECT_EQ(b.capacity, 15);
    TextBuilder_Append(&b, " and more");  // 10 do not; nor do they fit 15 * 3 / 2
    EXPECT_EQ(b.capacity, 33);            // (10 + 12) * 3 / 2
    EXPECT_EQ(std::string(b.data), "hello, world and more");
    EXPECT_EQ(b.length, 21);
    char* at = TextBuilder_Reserve(&b, 100);
    EXPECT_EQ(at, b.data + 21);
    EXPECT_EQ(b.capacity, 181);  // (100 + 21) * 3 / 2
    EXPECT_EQ(std::string(b.data), "hello, world and more");
    TextBuilder_Free(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.length, 0);
}

TEST(FixedTextBuffer, GrowsRatherThanWritingPastItsEnd) {
    FixedTextBuffer b;
    FixedTextBuffer_Init(&b);
    EXPECT_EQ(b.size, 32768);
    EXPECT_EQ(std::string(b.text), "");
    const std::string piece(1000, 'x');
    std::string expected;
    // 32 pieces take 32,000 of the 32,768 bytes, so the 33rd has to enlarge the buffer; all 40
    // make 40,000.
    for (int i = 0; i < 40; ++i) {
        FixedTextBuffer_AppendText(&b, piece.c_str());
        expected += piece;
    }
    FixedTextBuffer_AppendChar(&b, 0x416);
    FixedTextBuffer_AppendChar(&b, 'y');
    expected += "\xD0\x96y";
    EXPECT_EQ(std::string(b.text), expected);
    EXPECT_EQ(b.length, static_cast<int32_t>(expected.size()));
    EXPECT_GT(b.size, b.length);
    FixedTextBuffer_Free(&b);
}

TEST(HexDigit, FindsDigitsOfEitherCaseBelowTheBase) {
    struct Case {
        char c;
        int32_t n, index;
    } cases[] = {{'0', 16, 0}, {'9', 16, 9}, {'a', 16, 10}, {'F', 16, 15}, {'g', 16, -1}, {'z', 36, 35},
                 {'Z', 36, 35}, {'7', 8, 7}, {'8', 8, -1}, {' ', 36, -1}, {'z', 99, 35}};
    // A digit must lie below the base ('8' in base 8 gives -1), and a base above 36 still gives
    // 'z' as 35.
    for (const Case& c : cases) {
        EXPECT_EQ(HexDigit_Index(c.c, c.n), c.index) << c.c << " base " << c.n;
        EXPECT_EQ(HexDigit_Is(c.c, c.n), c.index >= 0);
    }
}

}  // namespace KW_LOCAL
}  // namespace
