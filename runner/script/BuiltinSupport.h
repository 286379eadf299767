// What the built-in constructors and their methods share: reading arguments that may be
// absent, converting values and self to text, filling results, and wiring a constructor to
// its prototype and to the global object.
#pragma once
#include <bit>
#include <cstdint>
#include <string>

#include "core/DynValue.h"
#include "script/ModelBuilding.h"
#include "script/ScriptObject.h"

// The NaN the object model's built-ins answer (all bits below the sign set).
inline constexpr double kJSNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});

// Argument i, or undefined when the call passed fewer.
const DynValue* JS_Argument(int32_t argc, const DynValue* args, int32_t i);

// A value released when it goes out of scope, also when a report ends the run through it.
struct JSValueHolder {
    DynValue value = JS_Unset();
    JSValueHolder() = default;
    JSValueHolder(const JSValueHolder&) = delete;
    JSValueHolder& operator=(const JSValueHolder&) = delete;
    ~JSValueHolder() { DynValue_Free(&value); }
};

// The text of a value by ToString (an unset value reads as undefined); the conversion's status.
int32_t JS_ToText(const DynValue* value, std::string* text);
// The text of self taken as an object value; 1 for no self.
int32_t JS_SelfToText(ZUObjectBase* self, std::string* text);

void JS_SetResultReal(DynValue* result, double d);
void JS_SetResultBool(DynValue* result, bool b);
void JS_SetResultText(DynValue* result, const char* text);

// The own "[[PrimitiveValue]]" entry of an object, or null.
DynValue* JS_PrimitiveValueOf(ZUObjectBase* object);
// True when the object exists and its own "[[Class]]" is that text.
bool JS_HasClass(ZUObjectBase* object, const char* cls);

// A constructor: a native function object serving calls with call and new with construct; its
// slot 0 holds the prototype (slot attributes) and the prototype's "constructor" holds it.
ZUObjectBase* JS_MakeConstructor(JSNativeRoutine call, JSNativeRoutine construct, int32_t length,
                                 ZUObjectBase* prototype, uint32_t slotAttributes, uint32_t constructorAttributes);
// Binds the object on the global object under the name, with attributes 0; nothing before the
// global object exists.
void JS_BindGlobal(const char* name, ZUObjectBase* object);
