// Shared by the JSON tests: the data-structure fixture with helpers that call json_encode and
// json_decode, read map members and list items, and compare JSON texts as parsed values.
#pragma once
#include <cstdint>
#include <string>

#include "core/DynValue.h"
#include "storage/tests/ds/DSTestSupport.h"

class JSONTest : public DSTest {
protected:
    int32_t Decode(const DynValue& argument);
    int32_t Decode(const char* text) { return Decode(S(text)); }
    std::string Encode(int32_t map);

    // The member's stored value, or null when the map has no such key.
    const DynValue* Member(int32_t map, const char* key);
    const DynValue* Item(int32_t list, int32_t index);
    // Stores a copy of the value under the key; a mark (KIND_TAG_MAP or KIND_TAG_LIST) makes it
    // a nested handle.
    void Put(int32_t map, const DynValue& key, DynValue value, uint32_t mark = 0);
    void Append(int32_t list, DynValue value, uint32_t mark = 0);
};

// The handle a stored value carries, checking that its kind word is exactly the mark.
int32_t NestedHandle(const DynValue* value, uint32_t mark);

// Parses both texts with json-c and compares the values (member order aside).
::testing::AssertionResult SameJSON(const std::string& actual, const std::string& expected);
