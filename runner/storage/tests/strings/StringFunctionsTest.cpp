// The string built-ins: character positions from 1, byte built-ins by byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/support/TestExit.h"
#include "storage/StringFunctions.h"
#include "storage/tests/maths/MathTestSupport.h"

namespace {
namespace KW_LOCAL {

// An argument of a table row: a text or a number.
struct Arg {
    // Selects which of the two fields below Values turns into an argument; the other is ignored.
    bool isText;
    std::string text;
    double number;
};
Arg T(const char* s) { return {true, s, 0}; }
Arg N(double d) { return {false, "", d}; }

// Builds fresh values for one call. The tables hold only plain strings and doubles, so they own no
// script values between tests.
std::vector<DynValue> Values(const std::vector<Arg>& args) {
    std::vector<DynValue> v;
    for (const Arg& a : args) v.push_back(a.isText ? StringArg(a.text.c_str()) : RealArg(a.number));
    return v;
}

struct TextCase {
    const char* what;
    BuiltinHandler handler;
    std::vector<Arg> args;
    std::string expected;
};

// Five characters in six bytes: the second character takes two, so counting bytes instead of
// characters shifts the results. It stands above the tables because their initialisers read it,
// and objects in one source file are initialised from top to bottom.
const std::string kHello = "h\xC3\xA9llo";

// Copy and char_at treat an index below 1 as 1, but delete at 0 changes nothing. Insert puts its
// text before the given character, with 0 and 1 both at the front and a large index at the end.
// Byte values wrap: 65 + 256 = 321 stores 65, "A". For chr, -191 keeps its low seven bits, 65. A
// code above 16 bits is cut to its low 16, so 65536 + 8364 gives the three bytes of 8364.
const TextCase kTextCases[] = {
    {"copy across a two-byte character", F_StringCopy, {T(kHello.c_str()), N(2), N(3)}, "\xC3\xA9ll"},
    {"copy from index 0", F_StringCopy, {T("abc"), N(0), N(2)}, "ab"},
    {"copy past the end", F_StringCopy, {T("abc"), N(2), N(10)}, "bc"},
    {"copy a negative count", F_StringCopy, {T("abc"), N(1), N(-1)}, ""},
    {"copy from beyond the end", F_StringCopy, {T("abc"), N(9), N(2)}, ""},
    {"char_at 0 is the first", F_StringCharAt, {T("abc"), N(0)}, "a"},
    {"char_at past the end", F_StringCharAt, {T("abc"), N(4)}, ""},
    {"char_at a two-byte character", F_StringCharAt, {T(kHello.c_str()), N(2)}, "\xC3\xA9"},
    {"char_at most negative index", F_StringCharAt, {T("abc"), N(-2147483648.0)}, "a"},
    {"delete two", F_StringDelete, {T("abcdef"), N(3), N(2)}, "abef"},
    {"delete none", F_StringDelete, {T("abcdef"), N(3), N(0)}, "abcdef"},
    {"delete past the end", F_StringDelete, {T("abcdef"), N(5), N(10)}, "abcd"},
    {"delete at index 0", F_StringDelete, {T("abc"), N(0), N(1)}, "abc"},
    {"delete a two-byte character", F_StringDelete, {T(kHello.c_str()), N(2), N(1)}, "hllo"},
    {"insert inside", F_StringInsert, {T("X"), T("abc"), N(2)}, "aXbc"},
    {"insert at 0", F_StringInsert, {T("X"), T("abc"), N(0)}, "Xabc"},
    {"insert at 1", F_StringInsert, {T("X"), T("abc"), N(1)}, "Xabc"},
    {"insert beyond", F_StringInsert, {T("X"), T("abc"), N(10)}, "abcX"},
    {"insert after a two-byte character", F_StringInsert, {T("-"), T(kHello.c_str()), N(3)}, "h\xC3\xA9-llo"},
    {"repeat", F_StringRepeat, {T("ab"), N(3)}, "ababab"},
    {"repeat none", F_StringRepeat, {T("ab"), N(0)}, ""},
    {"repeat negative", F_StringRepeat, {T("ab"), N(-4)}, ""},
    {"replace first", F_StringReplace, {T("a-b-c"), T("-"), T("+")}, "a+b-c"},
    {"replace all", F_StringReplaceAll, {T("a-b-c"), T("-"), T("+")}, "a+b+c"},
    {"replacement not searched again", F_StringReplaceAll, {T("aaa"), T("a"), T("aa")}, "aaaaaa"},
    {"replace absent needle", F_StringReplace, {T("abc"), T("z"), T("+")}, "abc"},
    {"letters", F_StringLetters, {T("a-1 \xC3\xA9Z9")}, "aZ"},
    {"digits", F_StringDigits, {T("a-1 \xC3\xA9Z9")}, "19"},
    {"letters and digits", F_StringLettersDigits, {T("a-1 \xC3\xA9")}, "a1"},
    {"chr 233 is two bytes", F_Chr, {N(233)}, "\xC3\xA9"},
    {"chr 65", F_Chr, {N(65)}, "A"},
    {"chr 0 is empty", F_Chr, {N(0)}, ""},
    {"chr negative keeps seven bits", F_Chr, {N(-191)}, "A"},
    {"chr 8364", F_Chr, {N(8364)}, "\xE2\x82\xAC"},
    {"chr above 16 bits keeps three bytes", F_Chr, {N(65536 + 8364)}, "\xE2\x82\xAC"},
    {"ansi_char 233 is one byte", F_AnsiChar, {N(233)}, "\xE9"},
    {"ansi_char 0 is empty", F_AnsiChar, {N(0)}, ""},
    {"set byte inside", F_StringSetByteAt, {T("abc"), N(2), N(65 + 256)}, "aAc"},
};

class StringTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(StringTextTable, GivesTheText) {
    const TextCase& c = GetParam();
    HandlerCall call(c.handler, Values(c.args));
    // The row's description goes into the failure message, since the handler and its arguments
    // alone would not tell the rows apart.
    EXPECT_EQ(call.Text(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(StringsTexts, StringTextTable, ::testing::ValuesIn(kTextCases), CaseName());

struct NumberCase {
    const char* what;
    BuiltinHandler handler;
    std::vector<Arg> args;
    double expected;
};

// Counting moves on one position after a match, so "aa" is found at 1, 2 and 3 of "aaaa". An empty
// needle counts once per byte, two for a two-byte character, though pos gives 0 for it. Reading
// past the end differs by built-in: ord_at gives -1, while byte_at holds the index at the last
// byte, so 10 in "abc" gives 99, "c". Bytes are signed: 0xC3 is 195, read as 195 - 256 = -61.
const NumberCase kNumberCases[] = {
    {"length in characters", F_StringLength, {T(kHello.c_str())}, 5},
    {"length in bytes", F_StringByteLength, {T(kHello.c_str())}, 6},
    {"pos after a two-byte character", F_StringPos, {T("l"), T(kHello.c_str())}, 3},
    {"pos of an empty needle", F_StringPos, {T(""), T("abc")}, 0},
    {"pos not found", F_StringPos, {T("x"), T("abc")}, 0},
    {"pos in an empty text", F_StringPos, {T("a"), T("")}, 0},
    {"count overlapping", F_StringCount, {T("aa"), T("aaaa")}, 3},
    {"count an empty needle once per byte", F_StringCount, {T(""), T("abc")}, 3},
    {"count an empty needle in a two-byte text", F_StringCount, {T(""), T("\xC3\xA9")}, 2},
    {"count none", F_StringCount, {T("x"), T("abc")}, 0},
    {"count in an empty text", F_StringCount, {T("a"), T("")}, 0},
    // Every occurrence of a needle of several bytes per character counts.
    {"count a three-byte needle", F_StringCount, {T("\xE4\xB8\xAD"), T("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD")}, 4},
    {"count a two-byte needle", F_StringCount, {T("\xC3\xA9"), T("\xC3\xA9\xC3\xA9\xC3\xA9")}, 3},
    {"count a needle starting with a two-byte character", F_StringCount, {T("\xC3\xA9" "a"), T("\xC3\xA9" "a\xC3\xA9" "a")}, 2},
    {"count an ASCII needle between two-byte characters", F_StringCount, {T("aa"), T("\xC3\xA9" "aaa\xC3\xA9" "aa")}, 3},
    {"ord of a two-byte character", F_Ord, {T("\xC3\xA9")}, 233},
    {"ord of empty", F_Ord, {T("")}, 0},
    {"ord_at", F_StringOrdAt, {T(kHello.c_str()), N(2)}, 233},
    {"ord_at past the end", F_StringOrdAt, {T("abc"), N(4)}, -1},
    {"ord_at 0 is the first", F_StringOrdAt, {T("abc"), N(0)}, 'a'},
    {"byte_at is signed", F_StringByteAt, {T("\xC3\xA9"), N(1)}, -61},
    {"byte_at held at the last byte", F_StringByteAt, {T("abc"), N(10)}, 99},
    {"byte_at 0 is the first", F_StringByteAt, {T("abc"), N(0)}, 97},
    {"byte_at of empty", F_StringByteAt, {T(""), N(1)}, 0},
};

class StringNumberTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(StringNumberTable, GivesTheNumber) {
    const NumberCase& c = GetParam();
    HandlerCall call(c.handler, Values(c.args));
    EXPECT_EQ(call.Real(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(StringsNumbers, StringNumberTable, ::testing::ValuesIn(kNumberCases), CaseName());

class StringErrors : public MathReportTest {};

TEST_F(StringErrors, SetByteBeyondTheEndReportsAndReturnsTheText) {
    // One past the end, zero and a negative index are all refused with the same message. Reading
    // is different: byte_at holds such an index inside the text.
    for (double index : {4.0, 0.0, -5.0}) {
        // Emptied each round, because the check below expects exactly one report per call.
        Reports().clear();
        HandlerCall c(F_StringSetByteAt, {StringArg("abc"), RealArg(index), RealArg(65)});
        EXPECT_EQ(c.Text(), "abc");
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0], "string_set_byte_at : index beyond end of string");
    }
}

TEST_F(StringErrors, ArgumentsAreNotChanged) {
    DynValue text = StringArg("abcdef");
    {
        // Both calls work on copies of the same value. The second result, "Zbcdef", starts from
        // the full text, so the deletion before it left no trace. The inner block ends both calls
        // before the original is looked at, which brings any change made on their release into the
        // check as well.
        HandlerCall c(F_StringDelete, {CopyArg(text), RealArg(1), RealArg(3)});
        HandlerCall d(F_StringSetByteAt, {CopyArg(text), RealArg(1), RealArg(90)});
        EXPECT_EQ(d.Text(), "Zbcdef");
    }
    EXPECT_STREQ(DynValue_GetText(&text), "abcdef");
    // The test made this value itself and handed out only copies, so it has to free it.
    DynValue_Free(&text);
}

// A string value without text, and a text argument of a wrong kind.
TEST(StringMissingText, BuiltinsNeverReadAMissingText) {
    const BuiltinHandler oneText[] = {F_Ord, F_StringLength, F_StringByteLength, F_StringLower, F_StringUpper,
                                      F_StringLetters, F_StringDigits, F_StringLettersDigits};
    // Only the kind is checked: whatever the built-in makes of a missing text, it must set a
    // result, not leave it undefined.
    for (BuiltinHandler h : oneText) {
        HandlerCall c(h, {NullStringArg()});
        EXPECT_NE(c.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    }
    // One argument list serves all six. Copy and delete use both numbers; the others get one more
    // argument than their table rows pass.
    const BuiltinHandler textAndNumbers[] = {F_StringCopy, F_StringCharAt, F_StringOrdAt, F_StringByteAt,
                                             F_StringDelete, F_StringRepeat};
    for (BuiltinHandler h : textAndNumbers) {
        HandlerCall c(h, {NullStringArg(), RealArg(1), RealArg(1)});
        EXPECT_NE(c.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    }
    // A missing text acts as an empty one on either side of the search: pos lacks its needle here,
    // count below lacks the text searched.
    HandlerCall pos(F_StringPos, {NullStringArg(), StringArg("a")});
    EXPECT_EQ(pos.Real(), 0.0);
    HandlerCall count(F_StringCount, {StringArg("a"), NullStringArg()});
    EXPECT_EQ(count.Real(), 0.0);
    // Both the text to insert and the text it goes into are missing, and the result is still a
    // real, empty text.
    HandlerCall insert(F_StringInsert, {NullStringArg(), NullStringArg(), RealArg(1)});
    EXPECT_EQ(insert.Text(), "");
    HandlerCall replace(F_StringReplaceAll, {NullStringArg(), StringArg("a"), NullStringArg()});
    EXPECT_EQ(replace.Text(), "");
    HandlerCall copy(F_StringCopy, {NullStringArg(), RealArg(1), RealArg(3)});
    EXPECT_EQ(copy.Text(), "");
    // Character 1 of a missing text lies past its end, so the answer is -1, the same as for any
    // index beyond the text.
    HandlerCall ordAt(F_StringOrdAt, {NullStringArg(), RealArg(1)});
    EXPECT_EQ(ordAt.Real(), -1.0);
}

// A number is not converted to text: reading it as one ends the run with code 1, which CatchExit
// returns to the test. The guard is set up before the call, and the message is looked up in it
// afterwards.
TEST(StringArguments, ANumberWhereTextIsReadIsARunTimeError) {
    TestExitGuard guard;
    const int code = CatchExit([] { HandlerCall c(F_StringLength, {RealArg(5)}); });
    EXPECT_EQ(code, 1);
    EXPECT_NE(guard.MainText().find("expecting a String (ZUGS)"), std::string::npos);
}

}  // namespace KW_LOCAL
}  // namespace
