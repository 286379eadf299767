#include "script/Equality.h"

#include <cmath>
#include <cstring>

#include "core/WhiteSpace.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t MAX_EQUALS_DEPTH = 8;

bool IsNumberKind(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64; }

// Two values of number kinds: integers of either kind compare exactly, reals as reals.
bool NumbersEqual(const DynValue* x, const DynValue* y) {
    const uint32_t kx = x->Kind();
    const uint32_t ky = y->Kind();
    if (kx != VALUE_REAL && ky != VALUE_REAL) {
        const int64_t a = kx == VALUE_INT32 ? x->i32 : x->i64;
        const int64_t b = ky == VALUE_INT32 ? y->i32 : y->i64;
        return a == b;
    }
    auto real = [](const DynValue* v, uint32_t k) {
        return k == VALUE_REAL ? v->real : k == VALUE_INT32 ? static_cast<double>(v->i32) : static_cast<double>(v->i64);
    };
    return real(x, kx) == real(y, ky);  // NaN differs from everything, +0 equals -0
}

const char* TextOf(const DynValue* v) {
    const char* t = DynValue_GetText(v);
    return t ? t : "";
}

// The same kind (number kinds counting as one): === of the values.
bool SameKindEquals(const DynValue* x, const DynValue* y) {
    switch (x->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64: return NumbersEqual(x, y);
    case VALUE_STRING: return std::strcmp(TextOf(x), TextOf(y)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL: return true;
    case VALUE_OBJECT: return x->obj == y->obj;
    case VALUE_BOOL: return x->real == y->real;
    default: return false;
    }
}

bool SameKind(const DynValue* x, const DynValue* y) {
    return x->Kind() == y->Kind() || (IsNumberKind(x->Kind()) && IsNumberKind(y->Kind()));
}

void SetResult(DynValue* out, bool b) { out->real = b ? 1.0 : 0.0; }

// Converts one side and compares again; the failure text names the side and the conversion.
int32_t ConvertAndCompare(DynValue* out, const DynValue* x, const DynValue* y, bool convertLeft, bool toNumber,
                          int32_t depth);

int32_t Equals(DynValue* out, const DynValue* x, const DynValue* y, int32_t depth) {
    const uint32_t kx = x->Kind();
    const uint32_t ky = y->Kind();
    if (SameKind(x, y)) {
        SetResult(out, SameKindEquals(x, y));
        return JS_STATUS_DONE;
    }
    const bool xNullish = kx == VALUE_UNDEFINED || kx == VALUE_NULL;
    const bool yNullish = ky == VALUE_UNDEFINED || ky == VALUE_NULL;
    if (xNullish && yNullish) {
        SetResult(out, true);
        return JS_STATUS_DONE;
    }
    if (depth < MAX_EQUALS_DEPTH) {
        if (IsNumberKind(kx) && ky == VALUE_STRING) return ConvertAndCompare(out, x, y, false, true, depth);
        if (kx == VALUE_STRING && IsNumberKind(ky)) return ConvertAndCompare(out, x, y, true, true, depth);
        if (kx == VALUE_BOOL) return ConvertAndCompare(out, x, y, true, true, depth);
        if (ky == VALUE_BOOL) return ConvertAndCompare(out, x, y, false, true, depth);
        if ((IsNumberKind(kx) || kx == VALUE_STRING) && ky == VALUE_OBJECT)
            return ConvertAndCompare(out, x, y, false, false, depth);
        if (kx == VALUE_OBJECT && (IsNumberKind(ky) || ky == VALUE_STRING))
            return ConvertAndCompare(out, x, y, true, false, depth);
    }
    SetResult(out, false);
    return JS_STATUS_DONE;
}

int32_t ConvertAndCompare(DynValue* out, const DynValue* x, const DynValue* y, bool convertLeft, bool toNumber,
                          int32_t depth) {
    DynValue converted = JS_Unset();
    const DynValue* source = convertLeft ? x : y;
    const int32_t status =
        toNumber ? JS_ToNumber(&converted, source) : F_JS_ToPrimitive(&converted, source, JS_HINT_NUMBER);
    int32_t result = status;
    if (status == JS_STATUS_CANNOT) {
        static const char* const messages[2][2] = {
            {"Failed to convert right-hand-side of == to a primitive.",
             "Failed to convert right-hand-side of == to a number."},
            {"Failed to convert left-hand-side of == to a primitive.",
             "Failed to convert left-hand-side of == to a number."},
        };
        JS_ThrowTypeError(messages[convertLeft][toNumber]);
    } else if (status == JS_STATUS_DONE) {
        result = convertLeft ? Equals(out, &converted, y, depth + 1) : Equals(out, x, &converted, depth + 1);
    }
    DynValue_Free(&converted);
    return result;
}

// Compares two texts code point by code point (a prefix is the smaller).
bool TextLess(const char* a, const char* b) {
    for (;;) {
        int32_t la, lb;
        const uint32_t ca = WhiteSpace_DecodeUTF8(a, &la);
        const uint32_t cb = WhiteSpace_DecodeUTF8(b, &lb);
        if (cb == 0) return false;
        if (ca == 0) return true;
        if (ca != cb) return ca < cb;
        a += la;
        b += lb;
    }
}

}  // namespace KW_LOCAL
}  // namespace

bool JS_StrictEquals(const DynValue* x, const DynValue* y) { return KW_LOCAL::SameKind(x, y) && KW_LOCAL::SameKindEquals(x, y); }

int32_t JS_Equals(DynValue* out, const DynValue* x, const DynValue* y) { return KW_LOCAL::Equals(out, x, y, 0); }

int32_t JS_RelationalCompare(DynValue* result, const DynValue* x, const DynValue* y, bool leftFirst) {
    using namespace KW_LOCAL;
    DynValue_Free(result);
    *result = DynValue_Real(0.0);
    DynValue px = JS_Unset();
    DynValue py = JS_Unset();
    int32_t status;
    if (leftFirst) {
        status = F_JS_ToPrimitive(&px, x, JS_HINT_NUMBER);
        if (status == JS_STATUS_DONE) status = F_JS_ToPrimitive(&py, y, JS_HINT_NUMBER);
    } else {
        status = F_JS_ToPrimitive(&py, y, JS_HINT_NUMBER);
        if (status == JS_STATUS_DONE) status = F_JS_ToPrimitive(&px, x, JS_HINT_NUMBER);
    }
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
    if (status == JS_STATUS_DONE) {
        if (px.Kind() == VALUE_STRING && py.Kind() == VALUE_STRING) {
            result->real = TextLess(TextOf(&px), TextOf(&py)) ? 1.0 : 0.0;
        } else {
            const double nx = JS_NumberOrNaN(&px);
            const double ny = JS_NumberOrNaN(&py);
            if (std::isnan(nx) || std::isnan(ny)) {
                DynValue_SetUndefinedRaw(result);
            } else {
                result->real = nx < ny ? 1.0 : 0.0;
            }
        }
    }
    DynValue_Free(&px);
    DynValue_Free(&py);
    return status;
}
