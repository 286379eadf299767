/*
 * Builds String objects and the String constructor, and answers reads of a String object's
 * properties. The text is held twice: as UTF-8 under [[PrimitiveValue]] and as UTF-16 units in a
 * second internal entry, which index lookups read. JS_InitString has to run before
 * JS_ConstructString is used, since it sets the shared prototype that new objects receive. The
 * text helpers turn a failed conversion into a TypeError and return false, and their callers then
 * leave without setting a result.
 */
#include "script/StringObjects.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/StringPrototype.h"
#include "script/UTF16Text.h"
#include "script/WrapperObjects.h"

ZUObjectBase* g_JSStringPrototype = nullptr;

namespace {
namespace KW_LOCAL {

const char* const kUTF16Name = "[[PrimitiveValue_UTF16]]";

bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void AppendCodePoint(std::string* text, uint32_t cp) {
    char bytes[4];
    text->append(bytes, static_cast<size_t>(UTF8_EncodeCodePoint(bytes, cp)));
}

// ToUint16: 0 for NaN and the infinities, else the value truncated and reduced modulo 65536.
uint32_t ToUint16(double d) {
    if (!std::isfinite(d)) return 0;
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by 65536: -1
    // gives 65535, and 65601 gives 65.
    const double m = std::fmod(std::trunc(d), 65536.0);
    return static_cast<uint32_t>(m < 0 ? m + 65536.0 : m);
}

// The index a name stands for when it is the decimal text of a whole number (no sign, no
// leading zero), else -1.
int64_t DecimalIndex(const char* name) {
    const size_t n = std::strlen(name);
    // Ten digits at most keep the value well inside 64 bits. "0" is accepted, but "007" and ""
    // give -1 and so are not indexes.
    if (n == 0 || n > 10 || (n > 1 && name[0] == '0')) return -1;
    int64_t value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

const C_UTF16String* UnitsOf(ZUObjectBase* object) {
    // The entry was stored as a ZUOwnedObject pointer, so it goes back through that type before
    // the downcast.
    return static_cast<const C_UTF16String*>(static_cast<ZUOwnedObject*>(JS_OwnPointer(object, kUTF16Name)));
}

}  // namespace KW_LOCAL
}  // namespace

std::string JS_UnitText(uint32_t unit) {
    std::string text;
    // A surrogate on its own becomes three bytes: 0xD800 gives ED A0 80.
    if (unit != 0) KW_LOCAL::AppendCodePoint(&text, unit);
    return text;
}

bool JS_StringSelfText(ZUObjectBase* self, std::string* text) {
    const int32_t status = JS_SelfToText(self, text);
    // Only JS_STATUS_CANNOT throws here; with JS_STATUS_THROWN an exception is already pending and
    // must not be replaced.
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("NoMessage");
    return status == JS_STATUS_DONE;
}

bool JS_StringArgumentText(int32_t argc, const DynValue* args, int32_t i, std::string* text) {
    const int32_t status = JS_ToText(JS_Argument(argc, args, i), text);
    if (status == JS_STATUS_CANNOT) JS_ThrowTypeError("NoMessage");
    return status == JS_STATUS_DONE;
}

void JS_ConstructString(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    std::string text;
    // The conversion comes before the object is made, so a failure leaves out untouched.
    if (argc >= 1) {
        const int32_t status = JS_ToText(JS_Argument(argc, args, 0), &text);
        if (status == JS_STATUS_THROWN) return;
        if (status != JS_STATUS_DONE) {
            JS_ThrowTypeError("Could not convert argument to a string in new String");
            return;
        }
    }
    JS_NewObject(out);
    ZUObjectBase* object = JS_ObjectOf(out);
    JS_SetStandardEntries(object, g_JSStringPrototype, "String");
    object->AddInternalMethod("[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_StringGetOwnProperty), 0);
    object->SetStringProperty("[[PrimitiveValue]]", text.c_str(), 0);
    auto* units = new C_UTF16String(text.c_str());
    const int32_t count = units->m_Count;
    DynValue_SetPointer(object->FindProperty(KW_LOCAL::kUTF16Name), static_cast<ZUOwnedObject*>(units), true);
    // Undefined placeholders make the indexes enumerable; their values come from the text.
    char name[16];
    for (int32_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%d", i);
        const DynValue undefined = DynValue_Undefined();
        object->SetValueProperty(name, &undefined, JS_ATTRIBUTE_BITS);
    }
    // The length counts UTF-16 units, not bytes: one code point above 0xFFFF takes four bytes and
    // has length 2.
    object->SetRealProperty("length", count, 0);
}

void JS_StringGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name) {
    JS_SetUnset(out);
    if (DynValue* entry = JS_OwnEntry(object, name)) {
        JS_CopyProperty(out, entry);
        // An undefined entry may be one of the placeholders JS_ConstructString made, so it does
        // not end the lookup; the text is asked next.
        if (out->Kind() != VALUE_UNDEFINED) return;
    } else if (const int32_t slot = JS_VariableSlot(object, name); slot >= 0) {
        JS_CopyProperty(out, &object->m_pSlots[slot]);
        if (out->Kind() != VALUE_UNDEFINED && out->Kind() != VALUE_UNSET) return;
    }
    // Clears what an undefined entry or slot left in out, so a name that is no index within the
    // text ends up unset.
    JS_SetUnset(out);
    const int64_t index = KW_LOCAL::DecimalIndex(name);
    const C_UTF16String* units = KW_LOCAL::UnitsOf(object);
    if (index < 0 || !units || index >= units->m_Count) return;
    DynValue_SetString(out, JS_UnitText(units->m_pUnits[index]).c_str());
    out->flags = PROP_ENUMERABLE;
}

void JS_StringCall(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // A missing or unset argument gives "", while an undefined one goes on to the conversion.
    if (argc < 1 || !args || args[0].Kind() == VALUE_UNSET) {
        JS_SetResultText(result, "");
        return;
    }
    std::string text;
    if (JS_StringArgumentText(argc, args, 0, &text)) JS_SetResultText(result, text.c_str());
}

void JS_StringFromCharCode(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    using namespace KW_LOCAL;
    // The arguments are all converted before any text is built, because pairing has to see the
    // unit after the current one.
    std::vector<uint32_t> units;
    for (int32_t i = 0; i < argc; ++i) {
        DynValue number = DynValue_Real(kJSNaN);
        if (JS_ToNumber(&number, &args[i]) == JS_STATUS_THROWN) return;
        units.push_back(ToUint16(number.Kind() == VALUE_REAL ? number.real : kJSNaN));
    }
    std::string text;
    for (size_t i = 0; i < units.size(); ++i) {
        const uint32_t u = units[i];
        // A high unit in last place has no follower to test and is encoded alone further down.
        if (IsHighSurrogate(u) && i + 1 < units.size()) {
            // A high unit pairs with a low one that follows; followed by anything else it is
            // dropped.
            if (IsLowSurrogate(units[i + 1])) {
                // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i
                // skips the low unit just used.
                AppendCodePoint(&text, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
                ++i;
            }
            continue;
        }
        if (u != 0) AppendCodePoint(&text, u);
    }
    JS_SetResultText(result, text.c_str());
}

void JS_InitString() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("[[String]]");
    prototype->SetStringProperty("[[PrimitiveValue]]", "", 0);
    prototype->SetRealProperty("length", 0, 0);
    g_JSStringPrototype = prototype;
    const struct {
        const char* name;
        JSNativeRoutine routine;
        int32_t length;
    } methods[] = {
        {"toString", JS_StringToString, 0},
        {"valueOf", JS_StringToString, 0},
        {"charAt", JS_StringCharAt, 1},
        {"charCodeAt", JS_StringCharCodeAt, 1},
        {"concat", JS_StringConcat, 1},
        {"indexOf", JS_StringIndexOf, 1},
        {"lastIndexOf", JS_StringLastIndexOf, 1},
        {"localeCompare", JS_StringLocaleCompare, 1},
        {"match", JS_Unimplemented, 1},
        {"replace", JS_StringReplace, 1},
        {"search", JS_Unimplemented, 1},
        {"slice", JS_StringSlice, 2},
        {"split", JS_StringSplit, 2},
        {"substring", JS_StringSubstring, 2},
        {"toLowerCase", JS_StringToLowerCase, 0},
        {"toLocaleLowerCase", JS_Unimplemented, 0},
        {"toUpperCase", JS_StringToUpperCase, 0},
        {"toLocaleUpperCase", JS_Unimplemented, 0},
        {"trim", JS_StringTrim, 0},
    };
    // These methods are configurable and writable, while fromCharCode below is added with no
    // attribute bits.
    for (const auto& m : methods) JS_AddMethod(prototype, m.name, m.routine, m.length, PROP_CONFIGURABLE | PROP_WRITABLE);

    ZUObjectBase* constructor = JS_MakeConstructor(JS_StringCall, JS_ConstructString, 1, prototype, 0, 0);
    JS_AddMethod(constructor, "fromCharCode", JS_StringFromCharCode, 1, 0);
    JS_BindGlobal("String", constructor);
}
