// The quick call of a built-in from bytecode, shared by the call instruction and the dispatch
// loop's built-in call step: the handler reads its arguments where they lie on the stack and
// writes its result into a value that then takes their place. While it runs it is the current
// function and the top of the stack trace.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Builtins.h"
#include "core/DynValue.h"
#include "core/RuntimeError.h"
#include "script/CallLevels.h"
#include "script/Exceptions.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

class CInstance;

// Lets go of the value of an argument entry that held the last reference to what it holds (or an
// array or a pointer).
void VM_ReleaseBuiltinArgument(uint8_t* entry);
// The handler frame takes the exception at the stack as it stands; the arguments stay where they
// are, released, since no instruction pops them again. Answers the stack pointer.
uint8_t* VM_AbandonBuiltinCall(uint8_t* args, int32_t n, DynValue* result);
// The handler reads an aligned copy of arguments off a value boundary (at most
// VM_QUICK_ALIGNED_COPY), which goes back in their place, since handlers may write their arguments.
void VM_CallOnAlignedCopy(BuiltinHandler handler, DynValue* result, CInstance* self, CInstance* other, int32_t n,
                          uint8_t* args);
inline constexpr int32_t VM_QUICK_ALIGNED_COPY = 16;

// A built-in's result takes the place of its arguments, which it let go of. The entries above
// the result lie beneath the stack pointer from then on, dead, so only what they held is let go
// of: nothing is written back to them. A text that something else still holds (a variable or an
// array the argument was pushed from, as most are) only loses the argument's reference.
[[gnu::always_inline]] inline void VM_ReleaseBuiltinArgumentAt(uint8_t* entry) {
    if (!VM_EntryHoldsSomething(entry)) [[likely]] return;
    uint32_t kind;
    std::memcpy(&kind, entry + offsetof(DynValue, kind), sizeof kind);
    SharedText* text;
    std::memcpy(&text, entry, sizeof text);
    if (kind == VALUE_STRING && text && text->refCount > 1) [[likely]]
        --text->refCount;
    else
        VM_ReleaseBuiltinArgument(entry);
}

// Built-ins take a few arguments: up to four are looked at without a loop.
[[gnu::always_inline]] inline void VM_ReleaseBuiltinArguments(uint8_t* args, int32_t n) {
    constexpr ptrdiff_t entry = sizeof(DynValue);
    switch (n) {
    case 4: VM_ReleaseBuiltinArgumentAt(args + 3 * entry); [[fallthrough]];
    case 3: VM_ReleaseBuiltinArgumentAt(args + 2 * entry); [[fallthrough]];
    case 2: VM_ReleaseBuiltinArgumentAt(args + entry); [[fallthrough]];
    case 1: VM_ReleaseBuiltinArgumentAt(args); [[fallthrough]];
    case 0: return;
    default:
        for (int32_t i = 0; i < n; ++i) VM_ReleaseBuiltinArgumentAt(args + static_cast<ptrdiff_t>(i) * entry);
    }
}

[[gnu::always_inline]] inline uint8_t* VM_TakeBuiltinResult(uint8_t* args, int32_t n, const DynValue& result) {
    VM_ReleaseBuiltinArguments(args, n);
    uint8_t* slot = VM_ResultSlot(args, n);
    VM_StoreEntry(slot, result);
    return slot;
}

// Calls the entry's handler (not null) on the n arguments at args, on a value boundary when
// `aligned`, else no more than VM_QUICK_ALIGNED_COPY of them, with the profiler not sampling.
// Answers the stack pointer after it, before the stack grows.
[[gnu::always_inline]] inline uint8_t* VM_RunBuiltin(BuiltinFunctionEntry* entry, int32_t n, uint8_t* args,
                                                     VMFrame* frame, bool aligned) {
    const BuiltinHandler handler = entry->handler;
    Function_SetCurrent(entry);
    DynValue result = DynValue_Real(0.0);
    {
        StackTraceEntry trace(entry->name, -1);
        auto* self = static_cast<CInstance*>(frame->self);
        auto* other = static_cast<CInstance*>(frame->other);
        if (aligned) [[likely]]
            handler(&result, self, other, n, reinterpret_cast<DynValue*>(args));
        else
            VM_CallOnAlignedCopy(handler, &result, self, other, n, args);
        g_pVMCurrentFrame = frame;
        if (g_JSException.pendingFlag) [[unlikely]] return VM_AbandonBuiltinCall(args, n, &result);
    }
    return VM_TakeBuiltinResult(args, n, result);
}
