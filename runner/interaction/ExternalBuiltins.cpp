// The external-library built-ins: they check the script's arguments and report their own
// errors, then define, call and free through the extension layer.
#include <cmath>
#include <cstdint>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "interaction/MiscHandlers.h"
#include "net/ExternalLibrary.h"

namespace {
namespace KW_LOCAL {

int32_t Rounded(DynValue* args, int p) {
    const double d = Arg_GetReal(args, p);
    return std::isfinite(d) && std::fabs(d) < 2147483647.0 ? static_cast<int32_t>(std::nearbyint(d)) : 0;
}

// The id of a defined function that a call names: its number taken to the nearest integer, or
// truncated. A number that is not finite, or whose integer lies outside the 32-bit range, names
// no function (-1), so that the call calls nothing; the typed getters would read it as 0, the
// first function defined.
int32_t FunctionId(DynValue* args, bool nearest) {
    const DynValue* v = &args[0];
    double d = 0.0;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: d = v->real; break;
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return v->i64 >= INT32_MIN && v->i64 <= INT32_MAX ? static_cast<int32_t>(v->i64) : -1;
    default: d = Arg_GetReal(args, 0); break;
    }
    d = nearest ? std::nearbyint(d) : std::trunc(d);
    return d >= INT32_MIN && d <= INT32_MAX ? static_cast<int32_t>(d) : -1;
}

void Define(DynValue* result, DynValue* args, int argumentCount, const bool* isText, bool resultIsText) {
    const int id = Extension_DefineDLLFunction(Arg_GetString(args, 0), Arg_GetString(args, 1), 0, argumentCount, isText,
                                               resultIsText);
    DynValue_SetReal(result, id);
    if (id == -1) ReportRuntimeError("Error defining an external function.", false);
}

// external_define1 to 3: the argument kinds from argument 3 on, the result kind last.
void DefineFew(DynValue* result, DynValue* args, int argumentCount) {
    bool isText[3] = {};
    for (int i = 0; i < argumentCount; ++i) isText[i] = Arg_GetInt32(args, 2 + i) == 1;
    Define(result, args, argumentCount, isText, Arg_GetInt32(args, 2 + argumentCount) == 1);
}

// external_define5 to 8: reals only, the result kind third.
void DefineReals(DynValue* result, DynValue* args, int argumentCount) {
    const bool isText[EXTERNAL_MAX_ARGUMENTS] = {};
    Define(result, args, argumentCount, isText, Arg_GetInt32(args, 2) == 1);
}

void CallN(DynValue* result, DynValue* args, int argumentCount) {
    Extension_CallDLL(FunctionId(args, false), argumentCount, args + 1, result);
}

}  // namespace KW_LOCAL
}  // namespace

KW_INTERACTION_HANDLER(F_ExternalDefine) {
    if (argc < 5 || argc != static_cast<int64_t>(Arg_GetInt32(args, 4)) + 5) {
        ReportRuntimeError("Wrong number of arguments to external_define()", false);
        return;
    }
    const int argumentCount = Arg_GetInt32(args, 4);
    if (argumentCount > EXTERNAL_MAX_ARGUMENTS) {
        ReportRuntimeError("DLL functions can have at most 16 arguments", false);
        return;
    }
    bool isText[EXTERNAL_MAX_ARGUMENTS] = {};
    for (int i = 0; i < argumentCount; ++i) {
        const int32_t kind = Arg_GetInt32(args, 5 + i);
        if (argumentCount > EXTERNAL_MAX_MIXED_ARGUMENTS && kind != 0) {
            ReportRuntimeError("DLL functions with more than 4 arguments cannot have string arguments", false);
            return;
        }
        isText[i] = kind == 1;
    }
    KW_LOCAL::Define(result, args, argumentCount, isText, Arg_GetInt32(args, 3) == 1);
}

// Takes at most 16 values after the id; any other count calls nothing and gives 0.
KW_INTERACTION_HANDLER(F_ExternalCall) {
    if (argc < 1 || argc - 1 > EXTERNAL_MAX_ARGUMENTS) {
        DynValue_SetReal(result, 0.0);
        return;
    }
    Extension_CallDLL(KW_LOCAL::FunctionId(args, true), argc - 1, args + 1, result);
}

KW_INTERACTION_HANDLER(F_ExternalFree) { Extension_FreeLibrary(Arg_GetString(args, 0)); }

KW_INTERACTION_HANDLER(F_ExternalDefine0) { KW_LOCAL::Define(result, args, 0, nullptr, Arg_GetInt32(args, 2) == 1); }
KW_INTERACTION_HANDLER(F_ExternalDefine1) { KW_LOCAL::DefineFew(result, args, 1); }
KW_INTERACTION_HANDLER(F_ExternalDefine2) { KW_LOCAL::DefineFew(result, args, 2); }
KW_INTERACTION_HANDLER(F_ExternalDefine3) { KW_LOCAL::DefineFew(result, args, 3); }
KW_INTERACTION_HANDLER(F_ExternalDefine4) {
    using namespace KW_LOCAL;
    bool isText[4] = {};
    for (int i = 0; i < 4; ++i) isText[i] = Rounded(args, 2 + i) == 1;
    Define(result, args, 4, isText, Rounded(args, 6) == 1);
}
KW_INTERACTION_HANDLER(F_ExternalDefine5) { KW_LOCAL::DefineReals(result, args, 5); }
KW_INTERACTION_HANDLER(F_ExternalDefine6) { KW_LOCAL::DefineReals(result, args, 6); }
KW_INTERACTION_HANDLER(F_ExternalDefine7) { KW_LOCAL::DefineReals(result, args, 7); }
KW_INTERACTION_HANDLER(F_ExternalDefine8) { KW_LOCAL::DefineReals(result, args, 8); }

KW_INTERACTION_HANDLER(F_ExternalCall0) { KW_LOCAL::CallN(result, args, 0); }
KW_INTERACTION_HANDLER(F_ExternalCall1) { KW_LOCAL::CallN(result, args, 1); }
KW_INTERACTION_HANDLER(F_ExternalCall2) { KW_LOCAL::CallN(result, args, 2); }
KW_INTERACTION_HANDLER(F_ExternalCall3) { KW_LOCAL::CallN(result, args, 3); }
KW_INTERACTION_HANDLER(F_ExternalCall4) { KW_LOCAL::CallN(result, args, 4); }
KW_INTERACTION_HANDLER(F_ExternalCall5) { KW_LOCAL::CallN(result, args, 5); }
KW_INTERACTION_HANDLER(F_ExternalCall6) { KW_LOCAL::CallN(result, args, 6); }
KW_INTERACTION_HANDLER(F_ExternalCall7) { KW_LOCAL::CallN(result, args, 7); }
KW_INTERACTION_HANDLER(F_ExternalCall8) { KW_LOCAL::CallN(result, args, 8); }
