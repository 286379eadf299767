/*
 * Runs json_encode and json_decode for the tests and reaches straight into the map and list tables
 * behind them. A test builds a structure with Put and Append or decodes a text, then reads it back
 * with Member and Item or compares the encoded text through SameJSON. The calls share nothing but
 * handles, which are looked up afresh each time.
 */
#include "storage/tests/json/JSONTestSupport.h"

#include <json-c/json.h>

#include "storage/DSContainers.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/DSValue.h"
#include "storage/FileFunctions.h"

int32_t JSONTest::Decode(const DynValue& argument) {
    DynValue result = Call(F_JsonDecode, {argument});
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    return static_cast<int32_t>(result.real);
}

std::string JSONTest::Encode(int32_t map) {
    DynValue result = Call(F_JsonEncode, {R(map)});
    EXPECT_EQ(result.Kind(), VALUE_STRING);
    return TextOf(result);
}

const DynValue* JSONTest::Member(int32_t map, const char* key) {
    CDS_HashMap* m = DSMap_Get(map);
    if (!m) return nullptr;
    DynValue k = S(key);
    MapEntry* e = m->Find(&k);
    // This points into the map's own entry, not at a copy, so read it before the map is changed or
    // destroyed.
    return e ? &e->value : nullptr;
}

const DynValue* JSONTest::Item(int32_t list, int32_t index) {
    CDS_List* l = DSList_Get(list);
    return l ? l->GetItem(index) : nullptr;
}

void JSONTest::Put(int32_t map, const DynValue& key, DynValue value, uint32_t mark) {
    // The value came in by copy, so marking it leaves the caller's own value plain.
    if (mark) DS_SetMark(&value, mark);
    // The handle must name a live map, since the result of the lookup is used directly.
    DSMap_Get(map)->Set(&key, &value);
}

void JSONTest::Append(int32_t list, DynValue value, uint32_t mark) {
    if (mark) DS_SetMark(&value, mark);
    DSList_Get(list)->Add(&value);
}

int32_t NestedHandle(const DynValue* value, uint32_t mark) {
    if (!value) {
        ADD_FAILURE() << "no value";
        return -1;
    }
    // The raw kind word is compared whole, so an unmarked real fails here. The check does not stop
    // the test, and the handle is still returned.
    EXPECT_EQ(value->kind, mark);
    return DS_HandleFromReal(value->real);
}

::testing::AssertionResult SameJSON(const std::string& actual, const std::string& expected) {
    json_object* a = json_tokener_parse(actual.c_str());
    json_object* e = json_tokener_parse(expected.c_str());
    // Both texts must parse. Two broken texts would both be null pointers and would otherwise
    // count as equal.
    bool same = e && a && json_object_equal(a, e);
    json_object_put(a);
    json_object_put(e);
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual << "\nwanted " << expected;
}
