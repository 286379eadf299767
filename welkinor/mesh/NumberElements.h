// Numbers in the runner's arrays read and written in place, for passes over the mesh's tables
// and their own lists that touch hundreds of thousands of elements a frame: where an element
// lies within the array's rows and holds a number, and the array may be written without a copy
// (its record its own, or held by it alone), the number is read or stored directly, as the
// element access would read or store it; anything else goes through the element access
// (growing the array, copying a shared record, reporting an index out of bounds).
#pragma once
#include <cstdint>

#include "welkinor/AppScript.h"

// The element `packed` of the array where it holds a number that may be read and written in
// place, else null. The record's owner is set as the element access sets it.
inline DynValue* NumberElement_InPlace(DynValue* array, int32_t packed) {
    if (packed < 0 || array->Kind() != VALUE_ARRAY || !array->arr) return nullptr;
    SharedArray* record = array->arr;
    if (record->owner != array && record->refCount > 1) return nullptr;
    const int32_t row = packed / ARRAY_ROW_STRIDE, column = packed % ARRAY_ROW_STRIDE;
    if (row >= record->rowCount || column >= record->rows[row].length) return nullptr;
    DynValue* element = &record->rows[row].items[column];
    if (element->Kind() != VALUE_REAL) return nullptr;
    if (!record->owner) record->owner = array;
    return element;
}

// array[packed], as app::At reads it.
inline double NumberElement_Read(DynValue* array, int32_t packed) {
    const DynValue* element = NumberElement_InPlace(array, packed);
    return element ? element->real : app::At(array, packed);
}

// array[packed] = x, as app::SetAt stores it: a number in place of a number needs nothing freed,
// grown or copied.
inline void NumberElement_Write(DynValue* array, int32_t packed, double x) {
    if (DynValue* element = NumberElement_InPlace(array, packed)) {
        *element = DynValue_Real(x);
        return;
    }
    app::SetAt(array, packed, x);
}
