/*
 * Sets up the Boolean constructor and prototype and serves Boolean called as a function, with new,
 * and through the two prototype methods. JS_InitBoolean runs before any Boolean object is made,
 * because JS_ConstructBoolean hands g_JSBooleanPrototype to each new object. The wrapped bool
 * lives in the object's own "[[PrimitiveValue]]" entry: construction writes it, and both methods
 * read it back through CheckedValue.
 */
#include "script/BooleanObjects.h"

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Conversions.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/WrapperObjects.h"

ZUObjectBase* g_JSBooleanPrototype = nullptr;

void JS_InitBoolean() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("Boolean");
    prototype->SetBoolProperty("[[PrimitiveValue]]", false, 0);
    g_JSBooleanPrototype = prototype;
    JS_AddMethod(prototype, "toString", JS_BooleanToString, 0, 0);
    JS_AddMethod(prototype, "valueOf", JS_BooleanValueOf, 0, 0);
    ZUObjectBase* constructor = JS_MakeConstructor(JS_BooleanCall, JS_ConstructBoolean, 0, prototype,
                                                   PROP_CONFIGURABLE | PROP_WRITABLE, 0);
    JS_BindGlobal("Boolean", constructor);
}

void JS_BooleanCall(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    JS_SetResultBool(result, argc >= 1 && JS_ToBoolean(JS_Argument(argc, args, 0)));
}

void JS_ConstructBoolean(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    // Converted before out is touched, so the value does not depend on what JS_NewObject does
    // there. For example, new Boolean(0) wraps false and its toString then answers "false".
    const bool value = argc >= 1 && JS_ToBoolean(JS_Argument(argc, args, 0));
    JS_NewObject(out);
    ZUObjectBase* object = JS_ObjectOf(out);
    JS_SetStandardEntries(object, g_JSBooleanPrototype, "Boolean");
    object->SetBoolProperty("[[PrimitiveValue]]", value, 0);
    JS_SetPrototypeSlot(object);
}

namespace {
namespace KW_LOCAL {

// The bool a Boolean object wraps; false with the TypeError thrown when self is no Boolean
// object, or when it wraps nothing (*found false).
bool CheckedValue(ZUObjectBase* self, const char* message, bool* value, bool* found) {
    // A null self fails this test too, so it ends in the TypeError and is not dereferenced below.
    if (!JS_HasClass(self, "Boolean")) {
        JS_ThrowTypeError(message);
        return false;
    }
    const DynValue* primitive = JS_PrimitiveValueOf(self);
    *found = primitive != nullptr;
    *value = primitive && JS_ToBoolean(primitive);
    return true;
}

}  // namespace KW_LOCAL
}  // namespace

void JS_BooleanToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    bool value, found;
    // On failure value and found were not set, so the return must come before either is read.
    if (!KW_LOCAL::CheckedValue(self, "Boolean.toString : object is not a Boolean", &value, &found)) return;
    JS_SetResultText(result, !found ? "unknown-bool" : value ? "true" : "false");
}

void JS_BooleanValueOf(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    bool value, found;
    if (!KW_LOCAL::CheckedValue(self, "Boolean.valueOf : object is not a Boolean", &value, &found)) return;
    // With nothing wrapped, the result stays as the caller set it.
    if (found) JS_SetResultBool(result, value);
}
