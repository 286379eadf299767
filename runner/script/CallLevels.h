// The start and the end of a script's call level, shared by the call and return instructions
// and the dispatch loop, which runs script calls and whole-value returns itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Console.h"
#include "core/DynValue.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/ScriptArguments.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

// Frees a level's chain of try records.
void VM_FreeTryRecords(TryHandlerRecord* record);

// The profiler's category of script calls.
inline constexpr int32_t VM_PROFILE_SCRIPT_CATEGORY = 1;

inline uint8_t* VM_StackEnd(VMFrame* frame) { return frame->stack + frame->stackSize; }
// The distance of a place on the stack from the block's end (which stays when the block grows).
inline int32_t VM_FromEnd(VMFrame* frame, const void* at) {
    return static_cast<int32_t>(VM_StackEnd(frame) - static_cast<const uint8_t*>(at));
}

// Frees n 16-byte values on the stack and leaves them undefined.
[[gnu::always_inline]] inline void VM_FreeEntries(uint8_t* at, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        DynValue value = VM_LoadEntry(at + i * sizeof(DynValue));
        VM_FreeValue(&value);
        VM_StoreEntry(at + i * sizeof(DynValue), DynValue_Undefined());
    }
}

// Whether the 16-byte value at entry holds something to free (a text, an array or an object).
[[gnu::always_inline]] inline bool VM_EntryHoldsSomething(const uint8_t* entry) {
    uint32_t kind;
    std::memcpy(&kind, entry + offsetof(DynValue, kind), sizeof kind);
    return (kind & KIND_MASK) - 1u < 3u;
}

// Frees the n 16-byte values on the stack that hold something to free and leaves those
// undefined; numbers and the other values that hold nothing stay as they are (the caller's
// stack pointer comes back above them, or the result takes their place).
[[gnu::always_inline]] inline void VM_ReleaseEntries(uint8_t* at, int32_t n) {
    const auto release = [](uint8_t* entry) {
        if (!VM_EntryHoldsSomething(entry)) [[likely]] return;
        DynValue value = VM_LoadEntry(entry);
        VM_FreeValue(&value);
        VM_StoreEntry(entry, DynValue_Undefined());
    };
    // Most calls have one argument.
    if (n == 1) [[likely]] {
        release(at);
        return;
    }
    for (int32_t i = 0; i < n; ++i) release(at + i * sizeof(DynValue));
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
    // The caller's level state as the call found it, but the current instruction, which the
    // next instruction sets. Each field is read as it was written (see VM_EnterLevelAt).
    frame->self = record->self;
    frame->other = record->other;
    frame->code = record->code;
    frame->levelCode = record->levelCode;
    frame->locals = record->locals;
    frame->localsKept = record->localsKept;
    frame->pendingLocalSlots = record->pendingLocalSlots;
    frame->argumentPosition = record->argumentPosition;
    frame->argumentCount = record->argumentCount;
    frame->pc = record->returnPc;
    uint8_t* end = VM_StackEnd(frame);
    frame->bytecode = record->code->m_pData;
    frame->codeLength = record->code->m_pData ? record->code->m_Length : 0;
    frame->callRecord = reinterpret_cast<CallRecord*>(end - record->stackTop);
    if (record->tryRecord) {
        VM_FreeTryRecords(record->tryRecord);
        record->tryRecord = nullptr;
    }
    const uint8_t shift = record->argumentShift;
    VM_ReleaseEntries(args, *count);
    g_pScriptArguments = reinterpret_cast<DynValue*>(end - frame->argumentPosition);
    g_ScriptArgumentCount = frame->argumentCount;
    return args + shift;
}

// Puts the value a call answers (whose reference moves) where the call found its n arguments,
// which were released. Answers the new stack pointer.
[[gnu::always_inline]] inline uint8_t* VM_PlaceResult(uint8_t* args, int32_t n, const DynValue& value) {
    // Most calls have one argument, whose slot takes the result.
    uint8_t* slot = n == 1 ? args : VM_ResultSlot(args, n);
    VM_StoreEntry(slot, value);
    return slot;
}

// Ends the current call level and hands its caller the value (whose reference moves) where
// the call's arguments were. Answers the new stack pointer.
[[gnu::always_inline]] inline uint8_t* VM_ReturnToCaller(VMFrame* frame, const DynValue& value) {
    int32_t n;
    uint8_t* args = VM_EndCallLevel(frame, &n);
    return VM_PlaceResult(args, n, value);
}

// Gives a call level (the running one in the frame, or a waiting one in its call record) its own
// locals object: `slots` unset slots, linked to nothing, released when the level ends.
template <typename Level>
ZUObjectBase* VM_MakeLevelLocals(Level* level, int32_t slots) {
    level->locals = ZUObjectBase_NewEmpty(slots);
    level->locals->m_pLink = nullptr;
    level->localsKept = 0;
    level->pendingLocalSlots = 0;
    return level->locals;
}

// True when the code has bytecode to run.
inline bool VM_CodeToRun(const CCode* code) { return code && code->m_pBytecode && code->m_pBytecode->m_pData; }

// The code of a function object whose body is a script with code to run that needs no call
// environment (see VM_CodeNeedsCallEnvironment), or null for any other function object.
CCode* VM_PlainMethodCode(ZUObjectBase* function);
// The function object's "[[Call_Script]]" value, or null (see VM_PlainMethodCode).
const DynValue* VM_ScriptBodyValue(ZUObjectBase* function);
// The code of such a value when it holds a script that VM_PlainMethodCode answers; else null.
CCode* VM_PlainBodyCode(const DynValue* body);

// Moves n arguments down by shift bytes (less than a value's size); answers where they begin
// now. Each value is read whole before its new place, which overlaps its old one, is written.
[[gnu::always_inline]] inline uint8_t* VM_AlignArguments(uint8_t* args, int32_t n, uint8_t shift) {
    uint8_t* to = args - shift;
    for (int32_t i = 0; i < n; ++i) {
        const ptrdiff_t offset = static_cast<ptrdiff_t>(i) * static_cast<ptrdiff_t>(sizeof(DynValue));
        VM_StoreEntry(to + offset, VM_LoadEntry(args + offset));
    }
    return to;
}

// The local slots a level of the code makes: its own count, else the data file's largest.
inline int32_t VM_LevelLocalSlots(const CCode* code) {
    return code->m_HeaderLocals > 0 ? code->m_HeaderLocals : g_JSLocalVariableCount;
}

// Starts a call level for the code, whose bytecode block is `buffer`, at its entry offset
// `entry` with `localSlots` local slots (what VM_EnterLevel works out from the code), for the
// caller's call instruction at callPosition, after which it goes on at returnPc. Inlined into
// each caller, so the plain script call drops what a function object's call needs.
[[gnu::always_inline]] inline uint8_t* VM_EnterLevelAt(CCode* code, VMBuffer* buffer, int32_t entry,
                                                       int32_t localSlots, int32_t n, uint8_t* args,
                                                       VMFrame* frame, ZUObjectBase* locals,
                                                       ZUObjectBase* argumentsObject, int32_t callPosition,
                                                       int32_t returnPc) {
    if (g_VMTraceScripts) g_pMainConsole->Output("script call = %s\n", code->m_pName ? code->m_pName : "");
    // A 4-byte entry beneath the arguments leaves them off a value boundary. They move down onto
    // one, so that the record below them and the callee's argument array are aligned; the level's
    // end puts the result back where they were.
    const auto shift = static_cast<uint8_t>(reinterpret_cast<uintptr_t>(args) % alignof(DynValue));
    if (shift != 0) args = VM_AlignArguments(args, n, shift);
    auto* record = reinterpret_cast<CallRecord*>(args - sizeof(CallRecord));
    // The caller's level state, with where the call returns to and the call itself. Only what
    // the callee's level changes is kept, field by field: copying the frame's state whole would
    // read back at once what the caller's last steps just wrote, which costs a stall.
    record->self = frame->self;
    record->other = frame->other;
    record->code = frame->code;
    record->levelCode = frame->levelCode;
    record->locals = frame->locals;
    record->localsKept = frame->localsKept;
    record->pendingLocalSlots = frame->pendingLocalSlots;
    record->argumentPosition = frame->argumentPosition;
    record->argumentCount = frame->argumentCount;
    record->returnPc = returnPc;
    record->callPosition = callPosition;
    uint8_t* const end = VM_StackEnd(frame);
    record->stackTop = static_cast<int32_t>(end - reinterpret_cast<uint8_t*>(frame->callRecord));
    record->calleeArgumentCount = n;
    record->argumentsObject = argumentsObject;
    record->tryRecord = nullptr;
    record->argumentShift = shift;
    record->levelSteps = nullptr;

    frame->pc = entry;
    frame->code = buffer;
    frame->bytecode = buffer->m_pData;
    frame->codeLength = buffer->m_Length;
    frame->levelCode = code;
    frame->callRecord = record;
    frame->argumentPosition = static_cast<int32_t>(end - args);
    frame->argumentCount = n;
    g_ScriptArgumentCount = n;
    g_pScriptArguments = reinterpret_cast<DynValue*>(args);

    frame->pendingLocalSlots = 0;
    if (locals) {
        frame->locals = locals;
        frame->localsKept = 1;
    } else if (!argumentsObject) {
        // Made when first read: most scripts called with arguments never touch a local.
        frame->locals = nullptr;
        frame->localsKept = 0;
        frame->pendingLocalSlots = localSlots + 1;
    } else {
        VM_MakeLevelLocals(frame, localSlots);
    }
    if (argumentsObject && frame->locals->m_pSlots && frame->locals->m_SlotCount >= 1) {
        DynValue_Free(&frame->locals->m_pSlots[0]);
        frame->locals->m_pSlots[0] = JS_ObjectValue(argumentsObject, 5);
    }
    ++frame->callDepth;
    record->profiled = g_ProfilerSampling;
    if (record->profiled) Profiler_Push(VM_PROFILE_SCRIPT_CATEGORY, code->m_Index);
    return reinterpret_cast<uint8_t*>(record);
}

// Starts a call level for the code, which has bytecode (see VM_CallScript), called by the
// instruction the frame is executing (its current instruction and pc).
[[gnu::always_inline]] inline uint8_t* VM_EnterLevel(CCode* code, int32_t n, uint8_t* args, VMFrame* frame,
                                                     ZUObjectBase* locals, ZUObjectBase* argumentsObject) {
    return VM_EnterLevelAt(code, code->m_pBytecode, VM_EntryOffset(code), VM_LevelLocalSlots(code), n, args, frame,
                           locals, argumentsObject, frame->currentInstruction, frame->pc);
}

// "call" of the script at an index of the script table with n arguments at args (see
// VM_CallScriptIndex).
[[gnu::always_inline]] inline uint8_t* VM_CallScriptIndexInline(int32_t index, int32_t n, uint8_t* args,
                                                                VMFrame* frame) {
    void* script = g_JSScriptTableHooks.record(index);
    if (CCode* code = script ? g_JSScriptTableHooks.code(script) : nullptr; VM_CodeToRun(code))
        return VM_GrowStack(VM_EnterLevel(code, n, args, frame, nullptr, nullptr), frame);
    // A missing script or one without code: as any other call answers them.
    return VM_GrowStack(VM_CallScript(script, n, args, frame, nullptr, nullptr), frame);
}
