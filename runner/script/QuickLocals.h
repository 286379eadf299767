// The quick path of the commonest variable accesses: a whole local (scope -7 in the word, no
// array index) that holds a number is pushed or stored as its 16 bytes, with no target record
// and no reference counting; one that holds a text likewise, its reference counted or moved.
// Anything else answers null and the full variable instruction runs.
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

// "push" of such a local, or of one holding a script object, or a text (the copy takes its own
// reference).
inline uint8_t* VM_QuickPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const DynValue* local = VM_QuickLocalSlot(word, operand, frame);
    if (!local) return nullptr;
    const bool text = local->Kind() == VALUE_STRING;
    if (!text && !VM_CopiesBitwise(*local)) return nullptr;
    ArrayBoundsError.failed = false;
    sp -= sizeof(DynValue);
    if (text) VM_CopyToEntry(sp, local);
    else VM_StoreEntry(sp, VM_LoadEntry(local));
    return VM_GrowStack(sp, frame);
}

// The value on top that such a store takes, as its two 8-byte halves (a real, int32 entry as a
// real, or a variable holding a real, bool or int64), when the level (whose top is `top`) holds
// it; answers its entry size, 0 for anything else.
[[gnu::always_inline]] inline int32_t VM_QuickStoredValue(uint32_t word, const uint8_t* sp, const uint8_t* top,
                                                          uint64_t* payload, uint64_t* tail) {
    constexpr uint64_t kRealTail = static_cast<uint64_t>(VALUE_REAL) << 32;
    switch (VM_SecondType(word)) {
    case VM_TYPE_VARIABLE: {
        if (top - sp < 16) return 0;
        std::memcpy(payload, sp, 8);
        std::memcpy(tail, sp + 8, 8);
        const uint32_t kind = static_cast<uint32_t>(*tail >> 32) & KIND_MASK;
        return kind == VALUE_REAL || kind == VALUE_BOOL || kind == VALUE_INT64 ? 16 : 0;
    }
    case VM_TYPE_DOUBLE:
        if (top - sp < 8) return 0;
        std::memcpy(payload, sp, 8);
        *tail = kRealTail;
        return 8;
    case VM_TYPE_INT: {
        if (top - sp < 4) return 0;
        int32_t i;
        std::memcpy(&i, sp, 4);
        const double d = i;
        std::memcpy(payload, &d, 8);
        *tail = kRealTail;
        return 4;
    }
    default:
        return 0;
    }
}

// A variable entry holding a text on top, as its two halves (its reference moves with it):
// 16, or 0 for anything else.
inline int32_t VM_QuickStoredText(uint32_t word, const uint8_t* sp, const uint8_t* top, uint64_t* payload,
                                  uint64_t* tail) {
    if (VM_SecondType(word) != VM_TYPE_VARIABLE || top - sp < 16) return 0;
    std::memcpy(payload, sp, 8);
    std::memcpy(tail, sp + 8, 8);
    return (static_cast<uint32_t>(*tail >> 32) & KIND_MASK) == VALUE_STRING ? 16 : 0;
}

// "pop" of a real, int32 or number variable entry into such a local (the value on top), or of
// a variable entry holding a text, whose reference the local takes over. The value is carried
// as its two 8-byte halves, never as a record in memory.
inline uint8_t* VM_QuickStoreLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (VM_FirstType(word) != VM_TYPE_VARIABLE) return nullptr;
    uint64_t payload, tail;
    const auto* top = reinterpret_cast<const uint8_t*>(frame->callRecord);
    int32_t size = VM_QuickStoredValue(word, sp, top, &payload, &tail);
    if (size == 0) size = VM_QuickStoredText(word, sp, top, &payload, &tail);
    if (size == 0) return nullptr;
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
