#pragma once
// The object model's start-up: JS_Init builds every built-in object of the model once per load
// of a data file whose header asks for it, in a fixed order, one routine per family. Each
// routine builds its objects and sets its references.
#include <cstdint>

struct ZUObjectBase;
struct DynValue;

void JS_Init();

void JS_InitFunctionPrototype();
void JS_InitGlobalObject();
void JS_InitObject();
void JS_InitArray();
void JS_InitString();
void JS_InitMath();
void JS_InitBoolean();
void JS_InitErrors();
void JS_InitNumber();
void JS_InitDate();
void JS_InitRegExp();
void JS_InitJSON();

// The global object's parseInt and parseFloat (native routines).
void JS_ParseInt(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_ParseFloat(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// The routine behind every member the model names but does not implement: raises the
// ReferenceError "unimplemented function".
void JS_Unimplemented(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
