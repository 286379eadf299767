// What the dispatch loop's call sites look up when what they remember no longer holds.
#include "script/CallSites.h"

#include "core/Code.h"
#include "core/DebuggerLink.h"
#include "script/ArgumentsReach.h"
#include "script/CallLevels.h"
#include "script/QuickObjectSteps.h"
#include "script/StepLinks.h"

namespace exec_loop {

void CalleeStart::Find(CCode* code) {
    buffer = code->m_pBytecode;
    entry = VM_EntryOffset(code);
    steps = nullptr;
    if (!buffer->m_pStepTable) {
        steps = MakeFusedSteps(buffer, buffer->m_pData, buffer->m_Length, entry);
    } else if (const auto* table = static_cast<const FusedSteps*>(buffer->m_pStepTable.get());
               Fresh(table, buffer->m_pData, buffer->m_Length, entry)) {
        steps = table;
    }
    entryPlace = steps && entry < steps->length ? steps->byWord[static_cast<uint32_t>(entry) / 4] : 0;
}

// Asks the script table (through its hooks) for the callee, and makes its table current.
[[gnu::noinline]] void ScriptCallSite::Fill() {
    record = g_JSScriptTableHooks.record;
    codeOf = g_JSScriptTableHooks.code;
    void* script = record(index);
    code = script ? codeOf(script) : nullptr;
    if (!VM_CodeToRun(code)) code = nullptr;
    if (code) start.Find(code);
    // Asking may itself have changed something (an unbuilt hook reports itself): the count now
    // is the one the answer holds for.
    changes = g_CodeChanges;
}

// Looks the property and the function's body up, keeps what it finds, and answers the callee
// as Callee does.
[[gnu::noinline]] CCode* MethodCallSite::Fill(const ZUObjectBase* object, VMFrame* frame) {
    const int32_t id = VariableRef{ref}.Id();
    bodyList = nullptr;
    list = object->m_pProperties;
    if (list) {
        shape = list->m_Shape;
        entry = VM_OwnPropertyEntry(list, id, frame);
        // The lookup may have declared the name: the tables as they are after it.
        nameChanges = g_VariableNameChanges;
        declared = g_VariablesDeclared;
    }
    const DynValue* value = VM_OwnPropertyValue(object, list ? entry : nullptr, id);
    if (!value || value->Kind() != VALUE_OBJECT || !value->obj || !VM_QuickPropertyValue(*value)) return nullptr;
    ZUObjectBase* function = value->obj;
    const DynValue* found = VM_ScriptBodyValue(function);
    CCode* callee = VM_PlainBodyCode(found);
    code = callee;
    // Where its level starts, as a script call's site finds it.
    if (callee) start.Find(callee);
    // The answer is kept only when the flags alone decide it, as they do for every call once the
    // code's reach is known and while no debugger is present.
    if (!found || found->Kind() != VALUE_PTR || g_DebuggerStep.socketPresent) return callee;
    if (const CCode* any = g_JSScriptTableHooks.code(found->ptr); VM_CodeToRun(any) && !(any->m_VMFlags & VM_REACH_KNOWN))
        return callee;
    body = found;
    script = found->ptr;
    codeOf = g_JSScriptTableHooks.code;
    bodyList = function->m_pProperties;
    bodyShape = bodyList ? bodyList->m_Shape : 0;
    // Making the callee's table may have replaced one: the count the answer holds for.
    changes = g_CodeChanges;
    return callee;
}

// Looks the property up in the list and keeps what it finds.
}  // namespace exec_loop
