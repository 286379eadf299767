// Property operations of script objects: own and inherited lookup, whether a property may be
// written, definition with attributes, deletion and value comparison. A property is a value
// whose flags word holds its attributes; an accessor property is an object value pointing to
// an accessor holder. Names are NUL-terminated UTF-8 texts.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// Runs the object's [[GetOwnProperty]] (its own entry or the nearest inherited one) with the
// object; out unset when there is no such routine or no such property.
void JS_GetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name);
// The ordinary [[GetOwnProperty]]: the property-list entry, else the variable slot; an
// accessor yields its getter's result (undefined without a getter), never the holder.
void JS_GetOwnPropertyOrdinary(ZUObjectBase* object, DynValue* out, const char* name);
// The property as it is stored: for an object whose [[GetOwnProperty]] is the ordinary one,
// the entry or slot itself (an accessor stays an accessor value, no getter runs); for any
// other object its own routine's answer.
void JS_GetOwnPropertyStored(ZUObjectBase* object, DynValue* out, const char* name);
// [[Get]] along "[[Prototype]]"; out unset when absent. An own undefined value stops the walk.
void JS_GetProperty(ZUObjectBase* object, DynValue* out, const char* name);
// JS_GetProperty, then the getter's result when it found an accessor value.
void JS_GetValue(ZUObjectBase* object, DynValue* out, const char* name);

bool JS_CanPut(ZUObjectBase* object, const char* name);

// Through the object's [[DefineOwnProperty]] (own or inherited), else the ordinary one.
int32_t JS_DefineProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag);
// The ordinary [[DefineOwnProperty]]: desc's flags are the wanted attributes, an unset desc
// is a descriptor with neither value nor accessors. JS_DEFINE_DONE, JS_DEFINE_REFUSED, or
// JS_DEFINE_THROW when refused with the throw flag set (no exception is raised).
int32_t JS_DefineOwnProperty(ZUObjectBase* object, const char* name, const DynValue* desc, bool throwFlag);

// The ordinary [[Delete]]; out becomes a bool. A strict delete of a non-configurable property
// throws a TypeError.
void JS_Delete(ZUObjectBase* object, DynValue* out, const char* name, bool strict);

bool JS_SameValue(const DynValue* x, const DynValue* y);
