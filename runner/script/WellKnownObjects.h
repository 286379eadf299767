// The prototypes every object the model makes takes its "[[Prototype]]" from. The start-up of
// the object model sets them; before that they are null and an object made then gets a null
// "[[Prototype]]" for them.
#pragma once
#include <cstdint>

struct ZUObjectBase;

extern ZUObjectBase* g_JSObjectPrototype;
extern ZUObjectBase* g_JSFunctionPrototype;

// The seven error classes, in this order.
enum JSErrorClass : int32_t {
    JS_ERROR, JS_EVAL_ERROR, JS_RANGE_ERROR, JS_REFERENCE_ERROR, JS_SYNTAX_ERROR, JS_TYPE_ERROR, JS_URI_ERROR,
    JS_ERROR_CLASS_COUNT
};
extern const char* const kJSErrorClassNames[JS_ERROR_CLASS_COUNT];
extern ZUObjectBase* g_JSErrorPrototypes[JS_ERROR_CLASS_COUNT];

// The object scripts reach as the global scope (the default this of apply and call): the
// global object.
ZUObjectBase* JS_GlobalScopeObject();
