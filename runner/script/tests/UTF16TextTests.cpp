/*
 * Checks the conversions between UTF-8 bytes and UTF-16 units, together with searching by unit and
 * matching a separator by byte. Decode and Encode wrap the two directions so that the tests can
 * compare plain vectors and strings. Positions in the UTF-16 tests count units, so a character
 * beyond U+FFFF takes two of them, while SplitMatch positions count bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "script/UTF16Text.h"

namespace {
namespace KW_LOCAL {

// The code points a cursor yields over exactly these bytes and a NUL, in a block of exactly
// that size (so that reading past the NUL is caught under the address sanitizer).
std::vector<uint32_t> Decode(const std::string& bytes) {
    // The one extra byte is for the NUL, which the copy below takes from c_str().
    std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
    std::memcpy(text.get(), bytes.c_str(), bytes.size() + 1);
    UTF8Cursor cursor;
    UTF8Cursor_Init(&cursor, text.get());
    std::vector<uint32_t> out;
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) out.push_back(cp);
    // A 0 is the end mark, so asking once more must give 0 again rather than step beyond the text.
    EXPECT_EQ(UTF8Cursor_Next(&cursor), 0u) << "the cursor stays on the NUL";
    return out;
}

std::string Encode(const C_UTF16String& s, int32_t start, int32_t count) {
    DynValue v = DynValue_Undefined();
    UTF16_ToUTF8(&s, &v, start, count);
    // The text is copied into a std::string first, because the value that holds it is released on
    // the next line.
    std::string text = DynValue_GetText(&v);
    DynValue_Free(&v);
    return text;
}

TEST(UTF8Cursor, DecodesWellFormedAndReplacesMalformedSequences) {
    const uint32_t R = UNICODE_REPLACEMENT;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"ASCII", "Az", {0x41, 0x7A}},
        {"Cyrillic Zhe", "\xD0\x96", {0x416}},
        {"euro sign", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"lone surrogate kept", "\xED\xA0\xBD", {0xD83D}},
        {"cut short at the NUL", "\xE2\x82", {R}},
        {"four bytes cut short", "a\xF0\x9F", {0x61, R}},
        {"wrong continuation", "\xC3(", {R, 0x28}},
        {"stray continuation", "\x80x", {R, 0x78}},
        {"no lead byte", "\xFF", {R}},
        {"overlong", "\xC0\xAF", {R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R}},
    };
    // A malformed sequence gives one replacement, not one for each byte: the overlong C0 AF yields
    // a single R. A byte that does not continue the sequence is not swallowed, so C3 followed by
    // '(' yields R and then 0x28.
    for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.what;
}

TEST(UTF16String, CountsUnitsAndReadsCodeUnits) {
    const char* text = "a\xF0\x9F\x98\x80\xD0\x96";  // a, U+1F600, U+0416
    C_UTF16String s(text);
    // The emoji counts twice: 0x1F600 - 0x10000 = 0xF600, whose upper ten bits give 0xD800 + 0x3D
    // and lower ten 0xDC00 + 0x200.
    ASSERT_EQ(s.m_Count, 4);
    EXPECT_EQ(s.m_pUnits[1], 0xD83D);
    EXPECT_EQ(s.m_pUnits[2], 0xDE00);

    DynValue v = DynValue_Undefined();
    DynValue_InitString(&v, text);
    const uint32_t expected[] = {0x61, 0xD83D, 0xDE00, 0x416, 0, 0};
    // Indexes 4 and 5 lie past the four units and read as 0, as does -1 below.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(UTF8_CharCodeAt(&v, i), expected[i]) << i;
    EXPECT_EQ(UTF8_CharCodeAt(&v, -1), 0u);
    DynValue_Free(&v);

    C_UTF16String empty("");
    EXPECT_EQ(empty.m_Count, 0);
    EXPECT_EQ(Encode(empty, 0, 5), "");
}

TEST(UTF16String, WritesUnitRangesAsUTF8) {
    // The first three are the largest code points that fit in one, two and three UTF-8 bytes.
    C_UTF16String s("\x7F\xDF\xBF\xEF\xBF\xBF\xF0\x9F\x98\x80");  // U+007F U+07FF U+FFFF U+1F600
    ASSERT_EQ(s.m_Count, 5);
    struct Case {
        int32_t start, count;
        std::string bytes;
    } cases[] = {
        {0, 1, "\x7F"},
        {1, 1, "\xDF\xBF"},
        {2, 1, "\xEF\xBF\xBF"},
        {3, 2, "\xF0\x9F\x98\x80"},
        {3, 1, "\xED\xA0\xBD"},  // the high surrogate alone
        {4, 1, "\xED\xB8\x80"},  // the low surrogate alone
        {0, 99, "\x7F\xDF\xBF\xEF\xBF\xBF\xF0\x9F\x98\x80"},
        {-3, 1, "\x7F"},
        {9, 2, ""},
    };
    // A range is cut to the units there are: a count of 99 stops at the end, a start of -3 becomes
    // 0 with its count still 1, and a start of 9 gives empty text. Both halves of a pair join into
    // four bytes, but a half alone is written as three.
    for (const Case& c : cases) EXPECT_EQ(Encode(s, c.start, c.count), c.bytes) << c.start << "+" << c.count;
}

TEST(UTF16String, IndexOfFindsNeedlesByUnit) {
    C_UTF16String hello("hello"), lo("lo"), empty(""), longer("hello!"), pair("\xF0\x9F\x98\x80x");
    C_UTF16String low("\xED\xB8\x80");
    struct Case {
        const C_UTF16String* haystack;
        const C_UTF16String* needle;
        int32_t start, expected;
    } cases[] = {
        {&hello, &empty, 99, 5}, {&hello, &empty, 2, 2}, {&hello, &lo, 0, 3},  {&hello, &lo, 4, -1},
        {&hello, &lo, 5, -1},    {&hello, &longer, 0, -1}, {&pair, &low, 0, 1}, {&hello, &lo, -4, 3},
    };
    // An empty needle is found at the start position, held to the length (99 becomes 5). A
    // negative start searches from 0. The low surrogate is found at 1, inside a pair, since units
    // are compared and not whole characters.
    for (const Case& c : cases) EXPECT_EQ(UTF16_IndexOf(c.haystack, c.needle, c.start), c.expected) << c.start;
}

TEST(SplitMatch, MatchesTheSeparatorsBytesAtAPosition) {
    // Both fields start at -1, so the values checked after the first match must have been written
    // by it.
    SplitMatchState state{-1, -1};
    EXPECT_TRUE(SplitMatch("a, b", 1, ", ", &state));
    EXPECT_EQ(state.end, 3);
    EXPECT_EQ(state.captureCount, 0);
    EXPECT_FALSE(SplitMatch("a, b", 2, ", ", &state));
    // Only "b" is left at position 1, so a separator that runs past the end does not match.
    EXPECT_FALSE(SplitMatch("ab", 1, "bc", &state));
    EXPECT_FALSE(SplitMatch("ab", -1, "a", &state));
    // An empty separator matches even at the very end, and its match ends where it began.
    EXPECT_TRUE(SplitMatch("ab", 2, "", &state));
    EXPECT_EQ(state.end, 2);
}

}  // namespace KW_LOCAL
}  // namespace
