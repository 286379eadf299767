/*
 * Computes the Math functions and publishes them with the constants as the global "Math" object.
 * Each routine that takes numbers converts its arguments through NumberArgument and leaves without
 * setting a result when a conversion fails, since an exception is then on its way. JS_MathRound
 * and JS_MathPow hold the pure arithmetic apart from that handling. JS_InitMath fills the object
 * from two tables and binds it last.
 */
#include "script/MathObject.h"

#include <cmath>
#include <cstdlib>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ObjectModelInit.h"

namespace {
namespace KW_LOCAL {

constexpr double kNaN = kJSNaN;

// The number of a value; false (with the TypeError thrown, or an exception already pending)
// when it has none.
bool NumberArgument(const DynValue* value, double* number) {
    DynValue out = DynValue_Real(kNaN);
    const int32_t status = JS_ToNumber(&out, value);
    // Just this status needs a throw here; with another status that is not done, an exception is
    // already pending and a second one must not replace it.
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("NoMessage");
    if (status != JS_STATUS_DONE) return false;
    *number = out.real;
    return true;
}

// The exponent as a 32-bit integer when it is one exactly.
bool IsInt32(double y, int32_t* value) {
    // The test is written so that NaN fails it as well: casting NaN or an out-of-range real to
    // int32_t is undefined.
    if (!(y >= -2147483648.0 && y <= 2147483647.0)) return false;
    *value = static_cast<int32_t>(y);
    // The cast truncates, so 2.5 becomes 2 and compares unequal, while -3.0 comes back as itself
    // and passes.
    return static_cast<double>(*value) == y;
}

bool IsOddInteger(double y) {
    int32_t t;
    return IsInt32(y, &t) && (t & 1) != 0;
}

// Makes a native routine out of a plain double function. F is a template argument because a
// JSNativeRoutine has no place to carry a function pointer; each F gets its own instance. No
// argument gives NaN, and arguments after the first are not converted.
template <double (*F)(double)>
void OneArgument(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (argc < 1) {
        JS_SetResultReal(result, kNaN);
        return;
    }
    double x;
    if (!NumberArgument(JS_Argument(argc, args, 0), &x)) return;
    JS_SetResultReal(result, F(x));
}

// These wrappers give each function one double(double) signature, since the overloaded std names
// are awkward to pass as a template argument.
double Abs(double x) { return std::fabs(x); }
double Acos(double x) { return std::acos(x); }
double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Ceil(double x) { return std::ceil(x); }
double Cos(double x) { return std::cos(x); }
double Exp(double x) { return std::exp(x); }
double Floor(double x) { return std::floor(x); }
double Log(double x) { return std::log(x); }
double Sin(double x) { return std::sin(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Tan(double x) { return std::tan(x); }

// max and min: each argument converted in order; NaN once seen stays, otherwise a value that
// beats the running one replaces it (so of +0 and -0 the first stays).
template <bool Greater>
void Extreme(DynValue* result, int32_t argc, DynValue* args) {
    // The start value loses to every other number and is itself the answer without arguments:
    // max() gives -Infinity and min() gives Infinity.
    double best = Greater ? -HUGE_VAL : HUGE_VAL;
    for (int32_t i = 0; i < argc; ++i) {
        double x;
        if (!NumberArgument(JS_Argument(argc, args, i), &x)) return;
        // Goes on rather than stopping, so that the arguments after a NaN are still converted and
        // one that fails still ends the call with its exception.
        if (std::isnan(best)) continue;
        if (std::isnan(x) || (Greater ? x > best : x < best)) best = x;
    }
    JS_SetResultReal(result, best);
}

// The numbers of the first two arguments, the one at index first converted first; false with
// the result NaN when fewer are given, or when one does not convert.
bool TwoNumbers(DynValue* result, int32_t argc, DynValue* args, int32_t first, double* a, double* b) {
    if (argc < 2) {
        JS_SetResultReal(result, kNaN);
        return false;
    }
    // 1 - first names the other of the two arguments. The && keeps the second conversion from
    // running once the first has failed.
    return NumberArgument(JS_Argument(argc, args, first), a) && NumberArgument(JS_Argument(argc, args, 1 - first), b);
}

}  // namespace KW_LOCAL
}  // namespace

double JS_MathRound(double x) {
    // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range is checked after
    // rounding, so 2147483647.4 still fits, but 2147483647.5 becomes 2147483648 and does not.
    const double r = std::nearbyint(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return -2147483648.0;
    // Going through int32_t also turns a -0 from nearbyint, as for -0.3, into +0.
    return static_cast<double>(static_cast<int32_t>(r));
}

double JS_MathPow(double x, double y) {
    using namespace KW_LOCAL;
    // The order of these three tests matters: a NaN exponent beats everything, then a zero
    // exponent gives 1 even for a NaN base.
    if (std::isnan(y)) return kNaN;
    if (y == 0) return 1;
    if (std::isnan(x)) return kNaN;
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        // Decided here because std::pow answers 1 for a base of 1 or -1 with an infinite exponent.
        if (ax == 1) return kNaN;
        if (ax > 1) return y > 0 ? HUGE_VAL : 0.0;
        return y > 0 ? 0.0 : HUGE_VAL;
    }
    if (std::isinf(x)) {
        if (x > 0) return y > 0 ? HUGE_VAL : 0.0;
        // The sign survives just for odd exponents: -Infinity to the power 3 is -Infinity, to the
        // power 2 Infinity, and to the power -3 it is -0.
        const bool odd = IsOddInteger(y);
        if (y > 0) return odd ? -HUGE_VAL : HUGE_VAL;
        return odd ? -0.0 : 0.0;
    }
    // Both zeros compare equal to 0, so signbit tells them apart: -0 to the power -1 gives
    // -Infinity, +0 gives Infinity.
    if (x == 0) {
        if (!std::signbit(x)) return y > 0 ? 0.0 : HUGE_VAL;
        const bool odd = IsOddInteger(y);
        if (y > 0) return odd ? -0.0 : 0.0;
        return odd ? -HUGE_VAL : HUGE_VAL;
    }
    int32_t t;
    if (x < 0 && !IsInt32(y, &t)) return kNaN;
    return std::pow(x, y);
}

void JS_MathMax(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Extreme<true>(result, argc, args);
}

void JS_MathMin(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    KW_LOCAL::Extreme<false>(result, argc, args);
}

void JS_MathPowRoutine(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // The exponent is converted before the base.
    double x, y;
    // TwoNumbers fills its first output from the argument at index `first`, so with 1 the exponent
    // goes into y and the base into x.
    if (KW_LOCAL::TwoNumbers(result, argc, args, 1, &y, &x)) JS_SetResultReal(result, JS_MathPow(x, y));
}

void JS_MathAtan2(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    double y, x;
    if (KW_LOCAL::TwoNumbers(result, argc, args, 0, &y, &x)) JS_SetResultReal(result, std::atan2(y, x));
}

void JS_MathRandom(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    // The remainder keeps the steps the same whatever the platform's RAND_MAX is, as it is at
    // least 32767; a remainder of 32767 gives exactly 1.
    JS_SetResultReal(result, static_cast<double>(std::rand() % 32768) / 32767.0);
}

void JS_InitMath() {
    using namespace KW_LOCAL;
    ZUObjectBase* math = JS_NewPrototypeObject("Math");
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"E", 2.718281828459045},        {"LN10", 2.302585092994046},  {"LN2", 0.6931471805599453},
        {"LOG2E", 1.4426950408889634},   {"LOG10E", 0.4342944819032518}, {"PI", 3.141592653589793},
        {"SQRT1_2", 0.7071067811865476}, {"SQRT2", 1.4142135623730951},
    };
    for (const auto& c : constants) math->SetRealProperty(c.name, c.value, 0);
    const struct {
        const char* name;
        JSNativeRoutine routine;
    } functions[] = {
        {"abs", OneArgument<Abs>},     {"acos", OneArgument<Acos>},   {"asin", OneArgument<Asin>},
        {"atan", OneArgument<Atan>},   {"atan2", JS_MathAtan2},        {"ceil", OneArgument<Ceil>},
        {"cos", OneArgument<Cos>},     {"exp", OneArgument<Exp>},     {"floor", OneArgument<Floor>},
        {"log", OneArgument<Log>},     {"max", JS_MathMax},            {"min", JS_MathMin},
        {"pow", JS_MathPowRoutine},    {"random", JS_MathRandom},      {"round", OneArgument<JS_MathRound>},
        {"sin", OneArgument<Sin>},     {"sqrt", OneArgument<Sqrt>},   {"tan", OneArgument<Tan>},
    };
    // The explicit 0 replaces the default JS_METHOD_ATTRIBUTES, so these methods are stored
    // neither writable nor configurable, like the constants above.
    for (const auto& f : functions) JS_AddMethod(math, f.name, f.routine, 0, 0);
    JS_BindGlobal("Math", math);
}
