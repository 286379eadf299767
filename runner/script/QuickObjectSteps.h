// The quick paths of what a method call through a struct runs, `o.m(x)` and the `+=` of its
// result: the object model's arithmetic on plain numbers, "dup" of the top entry, and the read
// of a property the object holds itself. Each takes exactly the answer its instruction's
// handler gives and leaves the stack's growth to its caller; anything else answers null with
// nothing done, and the handler runs.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/ObjectBase.h"
#include "core/VariableList.h"
#include "core/Variables.h"
#include "script/Bytecode.h"
#include "script/VMValues.h"

struct VMFrame;

// The entry of a property list that holds the property a variable id names, or null; the
// lookup is kept for the next one while the list keeps its shape and the name tables stay.
const VariableListEntry* VM_OwnPropertyEntry(const CVariableList* list, int32_t id, VMFrame* frame);

// What a quick read or store of a named property (by the address of its instruction or operand)
// remembers of its last lookup in a struct's property list: the entry found (null: the object's
// variable slot of the id holds it, or nothing does). It holds while the site serves the same
// operand, the list is the same in the same shape and the name tables stay as they were.
struct PropertyLookupSite {
    const uint8_t* at = nullptr;
    uint32_t ref = 0;
    const CVariableList* list = nullptr;
    uint64_t shape = 0;
    uint32_t nameChanges = 0;
    bool declared = false;
    const VariableListEntry* entry = nullptr;

    [[gnu::always_inline]] bool Holds(const uint8_t* here, uint32_t operand, const CVariableList* properties) const {
        return at == here && ref == operand && list == properties && shape == properties->m_Shape &&
               nameChanges == g_VariableNameChanges && declared == g_VariablesDeclared;
    }
    // Looks the property up again for the operand at `here` in the list.
    void Fill(const uint8_t* here, uint32_t operand, const CVariableList* properties, VMFrame* frame);
};

// Where a quick read of a struct's own property finds the value: the property-list entry found
// for it (null for none), else the object's variable slot of the id; null when neither holds it.
inline const DynValue* VM_OwnPropertyValue(const ZUObjectBase* object, const VariableListEntry* entry, int32_t id) {
    if (entry) return &entry->value;
    const int32_t slot = id - VARIABLE_ID_BASE;
    return object->m_pSlots && slot >= 0 && slot < object->m_SlotCount ? &object->m_pSlots[slot] : nullptr;
}

// True when a quick read takes the value as it is: a number or an object that is no accessor.
// An accessor, an unset property and values holding references take the whole read.
inline bool VM_QuickPropertyValue(const DynValue& value) {
    if (!VM_CopiesBitwise(value)) return false;
    return value.Kind() != VALUE_OBJECT || !value.obj || value.obj->m_ObjectKind != OBJECT_KIND_ACCESSOR;
}

// The object-model forms (mode non-zero) of "add", "sub", "mul" and "div" on two plain numbers
// (reals, bools and int32s, as entries or variables), in place of the operands below `top`:
// the real variable of the operation on their numbers.
uint8_t* VM_QuickModelArithmeticAt(uint32_t word, uint8_t* sp, const uint8_t* top);

// "dup.i 0", and "dup.v 0" of a plain number or an object, below `top`: the top entry copied
// bitwise above it. Inline, since a method call runs two.
inline uint8_t* VM_QuickDupAt(uint32_t word, uint8_t* sp, const uint8_t* top) {
    const uint8_t type = static_cast<uint8_t>((word >> 16) & 0xFF);
    if ((word & 0xFFFF) != 0 || (type != VM_TYPE_VARIABLE && type != VM_TYPE_INT)) return nullptr;
    if (type == VM_TYPE_INT) {
        if (top - sp < 4) return nullptr;
        std::memcpy(sp - 4, sp, 4);
        return sp - 4;
    }
    if (top - sp < 16) return nullptr;
    const DynValue value = VM_LoadEntry(sp);
    if (!VM_CopiesBitwise(value)) return nullptr;
    VM_StoreEntry(sp - 16, value);
    return sp - 16;
}
