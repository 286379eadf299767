// The table of built-in functions, name resolution, the call by index and the argument getters.
#include "core/Builtins.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "core/WhiteSpace.h"

// Keeps the built-in functions in one growable array, resolves names to ids, calls an entry by its
// index and converts the arguments a handler asks for. Function_Add fills the array,
// Code_Function_Find turns a name into an id, and for a built-in that id is the array index
// Function_CallByIndex takes. The call makes the entry current before its handler runs, because
// the getters take the name in their error messages from there. Growing the array can move it, so
// a pointer to an entry holds only until the next growth or Function_FreeAll.
BuiltinFunctionEntry* g_pCurrentFunction = nullptr;
BuiltinFunctionTable g_BuiltinFunctions;
FunctionLookupHooks g_FunctionLookupHooks;
ExtensionCallHooks g_ExtensionCallHooks;
bool g_CodeIsCompiled = false;

namespace {
namespace KW_LOCAL {

// These are references into the public table, so every change made here is at once what the inline
// Function_GetEntry sees. The capacity is kept apart, since only this code needs it.
BuiltinFunctionEntry*& g_Functions = g_BuiltinFunctions.entries;
int& g_FunctionCount = g_BuiltinFunctions.count;
int g_FunctionCapacity = 0;

constexpr int FUNCTION_TABLE_GROWTH = 500;
constexpr size_t FUNCTION_NAME_MAX = sizeof(BuiltinFunctionEntry::name) - 1;
// Arguments beyond this many are copied to a heap block instead of the stack.
constexpr int CALL_STACK_ARGS = 32;

double NaN() { return std::nan(""); }

double ObjectToNumberDefault(ZUObjectBase*) { return NaN(); }
ObjectToNumberHook g_ObjectToNumber = ObjectToNumberDefault;

// Tells whether a pointer leads into the array, by address over its whole capacity. The current
// function's name needs this test because it may point into an entry or at a text elsewhere, and
// only the former moves or dies with the array.
bool InsideTable(const void* p) {
    if (!g_Functions || !p) return false;
    auto* c = static_cast<const char*>(p);
    auto* first = reinterpret_cast<const char*>(g_Functions);
    auto* last = reinterpret_cast<const char*>(g_Functions + g_FunctionCapacity);
    return c >= first && c < last;
}

const char* CurrentName() {
    if (g_pCurrentFunction) return g_pCurrentFunction->name;
    return g_CurrentFunctionName ? g_CurrentFunctionName : "";
}

// Truncation toward zero; a value the integer cannot hold (NaN included) gives the smallest
// integer, as the processor's conversion does, instead of undefined behaviour.
int32_t TruncateToInt32(double d) {
    // The lower bound is exclusive and one below the smallest integer, so -2147483648.5 still
    // truncates to -2147483648. Writing the test negated sends NaN, which fails every comparison,
    // to the fallback.
    if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(d);
}
int64_t TruncateToInt64(double d) {
    // Here the lower bound is inclusive: a double cannot represent any value between -2^63 - 1 and
    // -2^63, so there is no fraction to allow for.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

bool IsFinite(double d) { return std::isfinite(d); }

int KindOf(const DynValue* v) { return static_cast<int>(v->Kind()); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void ArgTypeError(const char* expecting, const DynValue* args, int p) {
    // Positions count from 0 in the code and from 1 in the message.
    Runtime_Error("%s argument %d incorrect type (%d) expecting a %s", CurrentName(), p + 1, KindOf(&args[p]),
                  expecting);
}

}  // namespace KW_LOCAL
}  // namespace

// --- the table -------------------------------------------------------------------------------

int Function_Add(const char* name, BuiltinHandler handler, int argc, uint8_t flag) {
    using namespace KW_LOCAL;
    if (g_FunctionCount >= g_FunctionCapacity) {
        const int newCapacity = g_FunctionCapacity + FUNCTION_TABLE_GROWTH;
        // Both positions are measured before the reallocation, as the old addresses mean nothing
        // after it. The entry is kept as an element index and the name as a byte offset, because
        // the name may point anywhere within an entry.
        const bool currentInside = InsideTable(g_pCurrentFunction);
        const bool nameInside = InsideTable(g_CurrentFunctionName);
        const ptrdiff_t currentOffset = currentInside ? g_pCurrentFunction - g_Functions : 0;
        const ptrdiff_t nameOffset =
            nameInside ? g_CurrentFunctionName - reinterpret_cast<const char*>(g_Functions) : 0;
        g_Functions = static_cast<BuiltinFunctionEntry*>(
            MEM_REALLOC(g_Functions, sizeof(BuiltinFunctionEntry) * static_cast<size_t>(newCapacity)));
        g_FunctionCapacity = newCapacity;
        // A handler may register while it runs: keep the current function on its entry.
        if (currentInside) g_pCurrentFunction = g_Functions + currentOffset;
        if (nameInside) g_CurrentFunctionName = reinterpret_cast<const char*>(g_Functions) + nameOffset;
    }
    BuiltinFunctionEntry* entry = &g_Functions[g_FunctionCount];
    if (!name) name = "";
    size_t length = std::strlen(name);
    // A name of 70 characters is stored as its first 63. Lookups compare whole strings, so only
    // the shortened name finds the entry.
    if (length > FUNCTION_NAME_MAX) {
        g_pMainConsole->Output("Built-in function name too long, cut to %d characters: %s\n",
                               static_cast<int>(FUNCTION_NAME_MAX), name);
        length = FUNCTION_NAME_MAX;
    }
    std::memcpy(entry->name, name, length);
    // Clearing the rest of the field also ends the name, since at least one byte is left over.
    std::memset(entry->name + length, 0, sizeof(entry->name) - length);
    entry->handler = handler;
    entry->argc = argc;
    entry->flag = flag;
    entry->reserved = -1;
    entry->quick = nullptr;
    // Answers the new count, which is one more than the entry's index: the first registration
    // returns 1 for index 0.
    return ++g_FunctionCount;
}

void Function_Replace(const char* name, BuiltinHandler handler) {
    using namespace KW_LOCAL;
    if (!name) return;
    // Function_Add does not refuse duplicates, and only the first entry of a name changes here.
    // That is also the one Code_Function_Find resolves to.
    for (int i = 0; i < g_FunctionCount; ++i) {
        if (std::strcmp(g_Functions[i].name, name) == 0) {
            g_Functions[i].handler = handler;
            g_Functions[i].quick = nullptr;
            return;
        }
    }
}

bool Function_SetQuick(const char* name, BuiltinQuickForm quick) {
    using namespace KW_LOCAL;
    if (!name) return false;
    for (int i = 0; i < g_FunctionCount; ++i) {
        if (std::strcmp(g_Functions[i].name, name) == 0) {
            g_Functions[i].quick = quick;
            return true;
        }
    }
    return false;
}

// Answers whether the name is known and stores its id, or -1. The order of the steps decides who
// wins a shared name: a script hides an extension function, and both hide a built-in. Script 7
// becomes 100007, extension function 3 becomes 500003, and a built-in keeps its plain index.
bool Code_Function_Find(const char* name, int* id) {
    int ignored;
    // A caller that only wants the yes or no may pass null.
    if (!id) id = &ignored;
    *id = -1;
    if (!name || !*name) return false;

    if (g_FunctionLookupHooks.findScript) {
        const int index = g_FunctionLookupHooks.findScript(name);
        // The highest index accepted is 399998, giving 499998, so a script can never take the id
        // reserved for script_execute.
        if (index >= 0 && index < FUNCTION_ID_SCRIPT_EXECUTE - FUNCTION_ID_SCRIPT_BASE) {
            *id = FUNCTION_ID_SCRIPT_BASE + index;
            return true;
        }
    }
    if (g_FunctionLookupHooks.findExtensionFunction) {
        const int index = g_FunctionLookupHooks.findExtensionFunction(name);
        // The bound keeps the sum below from overflowing an int.
        if (index >= 0 && index <= INT_MAX - FUNCTION_ID_EXTENSION_BASE) {
            *id = FUNCTION_ID_EXTENSION_BASE + index;
            return true;
        }
    }
    // Tested ahead of the array, so the reserved id wins even if a built-in of this name is
    // registered. With compiled code the name falls through to the search below.
    if (!g_CodeIsCompiled && std::strcmp(name, "script_execute") == 0) {
        *id = FUNCTION_ID_SCRIPT_EXECUTE;
        return true;
    }
    for (int i = 0; i < KW_LOCAL::g_FunctionCount; ++i) {
        if (std::strcmp(KW_LOCAL::g_Functions[i].name, name) == 0) {
            *id = i;
            return true;
        }
    }
    return false;
}

// Outside the table the outputs keep what they held, so callers should set them beforehand. Null
// outputs are skipped. The name handed out points into the array and lasts no longer than the
// entry's place there.
void Function_GetInfo(int index, const char** name, BuiltinHandler* handler, int* argc, int* flag) {
    if (index < 0 || index >= KW_LOCAL::g_FunctionCount) return;
    const BuiltinFunctionEntry& entry = KW_LOCAL::g_Functions[index];
    if (name) *name = entry.name;
    if (handler) *handler = entry.handler;
    if (argc) *argc = entry.argc;
    if (flag) *flag = entry.flag;
}

void Function_FreeAll() {
    using namespace KW_LOCAL;
    // These tests compare against the array's address and capacity, so they must come before
    // either is reset. A current name held outside the array is left as it is.
    if (InsideTable(g_pCurrentFunction)) g_pCurrentFunction = nullptr;
    if (InsideTable(g_CurrentFunctionName)) g_CurrentFunctionName = "";
    if (g_Functions) MEM_FREE(g_Functions);
    g_Functions = nullptr;
    g_FunctionCount = 0;
    g_FunctionCapacity = 0;
}

int Function_Count() { return KW_LOCAL::g_FunctionCount; }
int Function_Capacity() { return KW_LOCAL::g_FunctionCapacity; }

// --- the call from compiled code -------------------------------------------------------------

DynValue* Function_CallByIndex(CInstance* self, CInstance* other, DynValue* result, int argc, int index,
                               DynValue** args) {
    using namespace KW_LOCAL;
    // The old result is released first and then set to undefined, so a handler that writes
    // nothing, or a refused call, still leaves a valid value.
    DynValue_Free(result);
    DynValue_SetUndefinedRaw(result);
    // Compiled code passes only indexes bound at load; an index outside the table (a name that
    // never resolved, or a table already freed) is reported rather than followed.
    if (index < 0 || index >= g_FunctionCount || !g_Functions[index].handler) {
        Runtime_Error("Call to built-in function index %d, which is not registered", index);
        return result;
    }
    Function_SetCurrent(&g_Functions[index]);
    if (argc < 0) argc = 0;

    // Borrowed word-for-word copies: no reference changes, the handler must not free them.
    DynValue local[CALL_STACK_ARGS];
    DynValue* copies = local;
    if (argc > CALL_STACK_ARGS) {
        // The block need not be cleared, as the loop below overwrites all argc slots.
        copies = static_cast<DynValue*>(MEM_ALLOC_NOCLEAR(sizeof(DynValue) * static_cast<size_t>(argc)));
    }
    for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(DynValue));

    // The handler may register functions and so move the array, which is why nothing after this
    // call looks at the entry again.
    g_Functions[index].handler(result, self, other, argc, copies);

    if (copies != local) MEM_FREE(copies);
    return result;
}

// --- ToNumber --------------------------------------------------------------------------------

namespace {
namespace KW_LOCAL {

// Skips white space (decoded as UTF-8 code points); answers the first other position.
const char* SkipWhiteSpace(const char* p) {
    for (;;) {
        int32_t length;
        const uint32_t c = WhiteSpace_DecodeUTF8(p, &length);
        // The terminating zero stops the walk, so it does not step past the end of the text.
        if (c == 0 || !JS_IsWhiteSpace(c)) return p;
        p += length;
    }
}

}  // namespace KW_LOCAL
}  // namespace

// Each branch reads one form of number and leaves the position behind it in after, and the last
// line then refuses anything but white space there. " 0x1F " gives 31 and "5px" gives NaN.
double Text_ToNumber(const char* text) {
    using namespace KW_LOCAL;
    if (!text) return 0.0;
    const char* s = SkipWhiteSpace(text);
    if (!*s) return 0.0;

    double value;
    const char* after;
    // This has to precede the decimal branch, which would also accept the leading 0.
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // Hexadecimal digits accumulate into a 32-bit signed integer, wrapping.
        uint32_t bits = 0;
        after = s + 2;
        while (HexDigit(*after) >= 0) bits = bits * 16u + static_cast<uint32_t>(HexDigit(*after++));
        // A bare "0x" has no digits and is not a number.
        if (after == s + 2) return NaN();
        // Going through the signed type makes "0xFFFFFFFF" -1 rather than 4294967295.
        value = static_cast<int32_t>(bits);
    } else if (std::strncmp(s, "Infinity", 8) == 0 || std::strncmp(s, "+Infinity", 9) == 0) {
        value = HUGE_VAL;
        after = s + (*s == '+' ? 9 : 8);
    } else if (std::strncmp(s, "-Infinity", 9) == 0) {
        value = -HUGE_VAL;
        after = s + 9;
    } else if (*s == '+' || *s == '-' || *s == '.' || IsDigit(*s)) {
        value = Text_ParseDecimal(s, &after);
        if (after == s) return NaN();
    } else {
        return NaN();
    }
    return *SkipWhiteSpace(after) ? NaN() : value;
}

ObjectToNumberHook Value_SetObjectToNumberHook(ObjectToNumberHook hook) {
    using namespace KW_LOCAL;
    ObjectToNumberHook previous = g_ObjectToNumber;
    g_ObjectToNumber = hook ? hook : ObjectToNumberDefault;
    // The built-in default is reported as null, so the answer can be passed straight back to this
    // function to restore whatever was there before.
    return previous == ObjectToNumberDefault ? nullptr : previous;
}

double Value_ToNumber(const DynValue* value) {
    switch (value->Kind()) {
    case VALUE_REAL:
    // A bool keeps its value in the same real field as a number.
    case VALUE_BOOL: return value->real;
    case VALUE_INT32: return value->i32;
    // Beyond 2^53 a double cannot hold every integer, so large values may be rounded.
    case VALUE_INT64: return static_cast<double>(value->i64);
    case VALUE_STRING: return Text_ToNumber(DynValue_GetText(value));
    case VALUE_OBJECT: return KW_LOCAL::g_ObjectToNumber(value->obj);
    default: return KW_LOCAL::NaN();
    }
}

// --- argument getters ------------------------------------------------------------------------

int Arg_GetNumberOrPointer(DynValue* args, int p) {
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    // Unlike in Arg_GetInt32, NaN and the infinities are not turned into 0 first, so they give the
    // smallest integer.
    case VALUE_REAL: return KW_LOCAL::TruncateToInt32(v->real);
    case VALUE_INT32: return v->i32;
    // Keeps the low 32 bits, so 0x100000005 reads as 5, where Arg_GetInt32 would answer the
    // smallest integer.
    case VALUE_INT64: return static_cast<int32_t>(static_cast<uint32_t>(v->i64));
    case VALUE_PTR: return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v->ptr)));
    default:
        KW_LOCAL::ArgTypeError("Number or Pointer", args, p);
        return -1;
    }
}

// Numbers are true only when positive: -1 is false as a real or an integer, and a real must exceed
// 0.5, so 0.5 itself is false. A bool is true for anything but zero. Strings are reported as
// errors and not converted.
bool Arg_GetBool(DynValue* args, int p) {
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL: return v->real > 0.5;
    case VALUE_BOOL: return v->real != 0.0;
    case VALUE_INT32: return v->i32 > 0;
    case VALUE_INT64: return v->i64 > 0;
    default:
        KW_LOCAL::ArgTypeError("Number (ZUGB)", args, p);
        return false;
    }
}

namespace {
namespace KW_LOCAL {
// The real rule shared by the integer getters: NaN and the infinities give 0.
double FiniteOrZero(double d) { return IsFinite(d) ? d : 0.0; }
}  // namespace KW_LOCAL
}  // namespace

// Fractions are cut toward zero, so -2.9 gives -2 and the text "12.7" gives 12. NaN becomes 0,
// while a finite real out of range, such as 3e9, becomes the smallest integer.
int32_t Arg_GetInt32(DynValue* args, int p) {
    using namespace KW_LOCAL;
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return TruncateToInt32(FiniteOrZero(v->real));
    case VALUE_STRING:
    case VALUE_OBJECT: return TruncateToInt32(FiniteOrZero(Value_ToNumber(v)));
    case VALUE_INT32: return v->i32;
    // Outside the 32-bit range as a real is: the lowest integer, which an array index refuses.
    case VALUE_INT64: return v->i64 >= INT32_MIN && v->i64 <= INT32_MAX ? static_cast<int32_t>(v->i64) : INT32_MIN;
    default:
        ArgTypeError("Number (ZUGI32)", args, p);
        return 0;
    }
}

uint32_t Arg_GetUInt32(DynValue* args, int p) {
    using namespace KW_LOCAL;
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL:
    // Passing through 64 bits keeps values a signed 32-bit integer could not hold: 3e9 survives,
    // -1 wraps to 4294967295, and 2^32 + 5 wraps to 5.
    case VALUE_BOOL: return static_cast<uint32_t>(TruncateToInt64(FiniteOrZero(v->real)));
    case VALUE_STRING:
    case VALUE_OBJECT: return static_cast<uint32_t>(TruncateToInt64(FiniteOrZero(Value_ToNumber(v))));
    case VALUE_INT32: return static_cast<uint32_t>(v->i32);
    case VALUE_INT64: return static_cast<uint32_t>(v->i64);
    default:
        ArgTypeError("Number (ZUGU32)", args, p);
        return 0;
    }
}

int64_t Arg_GetInt64(DynValue* args, int p) {
    using namespace KW_LOCAL;
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL:
    // A finite real too large for 64 bits, such as 1e19, gives the smallest 64-bit integer, but an
    // infinity gives 0.
    case VALUE_BOOL: return TruncateToInt64(FiniteOrZero(v->real));
    case VALUE_STRING:
    case VALUE_OBJECT: return TruncateToInt64(FiniteOrZero(Value_ToNumber(v)));
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return v->i64;
    default:
        Runtime_Error("%s argument %d incorrect type expecting a Number", CurrentName(), p + 1);
        return 0;
    }
}

double Arg_GetReal(DynValue* args, int p) {
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return KW_LOCAL::FiniteOrZero(v->real);
    case VALUE_STRING:
    // The conversion's answer is passed on unfiltered, so the text "abc" yields NaN, although a
    // real argument that is NaN yields 0. Handlers that read text this way must expect it.
    case VALUE_OBJECT: return Value_ToNumber(v);
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return static_cast<double>(v->i64);
    default:
        KW_LOCAL::ArgTypeError("Number (ZUGR)", args, p);
        return 0.0;
    }
}

float Arg_GetFloat(DynValue* args, int p) {
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return static_cast<float>(KW_LOCAL::FiniteOrZero(v->real));
    case VALUE_INT32: return static_cast<float>(v->i32);
    case VALUE_INT64: return static_cast<float>(v->i64);
    // Strings and objects end up here too: unlike Arg_GetReal, this getter reports them and
    // answers 0.
    default:
        KW_LOCAL::ArgTypeError("Number (ZUGF)", args, p);
        return 0.0f;
    }
}

const char* Arg_GetString(DynValue* args, int p) {
    const DynValue* v = &args[p];
    switch (v->Kind()) {
    case VALUE_STRING: return DynValue_GetText(v);
    // An object gives null without a report, whereas other kinds that are not strings give null
    // with one. A handler therefore has to check for null before using the text.
    case VALUE_OBJECT: return nullptr;
    default:
        KW_LOCAL::ArgTypeError("String (ZUGS)", args, p);
        return nullptr;
    }
}
