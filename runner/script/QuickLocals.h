// The quick path of the commonest variable accesses: a whole local (scope -7 in the word, no
// array index) that holds a number is pushed or stored as its 16 bytes, with no target record
// and no reference counting. Anything else answers null and the full variable instruction runs.
#pragma once
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "core/ObjectBase.h"
#include "script/Bytecode.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

// The slot of the locals object such an access names; null for other accesses and for ids
// outside the slots.
inline DynValue* VM_QuickLocalSlot(uint32_t word, const uint8_t* operand, VMFrame* frame) {
    constexpr int32_t kSlotBase = 100000;
    ZUObjectBase* locals = frame->locals;
    if (VM_Immediate(word) != -7 || !VM_HasExtraOperand(word) || !locals || !locals->m_pSlots) return nullptr;
    const VariableRef ref{VM_ReadWord(operand, 0)};
    if (ref.HasArrayIndex() || !ref.ScopeInImmediate() || ref.ScopeIsInstanceId()) return nullptr;
    const int32_t slot = ref.Id() - kSlotBase;
    if (slot < 0 || slot >= locals->m_SlotCount) return nullptr;
    return &locals->m_pSlots[slot];
}

// "push" of such a local.
inline uint8_t* VM_QuickPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const DynValue* local = VM_QuickLocalSlot(word, operand, frame);
    if (!local || !VM_IsPlainNumber(*local)) return nullptr;
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, VM_LoadEntry(local));
    return VM_GrowStack(sp, frame);
}

// "pop" of a real, int32 or number variable entry into such a local (the value on top).
inline uint8_t* VM_QuickStoreLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const uint8_t type = VM_SecondType(word);
    if (VM_FirstType(word) != VM_TYPE_VARIABLE) return nullptr;
    DynValue value;
    int32_t size;
    switch (type) {
    case VM_TYPE_VARIABLE:
        size = 16;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        value = VM_LoadEntry(sp);
        if (!VM_IsPlainNumber(value)) return nullptr;
        break;
    case VM_TYPE_DOUBLE: {
        size = 8;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        double d;
        std::memcpy(&d, sp, 8);
        value = DynValue_Real(d);
        break;
    }
    case VM_TYPE_INT: {
        size = 4;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        value = DynValue_Real(i);
        break;
    }
    default:
        return nullptr;
    }
    DynValue* local = VM_QuickLocalSlot(word, operand, frame);
    if (!local) return nullptr;
    if (VariableRef{VM_ReadWord(operand, 0)}.DropsConfigurable()) value.flags &= ~2u;
    ArrayBoundsError.failed = false;
    VM_AssignValue(local, &value);
    return sp + size;
}
