// Code entries, the code table and Code_Execute.
#include "core/Code.h"

#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/DebuggerLink.h"
#include "core/Instance.h"
#include "core/MemoryManager.h"
#include "core/Unbuilt.h"

// Keeps a growing table of code entries whose positions serve as ids, and runs an entry through
// either a compiled function or the installed bytecode runner. Code_Add builds a CCode, whose
// constructor binds it to one of the two sources by g_CodeIsCompiled and links it into a global
// list. The link record or the source hooks must therefore be in place before entries are added.
// The public run functions all end in one local Execute, which switches on the entry's kind.
CodeSourceHooks g_CodeSourceHooks;
bool g_CodeExecutionEnabled = true;
BytecodeRunner g_BytecodeRunner = Unbuilt<"g_BytecodeRunner">{};
CodeProfilerHooks g_CodeProfilerHooks;
uint32_t g_CodeChanges = 0;

namespace {
namespace KW_LOCAL {

CCode** g_CodeTable = nullptr;
int32_t g_CodeCount = 0;
int32_t g_CodeCapacity = 0;

CCode* g_CodeListHead = nullptr;
int32_t g_CodeListCount = 0;

// Answers 0 without a hook, so the range test in the constructor fails and Code_Add leaves its
// slots null.
int32_t BytecodeEntryCount() { return g_CodeSourceHooks.entryCount ? g_CodeSourceHooks.entryCount() : 0; }

// Entries of the data file's code: the compiled code table or the bytecode chunk.
int32_t DataFileCodeCount() { return g_CodeIsCompiled ? Compiled_GetLink().codeEntryCount : BytecodeEntryCount(); }

}  // namespace KW_LOCAL
}  // namespace

VMBuffer::~VMBuffer() {
    Code_Changed();
    // Borrowed data belongs to the data file's chunk and must outlive the buffer; only an owned
    // block is deleted.
    if (m_OwnsData && m_pData) delete[] m_pData;
    m_pData = nullptr;
}

CCode::CCode(int32_t index, bool flag) {
    using namespace KW_LOCAL;
    Code_Changed();
    m_Index = index;
    m_Constant = DynValue_Real(0.0);
    if (g_CodeIsCompiled) {
        // The index comes from the data file: it must name an entry of the compiled table.
        const CompiledLinkInfo& link = Compiled_GetLink();
        // A rejected index leaves m_pCompiled and m_pBytecode null, so the entry still exists but
        // running it does nothing.
        if (link.codeTable && index >= 0 && index < link.codeEntryCount) {
            m_pCompiled = &link.codeTable[index];
            m_pName = m_pCompiled->name;
        } else {
            g_pMainConsole->Output("Code index %d is outside the compiled code table (%d entries)\n", index,
                                   link.codeEntryCount);
        }
    } else if (index >= 0 && index < BytecodeEntryCount() && g_CodeSourceHooks.bind) {
        g_CodeSourceHooks.bind(this, index);
    }
    // The binder may leave the text null. m_pTextCopy then shares the same pointer, so neither may
    // be freed through the entry.
    if (!m_pSourceText) m_pSourceText = "";
    m_pTextCopy = m_pSourceText;
    m_Kind = flag ? CODE_KIND_CODE_FLAGGED : CODE_KIND_CODE;
    // Entries with a negative index stay off the list; m_Linked records this, so Destroy does not
    // search for them.
    if (index >= 0) {
        m_pNext = g_CodeListHead;
        g_CodeListHead = this;
        ++g_CodeListCount;
        m_Linked = true;
    }
}

CCode::~CCode() {
    Code_Changed();
    Destroy();
    DynValue_Free(&m_Constant);
    // The entry owns both buffers, so the binder must hand over objects made with new and not
    // share them between entries.
    delete m_pBytecode;
    delete m_pDebugInfo;
}

void CCode::Destroy() {
    using namespace KW_LOCAL;
    if (m_KeepLinked || !m_Linked) return;
    // Walking the links rather than the nodes lets the head be removed like any other entry.
    for (CCode** p = &g_CodeListHead; *p; p = &(*p)->m_pNext) {
        if (*p == this) {
            *p = m_pNext;
            --g_CodeListCount;
            break;
        }
    }
    m_pNext = nullptr;
    m_Linked = false;
}

int32_t Code_Add(int32_t index, bool flag) {
    using namespace KW_LOCAL;
    if (g_CodeCount >= g_CodeCapacity) {
        // Grows by half, rounding up: 10 gives 15 and 1 gives 2. From 0 it gives 0, so the first
        // allocation takes the data file's entry count instead.
        int32_t capacity = (g_CodeCapacity * 3 + 1) / 2;
        if (capacity <= g_CodeCount) capacity = DataFileCodeCount();
        if (capacity <= g_CodeCount) return 0;
        g_CodeTable = static_cast<CCode**>(MEM_REALLOC(g_CodeTable, sizeof(CCode*) * static_cast<size_t>(capacity)));
        g_CodeCapacity = capacity;
    }
    CCode* code = nullptr;
    // Index -1, or a data file without code, stores a null entry that still takes up an id, which
    // keeps later positions in step.
    if ((g_CodeIsCompiled || BytecodeEntryCount() > 0) && index != -1) code = new CCode(index, flag);
    g_CodeTable[g_CodeCount] = code;
    Code_Changed();
    return g_CodeCount++;
}

CCode* Code_GetByIndex(int32_t id) {
    if (id < 0 || id >= KW_LOCAL::g_CodeCount) return nullptr;
    return KW_LOCAL::g_CodeTable[id];
}

int32_t Code_Count() { return KW_LOCAL::g_CodeCount; }
int32_t Code_Capacity() { return KW_LOCAL::g_CodeCapacity; }
CCode* Code_ListHead() { return KW_LOCAL::g_CodeListHead; }
int32_t Code_ListCount() { return KW_LOCAL::g_CodeListCount; }

void Code_FreeAll() {
    using namespace KW_LOCAL;
    // Each destructor unlinks its entry from the global list, so the entries go before the table;
    // null slots are harmless to delete.
    for (int32_t i = 0; i < g_CodeCount; ++i) delete g_CodeTable[i];
    if (g_CodeTable) MEM_FREE(g_CodeTable);
    g_CodeTable = nullptr;
    g_CodeCount = 0;
    g_CodeCapacity = 0;
    Code_Changed();
}

namespace {
namespace KW_LOCAL {

// Compiled code takes instances (self, other); bytecode takes the objects (selfObject,
// otherObject), which are the same objects unless an object that is not an instance runs.
bool Execute(CInstance* self, CInstance* other, ZUObjectBase* selfObject, ZUObjectBase* otherObject, CCode* code,
             DynValue* result, int extra, int32_t argc, DynValue* args) {
    // Nothing to run counts as success, and the result is left untouched.
    if (!g_CodeExecutionEnabled || !code) return true;
    // Cleared at the start of each run, nested ones included, so an error flag left by an earlier
    // run does not carry over.
    g_DebuggerErrorOccurred = false;
    switch (code->m_Kind) {
    case CODE_KIND_CODE:
    case CODE_KIND_CODE_FLAGGED:
        if (const CompiledCodeEntry* entry = code->m_pCompiled) {
            if (entry->event) {
                entry->event(self, other);
            } else if (entry->script) {
                // A script run as an entry gets no arguments; its result goes where asked.
                CompiledUnitStatic sink;
                // The script is given a real value to write even when the caller wants none; the
                // sink frees it on leaving the scope.
                entry->script(self, other, result ? result : &sink.value, 0, nullptr);
            }
        } else if (code->m_pBytecode && code->m_pBytecode->m_Length > 0 && g_BytecodeRunner) {
            // Both hooks must be set before either is called, so that a push has its pop.
            const bool profile = g_CodeProfilerHooks.push && g_CodeProfilerHooks.pop;
            if (profile) g_CodeProfilerHooks.push(code->m_Index);
            g_BytecodeRunner(selfObject, otherObject, code, result, extra, argc, args);
            if (profile) g_CodeProfilerHooks.pop();
        }
        break;
    case CODE_KIND_CONSTANT:
        if (result) DynValue_Assign(result, &code->m_Constant);
        break;
    default:
        break;
    }
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra, int32_t argc,
                  DynValue* args) {
    return KW_LOCAL::Execute(self, other, self, other, code, result, extra, argc, args);
}

bool Code_ExecuteOnObject(ZUObjectBase* object, CCode* code, DynValue* result) {
    // Compiled code reaches such an object through the slots it shares with an instance.
    auto* asInstance = reinterpret_cast<CInstance*>(object);
    // The object serves as both self and other, and no arguments are passed.
    return KW_LOCAL::Execute(asInstance, asInstance, object, object, code, result, 0, 0, nullptr);
}

bool Code_ExecuteOrReport(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra) {
    return Code_Execute(self, other, code, result, extra);
}

bool Code_ExecuteValueOrReport(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra,
                               int32_t argc, DynValue* args) {
    return Code_Execute(self, other, code, result, extra, argc, args);
}
