/*
 * Finds a script by a linear, case-sensitive search of the code table on each call and runs it
 * with the caller's instances and arguments.
 */
#include "welkinor/files/export/CodeEntryCall.h"

#include <cstring>

#include "welkinor/link/LinkRecord.h"

namespace app {

CompiledScriptFunction CodeEntry_Script(const char* entryName) {
    const CompiledCodeEntry* table = WelkinorLink_CodeTable();
    for (int32_t i = 0; i < WelkinorLink_CodeCount(); ++i) {
        // Entries without a script are passed over, even if the name matches.
        if (table[i].script && std::strcmp(table[i].name, entryName) == 0) return table[i].script;
    }
    return nullptr;
}

DynValue* CodeEntry_Call(const char* entryName, CInstance* self, CInstance* other, DynValue* holder, int argc,
                         DynValue** args) {
    const CompiledScriptFunction script = CodeEntry_Script(entryName);
    if (!script) {
        Runtime_Error("%s is not in the code table", entryName);
        return holder;
    }
    // The old value is released before the holder is reset, so the script starts from undefined.
    DynValue_Free(holder);
    DynValue_SetUndefinedRaw(holder);
    return script(self, other, holder, argc, args);
}

}  // namespace app
