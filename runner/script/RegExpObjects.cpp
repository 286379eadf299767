#include "script/RegExpObjects.h"

#include <initializer_list>

#include "script/ConstructorWiring.h"
#include "script/ObjectModelInit.h"

ZUObjectBase* g_JSRegExpPrototype = nullptr;

void JS_InitRegExp() {
    ZUObjectBase* prototype = JS_NewPrototypeObject("RegExp");
    for (const char* name : {"toString", "exec", "test"}) JS_AddMethod(prototype, name, JS_Unimplemented, 0);
    ZUObjectBase* constructor = JS_NewNativeConstructor(JS_Unimplemented, JS_Unimplemented, 0);
    JS_PublishConstructor("RegExp", constructor, prototype, JS_METHOD_ATTRIBUTES, 0);
    g_JSRegExpPrototype = prototype;
}
