/*
 * Registers RegExp with the object model as a set of stubs that share one routine, and publishes
 * the prototype pointer only after the global name is bound.
 */
#include "script/RegExpObjects.h"

#include <initializer_list>

#include "script/BuiltinSupport.h"
#include "script/ObjectModelInit.h"

ZUObjectBase* g_JSRegExpPrototype = nullptr;

void JS_InitRegExp() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("RegExp");
    for (const char* name : {"toString", "exec", "test"}) JS_AddMethod(prototype, name, JS_Unimplemented, 0);
    JS_BindGlobal("RegExp", JS_MakeConstructor(JS_Unimplemented, JS_Unimplemented, 0, prototype, JS_METHOD_ATTRIBUTES, 0));
    g_JSRegExpPrototype = prototype;
}
