/*
 * Implements the String.prototype methods that read, search, join, cut, trim or change the case of
 * a text. Apart from toString, they first turn self into UTF-8 text and leave without a result if
 * that fails. Those that work by position then build a temporary C_UTF16String, check or clamp the
 * positions against its unit count, and take the piece or the index from there. Case mapping and
 * trim walk code points with a UTF8Cursor instead. No state is kept between calls.
 */
#include "script/StringPrototype.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/StringObjects.h"
#include "script/UTF16Text.h"
#include "script/UnicodeTable.h"

namespace {
namespace KW_LOCAL {

// A position argument as a unit index: NaN is 0, and a value beyond the 32-bit range is
// clamped to it.
int32_t ClampedPosition(double d, int32_t low, int32_t high) {
    // Out-of-range values are caught while still a double, because casting them to int32_t would
    // be undefined; infinity becomes high, and the cast only drops a fraction.
    if (std::isnan(d) || d < low) return low;
    if (d > high) return high;
    return static_cast<int32_t>(d);
}

// The UTF-16 unit of self's text at the position of the first argument (0 outside the
// text); false when self does not convert.
bool UnitAt(ZUObjectBase* self, int32_t argc, DynValue* args, uint32_t* unit) {
    std::string text;
    if (!JS_StringSelfText(self, &text)) return false;
    const C_UTF16String units(text.c_str());
    // The position stays a double for the range check, so a huge one such as 1e10 is rejected
    // before it is narrowed to an index.
    const double position = JS_ToInteger(JS_Argument(argc, args, 0));
    *unit = position >= 0 && position < units.m_Count ? units.m_pUnits[static_cast<int32_t>(position)] : 0;
    return true;
}

bool IsTrimmedSpace(uint32_t cp) {
    switch (cp) {
    case 0x09: case 0x0A: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x2028: case 0x2029: return true;
    default: return false;
    }
}

// Self's text with every code point that has a simple mapping replaced by it.
template <bool Upper>
void MapCase(DynValue* result, ZUObjectBase* self) {
    std::string text;
    if (!JS_StringSelfText(self, &text)) return;
    std::string mapped;
    mapped.reserve(text.size());
    UTF8Cursor cursor;
    UTF8Cursor_Init(&cursor, text.c_str());
    char bytes[4];
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) {
        const UnicodeCharRecord& record = Unicode_GetCharRecord(cp);
        const int32_t to = Upper ? record.upper : record.lower;
        // A negative entry means no mapping. The UTF-8 length may change with the mapping, so the
        // result is built anew rather than in place.
        if (to >= 0) cp = static_cast<uint32_t>(to);
        mapped.append(bytes, static_cast<size_t>(UTF8_EncodeCodePoint(bytes, cp)));
    }
    JS_SetResultText(result, mapped.c_str());
}

}  // namespace KW_LOCAL
}  // namespace

void JS_StringToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    // Self is not converted here: anything but a String object holding a string throws a
    // TypeError, where the other methods would try to turn it into text.
    const DynValue* primitive = JS_HasClass(self, "String") ? JS_PrimitiveValueOf(self) : nullptr;
    if (!primitive || primitive->Kind() != VALUE_STRING) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    const char* text = DynValue_GetText(primitive);
    JS_SetResultText(result, text ? text : "");
}

void JS_StringCharAt(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    uint32_t unit;
    if (KW_LOCAL::UnitAt(self, argc, args, &unit)) JS_SetResultText(result, JS_UnitText(unit).c_str());
}

void JS_StringCharCodeAt(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    uint32_t unit;
    if (KW_LOCAL::UnitAt(self, argc, args, &unit)) JS_SetResultReal(result, unit);
}

void JS_StringConcat(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    if (!JS_StringSelfText(self, &text)) return;
    for (int32_t i = 0; i < argc; ++i) {
        std::string more;
        if (!JS_StringArgumentText(argc, args, i, &more)) return;
        text += more;
    }
    JS_SetResultText(result, text.c_str());
}

void JS_StringIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text, search;
    if (!JS_StringSelfText(self, &text) || !JS_StringArgumentText(argc, args, 0, &search)) return;
    const C_UTF16String haystack(text.c_str());
    const C_UTF16String needle(search.c_str());
    const double position = argc >= 2 ? JS_ToInteger(&args[1]) : 0;
    // A start past the end is cut to the unit count, so searching "abc" for "" from 5 gives 3.
    const int32_t start = KW_LOCAL::ClampedPosition(position, 0, haystack.m_Count);
    JS_SetResultReal(result, UTF16_IndexOf(&haystack, &needle, start));
}

void JS_StringLastIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text, search;
    if (!JS_StringSelfText(self, &text) || !JS_StringArgumentText(argc, args, 0, &search)) return;
    const C_UTF16String haystack(text.c_str());
    const C_UTF16String needle(search.c_str());
    const double position = argc >= 2 ? JS_ToInteger(&args[1]) : haystack.m_Count;
    // The last place the needle fits is the highest start, which keeps memcmp inside the haystack.
    // For "abcabc" and "bc" without a position that is min(6, 4) = 4, a match at once. A needle
    // longer than the text makes it negative, so the loop does not run and -1 stays.
    const int32_t start = std::min(KW_LOCAL::ClampedPosition(position, 0, haystack.m_Count), haystack.m_Count - needle.m_Count);
    const size_t bytes = sizeof(uint16_t) * static_cast<size_t>(needle.m_Count);
    int32_t found = -1;
    for (int32_t k = start; k >= 0; --k) {
        // An empty needle has no units to compare, so it matches at the start without calling
        // memcmp.
        if (bytes == 0 || std::memcmp(haystack.m_pUnits + k, needle.m_pUnits, bytes) == 0) {
            found = k;
            break;
        }
    }
    JS_SetResultReal(result, found);
}

void JS_StringLocaleCompare(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text, that;
    if (!JS_StringSelfText(self, &text) || !JS_StringArgumentText(argc, args, 0, &that)) return;
    // The order is that of the bytes, not of a language: "Z" comes before "a". strcmp promises
    // only a sign, so it is reduced to -1, 0 or 1.
    const int c = std::strcmp(text.c_str(), that.c_str());
    JS_SetResultReal(result, c < 0 ? -1 : c > 0 ? 1 : 0);
}

void JS_StringSlice(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    if (!JS_StringSelfText(self, &text)) return;
    const C_UTF16String units(text.c_str());
    const int32_t length = units.m_Count;
    const DynValue* endArgument = JS_Argument(argc, args, 1);
    // Negative positions count from the end; everything is clamped to the text before it is
    // narrowed to 32 bits.
    auto position = [length](double d) {
        // With 5 units, -2 becomes 3 and -9 becomes 0.
        if (d < 0) d = std::max(length + d, 0.0);
        return KW_LOCAL::ClampedPosition(d, 0, length);
    };
    const int32_t start = position(JS_ToInteger(JS_Argument(argc, args, 0)));
    const int32_t end = endArgument->Kind() == VALUE_UNDEFINED ? length : position(JS_ToInteger(endArgument));
    // An end before the start gives a count of 0 and so an empty text; unlike substring, slice
    // does not swap the two.
    UTF16_ToUTF8(&units, result, start, std::max(end - start, 0));
}

void JS_StringSubstring(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    if (!JS_StringSelfText(self, &text)) return;
    const C_UTF16String units(text.c_str());
    const int32_t length = units.m_Count;
    const DynValue* endArgument = JS_Argument(argc, args, 1);
    const int32_t a = KW_LOCAL::ClampedPosition(JS_ToInteger(JS_Argument(argc, args, 0)), 0, length);
    const int32_t b =
        endArgument->Kind() == VALUE_UNDEFINED ? length : KW_LOCAL::ClampedPosition(JS_ToInteger(endArgument), 0, length);
    // The smaller position is the start, whichever argument it came from: "hello" with 4 and 1
    // takes 3 units from 1, "ell".
    UTF16_ToUTF8(&units, result, std::min(a, b), std::max(a, b) - std::min(a, b));
}

void JS_StringToLowerCase(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    KW_LOCAL::MapCase<false>(result, self);
}

void JS_StringToUpperCase(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    KW_LOCAL::MapCase<true>(result, self);
}

void JS_StringTrim(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    using namespace KW_LOCAL;
    std::string text;
    if (!JS_StringSelfText(self, &text)) return;
    std::string trimmed;
    size_t kept = 0;  // the length up to the last code point that is not white space
    UTF8Cursor cursor;
    UTF8Cursor_Init(&cursor, text.c_str());
    char bytes[4];
    while (uint32_t cp = UTF8Cursor_Next(&cursor)) {
        // While nothing is kept yet, white space is leading and is skipped; later white space is
        // added, since more text may follow it.
        if (trimmed.empty() && IsTrimmedSpace(cp)) continue;
        trimmed.append(bytes, static_cast<size_t>(UTF8_EncodeCodePoint(bytes, cp)));
        if (!IsTrimmedSpace(cp)) kept = trimmed.size();
    }
    // Cuts off the trailing white space: " a b " leaves "a b " with kept at 3, so "a b" remains. A
    // text of white space alone ends up empty.
    trimmed.resize(kept);
    JS_SetResultText(result, trimmed.c_str());
}
