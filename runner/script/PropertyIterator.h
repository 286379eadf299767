// The cursor of every walk over an object's properties (for-in, and the Object functions and
// JSON that list properties): the object's value slots from slot 2, the elements of its element
// store, then its property list, names filtered by an attribute mask; for-in goes on into the
// prototype chain, hiding names a nearer object defines.
//
// The property list is walked over a snapshot of its names taken when that stage begins, so a
// property deleted during the walk is skipped rather than read after its release, and one added
// during the walk is not visited.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/DynValue.h"

struct ZUObjectBase;

struct PropertyIterator {
    enum Stage : int32_t { SLOTS = 0, ELEMENTS = 1, PROPERTY_LIST = 2, FINISHED = 3 };

    ZUObjectBase* object = nullptr;
    int32_t stage = SLOTS;
    int32_t index = 0;             // next slot, element or snapshot name
    uint32_t attributeMask = 0;    // 0 accepts every property
    bool walkPrototypes = false;   // for-in: go on into "[[Prototype]]"
    bool internalNames = false;    // also yield "[[...]]" names (the debugger's listing)
    ZUObjectBase* shadowObject = nullptr;  // where a for-in began (iterators over prototypes)
    std::vector<std::string> names;        // the property list's names, in bucket order
    PropertyIterator* chained = nullptr;   // the iterator over the prototype, made on demand

    ~PropertyIterator();
};

void PropertyIterator_Init(PropertyIterator* iterator, ZUObjectBase* object, uint32_t attributeMask);
// The next raw (name, value) pair; false once every stage is done. name and value are
// overwritten (the caller frees them).
bool PropertyIterator_Step(PropertyIterator* iterator, DynValue* name, DynValue* value);
// The next accepted name as a string value; false at the end.
bool PropertyIterator_Next(PropertyIterator* iterator, DynValue* name);

// A for-in iterator (attribute mask enumerable, walking prototypes) in a value of kind 14.
void PropertyIterator_NewForIn(DynValue* out, ZUObjectBase* object);
// Built-ins of compiled scripts: the next name of the iterator on top of the value stack (the
// argument), undefined at the end; and the iterator's deletion.
void JS_ForInIteratorGetNext(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ForInIteratorDelete(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
