// The Object constructor and its functions, and the Object prototype's toLocaleString (the
// prototype's other members rest on property access, ObjectPrototypeRoutines.h). Every routine
// has the native-routine shape; the constructor's functions take the object as the first
// argument and raise TypeError "NoMessage" when it is not one.
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// Object called as a function and new Object.
void JS_ObjectCalled(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectConstruct(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

void JS_ObjectToLocaleString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

void JS_ObjectGetPrototypeOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectGetOwnPropertyDescriptor(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                                       DynValue* args);
void JS_ObjectGetOwnPropertyNames(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                                  DynValue* args);
void JS_ObjectCreate(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectDefineProperty(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectDefineProperties(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                               DynValue* args);
void JS_ObjectSeal(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectFreeze(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectPreventExtensions(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc,
                                DynValue* args);
void JS_ObjectIsSealed(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectIsFrozen(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectIsExtensible(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ObjectKeys(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
