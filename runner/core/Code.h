// Code entries: every script, event, creation code and time-line moment is a CCode in the
// code table, addressed by its position, and runs through Code_Execute either as a function of
// the compiled application or as bytecode.
#pragma once
#include <cstdint>
#include <memory>
#include "core/DynValue.h"

class CInstance;
class ZUObjectBase;
struct CompiledCodeEntry;

// Something the interpreter works out from a code block and keeps with it; freed with the block.
struct VMBufferTable {
    virtual ~VMBufferTable() = default;
};

// An entry's bytecode: a pointer into the data file's code chunk with its length and the two
// header numbers. The data block is deleted only when the buffer owns it.
class VMBuffer {
public:
    VMBuffer() = default;
    virtual ~VMBuffer();
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;

    int32_t m_Length = 0;
    uint16_t m_Header1 = 0;
    uint16_t m_Header2 = 0;
    const uint8_t* m_pData = nullptr;
    bool m_OwnsData = false;
    // The plain dispatch loop's table of fused steps, made when it first runs the block.
    std::unique_ptr<VMBufferTable> m_pStepTable;
    // What the interpreter worked out of the block's stack entries, made at its first throw.
    std::unique_ptr<VMBufferTable> m_pShapeTable;
};

constexpr int32_t CODE_KIND_CODE = 1;
constexpr int32_t CODE_KIND_CODE_FLAGGED = 2;
constexpr int32_t CODE_KIND_CONSTANT = 3;

class CCode {
public:
    CCode(int32_t index, bool flag);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    // Unlinks the entry from the global list (unless keep-linked is set); frees nothing else.
    void Destroy();

    CCode* m_pNext = nullptr;
    int32_t m_Kind = 0;
    int32_t m_Reserved = 1;
    const char* m_pSourceText = "";
    // Interpreter state, cleared at construction.
    void* m_pVMState = nullptr;
    int32_t m_VMFlags = 0;
    DynValue m_Constant;
    VMBuffer* m_pBytecode = nullptr;
    VMBuffer* m_pDebugInfo = nullptr;
    const char* m_pTextCopy = "";
    const char* m_pName = nullptr;
    int32_t m_Index = -1;
    const CompiledCodeEntry* m_pCompiled = nullptr;
    uint8_t m_KeepLinked = 0;
    // The record's header (formats above 14): the byte offset where runs start, the local
    // slots a run makes (0: the data file's largest count) and the parameter count.
    int32_t m_EntryOffset = 0;
    int32_t m_HeaderLocals = 0;
    uint16_t m_HeaderArgs = 0;

private:
    bool m_Linked = false;
};

// What the data-file loader offers code entries. Until it installs these, no bytecode is
// loaded and no entry has bytecode.
struct CodeSourceHooks {
    // Number of code entries in the data file's code chunk (0 when it has none).
    int32_t (*entryCount)() = nullptr;
    // Fills the entry's name, bytecode (a new VMBuffer or null), header numbers, source text
    // and debug info for a code index inside the chunk.
    void (*bind)(CCode* code, int32_t index) = nullptr;
};
extern CodeSourceHooks g_CodeSourceHooks;

// Counts changes to what code runs: of the code table, the script table and the code objects
// (made, rebound or deleted, with their bytecode blocks), and of the words in bytecode blocks
// (break words written or taken out). What the interpreter works out from code and tables (its
// tables of a block, what a call site remembers of its script) is made again after one.
extern uint32_t g_CodeChanges;
inline void Code_Changed() { ++g_CodeChanges; }

// The code table.
int32_t Code_Add(int32_t index, bool flag);
CCode* Code_GetByIndex(int32_t id);
int32_t Code_Count();
int32_t Code_Capacity();
// Deletes every entry and frees the table (with the game data).
void Code_FreeAll();

// The global list of code objects.
CCode* Code_ListHead();
int32_t Code_ListCount();

// Set by -oldexec: code entries then run nothing.
extern bool g_CodeExecutionEnabled;
// The interpreter's entry (installed by the bytecode interpreter); until it is built, running
// an entry that holds bytecode raises the error naming it. A script's arguments come with the
// run (the run copies them; the caller keeps its values). Bytecode needs of self and other only
// what every object of the script object model has, so it runs on any of them.
using BytecodeRunner = bool (*)(ZUObjectBase* self, ZUObjectBase* other, CCode* code, DynValue* result, int extra,
                                int32_t argc, DynValue* args);
extern BytecodeRunner g_BytecodeRunner;
// The profiler's bracket around a bytecode run; null while the profiler is off.
struct CodeProfilerHooks {
    void (*push)(int32_t codeIndex) = nullptr;
    void (*pop)() = nullptr;
};
extern CodeProfilerHooks g_CodeProfilerHooks;

// Runs an entry; a script passes its arguments (argc values at args) to a bytecode run.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra, int32_t argc = 0,
                  DynValue* args = nullptr);
bool Code_ExecuteOrReport(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra);
// Runs an entry with an object of the script object model that is not an instance (the global
// object, for a room's creation code) as self and other.
bool Code_ExecuteOnObject(ZUObjectBase* object, CCode* code, DynValue* result);
bool Code_ExecuteValueOrReport(CInstance* self, CInstance* other, CCode* code, DynValue* result, int extra,
                               int32_t argc = 0, DynValue* args = nullptr);

// Binds the compiled link's references after the data file is loaded: each variable reference
// gets VariableName_FindOrAdd of its name, each function reference Code_Function_Find of its
// name (-1 when nothing answers; such names are listed on the main console). Answers the
// number of unresolved function references.
int32_t Code_BindReferences();
// Unresolved function-reference names from the last binding.
int32_t Code_UnresolvedFunctionCount();
const char* Code_UnresolvedFunctionName(int32_t n);
