// Conversions of values by the object model's rules: to primitives, booleans, numbers, texts,
// objects and integers, the typeof classification, and the global isNaN and isFinite.
// Status results: 0 done, 1 not convertible (the caller decides what to throw), 2 an exception
// is pending. Values of the integer kinds convert as the real of their value.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "core/WhiteSpace.h"

struct ZUObjectBase;

// Hints are value kinds: a string asks for toString first; a real, int32 or int64 for valueOf
// first; any other kind is no hint (Date objects then take the string order).
constexpr uint32_t JS_HINT_STRING = VALUE_STRING;
constexpr uint32_t JS_HINT_NUMBER = VALUE_REAL;
constexpr uint32_t JS_HINT_NONE = VALUE_UNDEFINED;

// out (freed first) becomes the primitive: a primitive is copied, an object's [[DefaultValue]]
// is taken; status 1 also for a kind that has no primitive (with a run-time error).
int32_t F_JS_ToPrimitive(DynValue* out, const DynValue* value, uint32_t hint);
// toString / valueOf in the hint's order; 0 a primitive found, 1 none, 2 exception pending.
int32_t JS_Object_DefaultValue(ZUObjectBase* object, DynValue* out, uint32_t hint);

bool JS_ToBoolean(const DynValue* value);
// out becomes a real (the value's number); any kind without a number leaves out untouched.
int32_t JS_ToNumber(DynValue* out, const DynValue* value);
// out: the value's text. out is treated as empty on entry (overwritten, not freed).
int32_t JS_ToString(DynValue* out, const DynValue* value);
// The checking form: only an object is accepted (copied into out); 1 for everything else.
int32_t F_JS_ToObject(DynValue* out, const DynValue* value);
// Wraps numbers, strings and bools in their objects; copies an object; 1 for undefined and
// null.
int32_t JS_ToObject(DynValue* out, const DynValue* value);
// The same as a native routine on the first argument.
void JS_ToObjectBuiltin(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// A value whose ToNumber fails counts as NaN here and in isNaN / isFinite.
double JS_ToInteger(const DynValue* value);
int32_t JS_ToInt32(DynValue* out, const DynValue* value);
int32_t JS_ToUint32(DynValue* out, const DynValue* value);

// The number of a value as ToNumber gives it, NaN when that fails (the status is dropped).
double JS_NumberOrNaN(const DynValue* value);

// The core's conversions of objects: ToNumber (NaN when it fails) and the text form that
// DynValue_AppendText appends (ToString; nothing when it fails).
double JS_ObjectToNumber(ZUObjectBase* object);
void JS_AppendObjectText(TextBuffer* buffer, ZUObjectBase* object, uint32_t passBase, uint32_t counter);

// Native routines of the global object.
void JS_GlobalIsNaN(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_GlobalIsFinite(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// typeof of compiled scripts.
void JS_TypeOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
