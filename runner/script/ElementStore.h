// The element store of Array and Arguments objects: an object base in slot 1 whose slots are
// the elements and whose slot count is the element count.
#pragma once
#include <cstdint>

struct ZUObjectBase;

constexpr int32_t ELEMENT_STORE_SLOT = 1;

// The store of an Array or Arguments object, or null when slot 1 holds none.
ZUObjectBase* ElementStore_Of(ZUObjectBase* object);
// Makes the element at the decimal index undefined; false when the index is at or beyond the
// element count (or there is no store).
bool ElementStore_MakeUndefined(ZUObjectBase* store, const char* decimalIndex);
