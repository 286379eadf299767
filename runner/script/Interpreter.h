// The bytecode interpreter as the object model calls it: runs, and the frames that exceptions
// and script functions look at.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/DynValue.h"
#include "core/Unbuilt.h"

class CCode;
struct ZUObjectBase;
struct VMFrame;
struct TryHandlerRecord;

// Runs the code object's bytecode for self and other with the locals object (null: a fresh
// one) and the arguments; the code's result goes to result (may be null). Bit 0 of flags puts
// self on the scope chain for the run; the arguments object goes to local slot 0.
void VM_ExecScript(CCode* code, ZUObjectBase* self, ZUObjectBase* other, DynValue* result, ZUObjectBase* locals,
                   int32_t argc, DynValue* args, int32_t flags, ZUObjectBase* argumentsObject);

// Script tracing (the -trace setting, copied at start-up): each run logs "script = <code>" and
// each script call "script call = <code>" on the main console.
extern bool g_VMTraceScripts;

// The innermost running frame, null outside the interpreter; each frame links to the one it
// was called from.
extern VMFrame* g_pVMCurrentFrame;
// The scope chain: objects linked through their link words, searched by scope -11.
extern ZUObjectBase* g_ScopeChainHead;
// The number of objects on the chain, and the one at a depth (0 the head; null past the end).
int32_t VM_ScopeChainCount();
ZUObjectBase* VM_ScopeChainScope(int32_t depth);
// The source line of the instruction the frame is executing: its number and text (the text
// lives in a shared buffer until the next call). False when the code has no line table.
bool VM_FrameSourceLine(const VMFrame* frame, int32_t* line, const char** text);
// The innermost try record of the frame's current call level (a reference the exception
// routines push to and pop from).
TryHandlerRecord*& VM_TryRecords(VMFrame* frame);
// Ends the frame's current call level; answers the value-stack position of the level below.
int32_t VM_ReturnFromCall(VMFrame* frame);
// Where a try hook runs: the instruction the frame is executing and its stack pointer before
// that instruction (a distance from the stack block's end).
void VM_HookPosition(VMFrame* frame, int32_t* position, int32_t* stack);
// The locals object of the running frame, which the frame then keeps when it returns (a
// function made in it captures it); null outside the interpreter.
ZUObjectBase* VM_KeepCurrentLocals();

// What bytecode needs of the game around it. The start-up installs them; until then each raises
// the run-time error naming itself.
struct VMHooks {
    // Empties the window's message queue (every 4096th branch of the process).
    bool (*processMessages)() = Unbuilt<"g_VMHooks.processMessages">{};
    // The box with no owner, the caption and the code's name, shown when runs nested inside
    // one another (through built-ins that run code) exhaust the native stack.
    void (*showStackOverflow)(const char* caption, const char* codeName) =
        Unbuilt<"g_VMHooks.showStackOverflow">{};
};

// The native stack a run leaves to the routines it calls: a run that would start with less
// left does not start; the stack-overflow box is shown instead.
constexpr size_t VM_NATIVE_STACK_RESERVE = 256 * 1024;
extern VMHooks g_VMHooks;

// Branches executed by the process (every 4096th pumps the window messages).
extern uint32_t g_VMBranchCount;

// The interpreter's state made at start-up and freed at shutdown: the breakpoint table is
// cleared, and the with-block visit list made (freed by VM_Term).
void VM_Init();
void VM_Term();
