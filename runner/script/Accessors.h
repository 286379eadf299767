// Reading and writing through accessor properties: the holder's getter or setter runs as a
// script function (in the interpreter), a native routine, or a built-in variable's routine.
#pragma once
#include "core/DynValue.h"

struct ZUObjectBase;

// Calls the getter of the holder the accessor value points to, with self; out becomes its
// result, or undefined when the getter slot is unset. Nothing happens for any other value.
void JS_AccessorGet(ZUObjectBase* self, DynValue* out, const DynValue* accessor);
// Calls the setter with the one value; nothing is called when the setter slot is unset.
void JS_AccessorSet(ZUObjectBase* self, const DynValue* value, const DynValue* accessor);

// The same for a holder found in a scope of the scope chain (the scope is self).
void JS_AccessorGetHolder(ZUObjectBase* holder, ZUObjectBase* scope, DynValue* result);
void JS_AccessorSetHolder(ZUObjectBase* holder, ZUObjectBase* scope, const DynValue* value);
