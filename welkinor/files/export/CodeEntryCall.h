// Scripts that other parts of the application build, called through the application's code
// table by their entry's name, so that a button calls whatever the table holds for them: the
// script itself, or the entry that reports it as not built yet.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// The script function of the code-table entry "ksc_Script_<script>"; null when the table has
// no script entry of that name.
CompiledScriptFunction CodeEntry_Script(const char* entryName);

// Calls the entry's script with the arguments; a missing entry raises the run-time error
// "<entry> is not in the code table". Answers the holder.
DynValue* CodeEntry_Call(const char* entryName, CInstance* self, CInstance* other, DynValue* holder, int argc,
                         DynValue** args);

}  // namespace app
