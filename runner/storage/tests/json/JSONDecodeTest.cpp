// json_decode and JSON_TextToMap: members, nested maps and lists, the "default" wrapping, and
// texts that fail without leaving anything behind.
#include <cmath>
#include <cstdint>
#include <string>

#include <json-c/json.h>

#include "core/MemoryManager.h"
#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/JSON.h"
#include "storage/tests/json/JSONTestSupport.h"

namespace {
namespace KW_LOCAL {

using JSONDecode = JSONTest;

// Compares exactly, without a tolerance, so an expected value must be the very double the decoder
// gives. On a null value ASSERT_NE leaves just this helper, and the calling test goes on with its
// next check.
void ExpectReal(const DynValue* v, double expected, const char* what) {
    ASSERT_NE(v, nullptr) << what;
    EXPECT_EQ(v->kind, VALUE_REAL) << what;
    EXPECT_EQ(v->real, expected) << what;
}

void ExpectText(const DynValue* v, const char* expected, const char* what) {
    ASSERT_NE(v, nullptr) << what;
    EXPECT_EQ(v->kind, VALUE_STRING) << what;
    EXPECT_EQ(TextOf(*v), expected) << what;
}

// Maps and lists are numbered apart, each from 0: the outer map is 0, inner is 1 and the map
// inside rows is 2, while rows is list 0 and its last element is list 1.
TEST_F(JSONDecode, NestedObjectsAndArraysBecomeMarkedMapsAndListsThatEncodeBack) {
    const char* text = R"({"name": "sky", "size": 3, "inner": {"a": 1, "b": "x"},
                          "rows": [1, "two", {"c": true}, [null]]})";
    int32_t map = Decode(text);
    ASSERT_EQ(map, 0);
    EXPECT_EQ(DSMap_Get(map)->Size(), 4);
    ExpectText(Member(map, "name"), "sky", "name");
    ExpectReal(Member(map, "size"), 3, "size");

    // Nested structures take the first free slots in the order they appear in the text.
    int32_t inner = NestedHandle(Member(map, "inner"), KIND_TAG_MAP);
    EXPECT_EQ(inner, 1);
    ExpectReal(Member(inner, "a"), 1, "inner a");
    ExpectText(Member(inner, "b"), "x", "inner b");

    int32_t rows = NestedHandle(Member(map, "rows"), KIND_TAG_LIST);
    EXPECT_EQ(rows, 0);
    ASSERT_EQ(DSList_Get(rows)->Size(), 4);
    ExpectReal(Item(rows, 0), 1, "rows 0");
    ExpectText(Item(rows, 1), "two", "rows 1");
    int32_t cell = NestedHandle(Item(rows, 2), KIND_TAG_MAP);
    EXPECT_EQ(cell, 2);
    ExpectReal(Member(cell, "c"), 1, "cell c");
    int32_t innermost = NestedHandle(Item(rows, 3), KIND_TAG_LIST);
    EXPECT_EQ(innermost, 1);
    ExpectReal(Item(innermost, 0), 0, "null element");

    // Numbers, booleans and null elements are all kept as reals, so 3 comes back as 3.0, true as
    // 1.0 and the null element as 0.0.
    EXPECT_TRUE(SameJSON(Encode(map), R"({"name": "sky", "size": 3.0, "inner": {"a": 1.0, "b": "x"},
                                         "rows": [1.0, "two", {"c": 1.0}, [0.0]]})"));
}

// A null element has to hold its place as 0, or true would move from index 1 to 0 in the row. A
// null member has no position to keep, so the map ends up with three members and the list with all
// four elements.
TEST_F(JSONDecode, NullMembersAreLeftOutNullElementsAreZeroAndBooleansAreOneAndZero) {
    int32_t map = Decode(R"({"gone": null, "yes": true, "no": false, "row": [null, true, false, null]})");
    ASSERT_GE(map, 0);
    EXPECT_EQ(Member(map, "gone"), nullptr);
    EXPECT_EQ(DSMap_Get(map)->Size(), 3);
    ExpectReal(Member(map, "yes"), 1, "yes");
    ExpectReal(Member(map, "no"), 0, "no");
    int32_t row = NestedHandle(Member(map, "row"), KIND_TAG_LIST);
    ASSERT_EQ(DSList_Get(row)->Size(), 4);
    const double expected[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) ExpectReal(Item(row, i), expected[i], "row item");
}

// The result of a decode is a map, so a top-level array becomes the list under its one key,
// "default". Spaces before the bracket and a line break after it do not turn the text into a
// string.
TEST_F(JSONDecode, AnArrayIsWrappedAsTheDefaultMember) {
    int32_t map = Decode("  [1, \"a\", []]\n");
    ASSERT_GE(map, 0);
    EXPECT_EQ(DSMap_Get(map)->Size(), 1);
    int32_t list = NestedHandle(Member(map, "default"), KIND_TAG_LIST);
    ASSERT_EQ(DSList_Get(list)->Size(), 3);
    ExpectReal(Item(list, 0), 1, "first");
    ExpectText(Item(list, 1), "a", "second");
    NestedHandle(Item(list, 2), KIND_TAG_LIST);
}

TEST_F(JSONDecode, OtherTextsAndNumbersBecomeADefaultStringOrFail) {
    struct Case {
        DynValue argument;
        const char* defaultText;  // null: the decode fails
    };
    // A text that is no object or array is kept whole as a string, even "1.5", which does not
    // become the number 1.5. A number argument is turned into text with two decimals, so 3 gives
    // "3.00" and -0.5 gives "-0.50".
    const Case cases[] = {
        {S("word"), "word"},
        {S("  two words "), "  two words "},
        {S(""), ""},
        {S("1.5"), "1.5"},
        {S("[1, 2"), "[1, 2"},
        // Braces that do not parse get the second wrapping.
        {S("{not json}"), "{not json}"},
        {R(3), "3.00"},
        {R(-0.5), "-0.50"},
        {R(1e20), "100000000000000000000.00"},
        // Quotes break both wrappings.
        {S("say \"hi\""), nullptr},
        {S("\"quoted\""), nullptr},
        {S("{ \"a\": 1 "), nullptr},
    };
    for (const Case& c : cases) {
        // Maps from earlier successful cases are still in the table, so a failed case is measured
        // against the count just before it and not against 0.
        const int32_t mapsBefore = DS_TableCount(DS_KIND_MAP);
        int32_t map = Decode(c.argument);
        std::string what = c.argument.Kind() == VALUE_STRING ? TextOf(c.argument) : std::to_string(c.argument.real);
        if (!c.defaultText) {
            EXPECT_EQ(map, -1) << what;
            EXPECT_EQ(DS_TableCount(DS_KIND_MAP), mapsBefore) << what;
            continue;
        }
        ASSERT_GE(map, 0) << what;
        EXPECT_EQ(DSMap_Get(map)->Size(), 1) << what;
        ExpectText(Member(map, "default"), c.defaultText, what.c_str());
    }
}

// Each text starts with sound nested structures and breaks later, so structures made for the sound
// part would show up in the counts. The double quotes in the texts also rule out the fallback to a
// "default" string, which leaves -1 as the result.
TEST_F(JSONDecode, AFailedDecodeLeavesNoStructuresBehind) {
    for (const char* text : {R"({"a": {"b": [1, 2]}, "c": [{"d": 1}], "e": oops})",
                             R"({"a": {"b": [1, 2]}, "c": [{"d": 1}])", R"([[1, 2], {"x": [3]}, "tail)"}) {
        EXPECT_EQ(Decode(text), -1) << text;
        EXPECT_EQ(DS_TableCount(DS_KIND_MAP), 0) << text;
        EXPECT_EQ(DS_TableCount(DS_KIND_LIST), 0) << text;
    }
}

// A decoded object's map costs what its members cost: 20,000 small objects decode within 50 MB
// of the memory manager's blocks, and are all there.
TEST_F(JSONDecode, ManySmallObjectsDecodeWithinFiftyMegabytes) {
    // Empty objects show the bare cost of a map, the others that of a map with two members. The
    // limit allows 52,428,800 / 20,000, or about 2,621 bytes an object.
    for (const char* object : {"{}", R"({"x":1,"y":2})"}) {
        SCOPED_TRACE(object);
        std::string text = R"({"a":[)";
        for (int i = 0; i < 20000; ++i) text += std::string(i > 0 ? "," : "") + object;
        text += "]}";
        // Taken anew in each round and after the text is built, so neither the round before nor
        // the input counts towards used.
        const int64_t before = MemoryManager_Total();
        const int32_t map = Decode(text.c_str());
        const int64_t used = MemoryManager_Total() - before;
        ASSERT_GE(map, 0);
        EXPECT_LT(used, 50 * 1024 * 1024);
        const int32_t list = NestedHandle(Member(map, "a"), KIND_TAG_LIST);
        ASSERT_EQ(DSList_Get(list)->Size(), 20000);
        EXPECT_NE(DSMap_Get(NestedHandle(Item(list, 19999), KIND_TAG_MAP)), nullptr);
        DSMap_Destroy(map);
    }
}

TEST_F(JSONDecode, TextToMapIntoANewMapRoundTripsWhatMapToTextWrote) {
    int32_t map = DSMap_Create();
    Put(map, S("text"), S("line \"one\"\n\\ two/"));
    Put(map, S("real"), R(2.5));
    Put(map, S("negative"), R(-7));
    int32_t inner = DSMap_Create();
    Put(inner, S("x"), S("y"));
    // A nested structure is stored as its handle, a real, and KIND_TAG_MAP marks that real as a
    // map and not a plain number.
    Put(map, S("inner"), R(inner), KIND_TAG_MAP);
    int32_t list = DSList_CreateEmpty();
    Append(list, R(1));
    Append(list, S("two"));
    int32_t cell = DSMap_Create();
    Put(cell, S("z"), R(0.1));
    Append(list, R(cell), KIND_TAG_MAP);
    Put(map, S("list"), R(list), KIND_TAG_LIST);

    // The slot starts with a heap text, which the map's JSON replaces; the test then releases the
    // result with MEM_FREE.
    char* text = String_Duplicate("old text");
    JSON_MapToText(map, &text);
    ASSERT_NE(text, nullptr);
    // A handle of -1 asks for a new map. Slots 0, 1 and 2 hold map, inner and cell, so the copy
    // lands in 3, and its nested structures get handles of their own instead of sharing the
    // originals.
    int32_t copy = JSON_TextToMap(text, -1);
    MEM_FREE(text);
    ASSERT_EQ(copy, 3);
    EXPECT_EQ(DSMap_Get(copy)->Size(), 5);
    ExpectText(Member(copy, "text"), "line \"one\"\n\\ two/", "text");
    ExpectReal(Member(copy, "real"), 2.5, "real");
    ExpectReal(Member(copy, "negative"), -7, "negative");
    int32_t copiedInner = NestedHandle(Member(copy, "inner"), KIND_TAG_MAP);
    EXPECT_NE(copiedInner, inner);
    ExpectText(Member(copiedInner, "x"), "y", "inner x");
    int32_t copiedList = NestedHandle(Member(copy, "list"), KIND_TAG_LIST);
    EXPECT_NE(copiedList, list);
    ASSERT_EQ(DSList_Get(copiedList)->Size(), 3);
    ExpectReal(Item(copiedList, 0), 1, "list 0");
    ExpectText(Item(copiedList, 1), "two", "list 1");
    ExpectReal(Member(NestedHandle(Item(copiedList, 2), KIND_TAG_MAP), "z"), 0.1, "list 2 z");
}

// No map exists in this test, so slots 0 and 5 are empty, and -1 is no slot at all.
TEST_F(JSONDecode, MapToTextLeavesTheSlotAloneWhenTheHandleNamesNoMap) {
    char* text = String_Duplicate("kept");
    for (int32_t handle : {-1, 0, 5}) {
        JSON_MapToText(handle, &text);
        EXPECT_STREQ(text, "kept") << handle;
    }
    MEM_FREE(text);
}

// When filling an existing map, -1 is the result even though members were added, so the test
// judges by the contents. "keep" holds on to its value, and "new" and "nested" join it, which
// makes three members.
TEST_F(JSONDecode, TextToMapIntoAnExistingMapAddsNewKeysOnly) {
    int32_t map = DSMap_Create();
    Put(map, S("keep"), S("mine"));
    EXPECT_EQ(JSON_TextToMap(R"({"keep": {"a": [1]}, "new": 1, "nested": {"b": 2}})", map), -1);
    EXPECT_EQ(DSMap_Get(map)->Size(), 3);
    ExpectText(Member(map, "keep"), "mine", "keep");
    ExpectReal(Member(map, "new"), 1, "new");
    // The map made for the refused "keep" member is gone again (its slot went to the next
    // one) and nothing inside it was made.
    int32_t nested = NestedHandle(Member(map, "nested"), KIND_TAG_MAP);
    EXPECT_EQ(nested, 1);
    ExpectReal(Member(nested, "b"), 2, "nested b");
    EXPECT_EQ(DS_TableCount(DS_KIND_MAP), 2);
    EXPECT_EQ(DS_TableCount(DS_KIND_LIST), 0);
}

TEST_F(JSONDecode, TextToMapThatFailsChangesNothing) {
    int32_t map = DSMap_Create();
    Put(map, S("keep"), S("mine"));
    // Unlike json_decode, JSON_TextToMap wraps nothing: an array, a string and an empty text fail
    // just like broken JSON. The first text breaks after a nested list and map, which must not
    // stay in the tables.
    for (const char* text : {R"({"keep": "x", "b": [1, {"c": 2}], )", "[1, 2]", "\"text\"", ""}) {
        EXPECT_EQ(JSON_TextToMap(text, map), -1) << text;
        EXPECT_EQ(JSON_TextToMap(text, -1), -1) << text;
    }
    // The text is sound here; the call fails because slot 7 holds no map.
    EXPECT_EQ(JSON_TextToMap("{\"a\": 1}", 7), -1);
    EXPECT_EQ(JSON_TextToMap(nullptr, -1), -1);
    EXPECT_EQ(DSMap_Get(map)->Size(), 1);
    ExpectText(Member(map, "keep"), "mine", "keep");
    EXPECT_EQ(DS_TableCount(DS_KIND_MAP), 1);
    EXPECT_EQ(DS_TableCount(DS_KIND_LIST), 0);
}

// Even an unsigned 64-bit integer ends at 18446744073709551615, so 100000000000000000000 has to be
// read as a real. Doubles just above 2^63 lie 2048 apart and just below it 1024, which is why
// 9223372036854775807 and 9223372036854775808 both give 9223372036854775808.0.
TEST_F(JSONDecode, IntegersBeyondSixtyFourBitsAreTheRealsTheirDigitsWrite) {
    // The expected reals are Python's float() of the digits; a text stays text wherever it is.
    struct Case {
        const char* text;  // the JSON text of member "v"
        double real;
        const char* string;  // set when "v" is a string
    } cases[] = {
        {"100000000000000000000", 1e20, nullptr},
        {"-100000000000000000000", -1e20, nullptr},
        {"123456789012345678901234567890", 1.2345678901234568e+29, nullptr},
        {"-123456789012345678901234567890", -1.2345678901234568e+29, nullptr},
        {"9223372036854775808", 9223372036854775808.0, nullptr},
        {"18446744073709551616", 18446744073709551616.0, nullptr},
        {"-9223372036854775809", -9223372036854775808.0, nullptr},
        // within the range: the integers as before
        {"-9223372036854775808", -9223372036854775808.0, nullptr},
        {"9223372036854775807", 9223372036854775807.0, nullptr},
        {"000000000000000000000000000042", 42, nullptr},
        {"-0", 0, nullptr},
        // reals json-c reads as it always did
        {"1e20", 1e20, nullptr},
        {"100000000000000000000.5", 100000000000000000000.5, nullptr},
        {"100000000000000000000.", 1e20, nullptr},
        {"1000000000000000000000e-1", 1e20, nullptr},
        // fractions and exponents with more digits than 64 bits hold, as C's "%.20f" writes 0.1
        {"0.10000000000000000555", 0.1, nullptr},
        {"3.14159265358979323846264", 3.141592653589793, nullptr},
        {"-0.100000000000000000000000000001e-99999999999999999999", -0.0, nullptr},
        {"1.5E+99999999999999999999", HUGE_VAL, nullptr},
        {"1e-99999999999999999999", 0, nullptr},
        {"12345678901234567890123.5e+00000000000000000000001", 1.2345678901234569e+23, nullptr},
        // digits in strings and comments are left alone
        {R"("100000000000000000000")", 0, "100000000000000000000"},
        {R"('100000000000000000000 " 200000000000000000000')", 0, "100000000000000000000 \" 200000000000000000000"},
        {R"("a \" 100000000000000000000")", 0, "a \" 100000000000000000000"},
        {"/* 100000000000000000000 */ 300000000000000000000", 3e20, nullptr},
        {"// 100000000000000000000\n 400000000000000000000", 4e20, nullptr},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("{\"v\": ") + c.text + "}";
        const int32_t map = Decode(text.c_str());
        ASSERT_GE(map, 0) << text;
        if (c.string) {
            ExpectText(Member(map, "v"), c.string, text.c_str());
        } else {
            // The comparison treats -0.0 and 0 as equal, so the rows with a negative zero do not
            // check its sign. The row with the huge positive exponent expects HUGE_VAL, which is
            // infinity.
            ExpectReal(Member(map, "v"), c.real, text.c_str());
        }
        // Empties the tables, so that no case starts with the structures of the one before.
        DS_FreeAllTables();
    }
}

TEST_F(JSONDecode, IntegersBeyondSixtyFourBitsAreRealsInListsNestedMapsAndBesideLongKeys) {
    // The same digits appear as a name and as a value: within quotes they stay the member's name,
    // outside they become a real. The nesting shows that this reaches through lists and maps,
    // while 7 is read as usual beside them.
    const int32_t map = Decode(R"({"100000000000000000000": -100000000000000000000,
                                  "row": [100000000000000000000, {"in": [123456789012345678901234567890]}, 7]})");
    ASSERT_GE(map, 0);
    ExpectReal(Member(map, "100000000000000000000"), -1e20, "the member of a long name");
    const int32_t row = NestedHandle(Member(map, "row"), KIND_TAG_LIST);
    ASSERT_EQ(DSList_Get(row)->Size(), 3);
    ExpectReal(Item(row, 0), 1e20, "row 0");
    const int32_t inner = NestedHandle(Member(NestedHandle(Item(row, 1), KIND_TAG_MAP), "in"), KIND_TAG_LIST);
    ExpectReal(Item(inner, 0), 1.2345678901234568e+29, "row 1 in 0");
    ExpectReal(Item(row, 2), 7, "row 2");
    // A text json-c refuses stays refused.
    EXPECT_EQ(Decode("[100000000000000000000x]"), -1);
}

TEST_F(JSONDecode, ToValueTurnsParsedScalarsIntoValues) {
    // The test holds one reference to the parsed array, which json_object_put releases at the end.
    // Elements fetched by index are borrowed from the array and are not released one by one. The
    // null element is fetched as a null pointer, which JSON_ToValue turns into VALUE_UNDEFINED.
    json_object* parsed = json_tokener_parse(R"([null, true, false, 42, -2.5, "s", {}, []])");
    ASSERT_NE(parsed, nullptr);
    struct Case {
        uint32_t kind;
        double real;
        const char* text;
    };
    // Row i belongs to element i of the array above, so both must be changed together. The 99 in
    // the last two rows is the value v starts with.
    const Case cases[] = {
        {VALUE_UNDEFINED, 0, nullptr}, {VALUE_REAL, 1, nullptr},  {VALUE_REAL, 0, nullptr},  {VALUE_REAL, 42, nullptr},
        {VALUE_REAL, -2.5, nullptr},   {VALUE_STRING, 0, "s"},    {VALUE_REAL, 99, nullptr}, {VALUE_REAL, 99, nullptr},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        DynValue v = DynValue_Real(99);  // objects and arrays leave it
        JSON_ToValue(json_object_array_get_idx(parsed, i), &v);
        EXPECT_EQ(v.kind, cases[i].kind) << i;
        if (cases[i].text) {
            EXPECT_EQ(TextOf(v), cases[i].text) << i;
        } else if (v.kind == VALUE_REAL) {
            EXPECT_EQ(v.real, cases[i].real) << i;
        }
        // A string value may hold storage of its own, so v is released in each round before the
        // next one is set up.
        DynValue_Free(&v);
    }
    json_object_put(parsed);
}

}  // namespace KW_LOCAL
}  // namespace
