// How a built-in constructor and its prototype are put together: the prototype is an ordinary
// object of its own class whose methods are native functions, the constructor keeps the
// prototype in slot 0, the prototype names the constructor, and the global object holds the
// constructor under the class name.
#pragma once
#include <cstdint>
#include "script/ModelBuilding.h"
#include "script/ScriptObject.h"

struct ZUObjectBase;

// A native function object called through callRoutine and constructed through constructRoutine.
ZUObjectBase* JS_NewNativeConstructor(JSNativeRoutine callRoutine, JSNativeRoutine constructRoutine, int32_t length);
// Links constructor and prototype (slot 0 with slotAttributes, "constructor" with
// constructorAttributes) and stores the constructor on the global object under the name with
// attributes 0.
void JS_PublishConstructor(const char* globalName, ZUObjectBase* constructor, ZUObjectBase* prototype,
                           uint32_t slotAttributes, uint32_t constructorAttributes);
