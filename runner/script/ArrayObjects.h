// Array objects: an ordinary object of class "Array" whose elements sit in the element store
// of slot 1, with a "length" accessor and its own [[GetOwnProperty]] and [[DefineOwnProperty]]
// for index names. Also the property assignment of arguments objects, whose elements sit in an
// element store too.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// An index name is all decimal digits; the empty name counts as index 0. The index is read
// without overflow: a name of more digits than a 32-bit index holds reads as 2^32.
bool JS_IsIndexName(const char* name, int64_t* index = nullptr);

// out: a new array of that many holes; false (RangeError "NoMessage" raised, out untouched)
// when the length is negative or past the store limit.
bool JS_NewArrayOfLength(DynValue* out, int64_t length);
// The same in the native-routine shape, the count being the length.
void JS_NewArray(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// The array's element store, or null when the object is no array (or has no store).
ZUObjectBase* JS_ArrayStore(ZUObjectBase* object);

// [[GetOwnProperty]] and [[DefineOwnProperty]] of arrays.
void JS_ArrayGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name);
int32_t JS_ArrayDefineOwnProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag);
// Assignment to an own data property of an array / an arguments object.
void JS_ArrayPut(ZUObjectBase* object, const DynValue* value, const char* name);
void JS_ArgumentsPut(ZUObjectBase* object, const DynValue* value, const char* name);

// Reads the element of the key: on an array a number key (real, int32 or int64) indexes the
// elements (a hole copies as unset; a fractional, negative or too large index reads undefined),
// a text key is a property name; any other key, and every key of a non-array, is looked up by
// value among the keyed entries. True when something was copied into result.
bool JS_ArrayGetElement(ZUObjectBase* object, const DynValue* key, DynValue* result);
// Writes the element of the key: a whole non-negative number on an array goes to the elements
// (RangeError past the limit: false), anything else to a keyed entry.
bool JS_ArrayDefineElement(ZUObjectBase* object, const DynValue* key, const DynValue* value);

// The "length" accessor's routines.
void JS_ArrayLengthGet(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ArrayLengthSet(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
