// The script table: scripts in index order, each bound to a compiled function or a bytecode
// code entry, called by index with their arguments.
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/ScriptArguments.h"
#include "game/DataFileView.h"
#include "core/Unbuilt.h"

class CCode;
class CInstance;
struct CompiledCodeEntry;

class CScript {
public:
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Fills the script from its entry {name reference, code index or source reference}.
    bool LoadFromChunk(const DataFileView& view, uint32_t entry);
    bool Prepare();
    CCode* GetCode() const { return m_pCode; }
    // A new memory-manager text the caller frees: the source text, or the empty text.
    char* GetText() const;

    void* m_pSourceStream = nullptr;  // no loader fills it
    CCode* m_pCode = nullptr;
    const CompiledCodeEntry* m_pCompiled = nullptr;
    char* m_pText = nullptr;          // the source text when the data file carries source
    int32_t m_CodeIndex = 0;          // otherwise the code entry's index
    const char* m_pName = nullptr;
};

void Script_Reset();
bool Script_Load(const DataFileView& view, const DataChunk& chunk);
bool Script_Prepare();
int32_t Script_Number();
bool Script_Exists(int32_t index);
const char* Script_GetName(int32_t index);
int32_t Script_Find(const char* name);
CScript* Script_Data(int32_t index);
// Calls a script; arguments is a row {count, values} or null. The arguments are consumed.
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, DynValue* result,
                    ArrayRow* arguments);
void Script_FreeAll();
void Script_Finalise();


// The text a failing code run leaves for the caller's report.
extern char g_PendingCodeError[1024];

// The object model's hooks for publishing scripts as function values of the global object.
struct ScriptObjectHooks {
    // `@@script_ref@@` for a script id: a new function object, or null.
    ZUObjectBase* (*makeScriptFunction)(int32_t scriptId) = Unbuilt<"g_ScriptObjectHooks.makeScriptFunction">{};
    // script_execute with an object value: when the value is callable, calls it with that self
    // and the arguments, writes its answer to the result and answers true; false when it is
    // not callable. Until the object model installs it, script_execute with an object value
    // raises the run-time error naming it.
    bool (*callObject)(CInstance* self, DynValue* result, DynValue* function, int32_t argc, DynValue* args) = nullptr;
};
extern ScriptObjectHooks g_ScriptObjectHooks;
