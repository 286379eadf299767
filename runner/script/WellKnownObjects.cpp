#include "script/WellKnownObjects.h"

#include "core/ObjectBase.h"

ZUObjectBase* g_JSObjectPrototype = nullptr;
ZUObjectBase* g_JSFunctionPrototype = nullptr;

const char* const kJSErrorClassNames[JS_ERROR_CLASS_COUNT] = {
    "Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError",
};
ZUObjectBase* g_JSErrorPrototypes[JS_ERROR_CLASS_COUNT] = {};

ZUObjectBase* JS_GlobalScopeObject() { return g_pGlobalObject; }
