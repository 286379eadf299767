/*
 * Holds the scripts in two parallel arrays, one of script objects and one of owned name copies,
 * both addressed by the script index. Loading fills them from a chunk of the data file, preparing
 * then binds each script to its code, and performing runs that code with the caller's arguments
 * published in the script argument globals. Preparing uses the code index that loading stored, so
 * loading has to come first. Freeing leaves an empty table that can be loaded again.
 */
#include "game/Scripts.h"

#include <cstdio>
#include <cstring>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"

char g_PendingCodeError[1024];
ScriptObjectHooks g_ScriptObjectHooks;

namespace {
namespace KW_LOCAL {

CScript** g_pScripts = nullptr;
// These copies belong to the table and are released with MEM_FREE. A script's own m_pName is only
// borrowed and is never freed.
char** g_pScriptNames = nullptr;
int32_t g_ScriptCount = 0;

// Decides how the second word of a script entry is read: as a code index when this is true, as a
// source reference otherwise.
bool HasCode() { return g_GameData.codePresent || g_CodeIsCompiled; }

int FindScriptForLookup(const char* name) { return Script_Find(name); }

void InstallLookup() { g_FunctionLookupHooks.findScript = FindScriptForLookup; }

// Grows both arrays to n entries; new entries are null.
void Resize(int32_t n) {
    // The table never shrinks here. This also keeps a count of 0 on an empty table from reaching
    // the reallocation.
    if (n <= g_ScriptCount) return;
    g_pScripts = static_cast<CScript**>(MEM_REALLOC(g_pScripts, sizeof(CScript*) * static_cast<size_t>(n)));
    g_pScriptNames = static_cast<char**>(MEM_REALLOC(g_pScriptNames, sizeof(char*) * static_cast<size_t>(n)));
    for (int32_t i = g_ScriptCount; i < n; ++i) {
        g_pScripts[i] = nullptr;
        g_pScriptNames[i] = nullptr;
    }
    // The count is raised last because the loop starts at the old one: growing from 3 to 5 clears
    // slots 3 and 4 and leaves 0 to 2 alone.
    g_ScriptCount = n;
}

}  // namespace KW_LOCAL
}  // namespace

// --- CScript -------------------------------------------------------------------------------------

CScript::CScript(const char* name) : m_pName(name) {}

CScript::~CScript() {
    Code_Changed();
    delete m_pCode;
    m_pCode = nullptr;
    if (m_pText) MEM_FREE(m_pText);
    m_pText = nullptr;
    // Points into the link table's code entries, which the script does not own, so it is cleared
    // and not deleted.
    m_pCompiled = nullptr;
    m_pSourceStream = nullptr;
    m_pName = nullptr;
}

bool CScript::LoadFromChunk(const DataFileView& view, uint32_t entry) {
    // The caller has already checked that the 8 bytes of the entry lie inside the file. A zero
    // name reference is accepted and leaves the name null.
    const uint32_t nameReference = view.U32(entry);
    m_pName = nullptr;
    if (nameReference != 0) {
        m_pName = view.Text(nameReference);
        if (!m_pName) return DataFile_Fail("the name of a script is not a text of the file");
    }
    delete m_pCode;
    m_pCode = nullptr;
    if (m_pText) MEM_FREE(m_pText);
    m_pText = nullptr;
    m_CodeIndex = 0;
    if (KW_LOCAL::HasCode()) {
        m_CodeIndex = view.I32(entry + 4);
    } else {
        const uint32_t sourceReference = view.U32(entry + 4);
        if (sourceReference != 0) {
            const char* source = view.Text(sourceReference);
            if (!source)
                return DataFile_Fail("the source of script %s is not a text of the file", m_pName ? m_pName : "");
            m_pText = String_Duplicate(source);
        }
    }
    return true;
}

bool CScript::Prepare() {
    if (g_CodeIsCompiled) {
        const CompiledLinkInfo& link = Compiled_GetLink();
        // An index outside the table gives a null binding, not a failure: with 10 entries, index
        // 10 is refused. Script_Perform then treats the script as empty and answers true.
        m_pCompiled = (link.codeTable && m_CodeIndex >= 0 && m_CodeIndex < link.codeEntryCount)
                          ? &link.codeTable[m_CodeIndex]
                          : nullptr;
        return true;
    }
    if (!g_GameData.codePresent || g_GameData.codeCount <= 0) return false;
    // Dropping the earlier code first lets a script be prepared more than once without leaking it.
    delete m_pCode;
    m_pCode = new CCode(m_CodeIndex, false);
    Code_Changed();
    return true;
}

char* CScript::GetText() const { return String_Duplicate(m_pText ? m_pText : ""); }

// --- the table -----------------------------------------------------------------------------------

void Script_Reset() {
    Script_FreeAll();
    KW_LOCAL::InstallLookup();
}

bool Script_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    InstallLookup();
    if (chunk.length < 4) return DataFile_Fail("the script chunk is shorter than its count");
    const uint32_t count = view.U32(chunk.offset);
    // Dividing the space left avoids the overflow that multiplying the count could cause. A
    // 20-byte chunk has room for (20 - 4) / 4 = 4 references, so a count of 5 is refused.
    if (count > (chunk.length - 4) / 4) return DataFile_Fail("the script list of %u entries runs past its chunk", count);
    // Every reference is checked before the table is touched, so a bad one fails the load with the
    // existing scripts and names unchanged.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = view.U32(chunk.offset + 4 + 4ull * i);
        if (entry != 0 && !view.Has(entry, 8)) return DataFile_Fail("script %u lies outside the file", i);
    }
    Resize(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = view.U32(chunk.offset + 4 + 4ull * i);
        // A zero reference still takes up its index, so the scripts after it keep their numbers.
        if (entry == 0) {
            if (g_pScriptNames[i]) MEM_FREE(g_pScriptNames[i]);
            g_pScriptNames[i] = nullptr;
            continue;
        }
        auto* script = new CScript("");
        const bool ok = script->LoadFromChunk(view, entry);
        delete g_pScripts[i];
        // The script goes into the table before its load result is looked at, so a half-loaded one
        // is still owned and gets freed with the rest.
        g_pScripts[i] = script;
        Code_Changed();
        if (!ok) return false;
        if (g_pScriptNames[i]) MEM_FREE(g_pScriptNames[i]);
        g_pScriptNames[i] = String_Duplicate(script->m_pName ? script->m_pName : "");
    }
    if (g_GameHeader.ObjectModel() && g_ScriptObjectHooks.makeScriptFunction && g_pGlobalObject) {
        for (int32_t i = 0; i < g_ScriptCount; ++i) {
            // Names holding '@' are not published on the global object, though Script_Find can
            // still find them.
            if (!g_pScripts[i] || !g_pScriptNames[i] || std::strchr(g_pScriptNames[i], '@')) continue;
            if (ZUObjectBase* function = g_ScriptObjectHooks.makeScriptFunction(FUNCTION_ID_SCRIPT_BASE + i))
                g_pGlobalObject->SetObjectProperty(g_pScriptNames[i], function, 0);
        }
    }
    return true;
}

bool Script_Prepare() {
    for (int32_t i = 0; i < KW_LOCAL::g_ScriptCount; ++i) {
        CScript* script = KW_LOCAL::g_pScripts[i];
        if (!script) continue;
        if (!script->Prepare()) {
            // Leaves room for the heading and a name beside the 1024-byte error text; anything
            // longer is cut by snprintf.
            char message[1200];
            std::snprintf(message, sizeof(message), "COMPILATION ERROR in Script: %s\n%s", Script_GetName(i),
                          g_PendingCodeError);
            DataFile_ShowError(message, true);
            return false;
        }
    }
    return true;
}

int32_t Script_Number() { return KW_LOCAL::g_ScriptCount; }

bool Script_Exists(int32_t index) { return index >= 0 && index < KW_LOCAL::g_ScriptCount && KW_LOCAL::g_pScripts[index]; }

const char* Script_GetName(int32_t index) {
    // Never answers null, so the result can go straight into a %s format.
    if (!Script_Exists(index) || !KW_LOCAL::g_pScriptNames[index]) return "<undefined>";
    return KW_LOCAL::g_pScriptNames[index];
}

int32_t Script_Find(const char* name) {
    using namespace KW_LOCAL;
    if (!name) return -1;
    // The comparison is case-sensitive, and when two scripts share a name the lower index wins.
    for (int32_t i = 0; i < g_ScriptCount; ++i)
        if (g_pScripts[i] && g_pScriptNames[i] && std::strcmp(g_pScriptNames[i], name) == 0) return i;
    return -1;
}

CScript* Script_Data(int32_t index) { return (index >= 0 && index < KW_LOCAL::g_ScriptCount) ? KW_LOCAL::g_pScripts[index] : nullptr; }

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, DynValue* result,
                    ArrayRow* arguments) {
    CScript* script = Script_Data(index);
    if (!script) return false;
    CCode* code = script->m_pCode;
    // A script with nothing to run counts as a success, and its result is left unwritten.
    if (code && (code->m_pCompiled || !code->m_pBytecode || code->m_pBytecode->m_Length == 0)) return true;
    if (!code && !script->m_pCompiled) return true;

    // Scripts can call scripts, and each call overwrites these globals. Saving them here and
    // restoring them at the end gives the caller its own arguments back.
    DynValue* savedArguments = g_pScriptArguments;
    const int32_t savedCount = g_ScriptArgumentCount;
    DynValue* values = arguments ? arguments->items : nullptr;
    if (argc < 0) argc = 0;
    // The count is held to what the row really has: 5 asked of a row of 3 becomes 3, and a
    // negative count or a missing row becomes 0.
    if (arguments && argc > arguments->length) argc = arguments->length;
    if (!values) argc = 0;
    g_pScriptArguments = values;
    g_ScriptArgumentCount = argc;

    bool answer = true;
    if (code) {
        answer = Code_ExecuteValueOrReport(self, other, code, result, self != nullptr, argc, values);
        if (!answer) {
            // The old text is copied out because snprintf must not read from the buffer it writes
            // to. When a failure passes up through nested calls, the outermost script ends up on
            // top.
            char previous[sizeof(g_PendingCodeError)];
            std::memcpy(previous, g_PendingCodeError, sizeof(previous));
            // The text is cut at the buffer's size, as the report expects.
            if (std::snprintf(g_PendingCodeError, sizeof(g_PendingCodeError), "In script %s:\n%s",
                              Script_GetName(index), previous) < 0)
                g_PendingCodeError[0] = 0;
        }
    } else if (script->m_pCompiled && script->m_pCompiled->script) {
        // Compiled functions take an array of pointers to values, not the values themselves. Up to
        // 64 fit on the stack, and a longer list is allocated and freed after the call.
        DynValue* pointers[64];
        DynValue** argv = pointers;
        if (argc > 64) argv = static_cast<DynValue**>(MEM_ALLOC(sizeof(DynValue*) * static_cast<size_t>(argc)));
        for (int32_t i = 0; i < argc; ++i) argv[i] = &values[i];
        script->m_pCompiled->script(self, other, result, argc, argv);
        if (argv != pointers) MEM_FREE(argv);
    }
    for (int32_t i = 0; i < argc; ++i) {
        DynValue_Free(&values[i]);
        // Marking the slots undefined keeps a later release of the row from freeing the same
        // values twice.
        DynValue_SetUndefinedRaw(&values[i]);
    }
    g_pScriptArguments = savedArguments;
    g_ScriptArgumentCount = savedCount;
    return answer;
}

void Script_FreeAll() {
    using namespace KW_LOCAL;
    for (int32_t i = 0; i < g_ScriptCount; ++i) {
        delete g_pScripts[i];
        if (g_pScriptNames[i]) MEM_FREE(g_pScriptNames[i]);
    }
    if (g_pScripts) MEM_FREE(g_pScripts);
    if (g_pScriptNames) MEM_FREE(g_pScriptNames);
    // Clearing the pointers and the count makes a second call harmless: its loop has nothing to
    // visit and no array is freed again.
    g_pScripts = nullptr;
    g_pScriptNames = nullptr;
    g_ScriptCount = 0;
    Code_Changed();
}

void Script_Finalise() { Script_FreeAll(); }
