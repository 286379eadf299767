// The prototypes every object the model makes takes its "[[Prototype]]" from. The start-up of
// the object model sets them; before that they are null and an object made then gets a null
// "[[Prototype]]" for them.
#pragma once
#include <cstdint>

struct ZUObjectBase;

extern ZUObjectBase* g_JSObjectPrototype;
extern ZUObjectBase* g_JSFunctionPrototype;
extern ZUObjectBase* g_JSArrayPrototype;
// The constructors the start-up makes, and the object that holds the engine's library (built-in
// functions, constants and variables) at the end of the scope chain.
extern ZUObjectBase* g_JSObjectConstructor;
extern ZUObjectBase* g_JSFunctionConstructor;
extern ZUObjectBase* g_JSArrayConstructor;
extern ZUObjectBase* g_JSBuiltinsObject;

// The seven error classes, in this order.
enum JSErrorClass : int32_t {
    JS_ERROR, JS_EVAL_ERROR, JS_RANGE_ERROR, JS_REFERENCE_ERROR, JS_SYNTAX_ERROR, JS_TYPE_ERROR, JS_URI_ERROR,
    JS_ERROR_CLASS_COUNT
};
extern const char* const kJSErrorClassNames[JS_ERROR_CLASS_COUNT];
extern ZUObjectBase* g_JSErrorPrototypes[JS_ERROR_CLASS_COUNT];

// Empties every reference above (the error prototypes too) and makes each one a root of the
// collection: what they name stays alive even when no script object refers to it any more (a
// constructor whose prototype slot a script overwrote). Each load of a game starts from here,
// so a restart builds its model afresh instead of reaching the last run's objects.
void JS_ResetModelReferences();

// The object scripts reach as the global scope (the default this of apply and call): the
// global object.
ZUObjectBase* JS_GlobalScopeObject();
