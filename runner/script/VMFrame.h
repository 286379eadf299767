// The state of one interpreter run and of the call levels on its value stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Code.h"
#include "core/DynValue.h"
#include "script/StackEntries.h"

struct ZUObjectBase;
struct TryHandlerRecord;

// The caller's state of a call level, kept on the value stack while the callee runs. The
// run's bottom record has no code buffer (no caller level) and a stack top of -1. A call writes
// its fields one by one from what it has in hand (see VM_EnterLevelAt).
struct CallRecord {
    void* self;
    void* other;
    VMBuffer* code;
    // The caller's code object, from which its line table, source text and name are read when
    // something asks (see VM_LevelName); null for a level that has none.
    const CCode* levelCode;
    ZUObjectBase* locals;
    int32_t localsKept;
    int32_t pendingLocalSlots;
    int32_t argumentPosition;  // distance from the block's end
    int32_t argumentCount;
    int32_t returnPc;
    int32_t callPosition;         // the caller's call instruction (byte offset in its code)
    int32_t stackTop;             // distance from the block's end; -1 when none
    int32_t calleeArgumentCount;  // the callee's arguments, which lie just above the record
    ZUObjectBase* argumentsObject;
    TryHandlerRecord* tryRecord;
    bool profiled;                // the call level opened a profiler entry
    uint8_t argumentShift;        // how far the callee's arguments were moved down (see VM_EnterLevel)
    // What the plain loop had worked out for the caller's level (its table of the caller's
    // block) and the g_CodeChanges count it held for; null when it had nothing in hand.
    uint32_t levelStepsChanges;
    const void* levelSteps;
    // Fills the record to whole 16-byte entries, at the size it has always had on the stack (a
    // level's share of the stack is what the debugger's memory figure and the stack's growth
    // see). The record lies wherever its callee's arguments do, on an 8-byte boundary only, so
    // it asks for no more alignment than its fields.
    uint64_t padding[3];
};
static_assert(sizeof(CallRecord) == 128);
static_assert(sizeof(CallRecord) % 16 == 0, "stack entries above the record stay 16-byte aligned");
static_assert(alignof(CallRecord) <= alignof(DynValue), "a record lies where the arguments above it do");

struct VMFrame {
    VMFrame* next;
    VMFrame* previous;
    uint8_t* stack;
    // The current level's state, which a call saves in its record.
    void* self;
    void* other;
    VMBuffer* code;
    // The current level's code object, whose line table, source text and name the readouts take
    // (VM_LevelName, VM_LevelLineTable, VM_LevelSourceText); null for a run's own level that has
    // none (a debugger's watch), which the three below describe instead.
    const CCode* levelCode;
    ZUObjectBase* locals;
    // 0 when this run made the locals object and releases it; 1 when the caller gave it; one
    // more for each function object that captured it.
    int32_t localsKept;
    // A script call leaves its locals object unmade until something reads it: then this is one
    // more than its slot count (0 once made, or when the caller gave one). Readers go through
    // VM_FrameLocals.
    int32_t pendingLocalSlots;
    // The current call level's arguments: their distance from the block's end, and how many.
    // A nested run puts the script arguments back from these when it ends, so a throw that
    // ended levels of this frame meanwhile leaves it the arguments of the level it resumes in.
    int32_t argumentPosition;
    int32_t argumentCount;
    int32_t pc;
    int32_t currentInstruction;
    // The rest of the run's state.
    // What the readouts give for a level without a code object: its line table (null for none),
    // source text and name.
    VMBuffer* bottomLineTable;
    const char* bottomSourceText;
    const char* bottomName;
    const uint8_t* bytecode;
    CallRecord* callRecord;
    int32_t stackSize;
    int32_t callDepth;
    int32_t codeLength;
    // The stack pointer as the last handler left it (the exception routines read it).
    uint8_t* sp;
    // An error stopped the run: what its stack holds is no result.
    bool stopped;
    // Where the stack stood, as a distance from the block's end, before the instruction whose
    // error stopped the run (-1 before a stop). The debug loop keeps sp there until an
    // instruction's handler returns; the plain loop does not, and its runs do not read this.
    int32_t stoppedFromEnd = -1;
    // The stop came before that instruction ran (a watch past its budget), so its operands lie
    // there too.
    bool stoppedBeforeInstruction = false;
    // How the run's own level ended: by the "exit" (or "ret" of no entry) at this offset,
    // VM_ENDED_BY_RETURN by a "ret" of a value (which released what lay beneath it), or -1 at
    // the code's end. What the level left beneath its result is released by that.
    int32_t endedAt = -1;
    // While an exception is on its way to a try of this frame: what that try's block left above
    // its depth, released (the top first) when the frame's handler takes the exception.
    std::vector<VMStackEntry> handlerReleases;
};
inline constexpr int32_t VM_ENDED_BY_RETURN = -2;

// The current level's line table (null for none), source text and name, as errors, the
// debugger and the stepping loop read them.
inline VMBuffer* VM_LevelLineTable(const VMFrame* frame) {
    return frame->levelCode ? frame->levelCode->m_pDebugInfo : frame->bottomLineTable;
}
inline const char* VM_LevelSourceText(const VMFrame* frame) {
    return frame->levelCode ? frame->levelCode->m_pSourceText : frame->bottomSourceText;
}
inline const char* VM_LevelName(const VMFrame* frame) {
    return frame->levelCode ? frame->levelCode->m_pName : frame->bottomName;
}

// Makes the locals object a level left pending; answers it.
ZUObjectBase* VM_MakePendingLocals(VMFrame* frame);
// The current level's locals object, made now when it was left pending.
inline ZUObjectBase* VM_FrameLocals(VMFrame* frame) {
    if (frame->pendingLocalSlots > 0) [[unlikely]] return VM_MakePendingLocals(frame);
    return frame->locals;
}
// The locals object of a caller level waiting in a call record, made now when it was left
// pending.
ZUObjectBase* VM_CallRecordLocals(CallRecord* record);

// An instruction handler: (word, stack pointer, address after the word, frame) → new stack pointer.
using VMHandler = uint8_t* (*)(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// The 32 handlers, indexed by bits 24-28 of the word.
extern const VMHandler g_VMHandlers[32];

// Where runs of the code start: its entry offset (the loader checked it lies on a word of the
// bytecode or at its end); 0 for an offset that does not.
inline int32_t VM_EntryOffset(const CCode* code) {
    const int32_t entry = code->m_EntryOffset;
    const int32_t length = code->m_pBytecode ? code->m_pBytecode->m_Length : 0;
    return entry >= 0 && entry <= length && entry % 4 == 0 ? entry : 0;
}

// Moves the value stack into a block one growth step larger; answers the moved sp.
uint8_t* VM_GrowStackBlock(uint8_t* sp, VMFrame* frame);
// The fatal error of an instruction handler: reports it, then ends the game (room code -100)
// when it runs with an exit path, else the process (exit code -1).
void VM_Error(VMFrame* frame, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Stops the run at its next loop test, leaving its result value as it was.
void VM_StopRun(VMFrame* frame);

// The stack's initial size and its growth step.
constexpr int32_t VM_STACK_STEP = 16384;
// The room kept below the stack pointer that only pushing instructions may use.
constexpr int32_t VM_STACK_MARGIN = 1024;

// Grows the value stack when fewer than 1024 bytes are left below sp; answers the moved sp.
inline uint8_t* VM_GrowStack(uint8_t* sp, VMFrame* frame) {
    if (sp - frame->stack >= VM_STACK_MARGIN) [[likely]] return sp;
    return VM_GrowStackBlock(sp, frame);
}

// True when the span of bytes from sp lies on the current level's part of the stack.
inline bool VM_StackHolds(VMFrame* frame, const uint8_t* sp, ptrdiff_t bytes) {
    return bytes <= reinterpret_cast<const uint8_t*>(frame->callRecord) - sp;
}

// Starts a call level for a script (a record of the script table) with n arguments at args:
// writes the caller's call record below them and switches the frame to the script's code.
// locals (kept by the caller) or a fresh locals object; the arguments object goes to local
// slot 0. Answers the new stack pointer (the record).
uint8_t* VM_CallScript(void* script, int32_t n, uint8_t* args, VMFrame* frame, ZUObjectBase* locals,
                       ZUObjectBase* argumentsObject);

// "call" of the script at an index of the script table with n arguments at args (the stack
// holds them): a new call level, or what the call answers at once when the script has no code.
// Answers the new stack pointer.
uint8_t* VM_CallScriptIndex(int32_t index, int32_t n, uint8_t* args, VMFrame* frame);

// The handlers of built-in variable reads, branches, calls and returns.
uint8_t* VM_DoBranch(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBranchTrue(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoBranchFalse(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoCall(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// "call" of the built-in with the id (below 100000) with n arguments at args, which the level's
// stack holds: its result takes their place. Answers the new stack pointer.
uint8_t* VM_CallBuiltin(int32_t id, int32_t n, uint8_t* args, VMFrame* frame);
uint8_t* VM_DoRet(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_DoExit(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);

// "push" and "pushv" of a variable, and "pop" and "popv" into one (first type 2 or 5).
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
uint8_t* VM_PopVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMFrame* frame);
// Raises the run-time error naming an instruction form that is not built yet and ends the run.
uint8_t* VM_NotBuilt(const char* name, uint8_t* sp, VMFrame* frame);
// Reports code that took more from the stack than its level holds, and ends the run.
uint8_t* VM_StackUnderflow(uint8_t* sp, VMFrame* frame);

// The dispatch loops' shared steps (a thrown value this frame handles: VM_EnterHandler of
// script/HandlerEntry.h): the entry a run leaves above its bottom record becomes the run's
// result (none while an exception leaves the run), and what the run's own level left beneath it
// is released (script/LevelEndRelease.h).
void VM_TakeResult(VMFrame* frame, uint8_t* sp, DynValue* result);
// At the end of a call level's code: what the level left on its stack is released and the
// caller's level resumes with the real 0 as the call's result (true, *sp at it), unless the
// level is the run's own or an exception is leaving.
bool VM_ResumeCaller(VMFrame* frame, uint8_t** sp);
