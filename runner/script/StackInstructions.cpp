// The instruction handlers that push, duplicate and discard value-stack entries, and the
// handler table of the dispatch loop. Every handler that pushes tests the stack for growth, so
// no run of pushes writes below the block. Instructions whose handlers are not built yet raise the
// run-time error naming them and end the run.
#include <cstring>

#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "core/Profiler.h"
#include "core/RuntimeError.h"
#include "core/Unbuilt.h"
#include "core/Variables.h"
#include "script/Breakpoints.h"
#include "script/Bytecode.h"
#include "script/Exceptions.h"
#include "script/OperatorInstructions.h"
#include "script/Interpreter.h"
#include "script/ObjectScopeInstructions.h"
#include "script/QuickLocals.h"
#include "script/QuickNumbers.h"
#include "script/QuickObjectSteps.h"
#include "script/ScriptObject.h"
#include "script/StringConstants.h"
#include "script/VMFrame.h"
#include "script/VMValues.h"
#include "script/WellKnownObjects.h"

namespace {
namespace KW_LOCAL {

template <UnbuiltName Name>
uint8_t* NotBuilt(uint32_t, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    return VM_NotBuilt(Name.text, sp, frame);
}

template <typename T>
uint8_t* PushBytes(uint8_t* sp, T value) {
    sp -= sizeof(T);
    std::memcpy(sp, &value, sizeof(T));
    return sp;
}

uint8_t* PushImmediateInt(uint32_t word, uint8_t* sp) { return PushBytes<int32_t>(sp, VM_Immediate(word)); }

// A copy of a value onto the stack with its own reference.
uint8_t* PushValueCopy(uint8_t* sp, const DynValue* value) {
    sp -= sizeof(DynValue);
    VM_CopyToEntry(sp, value);
    return sp;
}

uint8_t* Push(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        sp -= 8;
        std::memcpy(sp, operand, 8);
        break;
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        sp -= 4;
        std::memcpy(sp, operand, 4);
        break;
    case VM_TYPE_IMMEDIATE:
        sp = PushImmediateInt(word, sp);
        break;
    case VM_TYPE_VARIABLE:
        if (uint8_t* done = VM_QuickPushLocal(word, sp, operand, frame)) return done;
        if (uint8_t* done = VM_QuickPushProperty(word, sp, operand, frame)) return done;
        return VM_GrowStack(VM_PushVariable(word, sp, operand, frame), frame);
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        // A new text record with a copy of the table's entry; an index without one pushes null.
        const auto index = static_cast<int32_t>(VM_ReadWord(operand, 0));
        const char* text = VM_FirstType(word) == VM_TYPE_STRING ? VM_DataFileString(index) : VM_WatchString(index);
        sp = PushBytes<uint32_t>(sp, text ? VM_StringHandleOf(SharedText_New(text)) : 0u);
        break;
    }
    case VM_TYPE_FLOAT:
        // The 4 bytes of the float as they stand.
        sp -= 4;
        std::memcpy(sp, operand, 4);
        break;
    default:
        break;
    }
    return VM_GrowStack(sp, frame);
}

uint8_t* DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    return VM_GrowStack(PushImmediateInt(word, sp), frame);
}

int32_t SlotOf(const uint8_t* operand) {
    VariableRef ref{VM_ReadWord(operand, 0)};
    return ref.Id() - 100000;
}

// push.l and push.g: a copy of slot (id - 100000) of the object; an unset or missing slot is
// an error whatever the header flags are.
uint8_t* PushSlot(uint8_t* sp, const uint8_t* operand, VMFrame* frame, ZUObjectBase* object, int32_t scope,
                  const char* what) {
    const int32_t id = SlotOf(operand) + 100000;
    const int32_t slot = id - 100000;
    const DynValue* value = nullptr;
    if (object && object->m_pSlots && slot >= 0 && slot < object->m_SlotCount) value = &object->m_pSlots[slot];
    if (!value || value->Kind() == VALUE_UNSET) {
        VM_Error(frame, "%s variable %s(%d, %d) not set before reading it.", what,
                 Code_Variable_GetName(VM_LevelName(frame), scope, id), id, static_cast<int32_t>(0x80000000u));
        const DynValue unset = JS_Unset();
        return VM_GrowStack(PushValueCopy(sp, &unset), frame);
    }
    return VM_GrowStack(PushValueCopy(sp, value), frame);
}

uint8_t* DoPushLocal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (uint8_t* done = VM_QuickPushLocalSlot(sp, operand, frame)) return done;
    return PushSlot(sp, operand, frame, VM_FrameLocals(frame), -7, "local");
}

uint8_t* DoPushGlobal(uint32_t, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    return PushSlot(sp, operand, frame, JS_GlobalScopeObject(), -5, "global");
}

int32_t DupEntrySize(uint8_t type) {
    switch (type) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
    case VM_TYPE_STRING:
        return 4;
    case VM_TYPE_VARIABLE:
        return 16;
    default:
        return 0;
    }
}

// Copies one entry from source to a new entry at dest: values and strings get their own
// reference or text, the others are copied bitwise.
void CopyEntry(uint8_t* dest, const uint8_t* source, uint8_t type) {
    if (type == VM_TYPE_VARIABLE) {
        DynValue value;
        std::memcpy(&value, source, sizeof value);
        VM_CopyToEntry(dest, &value);
    } else if (type == VM_TYPE_STRING) {
        uint32_t handle;
        std::memcpy(&handle, source, 4);
        SharedText* record = VM_StringRecord(handle);
        const uint32_t copy = record ? VM_StringHandleOf(SharedText_New(record->text)) : 0;
        std::memcpy(dest, &copy, 4);
    } else {
        std::memmove(dest, source, static_cast<size_t>(DupEntrySize(type)));
    }
}

// Grows the stack until bytes more fit below sp with the margin to spare; answers the moved sp.
uint8_t* MakeRoom(uint8_t* sp, ptrdiff_t bytes, VMFrame* frame) {
    while ((sp - frame->stack) - bytes < VM_STACK_MARGIN) {
        const ptrdiff_t fromEnd = (frame->stack + frame->stackSize) - sp;
        VM_GrowStackBlock(frame->stack, frame);
        sp = frame->stack + frame->stackSize - fromEnd;
    }
    return sp;
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

uint8_t* DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMFrame* frame) {
    const uint8_t type = static_cast<uint8_t>((word >> 16) & 0xFF);
    if (uint8_t* next = VM_QuickDupAt(word, sp, VM_LevelTop(frame))) return VM_GrowStack(next, frame);
    const int32_t size = DupEntrySize(type);
    // A mode (bits 8-11) selects the swap form; otherwise the low 15 bits count the entries.
    if (VM_Mode(word) != 0) {
        if (type != VM_TYPE_VARIABLE) {
            Runtime_Error("Argument type %d currently unhandled by DoDup swap mode", type);
            return sp;
        }
        // The top e entries move beneath the next g entries.
        const size_t e = ((word >> 4) & 0x0F) * 16u;
        const size_t g = (word & 0x0F) * 16u;
        if (!VM_StackHolds(frame, sp, static_cast<ptrdiff_t>(e + g))) return VM_StackUnderflow(sp, frame);
        uint8_t saved[15 * 16];
        std::memcpy(saved, sp, e);
        std::memmove(sp, sp + e, g);
        std::memcpy(sp + g, saved, e);
        return sp;
    }
    if (size == 0) return sp;
    const int32_t n = static_cast<int32_t>(word & 0x7FFF);
    const bool one = (word & 0x8000) != 0;
    const ptrdiff_t span = static_cast<ptrdiff_t>(n + 1) * size;
    if (!VM_StackHolds(frame, sp, span)) return VM_StackUnderflow(sp, frame);
    const ptrdiff_t added = one ? size : span;
    sp = MakeRoom(sp, added, frame);
    uint8_t* const source = one ? sp + span - size : sp;
    sp -= added;
    for (ptrdiff_t at = 0; at < added; at += size) CopyEntry(sp + at, source + at, type);
    return sp;
}

// A breakpoint or single-step stop: the break words leave the code, a connected debugger holds
// the game, then the instruction the break word covered runs and the break words go back.
uint8_t* BreakStop(uint8_t* sp, VMFrame* frame) {
    Profiler_SetPaused(true);
    frame->pc -= 4;
    VM_RemoveBreakpoints();
    if (Debugger_IsConnected()) g_DebuggerHooks.pauseLoop();
    Profiler_SetPaused(false);
    const uint32_t word = VM_ReadWord(frame->bytecode, frame->pc);
    if (VM_Opcode(word) == VM_OP_BREAK && VM_Immediate(word) == 0) {
        // A break word the table does not know covers nothing: the run goes on after it.
        frame->pc += 4;
    } else {
        frame->currentInstruction = frame->pc;
        frame->pc += VM_InstructionSize(word);
        g_pVMCurrentFrame = frame;
        sp = g_VMHandlers[VM_HandlerSlot(word)](word, sp, frame->bytecode + frame->currentInstruction + 4, frame);
        g_pVMCurrentFrame = frame;
    }
    VM_InsertBreakpoints();
    return sp;
}

// "break" -1 checks the array index on top of the stack (left there); 0 is a breakpoint or
// single-step stop; other codes do nothing.
uint8_t* DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    const int32_t code = VM_Immediate(word);
    if (code == VM_BREAK_ARRAY_CHECK) {
        int32_t index;
        std::memcpy(&index, sp, 4);
        if (index < 0) VM_Error(frame, "Array index must be +'ve");
        else if (index >= ARRAY_ROW_STRIDE) VM_Error(frame, "Array index must be < %d", ARRAY_ROW_STRIDE);
    } else if (code == 0) {
        return BreakStop(sp, frame);
    }
    return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    if (VM_Opcode(word) == VM_OP_BREAK) return DoBreak(word, sp, operand, frame);
    // Code the binding's check passed never takes more than its level holds; other code stops
    // here before it reads past the level's entries.
    if (!VM_StackHolds(frame, sp, VM_StackEntrySize(VM_FirstType(word)))) return VM_StackUnderflow(sp, frame);
    switch (VM_FirstType(word)) {
    case VM_TYPE_DOUBLE:
    case VM_TYPE_LONG:
        return sp + 8;
    case VM_TYPE_FLOAT:
    case VM_TYPE_INT:
    case VM_TYPE_BOOL:
        return sp + 4;
    case VM_TYPE_STRING: {
        uint32_t handle;
        std::memcpy(&handle, sp, 4);
        if (SharedText* record = VM_StringRecord(handle)) SharedText_Release(record);
        VM_ReleaseStringHandle(handle);
        return sp + 4;
    }
    case VM_TYPE_VARIABLE: {
        DynValue value;
        std::memcpy(&value, sp, sizeof value);
        sp += sizeof value;
        if (value.Kind() == VALUE_UNSET) JS_ThrowReferenceError("DoPopNull : Could not find variable");
        DynValue_Free(&value);
        return sp;
    }
    default:
        return sp;
    }
}

// Stack rearrangement (pop with first type 15): the top entry of the second type's size moves
// d bytes up, the d bytes above it move down; then the stack pointer moves a bytes (the stack
// grows when that leaves it short of its margin).
uint8_t* Rearrange(uint32_t word, uint8_t* sp, VMFrame* frame) {
    const int32_t s = VM_StackEntrySize(VM_SecondType(word));
    const int32_t d = static_cast<int8_t>(word & 0xFF) * 4;
    const int32_t a = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    uint8_t saved[16];
    std::memcpy(saved, sp, static_cast<size_t>(s));
    if (d > 0) std::memmove(sp, sp + s, static_cast<size_t>(d));
    std::memcpy(sp + d, saved, static_cast<size_t>(s));
    return a < 0 ? VM_GrowStack(sp + a, frame) : sp + a;
}

uint8_t* Pop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame) {
    switch (VM_FirstType(word)) {
    case VM_TYPE_IMMEDIATE:
        return Rearrange(word, sp, frame);
    case VM_TYPE_VARIABLE:
        if (uint8_t* done = VM_QuickStoreLocal(word, sp, operand, frame)) return done;
        [[fallthrough]];
    case VM_TYPE_INT:
        if (VM_Immediate(word) == VM_SCOPE_PROPERTY) {
            if (uint8_t* done = VM_QuickPopProperty(word, sp, operand, frame)) return done;
        }
        return VM_PopVariable(word, sp, operand, frame);
    default:
        VM_Error(frame, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
}

}  // namespace KW_LOCAL
}  // namespace

extern const VMHandler g_VMHandlers[32] = {
    KW_LOCAL::Push, KW_LOCAL::DoPushLocal, KW_LOCAL::DoPushGlobal, VM_DoPushBuiltin, KW_LOCAL::DoPushImmediate, KW_LOCAL::Pop, KW_LOCAL::DoDup, DoConv,
    DoMul, DoDiv, DoRem, DoMod, DoAdd,
    DoSub, DoAnd, DoOr, DoXor, DoNeg,
    DoNot, DoShl, DoShr, DoSet, VM_DoBranch,
    VM_DoBranchTrue, VM_DoBranchFalse, VM_DoCall, DoPushEnv,
    DoPopEnv, VM_DoRet, VM_DoExit, KW_LOCAL::DoPopNull, KW_LOCAL::DoPopNull,
};
