// Ordinary objects, the object built-ins of compiled scripts, accessors over built-in
// variables and the resource object.
#pragma once
#include <cstdint>
#include "core/DynValue.h"
#include "script/ScriptObject.h"

struct ZUObjectBase;

// out: a new ordinary object ("[[Prototype]]" the Object prototype, "[[Class]]" "Object",
// extensible, with the ordinary property routines). As [[Construct]] it ignores the rest.
void JS_NewObject(DynValue* out, ZUObjectBase* function = nullptr, ZUObjectBase* other = nullptr, int32_t argc = 0,
                  DynValue* args = nullptr);

// Built-ins of compiled scripts (result, self, other, count, arguments):
// @@NewObject@@: an ordinary object with the (name, value) pairs of the arguments.
void JS_NewObjectLiteral(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@NewProperty@@ (setter, getter): an accessor value over a new holder.
void JS_NewProperty(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@This@@: self.
void JS_This(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@GlobalScope@@: the global scope object.
void JS_GlobalScope(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// @@delete@@: releases the argument in place; the result is undefined.
void JS_DeleteValue(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// A new accessor holder over a built-in variable's getter and setter (either may be null).
ZUObjectBase* JS_MakeAccessor(void* getter, void* setter);
// A new accessor holder over two native routines, each wrapped as a function object with
// "length" 0 that cannot be constructed (the "length" of arrays).
ZUObjectBase* JS_MakeAccessorHolder(JSNativeRoutine getter, JSNativeRoutine setter);
// The holder of the built-in variable of that registry index, or null.
ZUObjectBase* JS_MakeBuiltinVariableAccessor(int32_t variableIndex);

// Whether the name is one of the global built-in variable names (which belong to the game as
// a whole, not to instances).
bool Variable_IsBuiltinName(const char* name);

// One kind of resource as the resource object lists them.
struct JSResourceKind {
    int32_t (*count)();
    bool (*exists)(int32_t index);
    const char* (*name)(int32_t index);
};
// The resource kinds, in the order their names are added (a later kind's name wins). The
// start-up installs them.
extern const JSResourceKind* g_JSResourceKinds;
extern int32_t g_JSResourceKindCount;
// Sets the global object's "resource": an object with a property per existing resource, named
// by the resource and holding its index.
void JS_CreateResourceObject();
