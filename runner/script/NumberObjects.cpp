/*
 * Builds the Number constructor and prototype and turns numbers into text. The prototype's methods
 * first get the number out of self's "[[PrimitiveValue]]", then print it by one of three ways: the
 * general text conversion, printf formats for a given digit count, or JS_NumberToRadixText for
 * other radixes. Failed checks throw and return without setting a result. JS_InitNumber has to run
 * before Number objects are constructed, since JS_ConstructNumber links each one to
 * g_JSNumberPrototype.
 */
#include "script/NumberObjects.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/WellKnownObjects.h"
#include "script/WrapperObjects.h"

// Assigned in JS_InitNumber and read at each construction, so objects made earlier keep the
// prototype they were given.
ZUObjectBase* g_JSNumberPrototype = nullptr;

namespace {
namespace KW_LOCAL {

// Indexed by digit value; its 36 characters are what sets the upper limit of the radix.
constexpr const char* kRadixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

// The real a value wraps (NaN when it has none).
double NumberOf(const DynValue* value) {
    // The status is ignored on purpose of the fallback: unless the conversion leaves a real in
    // `out`, the answer is NaN.
    DynValue out = DynValue_Real(kJSNaN);
    JS_ToNumber(&out, value);
    return out.Kind() == VALUE_REAL ? out.real : kJSNaN;
}

// Self's "[[PrimitiveValue]]" as a number; false with a TypeError when self has none.
bool ThisNumber(ZUObjectBase* self, double* x) {
    // The class of self is not looked at here, so toFixed, toExponential and toPrecision work on
    // any object with a primitive value; the methods that insist on a Number object go through
    // CheckedThisNumber.
    const DynValue* primitive = JS_PrimitiveValueOf(self);
    if (!primitive) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    *x = NumberOf(primitive);
    return true;
}

// Self's number after the check that self is a Number object.
bool CheckedThisNumber(ZUObjectBase* self, const char* message, double* x) {
    if (!JS_HasClass(self, "Number")) {
        JS_ThrowTypeError(message);
        return false;
    }
    return ThisNumber(self, x);
}

// Goes through JS_ToText so that methods falling back to plain text print a number just as the
// general conversion does.
void SetNumberText(DynValue* result, double x) {
    const DynValue value = DynValue_Real(x);
    std::string text;
    JS_ToText(&value, &text);
    JS_SetResultText(result, text.c_str());
}

// The digit count argument as an integer, or fallback when it is absent (or undefined, with
// undefinedIsAbsent); false with the RangeError when it lies outside low..20.
bool DigitCount(int32_t argc, DynValue* args, double fallback, bool undefinedIsAbsent, double low,
                const char* message, int32_t* digits) {
    const DynValue* argument = JS_Argument(argc, args, 0);
    double d = fallback;
    // An explicit undefined counts as absent just when the caller says so: for toExponential it
    // gives the fallback, for toFixed it is converted by JS_ToInteger like other values.
    if (argc >= 1 && !(undefinedIsAbsent && argument->Kind() == VALUE_UNDEFINED)) d = JS_ToInteger(argument);
    // Checked as a double, before the cast, so that a huge count cannot overflow int32_t.
    if (d < low || d > 20) {
        JS_ThrowRangeError(message);
        return false;
    }
    *digits = static_cast<int32_t>(d);
    return true;
}

// The printf text of the number; infinities are spelled as ToString spells them.
void SetFormatted(DynValue* result, const char* format, int32_t digits, double x) {
    // printf would write "inf" here. NaN has to be handled by the callers, as this function does
    // not test for it.
    if (std::isinf(x)) {
        JS_SetResultText(result, x > 0 ? "Infinity" : "-Infinity");
        return;
    }
    // Large enough for both callers: toFixed passes magnitudes below 1e21, so at most a sign, 21
    // digits, a point and 20 decimals, 43 characters in all.
    char text[256];
    std::snprintf(text, sizeof text, format, digits, x);
    JS_SetResultText(result, text);
}

void NumberToLocaleString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    double x;
    if (CheckedThisNumber(self, "NoMessage", &x)) SetNumberText(result, x);
}

void NumberValueOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    double x;
    if (CheckedThisNumber(self, "NoMessage", &x)) JS_SetResultReal(result, x);
}

void NumberToFixed(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    int32_t digits;
    // The digit count is judged before self, so a bad count raises its RangeError even when self
    // has no number.
    if (!DigitCount(argc, args, 0, false, 0, "Number.prototype.toFixed fraction digits should be >= 1 and <= 20",
                    &digits))
        return;
    double x;
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x)) {
        JS_SetResultText(result, "NaN");
    } else if (std::fabs(x) >= 1e21) {
        // Large magnitudes of either sign print as ToString does: "%f" would need over 300
        // digits for them.
        SetNumberText(result, x);
    } else {
        // Infinities do not get here, as they pass the 1e21 test above.
        SetFormatted(result, "%.*f", digits, x);
    }
}

void NumberToExponential(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    int32_t digits;
    // Without a count five fraction digits are printed: 12345 gives "1.23450e+04", with printf's
    // exponent of at least two digits.
    if (!DigitCount(argc, args, 5, true, 0,
                    "Number.prototype.toExponential fraction digits should be >= 1 and <= 20", &digits))
        return;
    double x;
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x)) JS_SetResultText(result, "NaN");
    else SetFormatted(result, "%.*e", digits, x);
}

void NumberToPrecision(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    // Without a precision the plain text is the answer, and no digit count is checked.
    if (argc < 1 || args[0].Kind() == VALUE_UNDEFINED) {
        double x;
        if (ThisNumber(self, &x)) SetNumberText(result, x);
        return;
    }
    int32_t precision;
    // The fallback of 0 is not used: an argument is present at this point and undefined has been
    // dealt with. The lower limit is 1, so a precision of 0 is a RangeError.
    if (!DigitCount(argc, args, 0, false, 1, "Number.prototype.toPrecision fraction digits should be > 1 and <= 20",
                    &precision))
        return;
    double x;
    if (!ThisNumber(self, &x)) return;
    if (std::isnan(x) || std::isinf(x)) {
        SetNumberText(result, x);
        return;
    }
    char text[256];
    std::snprintf(text, sizeof text, "%.*g", precision, x);
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // With precision 3, the value 5 first prints as "5", length 1, and is printed again with two
    // decimals as "5.00"; -5 has length 2 and becomes "-5.0".
    if (precision > length && !std::strchr(text, '.')) {
        // "%g" drops trailing zeros: the value is printed again with the digits asked for,
        // the sign counting towards the length.
        std::snprintf(text, sizeof text, "%.*f", precision - length, x);
    }
    JS_SetResultText(result, text);
}

}  // namespace KW_LOCAL
}  // namespace

// Writes the integer part by repeated division and the fraction by repeated multiplication. For
// -26.5 in radix 16 the remainders 10 and 1 give "a1", reversed to "1a"; then 0.5 * 16 is 8, so
// the text is "-1a.8". The radix must already lie in 2 to 36, as it indexes the digit table
// unchecked.
std::string JS_NumberToRadixText(double x, int32_t radix) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
    std::string text;
    // -0 is not below 0, so it prints as "0" without a sign.
    if (x < 0) text += '-';
    const double magnitude = std::fabs(x);
    double integer = std::floor(magnitude);
    double fraction = magnitude - integer;
    // Marks where the digits start, so that the reversal leaves the sign in front.
    const size_t first = text.size();
    if (integer == 0) text += '0';
    while (integer > 0) {
        text += KW_LOCAL::kRadixDigits[static_cast<int32_t>(std::fmod(integer, radix))];
        integer = std::floor(integer / radix);
    }
    std::reverse(text.begin() + static_cast<std::ptrdiff_t>(first), text.end());
    if (fraction != 0) {
        text += '.';
        // Some fractions never run out: 0.5 in radix 3 scales to 1.5, writes 1 and leaves 0.5
        // again. The limit ends such a loop and counts the whole text, sign and integer part
        // included.
        while (fraction != 0 && text.size() < static_cast<size_t>(JS_RADIX_TEXT_LIMIT)) {
            const double scaled = fraction * radix;
            const double digit = std::floor(scaled);
            text += KW_LOCAL::kRadixDigits[static_cast<int32_t>(digit)];
            fraction = scaled - digit;
        }
    }
    return text;
}

void JS_NumberCall(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (argc < 1) {
        JS_SetResultReal(result, 0);
        return;
    }
    DynValue out = DynValue_Real(kJSNaN);
    const int32_t status = JS_ToNumber(&out, JS_Argument(argc, args, 0));
    // Unlike the constructor, which wraps NaN when no number comes out, the plain call reports a
    // failed conversion.
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("Could not convert to a number");
    if (status != JS_STATUS_DONE) return;
    JS_SetResultReal(result, out.Kind() == VALUE_REAL ? out.real : kJSNaN);
}

void JS_ConstructNumber(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // The argument is converted before the object is made, and without one the wrapped value is 0.
    const double value = argc >= 1 ? KW_LOCAL::NumberOf(JS_Argument(argc, args, 0)) : 0.0;
    JS_NewObject(out);
    ZUObjectBase* object = JS_ObjectOf(out);
    JS_SetStandardEntries(object, g_JSNumberPrototype, "Number");
    object->SetRealProperty("[[PrimitiveValue]]", value, 0);
}

void JS_NumberToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    double x;
    if (!CheckedThisNumber(self, "Cannot use Number.prototype.toString on an object which is not of type Number.", &x))
        return;
    // The radix is read just when there is exactly one argument; with two or more the number
    // prints in decimal.
    if (argc != 1 || args[0].Kind() == VALUE_UNDEFINED) {
        SetNumberText(result, x);
        return;
    }
    const double radix = JS_ToInteger(&args[0]);
    // Radix 10 takes the general conversion, because the digit loop knows no exponent form and
    // would spell out the binary value of 0.1 digit by digit.
    if (radix == 10) {
        SetNumberText(result, x);
        return;
    }
    // This guards the cast and the digit table below; in this form the test would turn NaN away
    // too.
    if (!(radix >= 2 && radix <= 36)) {
        JS_ThrowRangeError("Number.prototype.toString radix must be between 2 and 36 inclusive.");
        return;
    }
    JS_SetResultText(result, JS_NumberToRadixText(x, static_cast<int32_t>(radix)).c_str());
}

void JS_InitNumber() {
    using namespace KW_LOCAL;
    ZUObjectBase* prototype = JS_NewPrototypeObject("Number");
    prototype->SetRealProperty("[[PrimitiveValue]]", 0, 0);
    // Published before the constructor is made, so that it is in place by the time script can
    // reach Number.
    g_JSNumberPrototype = prototype;
    const uint32_t methodAttributes = PROP_CONFIGURABLE | PROP_WRITABLE;
    JS_AddMethod(prototype, "toString", JS_NumberToString, 0, methodAttributes);
    JS_AddMethod(prototype, "toLocaleString", NumberToLocaleString, 0, methodAttributes);
    JS_AddMethod(prototype, "valueOf", NumberValueOf, 0, methodAttributes);
    JS_AddMethod(prototype, "toFixed", NumberToFixed, 1, methodAttributes);
    JS_AddMethod(prototype, "toExponential", NumberToExponential, 1, methodAttributes);
    JS_AddMethod(prototype, "toPrecision", NumberToPrecision, 1, methodAttributes);

    // One function object serves both uses: JS_NumberCall for a plain call and JS_ConstructNumber
    // for construction.
    ZUObjectBase* constructor =
        JS_MakeConstructor(JS_NumberCall, JS_ConstructNumber, 0, prototype, methodAttributes, 0);
    // The constructor inherits from the Object prototype, not from the Function prototype.
    if (g_JSObjectPrototype) constructor->SetObjectProperty("[[Prototype]]", g_JSObjectPrototype, 0);
    else constructor->SetNullProperty("[[Prototype]]", 0);
    // The two limits are given as bit patterns to be exact: the largest finite double and the
    // smallest subnormal one, about 5e-324.
    const struct {
        const char* name;
        double value;
    } constants[] = {
        {"MAX_VALUE", std::bit_cast<double>(uint64_t{0x7FEFFFFFFFFFFFFF})},
        {"MIN_VALUE", std::bit_cast<double>(uint64_t{1})},
        {"NaN", kJSNaN},
        {"NEGATIVE_INFINITY", -HUGE_VAL},
        {"POSITIVE_INFINITY", HUGE_VAL},
    };
    for (const auto& c : constants) constructor->SetRealProperty(c.name, c.value, 0);
    // Bound last, when prototype, methods and constants are complete.
    JS_BindGlobal("Number", constructor);
}
