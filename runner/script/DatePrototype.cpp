#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/DateArithmetic.h"
#include "script/DateObjects.h"
#include "script/Exceptions.h"
#include "script/ObjectModelInit.h"
#include "script/ScriptObject.h"

namespace {
namespace KW_LOCAL {

// The number a "[[PrimitiveValue]]" entry holds; NaN for any other kind.
double PrimitiveNumber(const DynValue* v) {
    switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL: return v->real;
    case VALUE_INT32: return v->i32;
    case VALUE_INT64: return static_cast<double>(v->i64);
    default: return kJSNaNTime;
    }
}

// Whole milliseconds from 1970 are counted in 64 bits, which holds every field exactly: the
// times from -2^63 up to (not including) 2^63, some 292 million years either way.
constexpr double kPrintableLimit = 9223372036854775808.0;  // 2^63

// x divided by m rounded down, and the remainder taken as 0 to m − 1: times before 1970 count
// back from the day's end.
int64_t FloorDivide(int64_t x, int64_t m) { return x / m - (x % m < 0 ? 1 : 0); }
int64_t FloorRemainder(int64_t x, int64_t m) { return x - FloorDivide(x, m) * m; }

// The members of the prototype, in the order they are added; only toISOString works.
struct DateMember {
    const char* name;
    JSNativeRoutine routine;
};
constexpr DateMember kDateMembers[] = {
    {"toString", JS_Unimplemented},
    {"toDateString", JS_Unimplemented},
    {"toTimeString", JS_Unimplemented},
    {"toLocaleString", JS_Unimplemented},
    {"toLocaleDateString", JS_Unimplemented},
    {"toLocaleTimeString", JS_Unimplemented},
    {"valueOf", JS_Unimplemented},
    {"getTime", JS_Unimplemented},
    {"getFullYear", JS_Unimplemented},
    {"getUTCFullYear", JS_Unimplemented},
    {"getMonth", JS_Unimplemented},
    {"getUTCMonth", JS_Unimplemented},
    {"getDate", JS_Unimplemented},
    {"getUTCDate", JS_Unimplemented},
    {"getDay", JS_Unimplemented},
    {"getUTCDay", JS_Unimplemented},
    {"getHours", JS_Unimplemented},
    {"getUTCHours", JS_Unimplemented},
    {"getMinutes", JS_Unimplemented},
    {"getUTCMinutes", JS_Unimplemented},
    {"getSeconds", JS_Unimplemented},
    {"getUTCSeconds", JS_Unimplemented},
    {"getMilliseconds", JS_Unimplemented},
    {"getUTCMilliseconds", JS_Unimplemented},
    {"getTimezoneOffset", JS_Unimplemented},
    {"setTime", JS_Unimplemented},
    {"setMilliseconds", JS_Unimplemented},
    {"setUTCMilliseconds", JS_Unimplemented},
    {"setSeconds", JS_Unimplemented},
    {"setUTCSeconds", JS_Unimplemented},
    {"setMinutes", JS_Unimplemented},
    {"setUTCMinutes", JS_Unimplemented},
    {"setHours", JS_Unimplemented},
    {"setUTCHours", JS_Unimplemented},
    {"setDate", JS_Unimplemented},
    {"setUTCDate", JS_Unimplemented},
    {"setMonth", JS_Unimplemented},
    {"setUTCMonth", JS_Unimplemented},
    {"setFullYear", JS_Unimplemented},
    {"setUTCFullYear", JS_Unimplemented},
    {"toUTCString", JS_Unimplemented},
    {"toISOString", JS_DateToISOString},
    {"toJSON", JS_Unimplemented},
};

}  // namespace KW_LOCAL
}  // namespace

void JS_DateToISOString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    const DynValue* primitive = self ? JS_OwnEntry(self, "[[PrimitiveValue]]") : nullptr;
    const double t = primitive ? PrimitiveNumber(primitive) : kJSNaNTime;
    if (!primitive || std::isnan(t)) {
        if (result) JS_SetUnset(result);
        JS_ThrowRangeError("NoMessage");
        return;
    }
    // Past the valid range the text goes on as the calendar does (the year takes more digits),
    // as far as the fields can be counted exactly.
    if (!(t >= -kPrintableLimit && t < kPrintableLimit)) {
        if (result) JS_SetUnset(result);
        JS_ThrowRangeError("Invalid time value");
        return;
    }
    const auto ms = static_cast<int64_t>(std::floor(t));
    const double day = static_cast<double>(FloorDivide(ms, 86400000));
    const auto whole = [](double d) { return static_cast<int>(d); };
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", whole(YearFromDay(day)),
                  whole(MonthFromDay(day)) + 1, whole(DateFromDay(day)),
                  static_cast<int>(FloorRemainder(FloorDivide(ms, 3600000), 24)),
                  static_cast<int>(FloorRemainder(FloorDivide(ms, 60000), 60)),
                  static_cast<int>(FloorRemainder(FloorDivide(ms, 1000), 60)), static_cast<int>(FloorRemainder(ms, 1000)));
    if (result) DynValue_SetString(result, text);
}

void JS_InitDate() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("Date");
    for (const KW_LOCAL::DateMember& member : KW_LOCAL::kDateMembers) JS_AddMethod(prototype, member.name, member.routine, 0);

    ZUObjectBase* constructor = JS_MakeConstructor(JS_DateCalled, JS_ConstructDate, 7, prototype, JS_METHOD_ATTRIBUTES, 0);
    JS_AddMethod(constructor, "now", JS_DateNow, 0, 0);
    JS_AddMethod(constructor, "UTC", JS_DateUTC, 7, 0);
    JS_AddMethod(constructor, "parse", JS_DateParse, 0, 0);
    JS_BindGlobal("Date", constructor);
    g_JSDatePrototype = prototype;
}
