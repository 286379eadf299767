/*
 * Converts script values to primitives, numbers, texts, booleans and objects, and answers typeof,
 * isNaN and isFinite. For numbers and texts, an object first goes through F_JS_ToPrimitive to
 * JS_Object_DefaultValue, which calls its valueOf and toString methods, and the primitive found is
 * then converted by the same function again. The integer conversions and the NaN and finite tests
 * all rest on JS_ToNumber. Those method calls can throw, so a caller must check the status before
 * it uses the out value.
 */
#include "script/Conversions.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/Builtins.h"
#include "core/Console.h"
#include "core/RuntimeError.h"
#include "script/FunctionCalls.h"
#include "script/NumberText.h"
#include "script/PropertyAccess.h"
#include "script/ScriptObject.h"
#include "script/WrapperObjects.h"

namespace {
namespace KW_LOCAL {

const DynValue kUndefined = DynValue_Undefined();

// A missing argument reads as the shared undefined value, so callers get no null pointer. They
// must not free or change what is returned.
const DynValue* Argument(int32_t argc, const DynValue* args, int32_t i) {
    return args && i < argc ? &args[i] : &kUndefined;
}

// Bools keep their value in the real field, so the default branch serves them as well as reals.
// Other kinds must not be passed.
double NumberOf(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return static_cast<double>(v->i64);
    default: return v->real;
    }
}

// Frees what out held, so out must be a valid value on entry, even if only an unset one.
void SetReal(DynValue* out, double d) {
    DynValue_Free(out);
    *out = DynValue_Real(d);
}

// Calls the method of that name on the object when it is callable; true with a primitive in
// out; status 2 passes out through *status.
bool TryPrimitiveMethod(ZUObjectBase* object, const char* name, DynValue* out, int32_t* status) {
    DynValue method = JS_Unset();
    JS_GetValue(object, &method, name);
    bool found = false;
    if (JS_IsCallable(&method)) {
        DynValue temporary = DynValue_Undefined();
        if (JS_Call(object, &temporary, method.obj, 0, nullptr) == JS_STATUS_THROWN) {
            *status = JS_STATUS_THROWN;
        } else if (JS_IsPrimitive(&temporary)) {
            DynValue_Free(out);
            DynValue_Assign(out, &temporary);
            *status = JS_STATUS_DONE;
            found = true;
        }
        DynValue_Free(&temporary);
    }
    DynValue_Free(&method);
    // A throw also answers true, which stops the caller from running a second method while an
    // exception is pending. *status is read even when no method was called, so the caller has to
    // set it beforehand.
    return found || *status == JS_STATUS_THROWN;
}

// The 64-bit integer of a finite non-zero number, truncated toward zero; magnitudes of 2^63
// and beyond give 0.
int64_t TruncatedInteger(double n) {
    const double t = std::trunc(n);
    // Casting a double outside the int64 range is undefined in C++, so such values are caught
    // first. The negated test would catch a NaN too.
    if (!(std::fabs(t) < 9223372036854775808.0)) return 0;
    return static_cast<int64_t>(t);
}

// Runs ToNumber into a real; status of the conversion.
int32_t NumberOrStatus(const DynValue* value, double* n) {
    // JS_ToNumber leaves out alone for kinds without a number and still reports done. Starting
    // from unset turns that case into NaN.
    DynValue number = JS_Unset();
    const int32_t status = JS_ToNumber(&number, value);
    *n = number.Kind() == VALUE_REAL ? number.real : std::nan("");
    DynValue_Free(&number);
    return status;
}

}  // namespace KW_LOCAL
}  // namespace

int32_t F_JS_ToPrimitive(DynValue* out, const DynValue* v, uint32_t hint) {
    if (JS_IsPrimitive(v)) {
        DynValue_Free(out);
        DynValue_Assign(out, v);
        return JS_STATUS_DONE;
    }
    if (v->Kind() == VALUE_OBJECT) return JS_Object_DefaultValue(v->obj, out, hint);
    Runtime_Error("unhandled type for F_JS_ToPrimitive");
    return JS_STATUS_CANNOT;
}

int32_t JS_Object_DefaultValue(ZUObjectBase* object, DynValue* out, uint32_t hint) {
    bool stringFirst;
    if (hint == JS_HINT_STRING) {
        stringFirst = true;
    } else if (hint == VALUE_REAL || hint == VALUE_INT32 || hint == VALUE_INT64) {
        stringFirst = false;
    } else {
        // Without a usable hint only objects of class "Date" try toString first; others start with
        // valueOf.
        stringFirst = std::strcmp(JS_ClassOf(object), "Date") == 0;
    }
    const char* order[2] = {"valueOf", "toString"};
    if (stringFirst) std::swap(order[0], order[1]);
    for (const char* name : order) {
        // The status is reset for each name. If neither method gives a primitive, the loop ends
        // and the result is "not convertible", with nothing thrown here.
        int32_t status = JS_STATUS_CANNOT;
        if (KW_LOCAL::TryPrimitiveMethod(object, name, out, &status)) return status;
    }
    return JS_STATUS_CANNOT;
}

bool JS_ToBoolean(const DynValue* v) {
    switch (v->Kind()) {
    // Both zeros and NaN are false. NaN needs its own test because it compares unequal to 0.
    case VALUE_REAL: return !(v->real == 0.0 || std::isnan(v->real));
    case VALUE_INT32: return v->i32 != 0;
    case VALUE_INT64: return v->i64 != 0;
    case VALUE_STRING: {
        const char* text = DynValue_GetText(v);
        // Only an empty or missing text is false, so "0" and "false" are true.
        return text && *text;
    }
    // An object is true without a call to its methods, even when it wraps false or 0.
    case VALUE_OBJECT: return true;
    case VALUE_BOOL: return v->real != 0.0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return false;
    default:
        Runtime_Error("unhandled type (%d) for JS_ToBoolean", static_cast<int>(v->Kind()));
        return false;
    }
}

int32_t JS_ToNumber(DynValue* out, const DynValue* v) {
    using namespace KW_LOCAL;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64: SetReal(out, NumberOf(v)); return JS_STATUS_DONE;
    case VALUE_NULL: SetReal(out, 0.0); return JS_STATUS_DONE;
    case VALUE_UNDEFINED: SetReal(out, std::nan("")); return JS_STATUS_DONE;
    case VALUE_STRING: SetReal(out, Text_ToNumber(DynValue_GetText(v))); return JS_STATUS_DONE;
    case VALUE_OBJECT: {
        // The recursion goes one level deep, as the value it gets is already primitive. An object
        // whose valueOf gives the string "12" becomes the real 12. On failure out stays as it was.
        DynValue primitive = JS_Unset();
        int32_t status = F_JS_ToPrimitive(&primitive, v, JS_HINT_NUMBER);
        if (status == JS_STATUS_DONE) status = JS_ToNumber(out, &primitive);
        DynValue_Free(&primitive);
        return status;
    }
    default: return JS_STATUS_DONE;
    }
}

int32_t JS_ToString(DynValue* out, const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: {
        const double n = KW_LOCAL::NumberOf(v);
        char buffer[256];
        // The test also holds for -0.0, so negative zero prints without a sign.
        if (n == 0.0) {
            std::strcpy(buffer, "0");
        } else {
            DoubleToText(buffer, n, sizeof buffer);
        }
        DynValue_InitString(out, buffer);
        return JS_STATUS_DONE;
    }
    // out must not be the same value as v: it is reset before the copy, which would wipe the
    // source.
    case VALUE_STRING:
        *out = JS_Unset();
        DynValue_Assign(out, v);
        return JS_STATUS_DONE;
    case VALUE_UNDEFINED: DynValue_InitString(out, "undefined"); return JS_STATUS_DONE;
    case VALUE_NULL: DynValue_InitString(out, "null"); return JS_STATUS_DONE;
    case VALUE_BOOL: DynValue_InitString(out, v->real != 0.0 ? "true" : "false"); return JS_STATUS_DONE;
    case VALUE_OBJECT: {
        DynValue primitive = JS_Unset();
        int32_t status = F_JS_ToPrimitive(&primitive, v, JS_HINT_STRING);
        if (status == JS_STATUS_DONE) status = JS_ToString(out, &primitive);
        DynValue_Free(&primitive);
        return status;
    }
    default: DynValue_InitString(out, "[[unknown]]"); return JS_STATUS_DONE;
    }
}

int32_t F_JS_ToObject(DynValue* out, const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_OBJECT:
        DynValue_Free(out);
        DynValue_Assign(out, v);
        return JS_STATUS_DONE;
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
        LOG("should be converting this to a Boolean or Number but they don't exist yet\n");
        return JS_STATUS_CANNOT;
    case VALUE_STRING:
        LOG("should be converting this to a String but they don't exist yet\n");
        return JS_STATUS_CANNOT;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return JS_STATUS_CANNOT;
    default:
        Runtime_Error("unhandled type for F_JS_ToObject");
        return JS_STATUS_CANNOT;
    }
}

int32_t JS_ToObject(DynValue* out, const DynValue* v) {
    // The constructors take a mutable argument array, so they get a local copy of the const value.
    // It is not freed here.
    DynValue argument = *v;
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: JS_ConstructNumber(out, nullptr, nullptr, 1, &argument); return JS_STATUS_DONE;
    case VALUE_STRING: JS_ConstructString(out, nullptr, nullptr, 1, &argument); return JS_STATUS_DONE;
    case VALUE_BOOL: JS_ConstructBoolean(out, nullptr, nullptr, 1, &argument); return JS_STATUS_DONE;
    case VALUE_OBJECT:
        DynValue_Free(out);
        DynValue_Assign(out, v);
        return JS_STATUS_DONE;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return JS_STATUS_CANNOT;
    default:
        Runtime_Error("unhandled type (%d) for F_JS_ToObject", static_cast<int>(v->Kind()));
        return JS_STATUS_CANNOT;
    }
}

void JS_ToObjectBuiltin(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* v = KW_LOCAL::Argument(argc, args, 0);
    switch (v->kind) {
    case VALUE_REAL:
    case VALUE_INT32: JS_ConstructNumber(result, nullptr, nullptr, argc, args); return;
    case VALUE_STRING: JS_ConstructString(result, nullptr, nullptr, argc, args); return;
    case VALUE_BOOL: JS_ConstructBoolean(result, nullptr, nullptr, argc, args); return;
    case VALUE_OBJECT:
        DynValue_Free(result);
        DynValue_Assign(result, v);
        return;
    // Undefined, null and a missing argument leave result untouched and throw nothing.
    case VALUE_UNDEFINED:
    case VALUE_NULL: return;
    default: Runtime_Error("Calling ToObject on an unhandled type %d", static_cast<int>(v->kind));
    }
}

double JS_NumberOrNaN(const DynValue* value) {
    double n;
    return KW_LOCAL::NumberOrStatus(value, &n) == JS_STATUS_DONE ? n : std::nan("");
}

double JS_ToInteger(const DynValue* value) {
    const double n = JS_NumberOrNaN(value);
    if (std::isnan(n)) return 0.0;
    // Infinities pass through, and a zero keeps its sign. Other numbers lose their fraction toward
    // zero, so -3.7 gives -3.
    if (std::isinf(n) || n == 0.0) return n;
    return std::trunc(n);
}

int32_t JS_ToInt32(DynValue* out, const DynValue* value) {
    using namespace KW_LOCAL;
    double n;
    const int32_t status = NumberOrStatus(value, &n);
    if (status != JS_STATUS_DONE) return status;
    // Going through uint32_t keeps the low 32 bits, which wraps the number modulo 2^32: 4294967295
    // becomes -1 and 4294967301 becomes 5. NaN and the infinities give 0.
    const double result =
        std::isfinite(n) ? static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(TruncatedInteger(n)))) : 0.0;
    SetReal(out, result);
    return JS_STATUS_DONE;
}

int32_t JS_ToUint32(DynValue* out, const DynValue* value) {
    using namespace KW_LOCAL;
    double n;
    const int32_t status = NumberOrStatus(value, &n);
    if (status != JS_STATUS_DONE) return status;
    // The same wrap without the signed step: -1 becomes 4294967295.
    SetReal(out, std::isfinite(n) ? static_cast<double>(static_cast<uint32_t>(TruncatedInteger(n))) : 0.0);
    return JS_STATUS_DONE;
}

double JS_ObjectToNumber(ZUObjectBase* object) {
    const DynValue value = JS_ObjectValue(object);
    return JS_NumberOrNaN(&value);
}

void JS_AppendObjectText(TextBuffer* buffer, ZUObjectBase* object, uint32_t, uint32_t) {
    const DynValue value = JS_ObjectValue(object);
    DynValue text = JS_Unset();
    // A failed conversion appends nothing and its status is dropped, though an exception may still
    // be pending.
    if (JS_ToString(&text, &value) == JS_STATUS_DONE) TextBuffer_Append(buffer, DynValue_GetText(&text));
    DynValue_Free(&text);
}

void JS_GlobalIsNaN(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // The answer is worked out before result is freed, so the argument is read while it is still
    // intact. A call without arguments tests undefined, which converts to NaN and gives true.
    const bool nan = std::isnan(JS_NumberOrNaN(KW_LOCAL::Argument(argc, args, 0)));
    DynValue_Free(result);
    *result = JS_BoolValue(nan);
}

void JS_GlobalIsFinite(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // NaN is not finite, so undefined, a missing argument and a failed conversion all give false.
    const bool finite = std::isfinite(JS_NumberOrNaN(KW_LOCAL::Argument(argc, args, 0)));
    DynValue_Free(result);
    *result = JS_BoolValue(finite);
}

void JS_TypeOf(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    const DynValue* v = KW_LOCAL::Argument(argc, args, 0);
    const char* text = "[[unknown]]";
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: text = "number"; break;
    case VALUE_STRING: text = "string"; break;
    case VALUE_UNDEFINED:
    // An unset value is named like undefined instead of raising an error, so typeof can be asked
    // of a variable that was not found.
    case VALUE_UNSET: text = "undefined"; break;
    case VALUE_OBJECT: text = JS_IsCallableObject(v->obj) ? "function" : "object"; break;
    case VALUE_NULL: text = "object"; break;
    case VALUE_BOOL: text = "boolean"; break;
    default: break;
    }
    DynValue_SetString(result, text);
}
