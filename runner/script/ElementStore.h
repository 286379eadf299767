// The element store of Array and Arguments objects: an object base in slot 1 whose slots are
// the elements and whose slot count is the element count.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

constexpr int32_t ELEMENT_STORE_SLOT = 1;
// No store holds more elements: a length or an index past it is refused with a RangeError
// before anything is allocated.
constexpr int64_t ELEMENT_STORE_LIMIT = int64_t{1} << 26;

// Elements written by the store are writable and configurable, not enumerable.
constexpr uint32_t ELEMENT_ATTRIBUTES = 6;

// The store of an Array or Arguments object, or null when slot 1 holds none.
ZUObjectBase* ElementStore_Of(ZUObjectBase* object);
// Makes the element at the decimal index undefined; false when the index is at or beyond the
// element count (or there is no store).
bool ElementStore_MakeUndefined(ZUObjectBase* store, const char* decimalIndex);

// A new store of that many holes (the caller checks the limit).
ZUObjectBase* ElementStore_New(int32_t length);
// Writes a copy of the value at the index with the attributes. Past the capacity the store
// grows by half (at least to the index); past the length the slots in between become
// undefined and the length becomes index + 1. False for a negative index, and for one at or past
// the limit (RangeError "NoMessage" raised, nothing changed).
bool ElementStore_Set(ZUObjectBase* store, int64_t index, const DynValue* value,
                      uint32_t attributes = ELEMENT_ATTRIBUTES);
// Makes room for at least that many slots (new ones are holes); the length is unchanged.
void ElementStore_Reserve(ZUObjectBase* store, int32_t capacity);
// Sets the length: elements past it are freed and become holes, new ones are undefined. False
// (RangeError "NoMessage" raised, nothing changed) past the limit.
bool ElementStore_SetLength(ZUObjectBase* store, int64_t length);
