// json_encode and JSON_FromValue: how each kind of value and key is written, handles that name
// no map, structures that contain themselves and marks that outlived their structure.
#include <cstdio>
#include <string>

#include <json-c/json.h>

#include "storage/DSContainers.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/JSON.h"
#include "storage/tests/json/JSONTestSupport.h"

namespace {
namespace KW_LOCAL {

using JSONEncode = JSONTest;

// Builds one map holding a member of each kind and compares the whole text with what the rules
// give. Undefined becomes an empty object, while booleans and both integer widths become null, so
// of the numeric kinds here just the real keeps its value.
TEST_F(JSONEncode, EachKindOfValueAndKeyIsWrittenByItsRule) {
    int32_t map = DSMap_Create();
    Put(map, S("undefined"), Undef());
    Put(map, S("boolean"), Bool(true));
    DynValue int32 = DynValue_Undefined();
    DynValue_SetInt32(&int32, 12);
    Put(map, S("int32"), int32);
    Put(map, S("int64"), I64(1234567890123));
    Put(map, S("real"), R(2.5));
    Put(map, S("text"), S("a \"quoted\" word"));
    // A real key loses its fraction toward zero: 7.9 gives "7", -3.5 gives "-3" and -0.25 gives
    // "0" with no minus sign. Rounding down would give "-4" and "-1" for the last two.
    Put(map, R(7.9), S("seven"));
    Put(map, R(-3.5), S("minus three"));
    Put(map, R(-0.25), S("zero"));
    Put(map, I64(5), S("an integer key is left out"));
    Put(map, Bool(true), S("so is a boolean key"));

    // The rows differ in length: row 0 holds 1 and 2, row 1 holds 3 and row 2 holds "four". The
    // encoder joins them in row order into one flat array, so the row borders are not in the text.
    DynValue rows = DynValue_Undefined();
    *DynValue_ArrayElementForWrite(&rows, ArrayIndex(0, 0)) = DynValue_Real(1);
    *DynValue_ArrayElementForWrite(&rows, ArrayIndex(0, 1)) = DynValue_Real(2);
    *DynValue_ArrayElementForWrite(&rows, ArrayIndex(1, 0)) = DynValue_Real(3);
    DynValue_InitString(DynValue_ArrayElementForWrite(&rows, ArrayIndex(2, 0)), "four");
    Put(map, S("rows"), rows);
    // The local array is released before the encoding, so the rows in the text can come from
    // nothing but what the map itself holds.
    DynValue_Free(&rows);

    int anchor = 0;
    DynValue pointer = DynValue_Undefined();
    DynValue_SetPointer(&pointer, &anchor, false);
    Put(map, S("pointer"), pointer);
    char pointerText[32];
    // The address differs from run to run, so the expected text is printed here with the same %p
    // form that the encoder's text must match.
    std::snprintf(pointerText, sizeof(pointerText), "%p", static_cast<void*>(&anchor));

    std::string expected = R"({"undefined": {}, "boolean": null, "int32": null, "int64": null, "real": 2.5,
                              "text": "a \"quoted\" word", "7": "seven", "-3": "minus three", "0": "zero",
                              "rows": [1.0, 2.0, 3.0, "four"], "pointer": ")" +
                           std::string(pointerText) + "\"}";
    EXPECT_TRUE(SameJSON(Encode(map), expected));
}

// A handle without a map gives no text at all, which keeps it apart from a live but empty map,
// whose text is "{ }". The handles tried are a negative one, a destroyed one, the one just past
// the two maps made here and one far beyond the table.
TEST_F(JSONEncode, AHandleThatNamesNoMapGivesTheEmptyText) {
    DSList_CreateEmpty();  // a list 0 is no map 0
    int32_t gone = DSMap_Create();
    int32_t empty = DSMap_Create();
    DS_DestroyHandle(DS_KIND_MAP, gone);
    for (int32_t handle : {-1, gone, 2, 100000}) EXPECT_EQ(Encode(handle), "") << handle;
    EXPECT_EQ(Encode(empty), "{ }");
}

// A map or list that is still being written further up the walk becomes null when it is met again,
// whether directly ("self") or by way of a list ("through"). Without that stop the walk would not
// end.
TEST_F(JSONEncode, AStructureInsideItselfIsWrittenAsNullAtTheRepeat) {
    int32_t map = DSMap_Create();
    int32_t through = DSList_CreateEmpty();
    int32_t shared = DSList_CreateEmpty();
    // The mark is what makes the real a nested handle. Without it the encoder writes a plain
    // number, as it does for "v" below.
    Put(map, S("self"), R(map), KIND_TAG_MAP);
    Append(through, R(map), KIND_TAG_MAP);
    // An item after the repeat shows that the walk goes on with the rest of the list once it has
    // written the null.
    Append(through, S("x"));
    Put(map, S("through"), R(through), KIND_TAG_LIST);
    // The same list twice side by side is no cycle: both places get it.
    Append(shared, R(1));
    Put(map, S("a"), R(shared), KIND_TAG_LIST);
    Put(map, S("b"), R(shared), KIND_TAG_LIST);
    Put(map, S("v"), R(1));
    EXPECT_TRUE(SameJSON(Encode(map), R"({"self": null, "through": [null, "x"], "a": [1.0], "b": [1.0], "v": 1.0})"));
    // The walk has let go of everything: the map encodes the same again.
    EXPECT_TRUE(SameJSON(Encode(map), R"({"self": null, "through": [null, "x"], "a": [1.0], "b": [1.0], "v": 1.0})"));
}

// A mark is tied to the structure it was set for, not just to the handle number, so it stays dead
// even when that number is in use again.
TEST_F(JSONEncode, AMarkWhoseStructureIsGoneIsWrittenAsNull) {
    int32_t map = DSMap_Create();
    int32_t list = DSList_CreateEmpty();
    int32_t inner = DSMap_Create();
    Put(map, S("list"), R(list), KIND_TAG_LIST);
    Put(map, S("inner"), R(inner), KIND_TAG_MAP);
    DS_DestroyHandle(DS_KIND_LIST, list);
    DS_DestroyHandle(DS_KIND_MAP, inner);
    // A new list takes the freed slot; the old mark does not reach it.
    ASSERT_EQ(DSList_CreateEmpty(), list);
    // The new list gets an item so that following the old mark by mistake would show up as [5.0]
    // instead of null.
    Append(list, R(5));
    EXPECT_TRUE(SameJSON(Encode(map), R"({"list": null, "inner": null})"));
}

TEST_F(JSONEncode, FromValueConvertsASingleValue) {
    struct Case {
        DynValue value;
        const char* text;  // null: JSON null
    };
    // A slash inside a string is written with a backslash before it. Undefined gives an empty
    // object, while booleans and int64 values give a null pointer, which is how json-c stands for
    // JSON null.
    const Case cases[] = {
        {R(1.5), "1.5"}, {S("a/b"), "\"a\\/b\""}, {Undef(), "{ }"}, {Bool(false), nullptr}, {I64(3), nullptr},
    };
    for (const Case& c : cases) {
        json_object* json = JSON_FromValue(&c.value);
        if (c.text) {
            // The text belongs to the json-c object, so it has to be compared before the object is
            // released below.
            EXPECT_STREQ(json_object_to_json_string(json), c.text);
        } else {
            EXPECT_EQ(json, nullptr);
        }
        // json_object_put accepts null, so the cases that give JSON null need no branch of their
        // own.
        json_object_put(json);
    }
}

}  // namespace KW_LOCAL
}  // namespace
