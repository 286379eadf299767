// The script built-ins: existence, names, source texts, and script_execute, which calls a
// script by index (or, with the object model, a function value) with the arguments given.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/ObjectBase.h"
#include "game/Scripts.h"
#include "sprites/resources/ResourceHandlers.h"

namespace {
namespace KW_LOCAL {

// The script index and up to 15 arguments after it.
constexpr int32_t kMaxExecuteValues = 16;

// The value's number rounded to the nearest integer (halves away from zero), 0 for what no
// index can be.
int32_t RoundedIndex(DynValue* first) {
    const double real = Value_ToNumber(first);
    if (!(real > -2147483648.5 && real < 2147483647.5)) return 0;
    return static_cast<int32_t>(std::lround(real));
}

}  // namespace KW_LOCAL
}  // namespace

KW_RESOURCE_HANDLER(F_ScriptExists) { ResourceFlag(result, Script_Exists(GameArgs<1>(argc, args).Int(0))); }
KW_RESOURCE_HANDLER(F_ScriptGetName) { ResourceText(result, Script_GetName(GameArgs<1>(argc, args).Int(0))); }

// script_get_text(script): the source text, "" for a missing script or one without source.
KW_RESOURCE_HANDLER(F_ScriptGetText) {
    const CScript* script = Script_Data(GameArgs<1>(argc, args).Int(0));
    char* text = script != nullptr ? script->GetText() : nullptr;
    ResourceText(result, text);
    if (text != nullptr) MEM_FREE(text);
}

// script_execute(script, arguments...).
KW_RESOURCE_HANDLER(F_ScriptExecute) {
    using namespace KW_LOCAL;
    if (argc < 1 || args == nullptr) {
        ResourceError("Trying to execute non-existing script.");
        return;
    }
    if (g_ObjectModelEnabled && args[0].Kind() == VALUE_OBJECT) {
        if (g_ScriptObjectHooks.callObject == nullptr) {
            Runtime_Error("ScriptObjectHooks::callObject is not installed");
            return;
        }
        if (g_ScriptObjectHooks.callObject(self, result, &args[0], argc - 1, args + 1)) return;
    }
    if (!Script_Exists(Arg_GetInt32(args, 0))) {
        ResourceError("Trying to execute non-existing script.");
        return;
    }
    // The arguments are copies that share their strings and arrays; the call consumes them.
    DynValue values[kMaxExecuteValues];
    const int32_t count = std::min(argc, kMaxExecuteValues) - 1;
    for (int32_t i = 0; i < count; ++i) {
        DynValue_SetUndefinedRaw(&values[i]);
        DynValue_Assign(&values[i], &args[i + 1]);
    }
    ArrayRow row{count, kMaxExecuteValues, values};
    DynValue answer = DynValue_Undefined();
    const int32_t index = RoundedIndex(&args[0]);
    if (!Script_Perform(index, self, other, count, &answer, &row) && Script_Exists(index))
        ResourceError(g_PendingCodeError);
    for (int32_t i = 0; i < count; ++i) DynValue_Free(&values[i]);
    if (result != nullptr) {
        DynValue_Free(result);
        std::memcpy(result, &answer, sizeof answer);
    } else {
        DynValue_Free(&answer);
    }
}
