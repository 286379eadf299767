/*
 * Turns the leading part of a script's text argument into a number, as an integer in a chosen
 * radix or as a decimal. Both routines fetch the text through the same helper and stop at once
 * when it answers false, since the result or the error is then already settled. They then skip
 * white space and read as far as the characters fit, ignoring what follows.
 */
#include "script/GlobalNumberParsing.h"

#include <cmath>
#include <string>

#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/TextBuffers.h"

namespace {
namespace KW_LOCAL {

// Tab, line feed, form feed, carriage return and space; no other code point.
const char* SkipSpace(const char* p) {
    while (*p == '\t' || *p == '\n' || *p == '\f' || *p == '\r' || *p == ' ') ++p;
    return p;
}

// The text of the first argument; false (NaN result, or the TypeError thrown) when there is
// none.
bool TextArgument(DynValue* result, int32_t argc, DynValue* args, const char* message, std::string* text) {
    if (argc < 1) {
        JS_SetResultReal(result, kJSNaN);
        return false;
    }
    // A status other than these two returns false with the result unwritten, so callers must just
    // return.
    const int32_t status = JS_ToText(JS_Argument(argc, args, 0), text);
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError(message);
    return status == JS_STATUS_DONE;
}

// A text ending after "0" is fine: p[1] is then the terminator.
bool HasHexPrefix(const char* p) { return p[0] == '0' && (p[1] == 'x' || p[1] == 'X'); }

}  // namespace KW_LOCAL
}  // namespace

void JS_ParseInt(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    std::string text;
    if (!TextArgument(result, argc, args, "parseInt expects a string as the first argument", &text)) return;
    const char* p = SkipSpace(text.c_str());
    uint32_t sign = 1;
    // Unsigned -1 negates modulo 2^32: for "-12", sign * value is 4294967284, which the cast at
    // the end turns into -12.
    if (*p == '-') sign = static_cast<uint32_t>(-1);
    if (*p == '-' || *p == '+') ++p;

    DynValue radixValue = DynValue_Real(0);
    if (argc >= 2 && JS_ToInt32(&radixValue, &args[1]) == JS_STATUS_THROWN) return;
    int32_t radix = radixValue.Kind() == VALUE_REAL ? static_cast<int32_t>(radixValue.real) : 0;
    if (radix == 0) {
        radix = 10;
        if (HasHexPrefix(p)) radix = 16, p += 2;
    } else if (radix < 2 || radix > 36) {
        JS_SetResultReal(result, kJSNaN);
        return;
    } else if (radix == 16 && HasHexPrefix(p)) {
        p += 2;
    }
    // Without this test a text with no digit, such as "" or "-", would give 0 from the loop below.
    if (!HexDigit_Is(static_cast<unsigned char>(*p), radix)) {
        JS_SetResultReal(result, kJSNaN);
        return;
    }
    uint32_t value = 0;
    for (int32_t digit; (digit = HexDigit_Index(static_cast<unsigned char>(*p), radix)) >= 0; ++p)
        value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(digit);
    JS_SetResultReal(result, static_cast<int32_t>(sign * value));
}

void JS_ParseFloat(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    if (!KW_LOCAL::TextArgument(result, argc, args, "parseFloat expects a string as the first argument", &text)) return;
    const char* p = KW_LOCAL::SkipSpace(text.c_str());
    const char* end = p;
    // The decimal reader would pass over a vertical tab, which is no white space here.
    const double d = *p == '\v' ? 0.0 : Text_ParseDecimal(p, &end);
    // An end still at p means nothing was read, as after the vertical tab above.
    JS_SetResultReal(result, end == p || std::isinf(d) ? kJSNaN : d);
}
