// The compiled application's link: the provider, the binding of its references at load, and
// the out-of-line parts of the helpers its code calls.
#include <cstring>
#include <vector>
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "core/Variables.h"

// Takes the application's link record from its provider, turns the names in it into ids, and
// handles the failing paths of the inline helpers. The order matters: set the provider, take the
// link, then bind, because binding walks the lists that Compiled_TakeLink stored. Calls later
// choose their route from the bound id alone. Helpers that must answer a value after an error
// share one scratch value.
void (*g_ObjectModelGlobalSetup)() = nullptr;

namespace {
namespace KW_LOCAL {

// Extension functions take at most 16 arguments: calls up to that many copy them on the stack.
constexpr int kExtensionStackArgs = 17;

CompiledLinkProvider g_Provider = nullptr;
CompiledLinkInfo g_Link{};
std::vector<const char*> g_Unresolved;
DynValue g_Scratch = DynValue_Undefined();

}  // namespace KW_LOCAL
}  // namespace

void Compiled_SetLinkProvider(CompiledLinkProvider provider) { KW_LOCAL::g_Provider = provider; }
CompiledLinkProvider Compiled_GetLinkProvider() { return KW_LOCAL::g_Provider; }
const CompiledLinkInfo& Compiled_GetLink() { return KW_LOCAL::g_Link; }

bool Compiled_TakeLink() {
    using namespace KW_LOCAL;
    // Emptied first, so fields the provider does not fill are zero rather than left from an
    // earlier application.
    g_Link = CompiledLinkInfo{};
    if (g_Provider) g_Provider(&g_Link);
    g_CodeIsCompiled = g_Provider != nullptr;
    // A count of zero leaves the present g_InstanceVariableCount as it was.
    if (g_CodeIsCompiled && g_Link.instanceVariableCount > 0) g_InstanceVariableCount = g_Link.instanceVariableCount;
    return g_CodeIsCompiled;
}

int32_t Code_BindReferences() {
    using namespace KW_LOCAL;
    if (g_ObjectModelEnabled && g_ObjectModelGlobalSetup) g_ObjectModelGlobalSetup();
    Variable_InstallNameHooks();
    g_Unresolved.clear();
    if (CompiledNameRef* const* refs = g_Link.variableRefs) {
        // Ids are written into the application's own reference objects, which its code reads at
        // each access.
        for (; *refs; ++refs) (*refs)->id = VariableName_FindOrAdd((*refs)->name);
    }
    if (CompiledNameRef* const* refs = g_Link.functionRefs) {
        for (; *refs; ++refs) {
            int id = -1;
            if (!Code_Function_Find((*refs)->name, &id)) {
                // Set again in case the failed search wrote to id; Compiled_CallArgs recognises an
                // unresolved name by a negative id.
                id = -1;
                // Only the pointer is kept, so the name must outlive the list. Two references to
                // the same missing name count twice.
                g_Unresolved.push_back((*refs)->name ? (*refs)->name : "");
            }
            (*refs)->id = id;
        }
    }
    for (const char* name : g_Unresolved) g_pMainConsole->Output("Unresolved function reference: %s\n", name);
    return static_cast<int32_t>(g_Unresolved.size());
}

int32_t Code_UnresolvedFunctionCount() { return static_cast<int32_t>(KW_LOCAL::g_Unresolved.size()); }

const char* Code_UnresolvedFunctionName(int32_t n) {
    if (n < 0 || n >= static_cast<int32_t>(KW_LOCAL::g_Unresolved.size())) return nullptr;
    return KW_LOCAL::g_Unresolved[static_cast<size_t>(n)];
}

// --- helpers ----------------------------------------------------------------------------------

DynValue* Compiled_SlotError(CInstance* instance, int32_t slot) {
    using namespace KW_LOCAL;
    Runtime_Error("Variable slot %d is outside the instance's %d variables", slot,
                  instance ? instance->m_SlotCount : 0);
    // An earlier caller may have stored a value through this pointer, so it is freed before being
    // reset. A write to a bad slot lands here and is dropped at the next such error.
    DynValue_Free(&g_Scratch);
    DynValue_SetUndefinedRaw(&g_Scratch);
    return &g_Scratch;
}

DynValue* Compiled_GlobalSlotError(int32_t slot) {
    using namespace KW_LOCAL;
    Runtime_Error("Global variable slot %d is outside the %d global variables", slot,
                  g_pGlobalObject && g_pGlobalObject->m_pSlots ? g_pGlobalObject->m_SlotCount : 0);
    DynValue_Free(&g_Scratch);
    DynValue_SetUndefinedRaw(&g_Scratch);
    return &g_Scratch;
}

void Compiled_ArrayWriteError(int32_t row, int32_t column) {
    // One-dimensional writes arrive with row 0, so index -3 is shown as [0, -3].
    Runtime_Error("Negative array index [%d, %d] in assignment", row, column);
}

DynValue* Compiled_CallArgs(CInstance* self, CInstance* other, DynValue* result, const CompiledNameRef& ref,
                            int argc, DynValue** args) {
    using namespace KW_LOCAL;
    if (ref.id < 0) {
        // The result is made undefined before the error is raised, so it is already in order if
        // the raise does not return here.
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
        Runtime_Error("Call to unresolved function '%s'", ref.name ? ref.name : "");
        return result;
    }
    if (ref.id >= FUNCTION_ID_EXTENSION_BASE) {
        // A name that resolved to an extension function: the extension layer calls it with
        // borrowed word-for-word copies of the arguments.
        DynValue_Free(result);
        DynValue_SetUndefinedRaw(result);
        // Must come before the size calculation, where a negative count would turn into a huge
        // size_t.
        if (argc < 0) argc = 0;
        DynValue local[kExtensionStackArgs];
        DynValue* copies = local;
        // With 17 stack places, 17 arguments still fit and 18 take a heap block.
        if (argc > kExtensionStackArgs)
            copies = static_cast<DynValue*>(MEM_ALLOC_NOCLEAR(sizeof(DynValue) * static_cast<size_t>(argc)));
        // The bytes are copied without taking ownership, so the copies must not be freed as
        // values; only a heap block itself is released after the call.
        for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(DynValue));
        g_ExtensionCallHooks.callById(ref.id, argc, copies, result);
        if (copies != local) MEM_FREE(copies);
        return result;
    }
    // Built-in functions get the caller's argument pointers directly, with no copies made here.
    return Function_CallByIndex(self, other, result, argc, ref.id, args);
}

DynValue* Compiled_ArgumentError(int n) {
    using namespace KW_LOCAL;
    // The script goes on with an undefined value if the report returns.
    ReportRuntimeError("illegal access of argument, argument is not provided to script", true);
    DynValue_Free(&g_Scratch);
    DynValue_SetUndefinedRaw(&g_Scratch);
    return &g_Scratch;
}
