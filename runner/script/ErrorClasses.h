// The seven error classes: their prototypes (which the engine's own throws take as well), their
// constructors, and the shared text form of an error object.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "script/ScriptObject.h"

struct ZUObjectBase;

// JS_InitErrors (ObjectModelInit.h) builds Error, EvalError, RangeError, ReferenceError,
// SyntaxError, TypeError and URIError in that order and binds each on the global object.
// One class: its prototype (stored into *prototypeSlot before anything else is made, and
// inheriting from parent) and its constructor, which makes a new error object whether it is
// called or constructed. Answers the constructor.
ZUObjectBase* JS_InitErrorClass(const char* name, JSNativeRoutine routine, ZUObjectBase** prototypeSlot,
                                ZUObjectBase* parent);
// toString of the error prototypes: "name: message", or the one of them that is not empty.
void JS_ErrorToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
