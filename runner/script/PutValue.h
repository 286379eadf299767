// Property assignment of the object model (the standard's [[Put]]), as the interpreter's store
// into a property and the Array methods use it.
#pragma once
#include "core/DynValue.h"

struct ZUObjectBase;

// Stores the value as the object's property. A property that may not be written is left alone
// (TypeError "NoMessage" with the throw flag); an existing own data property keeps its
// attributes; an inherited accessor's setter is called; otherwise the property is defined
// enumerable, configurable and writable. Reading the own property never calls a getter.
void JS_PutValue(ZUObjectBase* object, const DynValue* value, const char* name, bool throwFlag);
