// The table of built-in functions and the typed argument getters every handler reads with.
#pragma once
#include <cstdint>

#include "core/DynValue.h"
#include "core/RuntimeError.h"
#include "core/Unbuilt.h"

class CInstance;
struct ZUObjectBase;

using BuiltinHandler = void (*)(DynValue* result, CInstance* self, CInstance* other, int argc, DynValue* args);

// A built-in's quick form: its handler's work on the common case, where nothing is reported and
// no code runs. It reads its arguments and neither keeps nor changes them: they may be copies
// that hold no reference of their own (what it keeps, it copies). It answers false, having
// changed nothing, wherever the handler would do anything else; the handler then runs.
using BuiltinQuickForm = bool (*)(DynValue* result, int argc, const DynValue* args);

struct BuiltinFunctionEntry {
    char name[64];
    BuiltinHandler handler;
    int32_t argc;      // -1: any number
    uint8_t flag;
    int32_t reserved;  // -1
    BuiltinQuickForm quick;  // null: none
};

// Function ids share one number space.
constexpr int FUNCTION_ID_SCRIPT_BASE = 100000;
constexpr int FUNCTION_ID_SCRIPT_EXECUTE = 499999;
constexpr int FUNCTION_ID_EXTENSION_BASE = 500000;

int Function_Add(const char* name, BuiltinHandler handler, int argc, uint8_t flag);
// A new handler drops the built-in's quick form, which did the old one's work.
void Function_Replace(const char* name, BuiltinHandler handler);
// Gives the built-in of that name its quick form; false when there is none of that name.
bool Function_SetQuick(const char* name, BuiltinQuickForm quick);
bool Code_Function_Find(const char* name, int* id);
void Function_GetInfo(int index, const char** name, BuiltinHandler* handler, int* argc, int* flag);
void Function_FreeAll();
int Function_Count();
int Function_Capacity();
DynValue* Function_CallByIndex(CInstance* self, CInstance* other, DynValue* result, int argc, int index, DynValue** args);

extern BuiltinFunctionEntry* g_pCurrentFunction;

// The table itself, read inline by every call from bytecode; only Builtins.cpp changes it.
struct BuiltinFunctionTable {
    BuiltinFunctionEntry* entries = nullptr;
    int count = 0;
};
extern BuiltinFunctionTable g_BuiltinFunctions;

// The entry at an index, or null outside the table.
inline BuiltinFunctionEntry* Function_GetEntry(int index) {
    return static_cast<unsigned>(index) < static_cast<unsigned>(g_BuiltinFunctions.count)
               ? &g_BuiltinFunctions.entries[index]
               : nullptr;
}
// Makes an entry the current function (the bytecode interpreter's call does this too); its name
// is then the one that argument and conversion messages print.
inline void Function_SetCurrent(BuiltinFunctionEntry* entry) {
    g_pCurrentFunction = entry;
    g_CurrentFunctionName = entry ? entry->name : "";
}

// Name resolution asks for scripts and extension functions before built-ins. The script table
// and the extension layer install their lookups here; until then nothing is found there
// (without the extension layer no extension function exists).
struct FunctionLookupHooks {
    int (*findScript)(const char* name) = nullptr;             // script index or -1
    int (*findExtensionFunction)(const char* name) = nullptr;  // extension function index or -1
};
extern FunctionLookupHooks g_FunctionLookupHooks;

// The interpreter's call instruction hands function ids from FUNCTION_ID_EXTENSION_BASE on to
// the extension layer (Extension_CallById), which fills the result and answers whether a call
// was made.
struct ExtensionCallHooks {
    bool (*callById)(int32_t id, int32_t argc, DynValue* args, DynValue* result) =
        Unbuilt<"g_ExtensionCallHooks.callById">{};
};
extern ExtensionCallHooks g_ExtensionCallHooks;

// True when the application's code was compiled ahead of time (code_is_compiled); then
// "script_execute" is an ordinary built-in name rather than the id 499999.
extern bool g_CodeIsCompiled;

// ToNumber of the script-object model, as the getters use it for strings and objects. A text,
// after white space (JS_IsWhiteSpace, decoded as UTF-8), is "0x"/"0X" and hexadecimal digits
// (wrapping to a signed 32-bit integer), "Infinity" with an optional sign, or a decimal number
// (sign, digits, fraction, exponent); only white space may follow. An empty, blank or absent
// text is 0; anything else is NaN. Reals, bools and integers are their number; objects go to the
// hook the object model installs (NaN until then); every other kind is NaN.
double Text_ToNumber(const char* text);
double Value_ToNumber(const DynValue* value);
using ObjectToNumberHook = double (*)(ZUObjectBase* object);
// Installs the object model's conversion (null restores NaN); answers the previous hook or null.
ObjectToNumberHook Value_SetObjectToNumberHook(ObjectToNumberHook hook);

int Arg_GetNumberOrPointer(DynValue* args, int p);
bool Arg_GetBool(DynValue* args, int p);
int32_t Arg_GetInt32(DynValue* args, int p);
uint32_t Arg_GetUInt32(DynValue* args, int p);
int64_t Arg_GetInt64(DynValue* args, int p);
double Arg_GetReal(DynValue* args, int p);
float Arg_GetFloat(DynValue* args, int p);
const char* Arg_GetString(DynValue* args, int p);
