#include "net/debugger/DebuggerWatches.h"

#include <cstring>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "core/IBuffer.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/ScriptArguments.h"
#include "core/Variables.h"
#include "game/DataFile.h"
#include "game/Scripts.h"
#include "net/Greeting.h"
#include "net/debugger/DebugRequest.h"
#include "net/debugger/DebugWire.h"
#include "script/DebugLoop.h"
#include "script/Exceptions.h"
#include "script/HandlerEntry.h"
#include "script/Interpreter.h"
#include "script/StringConstants.h"
#include "script/Verifier.h"
#include "script/VMFrame.h"

namespace {
namespace KW_LOCAL {

// The push of a watch string: its operand indexes the watch's string table.
constexpr uint32_t WATCH_STRING_PUSH = 0xC0070000u;
// Zero bytes after a watch's code, so an operand cut by the code's end reads no further.
constexpr int32_t CODE_PADDING = 16;
// The value stack of a watch's frame.
constexpr int32_t WATCH_STACK = 16384;
// A watch's fields: tag, text length, code length and the four list counts.
constexpr int32_t WATCH_MINIMUM = 7 * 4;

CInstance* g_SpareInstance = nullptr;

struct Watch {
    uint32_t tag = 0;
    uint8_t* code = nullptr;
    int32_t length = 0;
    std::vector<char*> strings;
    // False when the code cannot be run: a length off whole words, a fix-up outside the code,
    // a function no one answers to (the code is checked as well before it runs).
    bool runnable = true;

    Watch() = default;
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;
    ~Watch() {
        if (code != nullptr) MEM_FREE(code);
        for (char* text : strings) MEM_FREE(text);
    }
};

// The word at an offset of the code: a pointer to it when it lies whole inside the code.
uint8_t* WordAt(Watch* watch, int64_t offset) {
    if (offset < 0 || offset + 4 > watch->length) return nullptr;
    return watch->code + offset;
}

// A fix-up list: each entry a name and the offsets whose following word gets the name's id.
// A variable's id goes into the low 28 bits; a function's takes the whole word.
void ReadFixUps(DebugRequest* request, Watch* watch, bool functions) {
    const int32_t count = request->Count(8);
    for (int32_t k = 0; k < count && !request->shortRead; ++k) {
        char* name = request->Text();
        const int32_t offsets = request->Count(4);
        int32_t id = -1;
        if (name != nullptr) {
            if (!functions) {
                id = VariableName_FindOrAdd(name);
            } else if (!Code_Function_Find(name, &id)) {
                watch->runnable = false;
            }
            MEM_FREE(name);
        }
        for (int32_t o = 0; o < offsets; ++o) {
            uint8_t* word = WordAt(watch, int64_t{request->U32()} + 4);
            if (word == nullptr) {
                watch->runnable = false;
                continue;
            }
            uint32_t value = static_cast<uint32_t>(id);
            if (!functions) value = (Wire_Get32(word) & 0xF0000000u) | (value & 0x0FFFFFFFu);
            Wire_Put32(word, value);
        }
    }
}

bool ReadWatch(DebugRequest* request, Watch* watch) {
    watch->tag = request->U32();
    if (char* text = request->Text()) MEM_FREE(text);
    const uint32_t length = request->U32();
    if (request->shortRead || length > static_cast<uint32_t>(request->Left())) {
        request->shortRead = true;
        return false;
    }
    watch->length = static_cast<int32_t>(length);
    watch->code = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(length) + CODE_PADDING));
    if (length > 0) request->buffer->ReadBlock(watch->code, 1, watch->length);
    if (length % 4 != 0) watch->runnable = false;
    ReadFixUps(request, watch, false);
    ReadFixUps(request, watch, true);
    const int32_t strings = request->Count(4);
    for (int32_t k = 0; k < strings && !request->shortRead; ++k) {
        if (char* text = request->Text()) watch->strings.push_back(text);
    }
    const int32_t pushes = request->Count(4);
    for (int32_t k = 0; k < pushes; ++k) {
        uint8_t* word = WordAt(watch, int64_t{request->U32()} - 4);
        if (word == nullptr) {
            watch->runnable = false;
            continue;
        }
        Wire_Put32(word, WATCH_STRING_PUSH);
    }
    return !request->shortRead;
}

// The patched code passes the check the data file's code passes, with the watch's strings as
// its string table: it cannot read outside its block or reach a function, script or string
// that does not exist.
bool Sound(const Watch& watch) {
    VMVerifyTables tables;
    tables.stringCount = g_GameData.stringCount;
    tables.functionCount = Function_Count();
    tables.scriptCount = Script_Number();
    tables.builtinVariableCount = Variable_BuiltIn_Count();
    tables.watchStringCount = static_cast<int32_t>(watch.strings.size());
    if (!Code_Function_Find("@@try_hook@@", &tables.tryHookFunction)) tables.tryHookFunction = -1;
    std::string error;
    return VM_VerifyBytecode(watch.code, watch.length, tables, &error);
}

// Runs the watch's code as a frame of its own named "watch", with no line table and no source
// text at call depth 0: self, other and the locals of the stopped frame, or the spare instance
// and a fresh locals object released afterwards. The stopped frame's arguments stay the ones
// the watch sees.
void RunWatchFrame(Watch* watch, VMFrame* stopped, DynValue* result) {
    VMBuffer bytecode;
    bytecode.m_pData = watch->code;
    bytecode.m_Length = watch->length;
    VMFrame frame{};
    frame.stackSize = WATCH_STACK;
    frame.stack = static_cast<uint8_t*>(CodeMain_Alloc(WATCH_STACK));
    std::memset(frame.stack, 0, WATCH_STACK);
    auto* bottom = reinterpret_cast<CallRecord*>(frame.stack + WATCH_STACK - 16 - sizeof(CallRecord));
    bottom->stackTop = -1;
    frame.callRecord = bottom;
    frame.code = &bytecode;
    frame.bytecode = bytecode.m_pData;
    frame.codeLength = bytecode.m_Length;
    frame.bottomName = "watch";
    frame.self = stopped != nullptr ? stopped->self : g_SpareInstance;
    frame.other = stopped != nullptr ? stopped->other : g_SpareInstance;
    if (stopped != nullptr && VM_FrameLocals(stopped) != nullptr) {
        frame.locals = stopped->locals;
        frame.localsKept = 1;
    } else {
        frame.locals = ZUObjectBase_NewEmpty(g_JSLocalVariableCount);
        frame.locals->m_pLink = nullptr;
    }
    frame.previous = stopped;
    if (stopped != nullptr) stopped->next = &frame;
    DynValue* const arguments = g_pScriptArguments;
    const int32_t argumentCount = g_ScriptArgumentCount;
    VM_ExecLoopDebug(&frame, result, true);
    if (frame.stopped) {
        // An error stopped the watch, in a script it called perhaps: what its levels hold on the
        // stack goes, as do the levels themselves, and the watch's own locals.
        VM_ReleaseStoppedRun(&frame);
        if (frame.localsKept == 0 && frame.locals != nullptr) ZUObjectBase_Release(frame.locals);
        frame.locals = nullptr;
    }
    // Try records a watch left open.
    while (TryHandlerRecord* record = frame.callRecord->tryRecord) {
        frame.callRecord->tryRecord = record->next;
        delete record;
    }
    if (stopped != nullptr) stopped->next = nullptr;
    g_pVMCurrentFrame = stopped;
    // The stopped frame's arguments, which the levels the watch called replaced.
    g_pScriptArguments = arguments;
    g_ScriptArgumentCount = argumentCount;
    CodeMain_Free(frame.stack);
}

void Debugger_EvaluateWatch(Watch* watch, VMFrame* stopped, DynValue* result) {
    if (stopped == nullptr && g_SpareInstance == nullptr) g_SpareInstance = new CInstance(0, 0, 0, 0, false);
    const bool wasEvaluating = g_DebuggerEvaluating;
    g_DebuggerEvaluating = true;
    g_DebuggerErrorOccurred = false;
    const bool run = watch->runnable && Sound(*watch);
    if (run) {
        g_WatchStrings.count = static_cast<int32_t>(watch->strings.size());
        g_WatchStrings.texts = watch->strings.data();
        g_VMWatchSteps = 0;
        RunWatchFrame(watch, stopped, result);
        g_WatchStrings = WatchStringTable{};
    }
    if (!run || g_DebuggerErrorOccurred) {
        DynValue_Free(result);
        DynValue_SetString(result, "Unable to evaluate");
    }
    g_DebuggerErrorOccurred = false;
    g_DebuggerEvaluating = wasEvaluating;
}

}  // namespace KW_LOCAL
}  // namespace

void Debug_EvaluateWatches(IBuffer* reply, DebugRequest* request) {
    using namespace KW_LOCAL;
    const int32_t n = request->Count(WATCH_MINIMUM);
    std::vector<Watch> watches(static_cast<size_t>(n));
    for (Watch& watch : watches) {
        if (!ReadWatch(request, &watch)) break;
    }
    if (request->shortRead) {
        Debug_WriteU32(reply, 0);
        return;
    }
    VMFrame* stopped = g_pVMCurrentFrame;
    Debug_WriteU32(reply, static_cast<uint32_t>(n));
    for (Watch& watch : watches) {
        DynValue result = DynValue_Undefined();
        Debugger_EvaluateWatch(&watch, stopped, &result);
        Debug_WriteU32(reply, watch.tag);
        Debug_WriteValue(reply, &result);
        DynValue_Free(&result);
    }
}

void Debug_FreeWatchInstance() {
    delete KW_LOCAL::g_SpareInstance;
    KW_LOCAL::g_SpareInstance = nullptr;
}
