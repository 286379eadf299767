#include "script/ErrorClasses.h"

#include <string>

#include "core/ObjectBase.h"
#include "script/BuiltinSupport.h"
#include "script/Exceptions.h"
#include "script/ObjectCreation.h"
#include "script/ObjectModelInit.h"
#include "script/PropertyAccess.h"
#include "script/WellKnownObjects.h"

ZUObjectBase* JS_InitErrorClass(const char* name, JSNativeRoutine routine, ZUObjectBase** prototypeSlot,
                                ZUObjectBase* parent) {
    DynValue made = JS_Unset();
    JS_NewObject(&made);
    ZUObjectBase* prototype = JS_ObjectOf(&made);
    *prototypeSlot = prototype;
    JS_SetStandardEntries(prototype, parent, "Error");
    // Writable, as the standard has them: a script may rename a class or an error.
    prototype->SetStringProperty("name", name, PROP_WRITABLE);
    prototype->SetStringProperty("message", "", PROP_WRITABLE);
    JS_AddMethod(prototype, "toString", JS_ErrorToString, 0, 0);
    return JS_MakeConstructor(routine, routine, 0, prototype, PROP_CONFIGURABLE | PROP_WRITABLE, 0);
}

void JS_InitErrors() {
    for (int32_t c = 0; c < JS_ERROR_CLASS_COUNT; ++c) {
        ZUObjectBase* parent = c == JS_ERROR ? g_JSObjectPrototype : g_JSErrorPrototypes[JS_ERROR];
        ZUObjectBase* constructor =
            JS_InitErrorClass(kJSErrorClassNames[c], kJSErrorConstructors[c], &g_JSErrorPrototypes[c], parent);
        JS_BindGlobal(kJSErrorClassNames[c], constructor);
    }
}

void JS_ErrorToString(DynValue* result, ZUObjectBase* self, ZUObjectBase*, int32_t, DynValue*) {
    if (!JS_HasClass(self, "Error")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string parts[2];
    const char* names[2] = {"name", "message"};
    for (int32_t i = 0; i < 2; ++i) {
        JSValueHolder value;
        JS_GetValue(self, &value.value, names[i]);
        const int32_t status = JS_ToText(&value.value, &parts[i]);
        if (status == JS_STATUS_THROWN) return;
        if (status != JS_STATUS_DONE) {
            JS_ThrowTypeError("NoMessage");
            return;
        }
    }
    const std::string& name = parts[0];
    const std::string& message = parts[1];
    if (name.empty()) JS_SetResultText(result, message.c_str());
    else if (message.empty()) JS_SetResultText(result, name.c_str());
    else JS_SetResultText(result, (name + ": " + message).c_str());
}
