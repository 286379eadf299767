// The end of a script's call level, shared by the return instructions and the dispatch loop,
// which runs a whole-value return itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/DynValue.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/ScriptArguments.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

// Frees a level's chain of try records.
void VM_FreeTryRecords(TryHandlerRecord* record);

inline uint8_t* VM_StackEnd(VMFrame* frame) { return frame->stack + frame->stackSize; }

// Where the frame's saved level state begins (a call record holds a copy from its start).
inline uint8_t* VM_SavedLevel(VMFrame* frame) { return reinterpret_cast<uint8_t*>(frame) + offsetof(VMFrame, self); }
static_assert(offsetof(CallRecord, self) == 0);

// Frees n 16-byte values on the stack and leaves them undefined.
[[gnu::always_inline]] inline void VM_FreeEntries(uint8_t* at, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        DynValue value = VM_LoadEntry(at + i * sizeof(DynValue));
        VM_FreeValue(&value);
        VM_StoreEntry(at + i * sizeof(DynValue), DynValue_Undefined());
    }
}

// The slot of the deepest of n arguments at args; with none, the entry pushed above them.
inline uint8_t* VM_ResultSlot(uint8_t* args, int32_t n) {
    return n > 0 ? args + static_cast<ptrdiff_t>(n - 1) * static_cast<ptrdiff_t>(sizeof(DynValue))
                 : args - sizeof(DynValue);
}

// Ends the current call level: the caller's state comes back from its record, the callee's
// locals (unless kept), try records and arguments are freed. Answers where the call found the
// callee's arguments and how many there were.
[[gnu::always_inline]] inline uint8_t* VM_EndCallLevel(VMFrame* frame, int32_t* count) {
    CallRecord* record = frame->callRecord;
    uint8_t* args = reinterpret_cast<uint8_t*>(record + 1);
    *count = record->calleeArgumentCount;
    --frame->callDepth;
    if (record->profiled) Profiler_Pop();
    if (frame->localsKept == 0 && frame->locals) ZUObjectBase_Release(frame->locals);
    // The caller's level state, all but the current instruction, which the next instruction
    // sets.
    std::memcpy(VM_SavedLevel(frame), record, VM_SavedLevelBytes - sizeof frame->currentInstruction);
    uint8_t* end = VM_StackEnd(frame);
    frame->bytecode = record->code->m_pData;
    frame->codeLength = record->code->m_pData ? record->code->m_Length : 0;
    frame->callRecord = reinterpret_cast<CallRecord*>(end - record->stackTop);
    if (record->tryRecord) {
        VM_FreeTryRecords(record->tryRecord);
        record->tryRecord = nullptr;
    }
    const uint8_t shift = record->argumentShift;
    VM_FreeEntries(args, *count);
    g_pScriptArguments = reinterpret_cast<DynValue*>(end - frame->argumentPosition);
    g_ScriptArgumentCount = frame->argumentCount;
    return args + shift;
}

// Ends the current call level and hands its caller the value (whose reference moves) where
// the call's arguments were. Answers the new stack pointer.
[[gnu::always_inline]] inline uint8_t* VM_ReturnToCaller(VMFrame* frame, const DynValue& value) {
    int32_t n;
    uint8_t* args = VM_EndCallLevel(frame, &n);
    uint8_t* slot = VM_ResultSlot(args, n);
    VM_StoreEntry(slot, value);
    return slot;
}
