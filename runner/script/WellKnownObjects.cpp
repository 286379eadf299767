/*
 * Defines the shared pointers to the model's prototypes and constructors and clears them for a new
 * run. JS_ResetModelReferences has to come before the start-up fills them, since it would wipe
 * pointers already set.
 */
#include "script/WellKnownObjects.h"

#include "core/ObjectBase.h"
#include "core/ObjectGC.h"
#include "script/BooleanObjects.h"
#include "script/DateObjects.h"
#include "script/NumberObjects.h"
#include "script/RegExpObjects.h"
#include "script/StringObjects.h"

ZUObjectBase* g_JSObjectPrototype = nullptr;
ZUObjectBase* g_JSFunctionPrototype = nullptr;
ZUObjectBase* g_JSArrayPrototype = nullptr;
ZUObjectBase* g_JSObjectConstructor = nullptr;
ZUObjectBase* g_JSFunctionConstructor = nullptr;
ZUObjectBase* g_JSArrayConstructor = nullptr;
ZUObjectBase* g_JSBuiltinsObject = nullptr;

extern const char* const kJSErrorClassNames[JS_ERROR_CLASS_COUNT] = {
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
};
ZUObjectBase* g_JSErrorPrototypes[JS_ERROR_CLASS_COUNT] = {};

ZUObjectBase* JS_GlobalScopeObject() { return g_pGlobalObject; }

void JS_ResetModelReferences() {
    ZUObjectBase** const references[] = {
        &g_JSObjectPrototype, &g_JSFunctionPrototype, &g_JSArrayPrototype, &g_JSObjectConstructor,
        &g_JSFunctionConstructor, &g_JSArrayConstructor, &g_JSBuiltinsObject, &g_JSStringPrototype,
        &g_JSNumberPrototype, &g_JSBooleanPrototype, &g_JSDatePrototype, &g_JSRegExpPrototype,
    };
    for (ZUObjectBase** reference : references) {
        *reference = nullptr;
        // The root is the variable's address, not the object in it, so an object stored here later
        // is covered without another call.
        ObjectGC_AddRoot(reference);
    }
    // Taken by reference, so that &prototype is the array slot and not a loop copy.
    for (ZUObjectBase*& prototype : g_JSErrorPrototypes) {
        prototype = nullptr;
        ObjectGC_AddRoot(&prototype);
    }
}
