// Interpreter runs: the frame chain, the value stack of each run and the dispatch loop.
#include "script/Interpreter.h"

#include <pthread.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "core/Code.h"
#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/ObjectBase.h"
#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/ScriptArguments.h"
#include "core/WithLoop.h"
#include "script/Breakpoints.h"
#include "script/Bytecode.h"
#include "script/DebugLoop.h"
#include "script/Exceptions.h"
#include "script/ExecLoop.h"
#include "script/FunctionCalls.h"
#include "script/HandlerEntry.h"
#include "script/LevelEndRelease.h"
#include "script/SourceLines.h"
#include "script/VMFrame.h"

VMFrame* g_pVMCurrentFrame = nullptr;
ZUObjectBase* g_ScopeChainHead = nullptr;
bool g_VMTraceScripts = false;
VMHooks g_VMHooks;

namespace {
namespace KW_LOCAL {

// The stack block holds, from its end down: 16 free bytes, the arguments, the bottom call
// record. Its size leaves a full growth step below the record however many arguments come.
int32_t UsedAtStart(int32_t argc) { return 16 + argc * 16 + static_cast<int32_t>(sizeof(CallRecord)); }
int32_t InitialStackSize(int32_t argc) {
    const int64_t used = UsedAtStart(argc);
    int64_t size = VM_STACK_STEP;
    while (size - used < VM_STACK_STEP) size += VM_STACK_STEP;
    return static_cast<int32_t>(size);
}

uint8_t* StackEnd(VMFrame* frame) { return frame->stack + frame->stackSize; }

DynValue* FrameArguments(VMFrame* frame) {
    return reinterpret_cast<DynValue*>(StackEnd(frame) - frame->argumentPosition);
}

// The bytes left on this thread's native stack below the caller's frame.
size_t NativeStackLeft() {
    thread_local uintptr_t lowest = 0;
    if (lowest == 0) {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* start = nullptr;
            size_t size = 0;
            if (pthread_attr_getstack(&attributes, &start, &size) == 0) lowest = reinterpret_cast<uintptr_t>(start);
            pthread_attr_destroy(&attributes);
        }
    }
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return here > lowest ? here - lowest : 0;
}

// Runs reuse their stack blocks: one block is kept for each depth of runs nested in one another.
// A run sees only the top of its block at first, its window (the bottom record, the arguments and
// WINDOW_ROOM bytes below them). When it needs more, the window opens downward without moving
// anything, by as much as it spans already, and only once it spans the whole block does the
// block grow. Nothing below the window is written, and when the run ends the window is cleared:
// every run starts on a cleared block, and no run pays for the memory manager, nor clears more
// than its first window or twice the stack it used. (Reading the window to find the first bytes
// written costs more than clearing it whole.) A block that grew past KEPT_BLOCK_LIMIT goes back
// to the heap.
constexpr int32_t WINDOW_ROOM = 2048;
constexpr int32_t KEPT_BLOCK_LIMIT = 4 * VM_STACK_STEP;
static_assert(WINDOW_ROOM >= 2 * VM_STACK_MARGIN, "a window holds room for pushes above its margin");

struct KeptBlock {
    uint8_t* block = nullptr;
    int32_t size = 0;
};
// The blocks by depth; a thread that ends gives back what it kept.
struct KeptBlocks : std::vector<KeptBlock> {
    void FreeAll() {
        for (KeptBlock& kept : *this)
            if (kept.block) CodeMain_Free(kept.block);
        clear();
    }
    ~KeptBlocks() { FreeAll(); }
};
thread_local KeptBlocks t_KeptBlocks;
thread_local size_t t_RunDepth = 0;                // the runs in progress on this thread

// Blocks a run unwound past: the process is ending, and what they hold was never let go of, so
// they stay allocated, and listed, for the rest of its life.
void AbandonBlock(uint8_t* block) {
    static std::mutex lock;
    static auto* blocks = new std::vector<uint8_t*>();
    const std::lock_guard<std::mutex> hold(lock);
    blocks->push_back(block);
}

uint8_t* BlockEnd(const KeptBlock& kept) { return kept.block + kept.size; }

// The kept block the frame's window lies in (windows end where their blocks do); null for a frame
// with a block of its own.
KeptBlock* KeptBlockOf(VMFrame* frame) {
    for (KeptBlock& kept : t_KeptBlocks)
        if (kept.block && BlockEnd(kept) == StackEnd(frame)) return &kept;
    return nullptr;
}

// The run's window on the kept block of its depth, which is made (or made larger) first when it
// is smaller than `size`; and, when the run ends, the window cleared and the block kept for the
// next run at that depth.
class RunWindow {
public:
    RunWindow(VMFrame* frame, int32_t size, int32_t used)
        : m_Frame(frame), m_Depth(t_RunDepth++), m_Unwinding(std::uncaught_exceptions()) {
        if (t_KeptBlocks.size() <= m_Depth) t_KeptBlocks.resize(m_Depth + 1);
        KeptBlock& kept = t_KeptBlocks[m_Depth];
        if (kept.size < size) {
            if (kept.block) CodeMain_Free(kept.block);
            kept.block = static_cast<uint8_t*>(CodeMain_Alloc(static_cast<size_t>(size)));
            std::memset(kept.block, 0, static_cast<size_t>(size));
            kept.size = size;
        }
        const int32_t window = std::min(kept.size, used + WINDOW_ROOM);
        frame->stack = BlockEnd(kept) - window;
        frame->stackSize = window;
    }
    ~RunWindow() {
        --t_RunDepth;
        KeptBlock& kept = t_KeptBlocks[m_Depth];
        // Unwound past the run's end (the process ending in a test that intercepts it): what the
        // stack holds was never let go of, so the block stays as it is and leaves the pool.
        if (std::uncaught_exceptions() > m_Unwinding) {
            if (kept.block) AbandonBlock(kept.block);
            kept = KeptBlock{};
            return;
        }
        if (kept.size > KEPT_BLOCK_LIMIT) {
            CodeMain_Free(kept.block);
            kept = KeptBlock{};
            return;
        }
        std::memset(m_Frame->stack, 0, static_cast<size_t>(m_Frame->stackSize));
    }
    RunWindow(const RunWindow&) = delete;
    RunWindow& operator=(const RunWindow&) = delete;

private:
    VMFrame* m_Frame;
    size_t m_Depth;
    int m_Unwinding;
};

void ReleaseLocals(VMFrame* frame) {
    if (frame->localsKept == 0 && frame->locals) ZUObjectBase_Release(frame->locals);
    frame->locals = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

bool VM_ResumeCaller(VMFrame* frame, uint8_t** sp) {
    if (frame->callDepth <= 0 || g_JSException.pendingFlag) return false;
    // A called level reaches its code's end here ("ret" and "exit" end it themselves).
    if (*sp != reinterpret_cast<uint8_t*>(frame->callRecord)) [[unlikely]]
        VM_ReleaseLeftAtEnd(frame, *sp, frame->codeLength, false);
    *sp = KW_LOCAL::StackEnd(frame) - VM_ReturnFromCall(frame);
    frame->sp = *sp;
    return true;
}

void VM_TakeResult(VMFrame* frame, uint8_t* sp, DynValue* result) {
    // An entry left above the bottom record is the run's result (none when an exception leaves
    // the run or an error stopped it); what lies beneath it goes, unless a "ret" let it go.
    if (g_JSException.pendingFlag || frame->stopped) return;
    const bool takes = result && sp + sizeof(DynValue) <= reinterpret_cast<uint8_t*>(frame->callRecord);
    if (frame->endedAt != VM_ENDED_BY_RETURN && sp != reinterpret_cast<uint8_t*>(frame->callRecord)) [[unlikely]]
        VM_ReleaseLeftAtEnd(frame, sp, frame->endedAt >= 0 ? frame->endedAt : frame->codeLength, takes);
    if (takes) {
        DynValue_Free(result);
        std::memcpy(result, sp, sizeof(DynValue));
    }
}

void VM_ExecScript(CCode* code, ZUObjectBase* self, ZUObjectBase* other, DynValue* result, ZUObjectBase* locals,
                   int32_t argc, DynValue* args, int32_t flags, ZUObjectBase* argumentsObject) {
    using namespace KW_LOCAL;
    if (!code || !code->m_pBytecode) return;
    if (g_VMTraceScripts) g_pMainConsole->Output("script = %s\n", code->m_pName ? code->m_pName : "");
    // Runs nested through built-ins recurse natively; at the limit this run ends before it
    // starts and its caller goes on with the result unchanged.
    if (NativeStackLeft() < VM_NATIVE_STACK_RESERVE) {
        g_VMHooks.showStackOverflow("Stack overflow...", code->m_pName ? code->m_pName : "");
        return;
    }
    if (argc < 0 || !args) argc = 0;
    VMBuffer* buffer = code->m_pBytecode;
    VMFrame frame{};
    const RunWindow window(&frame, InitialStackSize(argc), UsedAtStart(argc));
    frame.self = self;
    frame.other = other;
    frame.bytecode = buffer->m_pData;
    frame.codeLength = buffer->m_pData ? buffer->m_Length : 0;
    frame.code = buffer;
    frame.levelCode = code;
    frame.pc = VM_EntryOffset(code);

    // The run holds its own references to the arguments: the script may overwrite them, and
    // the caller frees its values afterwards.
    uint8_t* arguments = StackEnd(&frame) - 16 - static_cast<int64_t>(argc) * 16;
    for (int32_t i = 0; i < argc; ++i) {
        DynValue copy = DynValue_Undefined();
        DynValue_Assign(&copy, &args[i]);
        std::memcpy(arguments + static_cast<ptrdiff_t>(i) * 16, &copy, sizeof copy);
    }
    auto* bottom = reinterpret_cast<CallRecord*>(arguments - sizeof(CallRecord));
    bottom->stackTop = -1;
    frame.callRecord = bottom;
    frame.argumentPosition = static_cast<int32_t>(StackEnd(&frame) - arguments);
    frame.argumentCount = argc;
    DynValue* const callerArguments = g_pScriptArguments;
    const int32_t callerArgumentCount = g_ScriptArgumentCount;
    g_pScriptArguments = reinterpret_cast<DynValue*>(arguments);
    g_ScriptArgumentCount = argc;

    VMFrame* previous = g_pVMCurrentFrame;
    // When the arguments in force are those of the calling frame's level, they are put back
    // from that frame at the end: the level may have ended meanwhile (a throw caught there).
    const bool callerLevelArguments =
        previous && callerArguments == FrameArguments(previous) && callerArgumentCount == previous->argumentCount;
    if (previous) previous->next = &frame;
    frame.previous = previous;
    g_pVMCurrentFrame = &frame;

    if (locals) {
        frame.locals = locals;
        frame.localsKept = 1;
    } else {
        frame.locals = ZUObjectBase_NewEmpty(g_JSLocalVariableCount);
        frame.locals->m_pLink = nullptr;
    }
    if (argumentsObject && frame.locals->m_pSlots && frame.locals->m_SlotCount >= 1) {
        DynValue_Free(&frame.locals->m_pSlots[0]);
        frame.locals->m_pSlots[0] = JS_ObjectValue(argumentsObject, 5);
    }
    ZUObjectBase* scopeHead = g_ScopeChainHead;
    if ((flags & 1) && self) {
        self->m_pLink = g_ScopeChainHead;
        g_ScopeChainHead = self;
    }

    if (g_DebuggerStep.socketPresent) {
        VM_ExecLoopDebug(&frame, result, false);
        // A run inside a watch that an error stopped lets go of what its levels held, as the
        // watch's own run does.
        if (frame.stopped && g_DebuggerEvaluating) VM_ReleaseStoppedRun(&frame);
    } else {
        VM_ExecLoop(&frame, result);
    }
    // Try records the run's own level left behind.
    while (TryHandlerRecord* record = frame.callRecord->tryRecord) {
        frame.callRecord->tryRecord = record->next;
        delete record;
    }

    // The link the run gave self goes with the chain.
    if ((flags & 1) && self) self->m_pLink = nullptr;
    g_ScopeChainHead = scopeHead;
    if (previous) previous->next = nullptr;
    g_pVMCurrentFrame = previous;
    // The arguments may have moved with the stack.
    uint8_t* ownArguments = StackEnd(&frame) - 16 - static_cast<int64_t>(argc) * 16;
    for (int32_t i = 0; i < argc; ++i) {
        DynValue value;
        std::memcpy(&value, ownArguments + static_cast<ptrdiff_t>(i) * 16, sizeof value);
        DynValue_Free(&value);
    }
    g_pScriptArguments = callerLevelArguments ? FrameArguments(previous) : callerArguments;
    g_ScriptArgumentCount = callerLevelArguments ? previous->argumentCount : callerArgumentCount;
    ReleaseLocals(&frame);
}

uint8_t* VM_GrowStackBlock(uint8_t* sp, VMFrame* frame) {
    // A run's window on its kept block opens downward first: nothing moves. It doubles, so that
    // a deep run opens it a few times only, and the clear at its end stays within twice what
    // it used.
    KW_LOCAL::KeptBlock* kept = KW_LOCAL::KeptBlockOf(frame);
    if (kept && kept->block < frame->stack) {
        uint8_t* start = std::max(kept->block, frame->stack - std::max(KW_LOCAL::WINDOW_ROOM, frame->stackSize));
        frame->stackSize += static_cast<int32_t>(frame->stack - start);
        frame->stack = start;
        return sp;
    }
    const int32_t size = frame->stackSize + VM_STACK_STEP;
    auto* block = static_cast<uint8_t*>(CodeMain_Alloc(static_cast<size_t>(size)));
    std::memset(block, 0, VM_STACK_STEP);
    std::memcpy(block + VM_STACK_STEP, frame->stack, static_cast<size_t>(frame->stackSize));
    const ptrdiff_t move = (block + VM_STACK_STEP) - frame->stack;
    frame->callRecord = reinterpret_cast<CallRecord*>(reinterpret_cast<uint8_t*>(frame->callRecord) + move);
    auto* argumentsAt = reinterpret_cast<uint8_t*>(g_pScriptArguments);
    if (argumentsAt >= frame->stack && argumentsAt <= frame->stack + frame->stackSize)
        g_pScriptArguments = reinterpret_cast<DynValue*>(argumentsAt + move);
    CodeMain_Free(frame->stack);
    frame->stack = block;
    frame->stackSize = size;
    if (kept) *kept = KW_LOCAL::KeptBlock{block, size};
    return sp + move;
}

void VM_Error(VMFrame* frame, const char* format, ...) {
    if (g_DebuggerEvaluating) {
        if (frame) VM_StopRun(frame);
        g_DebuggerErrorOccurred = true;
        return;
    }
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    ReportRuntimeError(message, true);
    if (g_GameExitPathSet) {
        RoomChangeCode = -100;
        if (frame) VM_StopRun(frame);
        return;
    }
    Process_Exit(-1);
}

void VM_StopRun(VMFrame* frame) {
    // Where the stack stood before the instruction that stops the run (the first stop's).
    if (!frame->stopped && frame->sp)
        frame->stoppedFromEnd = static_cast<int32_t>(KW_LOCAL::StackEnd(frame) - frame->sp);
    frame->pc = frame->codeLength;
    frame->callDepth = 0;
    frame->stopped = true;
}

// Bytecode that pops more than its level pushed would read the stack's bookkeeping and beyond:
// the run stops with an error, and the stack pointer goes back to the level's bottom.
uint8_t* VM_StackUnderflow(uint8_t*, VMFrame* frame) {
    VM_Error(frame, "Stack underflow in %s", VM_LevelName(frame) ? VM_LevelName(frame) : "<unknown>");
    VM_StopRun(frame);
    return reinterpret_cast<uint8_t*>(frame->callRecord);
}

TryHandlerRecord*& VM_TryRecords(VMFrame* frame) { return frame->callRecord->tryRecord; }

void VM_HookPosition(VMFrame* frame, int32_t* position, int32_t* stack) {
    *position = frame->currentInstruction;
    *stack = frame->sp ? static_cast<int32_t>(KW_LOCAL::StackEnd(frame) - frame->sp) : -1;
}

ZUObjectBase* VM_KeepCurrentLocals() {
    VMFrame* frame = g_pVMCurrentFrame;
    if (!frame) return nullptr;
    ZUObjectBase* locals = VM_FrameLocals(frame);
    ++frame->localsKept;
    return locals;
}

void VM_Init() {
    VM_ClearAllBreakpoints();
    g_VMInstructionCount = 0;
    VisitList_Init();
}

void VM_Term() {
    KW_LOCAL::t_KeptBlocks.FreeAll();
    VM_ClearAllBreakpoints();
    VisitList_Free();
}

int32_t VM_ScopeChainCount() {
    int32_t count = 0;
    for (ZUObjectBase* o = g_ScopeChainHead; o; o = static_cast<ZUObjectBase*>(o->m_pLink)) ++count;
    return count;
}

ZUObjectBase* VM_ScopeChainScope(int32_t depth) {
    ZUObjectBase* o = g_ScopeChainHead;
    for (int32_t d = 0; o && d < depth; ++d) o = static_cast<ZUObjectBase*>(o->m_pLink);
    return depth >= 0 ? o : nullptr;
}

bool VM_FrameSourceLine(const VMFrame* frame, int32_t* line, const char** text) {
    if (!frame || !VM_LevelLineTable(frame)) return false;
    const std::optional<LineEntry> entry = Debug_FindLineEntry(VM_LevelLineTable(frame), frame->currentInstruction);
    *line = Debug_MapLineDirective(entry, VM_LevelSourceText(frame), nullptr);
    *text = Debug_GetSourceLine(entry, VM_LevelSourceText(frame));
    return true;
}
