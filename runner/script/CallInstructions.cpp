// Calls and returns: "call" of built-in functions, scripts, extension functions and function
// objects, the call levels a script call pushes onto the running frame, "ret" and "exit".
// A script called from bytecode runs in the caller's frame and value stack: its caller's state
// waits in a call record written just below the arguments, so bytecode recursion costs no
// native stack.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/CRC32.h"
#include "core/DebuggerLink.h"
#include "core/Console.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "core/ScriptArguments.h"
#include "core/VariableList.h"
#include "script/ArgumentsReach.h"
#include "script/BuiltinCalls.h"
#include "script/Bytecode.h"
#include "script/CallLevels.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/FunctionCalls.h"
#include "script/Interpreter.h"
#include "script/LevelEndRelease.h"
#include "script/ScriptObject.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t PROFILE_BUILTIN_CATEGORY = 0;
constexpr size_t ENTRY = sizeof(DynValue);

// The arguments are popped and the result (whose reference moves) pushed in their place.
uint8_t* ReplaceArguments(uint8_t* args, int32_t n, const DynValue& result) {
    VM_ReleaseEntries(args, n);
    uint8_t* slot = VM_ResultSlot(args, n);
    VM_StoreEntry(slot, result);
    return slot;
}

// Hands a routine an aligned copy of arguments that do not lie on a value boundary (code that
// left a 4-byte entry beneath them), and copies them back, since routines may write their
// arguments; the copy of a few lies on the native stack.
template <typename Call>
[[gnu::noinline]] void WithAlignedCopy(uint8_t* args, int32_t n, Call call) {
    constexpr int32_t kOnStack = 16;
    DynValue few[kOnStack];
    DynValue* copy =
        n <= kOnStack ? few : static_cast<DynValue*>(CodeMain_Alloc(static_cast<size_t>(n) * ENTRY));
    std::memcpy(static_cast<void*>(copy), args, static_cast<size_t>(n) * ENTRY);
    call(copy);
    std::memcpy(args, static_cast<const void*>(copy), static_cast<size_t>(n) * ENTRY);
    if (copy != few) CodeMain_Free(copy);
}

// Calls a routine with the stack's arguments as an array of values, read in place when they lie
// on a value boundary.
template <typename Call>
void WithArgumentArray(uint8_t* args, int32_t n, Call call) {
    if (reinterpret_cast<uintptr_t>(args) % alignof(DynValue) == 0) [[likely]] {
        call(reinterpret_cast<DynValue*>(args));
        return;
    }
    WithAlignedCopy(args, n, call);
}

}  // namespace KW_LOCAL
}  // namespace

void VM_FreeTryRecords(TryHandlerRecord* record) {
    while (record) {
        TryHandlerRecord* next = record->next;
        delete record;
        record = next;
    }
}

namespace {
namespace KW_LOCAL {

// The whole call, for every case the quick one leaves: a missing function, the profiler
// sampling, many arguments off a value boundary.
[[gnu::noinline]] uint8_t* CallBuiltinFully(int32_t id, int32_t n, uint8_t* args, VMFrame* frame) {
    BuiltinFunctionEntry* entry = Function_GetEntry(id);
    if (!entry || !entry->handler) [[unlikely]] {
        VM_Error(frame, "DoCall :: Execution Error - function %d does not exist", id);
        return args;
    }
    Function_SetCurrent(entry);
    const bool profiling = g_ProfilerSampling;
    if (profiling) Profiler_Push(PROFILE_BUILTIN_CATEGORY, id);
    DynValue result = DynValue_Real(0.0);
    {
        StackTraceEntry trace(entry->name, -1);
        auto* self = static_cast<CInstance*>(frame->self);
        auto* other = static_cast<CInstance*>(frame->other);
        if (reinterpret_cast<uintptr_t>(args) % alignof(DynValue) == 0)
            entry->handler(&result, self, other, n, reinterpret_cast<DynValue*>(args));
        else
            WithAlignedCopy(args, n, [&](DynValue* values) { entry->handler(&result, self, other, n, values); });
        g_pVMCurrentFrame = frame;
        if (profiling) Profiler_Pop();
        if (g_JSException.pendingFlag) [[unlikely]] return VM_AbandonBuiltinCall(args, n, &result);
    }
    return VM_TakeBuiltinResult(args, n, result);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// Every built-in call from bytecode: the quick one (VM_RunBuiltin) unless the function is
// missing, the profiler samples or many arguments lie off a value boundary.
[[gnu::always_inline]] inline uint8_t* CallBuiltin(int32_t id, int32_t n, uint8_t* args, VMFrame* frame) {
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(g_BuiltinFunctions.count)) [[unlikely]]
        return VM_GrowStack(CallBuiltinFully(id, n, args, frame), frame);
    BuiltinFunctionEntry* entry = &g_BuiltinFunctions.entries[id];
    const bool aligned = reinterpret_cast<uintptr_t>(args) % alignof(DynValue) == 0;
    if (!entry->handler || g_ProfilerSampling || (!aligned && n > VM_QUICK_ALIGNED_COPY)) [[unlikely]]
        return VM_GrowStack(CallBuiltinFully(id, n, args, frame), frame);
    return VM_GrowStack(VM_RunBuiltin(entry, n, args, frame, aligned), frame);
}

}  // namespace KW_LOCAL
}  // namespace

void VM_ReleaseBuiltinArgument(uint8_t* entry) {
    DynValue value = VM_LoadEntry(entry);
    DynValue_Free(&value);
}

uint8_t* VM_AbandonBuiltinCall(uint8_t* args, int32_t n, DynValue* result) {
    DynValue_Free(result);
    VM_FreeEntries(args, n);
    return args;
}

void VM_CallOnAlignedCopy(BuiltinHandler handler, DynValue* result, CInstance* self, CInstance* other, int32_t n,
                          uint8_t* args) {
    using namespace KW_LOCAL;
    DynValue copy[VM_QUICK_ALIGNED_COPY];
    for (int32_t i = 0; i < n; ++i) std::memcpy(static_cast<void*>(&copy[i]), args + i * ENTRY, ENTRY);
    handler(result, self, other, n, copy);
    for (int32_t i = 0; i < n; ++i) std::memcpy(args + i * ENTRY, static_cast<const void*>(&copy[i]), ENTRY);
}

uint8_t* VM_CallBuiltin(int32_t id, int32_t n, uint8_t* args, VMFrame* frame) {
    return KW_LOCAL::CallBuiltin(id, n, args, frame);
}

namespace {
namespace KW_LOCAL {

uint8_t* CallExtension(int32_t id, int32_t n, uint8_t* args, VMFrame* frame) {
    DynValue result = DynValue_Real(0.0);
    WithArgumentArray(args, n, [&](DynValue* values) { g_ExtensionCallHooks.callById(id, n, values, &result); });
    g_pVMCurrentFrame = frame;
    return ReplaceArguments(args, n, result);
}

// "call" 0xD9: a built-in (id below 100000), a script (id - 100000), script_execute (499999,
// the script's index in the first argument) or an extension function (500000 on).
uint8_t* CallById(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    int32_t n = VM_Immediate(word);
    int32_t id = static_cast<int32_t>(VM_ReadWord(operand, 0));
    if (n < 0 || !VM_StackHolds(frame, sp, static_cast<ptrdiff_t>(n) * static_cast<ptrdiff_t>(ENTRY)))
        return VM_StackUnderflow(sp, frame);
    if (id < FUNCTION_ID_SCRIPT_BASE) return VM_CallBuiltin(id, n, sp, frame);
    if (id >= FUNCTION_ID_EXTENSION_BASE) return VM_GrowStack(CallExtension(id, n, sp, frame), frame);
    if (id == FUNCTION_ID_SCRIPT_EXECUTE) {
        if (n < 1) {
            VM_Error(frame, "call to non-existent script\n");
            return sp;
        }
        DynValue first;
        std::memcpy(&first, sp, ENTRY);
        id = Arg_GetInt32(&first, 0) + FUNCTION_ID_SCRIPT_BASE;
        DynValue_Free(&first);
        sp += ENTRY;
        --n;
    }
    if (id < FUNCTION_ID_SCRIPT_BASE) return VM_GrowStack(VM_CallScript(nullptr, n, sp, frame, nullptr, nullptr), frame);
    return VM_CallScriptIndex(id - FUNCTION_ID_SCRIPT_BASE, n, sp, frame);
}

// The function's "[[Call_Script]]" entry, or null. The lookups of the functions called last are
// kept, each by the address of the function's property list.
DynValue* ScriptBodyEntry(ZUObjectBase* function) {
    static const uint32_t hash = CRC32_String("[[Call_Script]]");
    static VariableListLookup kept[64];
    const CVariableList* list = function->m_pProperties;
    if (!list) return nullptr;
    const auto at = reinterpret_cast<uintptr_t>(list);
    VariableListEntry* e = list->FindByName("[[Call_Script]]", hash, &kept[((at >> 4) ^ (at >> 10)) & 63]);
    return e ? &e->value : nullptr;
}

// "call" 0x99: the function object on top, the value to use as self beneath it, then the
// arguments.
uint8_t* CallValue(uint32_t word, uint8_t* sp, VMFrame* frame) {
    const int32_t n = VM_Immediate(word);
    if (n < 0 || !VM_StackHolds(frame, sp, static_cast<ptrdiff_t>(n + 2) * static_cast<ptrdiff_t>(ENTRY)))
        return VM_StackUnderflow(sp, frame);
    DynValue function;
    std::memcpy(&function, sp, ENTRY);
    sp += ENTRY;
    // A throw leaves the self value and the arguments where they are, released, since no
    // instruction pops them again.
    const auto abandon = [&] { VM_FreeEntries(sp, n + 1); };
    if (function.Kind() != VALUE_OBJECT || !function.obj) {
        if (function.Kind() == VALUE_UNSET) JS_ThrowReferenceError("Invalid callv target");
        else JS_ThrowTypeError("Invalid callv target #2");
        DynValue_Free(&function);
        abandon();
        return sp;
    }
    ZUObjectBase* callee = function.obj;
    DynValue selfValue;
    std::memcpy(&selfValue, sp, ENTRY);
    uint8_t* args = sp + ENTRY;
    ZUObjectBase* self = nullptr;
    DynValue converted = JS_Unset();
    if (selfValue.Kind() == VALUE_OBJECT || selfValue.Kind() == VALUE_PTR) {
        self = static_cast<ZUObjectBase*>(selfValue.Kind() == VALUE_OBJECT ? static_cast<void*>(selfValue.obj)
                                                                           : selfValue.ptr);
    } else if (JS_ToObject(&converted, &selfValue) == JS_STATUS_DONE && JS_ObjectOf(&converted)) {
        self = JS_ObjectOf(&converted);
    } else {
        VM_Error(frame, "could not convert rvalue of kind=%d to object", static_cast<int>(selfValue.Kind()));
        return sp;
    }
    uint8_t* result = sp;
    if (DynValue* script = ScriptBodyEntry(callee); script && script->Kind() == VALUE_PTR) {
        CCode* code = g_JSScriptTableHooks.code(script->ptr);
        // Code that can see neither its environment's links nor its arguments object, and makes no
        // function, runs as a plain script call does: its locals are made when first read. Else
        // the environment is linked to the function's scope, and the arguments object is made
        // only for code that can read it; argument_count and argument[n] read the arguments on
        // the stack.
        ZUObjectBase* environment = nullptr;
        DynValue arguments = JS_Unset();
        if (VM_CodeNeedsCallEnvironment(code)) {
            environment = JS_NewCallEnvironment(callee);
            if (VM_CodeSeesArgumentsObject(code))
                WithArgumentArray(args, n, [&](DynValue* values) {
                    JS_MakeArgumentsObject(&arguments, callee, n, values, false);
                });
        }
        // An object value keeps no count: only other self values have anything to free.
        if (!VM_CopiesBitwise(selfValue)) DynValue_Free(&selfValue);
        // The code found here is the code the level runs.
        result = VM_CodeToRun(code) ? VM_EnterLevel(code, n, args, frame, environment, JS_ObjectOf(&arguments))
                                    : VM_CallScript(script->ptr, n, args, frame, environment, JS_ObjectOf(&arguments));
        if (frame->callRecord == reinterpret_cast<CallRecord*>(result)) {
            // The callee runs with the self value; the caller's self waits in the call record.
            frame->self = self;
            // The environment goes when the call ends, unless a function made in it keeps it.
            frame->localsKept = 0;
        }
    } else if (JSNativeRoutine native = JS_NativeBody(callee)) {
        DynValue value = DynValue_Undefined();
        WithArgumentArray(args, n, [&](DynValue* values) {
            native(&value, self, static_cast<ZUObjectBase*>(frame->other), n, values);
        });
        g_pVMCurrentFrame = frame;
        if (g_JSException.pendingFlag) {
            DynValue_Free(&value);
            abandon();
            result = args;
        } else {
            DynValue_Free(&selfValue);
            if (n > 0) {
                result = ReplaceArguments(args, n, value);
            } else {
                std::memcpy(sp, &value, ENTRY);
                result = sp;
            }
        }
    } else {
        JS_ThrowTypeError("Invalid callv target #1");
        abandon();
    }
    DynValue_Free(&converted);
    return VM_GrowStack(result, frame);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// Every call but a built-in's with its arguments on the level's stack.
[[gnu::noinline]] uint8_t* CallOther(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    switch (VM_FirstType(word)) {
    case VM_TYPE_INT:
        return CallById(word, sp, operand, frame);
    case VM_TYPE_VARIABLE:
        return CallValue(word, sp, frame);
    default:
        VM_Error(frame, "DoCall :: Execution Engine type error");
        return sp;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// A built-in's call, the commonest, goes straight to the built-in call (as CallById would send
// it), in a handler that keeps nothing of its own.
uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (VM_FirstType(word) == VM_TYPE_INT) {
        const int32_t n = VM_Immediate(word);
        const auto id = static_cast<int32_t>(VM_ReadWord(operand, 0));
        if (id < FUNCTION_ID_SCRIPT_BASE && n >= 0 &&
            VM_StackHolds(frame, sp, static_cast<ptrdiff_t>(n) * static_cast<ptrdiff_t>(sizeof(DynValue)))) [[likely]]
            return KW_LOCAL::CallBuiltin(id, n, sp, frame);
    }
    return KW_LOCAL::CallOther(word, sp, operand, frame);
}

namespace {
namespace KW_LOCAL {

// "ret": the top entry is the returned value. Whatever its type it is handed over as a whole
// value (a 4-byte integer becomes a real), so that the caller finds the 16-byte entry a call
// leaves. At the run's own level the run ends with it on top.
}  // namespace KW_LOCAL
}  // namespace

uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const uint8_t type = static_cast<uint8_t>((word >> 16) & 0xFF);
    const int32_t size = type < 16 ? VM_StackEntrySize(type) : 0;
    if (!VM_StackHolds(frame, sp, size)) return VM_StackUnderflow(sp, frame);
    // A "ret" that leaves the run's result on top leaves the rest of the level to the run's end.
    const bool keepsTop = size == 0 && type != VM_TYPE_IMMEDIATE && frame->callDepth == 0;
    if (sp + size != reinterpret_cast<uint8_t*>(frame->callRecord) && !keepsTop) [[unlikely]]
        VM_ReleaseBeneathReturn(frame, sp);
    DynValue value = DynValue_Undefined();
    if (type == VM_TYPE_VARIABLE) {
        value = VM_LoadEntry(sp);  // the entry's reference moves into the value
    } else if (size > 0) {
        VM_StackEntryToValue(&value, sp, type);
        if (type == VM_TYPE_STRING) {
            uint32_t handle;
            std::memcpy(&handle, sp, 4);
            if (SharedText* record = VM_StringRecord(handle)) SharedText_Release(record);
            VM_ReleaseStringHandle(handle);
        }
    } else if (type != VM_TYPE_IMMEDIATE) {
        // No entry is returned: the run's result stays as it is; a caller gets the real 0.
        if (frame->callDepth == 0) {
            frame->pc = frame->codeLength;
            frame->endedAt = frame->currentInstruction;
            return sp;
        }
        value = DynValue_Real(0.0);
    }
    sp += size;
    if (frame->callDepth == 0) {
        frame->pc = frame->codeLength;
        frame->endedAt = VM_ENDED_BY_RETURN;
        sp -= KW_LOCAL::ENTRY;
        std::memcpy(sp, &value, KW_LOCAL::ENTRY);
        return VM_GrowStack(sp, frame);
    }
    return VM_ReturnToCaller(frame, value);
}

uint8_t* VM_DoExit(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    if (frame->callDepth > 0) {
        if (sp != reinterpret_cast<uint8_t*>(frame->callRecord)) [[unlikely]]
            VM_ReleaseLeftAtEnd(frame, sp, frame->currentInstruction, false);
        return VM_StackEnd(frame) - VM_ReturnFromCall(frame);
    }
    frame->pc = frame->codeLength;
    frame->endedAt = frame->currentInstruction;
    return sp;
}

uint8_t* VM_CallScript(void* script, int32_t n, uint8_t* args, VMFrame* frame, ZUObjectBase* locals,
                       ZUObjectBase* argumentsObject) {
    if (!script) {
        VM_Error(frame, "call to non-existent script\n");
        return args;
    }
    CCode* code = g_JSScriptTableHooks.code(script);
    if (!VM_CodeToRun(code)) {
        // Nothing to run: the call answers the real 0.
        if (locals) ZUObjectBase_Release(locals);
        return KW_LOCAL::ReplaceArguments(args, n, DynValue_Real(0.0));
    }
    return VM_EnterLevel(code, n, args, frame, locals, argumentsObject);
}

uint8_t* VM_CallScriptIndex(int32_t index, int32_t n, uint8_t* args, VMFrame* frame) {
    return VM_CallScriptIndexInline(index, n, args, frame);
}

const DynValue* VM_ScriptBodyValue(ZUObjectBase* function) { return KW_LOCAL::ScriptBodyEntry(function); }

CCode* VM_PlainMethodCode(ZUObjectBase* function) { return VM_PlainBodyCode(KW_LOCAL::ScriptBodyEntry(function)); }

CCode* VM_PlainBodyCode(const DynValue* script) {
    if (!script || script->Kind() != VALUE_PTR) return nullptr;
    CCode* code = g_JSScriptTableHooks.code(script->ptr);
    if (!VM_CodeToRun(code)) return nullptr;
    // The reach once known is a flag test; without a debugger it alone decides.
    const int32_t flags = code->m_VMFlags;
    const bool needsEnvironment = (flags & VM_REACH_KNOWN) && !g_DebuggerStep.socketPresent
                                      ? (flags & (VM_REACHES_ARGUMENTS | VM_REACHES_ENVIRONMENTS)) != 0
                                      : VM_CodeNeedsCallEnvironment(code);
    return needsEnvironment ? nullptr : code;
}

ZUObjectBase* VM_MakePendingLocals(VMFrame* frame) {
    return VM_MakeLevelLocals(frame, frame->pendingLocalSlots - 1);
}

ZUObjectBase* VM_CallRecordLocals(CallRecord* record) {
    if (record->pendingLocalSlots > 0) VM_MakeLevelLocals(record, record->pendingLocalSlots - 1);
    return record->locals;
}

int32_t VM_ReturnFromCall(VMFrame* frame) {
    int32_t n;
    uint8_t* args = VM_EndCallLevel(frame, &n);
    uint8_t* slot = VM_ResultSlot(args, n);
    const DynValue zero = DynValue_Real(0.0);
    std::memcpy(slot, &zero, KW_LOCAL::ENTRY);
    frame->sp = slot;
    return VM_FromEnd(frame, slot);
}
