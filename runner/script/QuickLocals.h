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
    ZUObjectBase* locals = VM_FrameLocals(frame);
    if (VM_Immediate(word) != -7 || !VM_HasExtraOperand(word) || !locals || !locals->m_pSlots) return nullptr;
    const VariableRef ref{VM_ReadWord(operand, 0)};
    if (ref.HasArrayIndex() || !ref.ScopeInImmediate() || ref.ScopeIsInstanceId()) return nullptr;
    const int32_t slot = ref.Id() - kSlotBase;
    if (slot < 0 || slot >= locals->m_SlotCount) return nullptr;
    return &locals->m_pSlots[slot];
}

// "push.l": a copy of a local slot (the operand's id - 100000) holding a number, without a call;
// null for a slot outside the locals or holding anything else.
inline uint8_t* VM_QuickPushLocalSlot(uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t slot = VariableRef{VM_ReadWord(operand, 0)}.Id() - 100000;
    const ZUObjectBase* locals = VM_FrameLocals(frame);
    if (!locals || !locals->m_pSlots || slot < 0 || slot >= locals->m_SlotCount || !VM_IsPlainNumber(locals->m_pSlots[slot]))
        return nullptr;
    sp -= sizeof(DynValue);
    VM_StoreEntry(sp, VM_LoadEntry(&locals->m_pSlots[slot]));
    return VM_GrowStack(sp, frame);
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

// "pop" of a real, int32 or number variable entry into such a local (the value on top). The
// value is carried as its two 8-byte halves, never as a record in memory.
inline uint8_t* VM_QuickStoreLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE) return nullptr;
    constexpr uint64_t kRealTail = static_cast<uint64_t>(VALUE_REAL) << 32;
    uint64_t payload, tail;
    int32_t size;
    switch (VM_SecondType(word)) {
    case VM_TYPE_VARIABLE: {
        size = 16;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        std::memcpy(&payload, sp, 8);
        std::memcpy(&tail, sp + 8, 8);
        const uint32_t kind = static_cast<uint32_t>(tail >> 32) & KIND_MASK;
        if (kind != VALUE_REAL && kind != VALUE_BOOL && kind != VALUE_INT64) return nullptr;
        break;
    }
    case VM_TYPE_DOUBLE:
        size = 8;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        std::memcpy(&payload, sp, 8);
        tail = kRealTail;
        break;
    case VM_TYPE_INT: {
        size = 4;
        if (!VM_StackHolds(frame, sp, size)) return nullptr;
        int32_t i;
        std::memcpy(&i, sp, 4);
        const double d = i;
        std::memcpy(&payload, &d, 8);
        tail = kRealTail;
        break;
    }
    default:
        return nullptr;
    }
    DynValue* local = VM_QuickLocalSlot(word, operand, frame);
    if (!local) return nullptr;
    // The reference flag "configurable" (bit 1 of the flags) may be dropped by the store.
    if (VariableRef{VM_ReadWord(operand, 0)}.DropsConfigurable()) tail &= ~uint64_t{2};
    ArrayBoundsError.failed = false;
    VM_FreeValue(local);
    std::memcpy(local, &payload, 8);
    std::memcpy(reinterpret_cast<uint8_t*>(local) + 8, &tail, 8);
    return sp + size;
}
