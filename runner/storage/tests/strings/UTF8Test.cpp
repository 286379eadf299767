// The UTF-8 routines every part of the runner steps texts with.
#include <gtest/gtest.h>

#include <string>

#include "core/MemoryManager.h"
#include "storage/UTF8.h"

namespace {
namespace KW_LOCAL {

// Takes over a heap text: copies it, frees it and gives an empty string for null. A test that uses
// it therefore can't tell a null result from an empty one.
std::string Take(char* text) {
    std::string s = text ? text : "";
    MEM_FREE(text);
    return s;
}

TEST(UTF8Codec, EncodesAndDecodesEveryWidth) {
    struct Case {
        uint16_t code;
        const char* bytes;
    };
    // The codes sit on the edges of each width: 0x7F is the last of one byte, 0x80 to 0x7FF take
    // two and 0x800 to 0xFFFF three. A uint16_t goes no higher, so four-byte forms do not arise.
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        // Three bytes are the longest encoding, so the zeroed fourth ends the text for the
        // comparison below.
        char out[4] = {0, 0, 0, 0};
        char* cursor = out;
        UTF8_EncodeChar(&cursor, c.code);
        EXPECT_STREQ(out, c.bytes) << c.code;
        EXPECT_EQ(cursor - out, static_cast<long>(std::string(c.bytes).size()));
        EXPECT_EQ(UTF8_EncodedSize(c.code), cursor - out);
        const char* in = c.bytes;
        EXPECT_EQ(UTF8_DecodeChar(&in), c.code);
        EXPECT_EQ(in, c.bytes + std::string(c.bytes).size());
    }
}

// Decoding the terminator moves past it, so a loop has to stop on the 0 and must not decode again
// from that cursor.
TEST(UTF8Codec, TerminatorDecodesAsZeroAndMovesOneByte) {
    const char text[] = "";
    const char* p = text;
    EXPECT_EQ(UTF8_DecodeChar(&p), 0);
    EXPECT_EQ(p, text + 1);
}

TEST(UTF8Codec, TruncatedCharactersNeverStepPastTheTerminator) {
    // Each lead byte announces more bytes than the text holds; a guard byte after the NUL
    // would be swallowed by a reader that trusts the lead byte.
    const char twoByteLead[] = "a\xC3\0Z";
    const char threeByteLead[] = "\xE2\0Z";
    const char threeByteShort[] = "\xE2\x82\0Z";
    EXPECT_EQ(UTF8_Length(twoByteLead), 2);
    EXPECT_EQ(UTF8_Length(threeByteLead), 1);
    EXPECT_EQ(UTF8_Length(threeByteShort), 1);
    // The lead byte announces three bytes but the text has two. The cursor stops on the
    // terminator, where a loop over the text still finds its end.
    const char* p = threeByteShort;
    UTF8_DecodeChar(&p);
    EXPECT_EQ(*p, '\0');
    EXPECT_EQ(p, threeByteShort + 2);
    // The lone lead byte counts as one character and is copied as it stands.
    EXPECT_EQ(Take(UTF8_Substring(twoByteLead, 1, 5)), "\xC3");
    EXPECT_EQ(UTF8_IndexOf("Z", twoByteLead), -1);
}

TEST(UTF8Text, LengthCountsCharacters) {
    EXPECT_EQ(UTF8_Length("h\xC3\xA9llo"), 5);
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length(nullptr), 0);
    EXPECT_EQ(UTF8_Length("\xE2\x82\xAC!"), 2);
}

// The result is the difference of the first two codes that don't match, and an ended text counts
// as 0, so "abc" against "ab" gives 'c'. Case is folded only to test for equality: 'B' against 'a'
// gives 66 - 97 = -31, so the sign is no alphabetical order.
TEST(UTF8Text, CompareNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(UTF8_CompareNoCase("Hello", "hELLO"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("a", "b"), 'a' - 'b');
    EXPECT_EQ(UTF8_CompareNoCase("B", "a"), 'B' - 'a');  // codes as they stand
    EXPECT_EQ(UTF8_CompareNoCase("abc", "ab"), 'c');
    EXPECT_EQ(UTF8_CompareNoCase("ab", "abc"), -'c');
    EXPECT_NE(UTF8_CompareNoCase("\xC3\xA9", "\xC3\x89"), 0);  // é and É are not folded
}

TEST(UTF8Text, CompareNStopsAfterNCharacters) {
    EXPECT_EQ(UTF8_CompareN("abcdef", "abcxyz", 3), 0);
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 3), 'c' - 'd');
    EXPECT_EQ(UTF8_CompareN("ab", "abc", 3), -'c');
    EXPECT_EQ(UTF8_CompareN("x", "y", 0), 0);
    // The count is in characters and the difference in codes: 0xE9 - 0xE8 = 1.
    EXPECT_EQ(UTF8_CompareN("\xC3\xA9", "\xC3\xA8", 1), 1);
}

// The two take their arguments in opposite order. Find gives a pointer, here three bytes in;
// IndexOf gives a character index from 0, here 2. An empty needle is found at the start of a text
// that isn't empty, but IndexOf gives -1 for it.
TEST(UTF8Text, FindAndIndexOf) {
    const char* text = "h\xC3\xA9llo";
    EXPECT_EQ(UTF8_Find(text, "l"), text + 3);
    EXPECT_EQ(UTF8_Find(text, "x"), nullptr);
    EXPECT_EQ(UTF8_Find(text, ""), text);
    EXPECT_EQ(UTF8_Find("", ""), nullptr);
    EXPECT_EQ(UTF8_IndexOf("l", text), 2);
    EXPECT_EQ(UTF8_IndexOf("llo", text), 2);
    EXPECT_EQ(UTF8_IndexOf("", text), -1);
    EXPECT_EQ(UTF8_IndexOf("a", ""), -1);
    EXPECT_EQ(UTF8_IndexOf(nullptr, text), -1);
    EXPECT_EQ(UTF8_IndexOf("lloo", text), -1);
}

// The start counts from 0, unlike the script built-ins. A start at or beyond the end gives
// nothing, and a count that is too large stops at the end.
TEST(UTF8Text, SubstringCountsCharacters) {
    const char* text = "h\xC3\xA9llo";
    EXPECT_EQ(Take(UTF8_Substring(text, 1, 3)), "\xC3\xA9ll");
    EXPECT_EQ(Take(UTF8_Substring(text, 3, 10)), "lo");
    EXPECT_EQ(Take(UTF8_Substring(text, 5, 1)), "");
    EXPECT_EQ(Take(UTF8_Substring(text, 6, 1)), "");
    EXPECT_EQ(Take(UTF8_Substring(nullptr, 0, 1)), "");
}

TEST(UTF8Text, DeleteCharsClosesUp) {
    // The literal is split because b, c and d are hexadecimal digits and would otherwise join the
    // escape before them. The position counts from 1 and the text is changed in place, so it has
    // to be a writable array.
    char text[] = "a\xC3\xA9" "bcd";
    UTF8_DeleteChars(text, 2, 2);
    EXPECT_STREQ(text, "acd");
    char other[] = "abc";
    UTF8_DeleteChars(other, 3, 100);
    EXPECT_STREQ(other, "ab");
}

// A null pointer is a valid start, and appending null leaves the text as it is. The pointer may
// change with each call, so only its latest value is freed.
TEST(UTF8Text, AppendToReplacesTheHeapText) {
    char* text = nullptr;
    String_AppendTo(&text, "ab");
    String_AppendTo(&text, nullptr);
    String_AppendTo(&text, "\xC3\xA9");
    EXPECT_EQ(Take(text), "ab\xC3\xA9");
}

// An empty or null needle gives back the text unchanged. Replacements are not searched again, so
// "aaa" with "a" to "aa" ends at six letters.
TEST(UTF8Text, ReplaceCore) {
    struct Case {
        const char* text;
        const char* needle;
        const char* replacement;
        bool all;
        const char* expected;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+", false, "a+b-c"},
        {"a-b-c", "-", "+", true, "a+b+c"},
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"h\xC3\xA9llo", "\xC3\xA9", "e", true, "hello"},
        {"abc", "x", "y", true, "abc"},
        {"abc", "", "y", true, "abc"},
        {"abc", nullptr, "y", true, "abc"},
        {"", "a", "y", true, ""},
        {"abab", "ab", "", true, ""},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        String_ReplaceCore(&out, c.text, c.needle, c.replacement, c.all);
        EXPECT_EQ(Take(out), c.expected) << c.text;
    }
}

TEST(UTF8Text, FirstCharCode) {
    EXPECT_EQ(String_FirstCharCode(nullptr), 0);
    EXPECT_EQ(String_FirstCharCode(""), 0);
    EXPECT_EQ(String_FirstCharCode("\xC3\xA9t\xC3\xA9"), 0xE9);
    EXPECT_EQ(String_FirstCharCode("Z"), 'Z');
}

}  // namespace KW_LOCAL
}  // namespace
