// The small steps every built-in family of the object model is assembled from: prototype
// objects, methods stored on them, and the links between a constructor, its prototype and the
// global object.
#pragma once
#include <cstdint>
#include "script/ScriptObject.h"

// Methods are stored writable and configurable, not enumerable.
constexpr uint32_t JS_METHOD_ATTRIBUTES = PROP_WRITABLE | PROP_CONFIGURABLE;

// A new ordinary object (JS_NewObject) of the class, extensible, whose prototype is the Object
// prototype as it stands (none before the Object prototype exists).
ZUObjectBase* JS_NewPrototypeObject(const char* cls);
// Stores a native function object of the routine, with its "length", as the named property.
void JS_AddMethod(ZUObjectBase* target, const char* name, JSNativeRoutine routine, int32_t length,
                  uint32_t attributes = JS_METHOD_ATTRIBUTES);
// The constructor's slot 0 holds the prototype and the prototype's "constructor" names the
// constructor.
void JS_LinkPrototype(ZUObjectBase* constructor, ZUObjectBase* prototype, uint32_t constructorAttributes,
                      uint32_t slotAttributes);
// JS_LinkPrototype, and the global object (when there is one) names the constructor,
// attributes 0.
void JS_LinkConstructor(ZUObjectBase* constructor, ZUObjectBase* prototype, const char* globalName,
                        uint32_t constructorAttributes, uint32_t slotAttributes);
// Sets or clears "[[Extensible]]" (also on an object that takes no new properties).
void JS_SetExtensible(ZUObjectBase* object, bool extensible);
