// How a built-in constructor and its prototype are put together: the prototype is an ordinary
// object of its own class whose methods are native functions, the constructor keeps the
// prototype in slot 0, the prototype names the constructor, and the global object holds the
// constructor under the class name.
#pragma once
#include <cstdint>
#include "script/ScriptObject.h"

struct ZUObjectBase;

// Attributes of built-in methods: writable and configurable, not enumerable.
constexpr uint32_t JS_METHOD_ATTRIBUTES = PROP_WRITABLE | PROP_CONFIGURABLE;

// A new ordinary object of the class whose prototype is the Object prototype (as it stands).
ZUObjectBase* JS_NewPrototypeObject(const char* cls);
// Stores a native function of the routine and "length" as the object's property.
void JS_AddNativeMethod(ZUObjectBase* object, const char* name, JSNativeRoutine routine, int32_t length,
                        uint32_t attributes = JS_METHOD_ATTRIBUTES);
// A native function object called through callRoutine and constructed through constructRoutine.
ZUObjectBase* JS_NewNativeConstructor(JSNativeRoutine callRoutine, JSNativeRoutine constructRoutine, int32_t length);
// Links constructor and prototype (slot 0 with slotAttributes, "constructor" with
// constructorAttributes) and stores the constructor on the global object under the name with
// attributes 0.
void JS_PublishConstructor(const char* globalName, ZUObjectBase* constructor, ZUObjectBase* prototype,
                           uint32_t slotAttributes, uint32_t constructorAttributes);
