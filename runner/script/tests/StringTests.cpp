/*
 * Checks the String constructor, the index properties of String objects and the prototype's
 * methods, mostly through tables of calls and expected results. Each call wraps its text in a new
 * String object and converts the result to a C++ string or number. Most methods count in UTF-16
 * units, while split and the offset given to a replace function count bytes. The tables whose
 * answers match the standard are used again at the end to build a JavaScript program that Node
 * must agree with.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "script/Conversions.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/StringObjects.h"
#include "script/StringPrototype.h"
#include "script/WrapperObjects.h"
#include "script/tests/BuiltinObjectFixture.h"

namespace {
namespace KW_LOCAL {

class StringTest : public BuiltinObjectTest {
protected:
    // The base fixture has to be ready before JS_InitString adds String to its global object. If
    // the lookup fails, the fatal check keeps the test body from running with a null constructor.
    void SetUp() override {
        BuiltinObjectTest::SetUp();
        JS_InitString();
        string = Global("String");
        ASSERT_NE(string, nullptr);
    }
    // A String object of the text (the registry holds it; the fixture releases it).
    ZUObjectBase* Wrapped(const std::string& text) {
        DynValue made = Construct(string, {String(text.c_str())});
        return JS_ObjectOf(&made);
    }
    // Wraps the text anew on each call, so nothing set on one String object can reach the next
    // call.
    std::string Method(const std::string& text, const char* name, std::initializer_list<DynValue> args = {}) {
        return TakeText(CallMethod(Wrapped(text), name, args));
    }
    double Number(const std::string& text, const char* name, std::initializer_list<DynValue> args = {}) {
        return TakeReal(CallMethod(Wrapped(text), name, args));
    }
    // The String constructor, looked up again by SetUp for each test.
    ZUObjectBase* string = nullptr;
};

// The names a for-in yields, in text order (the property list keeps no order).
std::vector<std::string> SortedForInNames(ZUObjectBase* object) {
    std::vector<std::string> names = BuiltinObjectTest::ForInNames(object);
    std::sort(names.begin(), names.end());
    return names;
}

// Reads through JS_GetValue, so a text unit under an index is found in the same way as a stored
// property.
std::string Value(ZUObjectBase* object, const char* name) {
    DynValue v = JS_Unset();
    JS_GetValue(object, &v, name);
    return BuiltinObjectTest::TakeText(v);
}

// Positions and results are UTF-16 units: "l" is found at 2 in "héllo", although it is byte 3.
// lastIndexOf takes the last match starting at or before the position, so "c" in "abcabc" from 4
// gives 2 and not 5. An empty search at 99 is limited to the length, 6.
struct SearchCase {
    const char* method;
    const char* text;
    const char* search;
    double position;  // NAN: not given
    double found;
};
// Every one agrees with the standard.
const SearchCase kSearchCases[] = {
    {"indexOf", "abcabc", "c", NAN, 2},       {"indexOf", "abcabc", "c", 3, 5},
    {"indexOf", "abcabc", "", 4, 4},          {"indexOf", "abcabc", "", 99, 6},
    {"indexOf", "abc", "x", NAN, -1},         {"indexOf", "h\xC3\xA9llo", "l", NAN, 2},
    {"lastIndexOf", "abcabc", "c", NAN, 5},   {"lastIndexOf", "abcabc", "c", 4, 2},
    {"lastIndexOf", "abcabc", "a", -5, 0},    {"lastIndexOf", "abcabc", "b", -5, -1},
    {"lastIndexOf", "abcabc", "ca", NAN, 2},  {"lastIndexOf", "abcabd", "bc", NAN, 1},
    {"lastIndexOf", "ab", "abc", NAN, -1},    {"lastIndexOf", "abc", "", NAN, 3},
};

// slice counts negative bounds from the end, so -2 on six units starts at 4 and gives "ef".
// substring takes them as 0 and swaps bounds in the wrong order, so 4 and 1 give units 1 to 3,
// "bcd". 4294967297 must be limited to 6: cut to 32 bits it would be 1, and the result "a".
struct SliceCase {
    const char* method;
    double start;
    double end;  // NAN: not given
    const char* text;
};
// Every one agrees with the standard.
const SliceCase kSliceCases[] = {
    {"slice", 1, NAN, "bcdef"},   {"slice", -2, NAN, "ef"},   {"slice", 1, -1, "bcde"},
    {"slice", 4, 2, ""},          {"slice", -1e10, 2, "ab"},  {"slice", 1, 1e10, "bcdef"},
    {"slice", 5e9, NAN, ""},      {"substring", 4, 1, "bcd"}, {"substring", -3, 2, "ab"},
    {"substring", 2, 1e10, "cdef"}, {"substring", -1e10, 1e10, "abcdef"}, {"substring", 4294967297.0, 0, "abcdef"},
};

// In a replacement, $& is the match, $$ a dollar sign, and $` and $' the text before and after the
// match. Another character after the dollar leaves both as they are. Only the first match is
// replaced: in "abcb" the first "b" becomes "bb", which gives "abbcb".
struct ReplaceCase {
    const char* text;
    const char* search;
    const char* replacement;
    const char* result;
};
// Every one agrees with the standard.
const ReplaceCase kReplaceCases[] = {
    {"abcb", "b", "$&$&", "abbcb"}, {"abc", "b", "$$", "a$c"},  {"abc", "b", "[$`]", "a[a]c"},
    {"abc", "b", "[$']", "a[c]c"},  {"abc", "b", "$x$", "a$x$c"}, {"abc", "x", "y", "abc"},
    {"abc", "", "-", "-abc"},       {"abc", "b", "$&", "abc"},
};

// Rows with standard false hold results that differ from the standard. They are tested here but
// left out of the program for Node.
struct TrimCase {
    const char* text;
    const char* trimmed;
    bool standard;
};
const TrimCase kTrimCases[] = {
    {"  a b  ", "a b", true},
    {"   ", "", true},
    {"", "", true},
    {"\t\n\f\r\xC2\xA0" "a\xE2\x80\xA8\xE2\x80\xA9", "a", true},
    {"\va\v", "\va\v", false},                       // U+000B is not trimmed
    {"\xEF\xBB\xBF" "a", "\xEF\xBB\xBF" "a", false},  // nor is U+FEFF
};

TEST_F(StringTest, StringObjectsIndexTheirUTF16Units) {
    // "é" is two bytes but one unit, so the length is 5 and index 1 gives the whole character.
    ZUObjectBase* hello = Wrapped("h\xC3\xA9llo");
    EXPECT_STREQ(JS_ClassOf(hello), "String");
    EXPECT_EQ(Value(hello, "1"), "\xC3\xA9");
    EXPECT_EQ(JS_OwnEntry(hello, "length")->real, 5);
    EXPECT_EQ(SortedForInNames(hello), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    DynValue one = JS_Unset();
    JS_GetOwnProperty(hello, &one, "1");
    // A unit can be listed but neither written nor deleted, so the enumerable bit stands alone.
    EXPECT_EQ(one.flags, static_cast<uint32_t>(PROP_ENUMERABLE));
    DynValue_Free(&one);
    // Only the plain decimal text of an index inside the text names a unit.
    for (const char* name : {"5", "01", "-1", "+1", "1.0", "", "length2"}) {
        DynValue v = JS_Unset();
        JS_GetOwnProperty(hello, &v, name);
        EXPECT_EQ(v.Kind(), VALUE_UNSET) << name;
    }
    // An own property with a value wins.
    hello->SetStringProperty("2", "own", JS_ATTRIBUTE_BITS);
    // Without the own property, index 2 would give "l".
    EXPECT_EQ(Value(hello, "2"), "own");

    // U+1F600 is the pair D83D DE00, so the length is 2. Index 0 gives D83D by itself, written as
    // the three bytes ED A0 BD.
    ZUObjectBase* smile = Wrapped("\xF0\x9F\x98\x80");
    EXPECT_EQ(JS_OwnEntry(smile, "length")->real, 2);
    EXPECT_EQ(Value(smile, "0"), "\xED\xA0\xBD");  // the high surrogate alone
    // The flags hold the ownership bit and no attribute bit, which keeps this internal copy of the
    // text out of a for-in.
    EXPECT_EQ(JS_OwnEntry(smile, "[[PrimitiveValue_UTF16]]")->flags, static_cast<uint32_t>(VALUE_FLAG_OWNED));
}

TEST_F(StringTest, ToObjectOfAStringMakesAStringObject) {
    DynValue ab = String("ab"), object = JS_Unset();
    // JS_ToObject returns 0 on success, and the object is not usable otherwise, so the check is
    // fatal.
    ASSERT_EQ(JS_ToObject(&object, &ab), 0);
    EXPECT_STREQ(JS_ClassOf(JS_ObjectOf(&object)), "String");
    EXPECT_EQ(SortedForInNames(JS_ObjectOf(&object)), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(TakeText(CallMethod(JS_ObjectOf(&object), "toUpperCase")), "AB");
    DynValue_Free(&object);
    DynValue_Free(&ab);
}

TEST_F(StringTest, TheConstructorCalledAndConstructed) {
    // The number of arguments decides: no argument gives an empty text, while an explicit
    // undefined is converted to "undefined".
    EXPECT_EQ(TakeText(Call(string, nullptr)), "");
    EXPECT_EQ(TakeText(Call(string, nullptr, {DynValue_Real(2.5)})), "2.5");
    EXPECT_EQ(TakeText(Call(string, nullptr, {Undefined()})), "undefined");
    DynValue empty = Construct(string);
    EXPECT_EQ(JS_OwnEntry(JS_ObjectOf(&empty), "length")->real, 0);
    DynValue_Free(&empty);
    // Ordinary() has a null prototype and so no toString or valueOf, which makes the conversion
    // fail. Constructing and calling report that with different messages.
    EXPECT_EQ(Thrown([&] { Construct(string, {JS_ObjectValue(Ordinary())}); }),
              "TypeError: Could not convert argument to a string in new String");
    EXPECT_EQ(Thrown([&] { Call(string, nullptr, {JS_ObjectValue(Ordinary())}); }), "TypeError: NoMessage");
}

TEST_F(StringTest, FromCharCode) {
    // A high unit followed by something other than a low unit is dropped, as the second row shows.
    // 65601 is 65536 + 65 and gives "A", and -1 becomes 0xFFFF, three bytes in UTF-8.
    struct Case {
        std::vector<double> units;
        const char* text;
    } cases[] = {
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xD800, 0x41}, "A"},
        {{0xE000}, "\xEE\x80\x80"},
        {{0x41, 0xD800}, "A\xED\xA0\x80"},      // a high unit at the end stands alone
        {{0xDC00, 0x41}, "\xED\xB0\x80" "A"},   // so does a low unit without its partner
        {{65601, -1}, "A\xEF\xBF\xBF"},         // reduced modulo 65536
        {{NAN, INFINITY, 0x42}, "B"},           // NaN and infinities give 0, which ends the text
        {{0xE9}, "\xC3\xA9"},
    };
    ZUObjectBase* fromCharCode = JS_ObjectOf(JS_OwnEntry(string, "fromCharCode"));
    ASSERT_NE(fromCharCode, nullptr);
    for (const auto& c : cases) {
        std::vector<DynValue> args;
        for (double u : c.units) args.push_back(DynValue_Real(u));
        DynValue result = JS_Unset();
        // Calls the native routine directly, with no function object or self. The check after the
        // loop goes through the function object and also shows that the string "66" is converted
        // to a number.
        JS_StringFromCharCode(&result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        EXPECT_EQ(TakeText(result), c.text);
    }
    EXPECT_EQ(TakeText(Call(fromCharCode, nullptr, {String("66"), DynValue_Real(0x43)})), "BC");
}

TEST_F(StringTest, UnitPositions) {
    // The units are "a" at 0, the pair at 1 and 2, and "b" at 3, so the length is 4.
    const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, U+1F600 (two units), b
    EXPECT_EQ(Method(text, "charAt", {DynValue_Real(1)}), "\xED\xA0\xBD");
    EXPECT_EQ(Method(text, "charAt", {DynValue_Real(3)}), "b");
    EXPECT_EQ(Method(text, "charAt", {DynValue_Real(9)}), "");
    EXPECT_EQ(Method(text, "charAt", {DynValue_Real(-1)}), "");
    // A missing position counts as 0.
    EXPECT_EQ(Method(text, "charAt"), "a");
    EXPECT_EQ(Number(text, "charCodeAt", {DynValue_Real(2)}), 0xDE00);
    // Position 4 is just past the last unit. The expected answer is 0 and not NaN, so this call
    // has no counterpart in the program for Node.
    EXPECT_EQ(Number(text, "charCodeAt", {DynValue_Real(4)}), 0);

    for (const auto& c : kSearchCases) {
        // NAN in the table means one argument fewer, not a NaN passed to the method.
        const double found =
            std::isnan(c.position)
                ? Number(c.text, c.method, {String(c.search)})
                : Number(c.text, c.method, {String(c.search), DynValue_Real(c.position)});
        EXPECT_EQ(found, c.found) << c.method << "(" << c.search << ", " << c.position << ") in " << c.text;
    }
}

TEST_F(StringTest, SliceAndSubstring) {
    for (const auto& c : kSliceCases) {
        const std::string text = std::isnan(c.end)
                                     ? Method("abcdef", c.method, {DynValue_Real(c.start)})
                                     : Method("abcdef", c.method, {DynValue_Real(c.start), DynValue_Real(c.end)});
        EXPECT_EQ(text, c.text) << c.method << "(" << c.start << ", " << c.end << ")";
    }
    // Units of a pair cut apart come back as lone surrogates.
    EXPECT_EQ(Method("\xF0\x9F\x98\x80", "slice", {DynValue_Real(1)}), "\xED\xB8\x80");
}

TEST_F(StringTest, ReplaceTheFirstOccurrence) {
    for (const auto& c : kReplaceCases)
        EXPECT_EQ(Method(c.text, "replace", {String(c.search), String(c.replacement)}), c.result) << c.replacement;
    // The missing replacement is taken as undefined and converted to its text.
    EXPECT_EQ(Method("abc", "replace", {String("b")}), "aundefinedc");

    // A template whose expansion runs far past 32768 bytes is built whole.
    const std::string longText(20000, 'x');
    // $` stands for the 20000 bytes before "!", so the template expands to 40000. With the
    // untouched start of the text the result is 60000 bytes.
    const std::string expanded = Method(longText + "!", "replace", {String("!"), String("$`$`")});
    EXPECT_EQ(expanded, longText + longText + longText);
}

// Filled by RecordArguments, which is a plain function pointer and cannot capture anything. A test
// has to clear it before the call.
std::vector<std::string> g_replaceArguments;

void RecordArguments(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    for (int32_t i = 0; i < argc; ++i) {
        DynValue text = JS_Unset();
        // Converted to text whatever the kind, so the numeric offset is recorded as "3".
        JS_ToString(&text, &args[i]);
        g_replaceArguments.push_back(BuiltinObjectTest::TakeText(text));
    }
    DynValue_SetString(result, "<>");
}

TEST_F(StringTest, ReplaceByAFunctionPassesTheByteOffset) {
    g_replaceArguments.clear();
    // "b" is unit 2 but byte 3, since "é" takes two bytes. The function gets the match, that byte
    // offset and the whole text, and its result "<>" takes the place of the match.
    EXPECT_EQ(Method("h\xC3\xA9" "b", "replace", {String("b"), JS_ObjectValue(NativeFunction(RecordArguments))}),
              "h\xC3\xA9<>");
    EXPECT_EQ(g_replaceArguments, (std::vector<std::string>{"b", "3", "h\xC3\xA9" "b"}));
}

TEST_F(StringTest, SplitOnBytes) {
    // An empty separator cuts between bytes, so "é" falls into its two halves. An empty text gives
    // no element with an empty separator but one empty element with a comma. With no arguments the
    // whole text is the only element, while an explicit undefined is searched for as the word
    // "undefined".
    struct Case {
        const char* text;
        std::initializer_list<DynValue> args;
        std::vector<std::string> elements;
    } cases[] = {
        {"a,b,,c", {String(",")}, {"a", "b", "", "c"}},
        {"a,b,c", {String(","), DynValue_Real(2)}, {"a", "b"}},
        {"a,b", {String(","), DynValue_Real(0)}, {}},
        {"a,b", {String(","), Undefined()}, {}},                       // an undefined limit is 0
        {"a,b", {String(","), DynValue_Real(-1)}, {"a", "b"}},         // 4294967295 is no limit
        {"\xC3\xA9x", {String("")}, {"\xC3", "\xA9", "x"}},
        {"", {String("")}, {}},
        {"", {String(",")}, {""}},
        {"a<>b<>", {String("<>")}, {"a", "b", ""}},
        {"abc", {String("abcd")}, {"abc"}},
        {"a,b", {}, {"a,b"}},
        {"aundefinedb", {Undefined()}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        std::vector<DynValue> args(c.args);
        std::vector<std::string> elements;
        // Fatal, because a false return means there are no elements to compare. The split is
        // checked here as a C++ list, without building a script array.
        ASSERT_TRUE(JS_StringSplitElements(Wrapped(c.text), static_cast<int32_t>(args.size()), args.data(), &elements));
        EXPECT_EQ(elements, c.elements) << c.text << " with " << args.size() << " arguments";
        for (DynValue& a : args) DynValue_Free(&a);
    }
}

TEST_F(StringTest, CaseMappingAndTrim) {
    // Letters are mapped one to one: "ß" stays as it is and does not become "SS".
    EXPECT_EQ(Method("stra\xC3\x9F" "e", "toUpperCase"), "STRA\xC3\x9F" "E");
    EXPECT_EQ(Method("\xC3\x80\xC3\x89 Q", "toLowerCase"), "\xC3\xA0\xC3\xA9 q");
    EXPECT_EQ(Method("\xCE\xA3\xCF\x82", "toLowerCase"), "\xCF\x83\xCF\x82");  // no final-sigma rule
    for (const auto& c : kTrimCases) EXPECT_EQ(Method(c.text, "trim"), c.trimmed) << c.text;
}

TEST_F(StringTest, ConcatCompareAndTheTextOfSelf) {
    EXPECT_EQ(Method("a", "concat", {DynValue_Real(1), String("b"), Undefined()}), "a1bundefined");
    EXPECT_EQ(Number("b", "localeCompare", {String("a")}), 1);
    EXPECT_EQ(Number("a", "localeCompare", {String("a")}), 0);
    // "z" is 0x7A and "é" starts with 0xC3. Compared as signed bytes, 0xC3 would be negative and
    // the sign of the answer would flip.
    EXPECT_EQ(Number("z", "localeCompare", {String("\xC3\xA9")}), -1);  // bytes compare unsigned
    EXPECT_EQ(Method("x", "toString"), "x");
    EXPECT_EQ(Method("x", "valueOf"), "x");
    // The String prototype has no text of its own here, so asking it for one throws.
    EXPECT_EQ(Thrown([&] { CallMethod(g_JSStringPrototype, "toString"); }), "TypeError: NoMessage");

    // Self without a text: every method refuses it.
    ZUObjectBase* noText = Ordinary(g_JSStringPrototype);
    for (const char* name : {"charAt", "concat", "indexOf", "slice", "split", "replace", "trim", "toUpperCase"})
        EXPECT_EQ(Thrown([&] { CallMethod(noText, name); }), "TypeError: NoMessage") << name;
    // These names do exist on the prototype, but calling one throws an error that a script could
    // catch.
    for (const char* name : {"match", "search", "toLocaleLowerCase", "toLocaleUpperCase"})
        EXPECT_EQ(Thrown([&] { Method("x", name); }), "ReferenceError: unimplemented function") << name;
}

TEST_F(StringTest, NodeAgreesWhereTheStandardDoes) {
    std::string program;
    std::vector<std::string> expected;
    // Adds one console.log and one expected result together, so output line i always belongs to
    // expected[i]. An expected text must not contain a line feed, or the lines would no longer
    // match up.
    auto line = [&](const std::string& expression, const std::string& result) {
        program += "console.log(String(" + expression + "));\n";
        expected.push_back(result);
    };
    for (const auto& c : kSearchCases) {
        // As in the direct calls, NAN leaves the argument out of the expression.
        const std::string position = std::isnan(c.position) ? "" : ", " + JsNumber(c.position);
        line(JsStringLiteral(c.text) + "." + c.method + "(" + JsStringLiteral(c.search) + position + ")",
             JsNumber(c.found));
    }
    for (const auto& c : kSliceCases) {
        const std::string end = std::isnan(c.end) ? "" : ", " + JsNumber(c.end);
        line("\"abcdef\"." + std::string(c.method) + "(" + JsNumber(c.start) + end + ")", c.text);
    }
    for (const auto& c : kReplaceCases) {
        line(JsStringLiteral(c.text) + ".replace(" + JsStringLiteral(c.search) + ", " + JsStringLiteral(c.replacement) +
                 ")",
             c.result);
    }
    for (const auto& c : kTrimCases)
        if (c.standard) line(JsStringLiteral(c.text) + ".trim()", c.trimmed);
    // The doubled backslash leaves the escape for Node to decode, so these lines do not depend on
    // how the file's bytes are read.
    line("\"h\\u00e9llo\".length", "5");
    line("\"\\u{1F600}\".length", "2");
    line("\"a,b,,c\".split(\",\").join(\"|\")", "a|b||c");
    line("\"a,b,c\".split(\",\", 2).join(\"|\")", "a|b");
    // Comes last because it may skip the test when Node is not installed.
    ExpectNodeAgrees(program, expected);
}

}  // namespace KW_LOCAL
}  // namespace
