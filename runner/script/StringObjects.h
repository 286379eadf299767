// String objects, the String constructor and String.prototype. Script strings are UTF-8
// texts; a String object also keeps a UTF-16 copy, whose units are the indexes and "length"
// scripts see. JS_InitString (ObjectModelInit.h) builds the constructor and the prototype;
// JS_ConstructString (WrapperObjects.h) makes the objects.
#pragma once
#include <cstdint>
#include <string>
#include "core/DynValue.h"

struct ZUObjectBase;

// The prototype of String objects (null until the String built-ins are made).
extern ZUObjectBase* g_JSStringPrototype;

// [[GetOwnProperty]] of String objects: own properties first, then a decimal index below the
// length reads as the one-unit string there (enumerable, read-only).
void JS_StringGetOwnProperty(ZUObjectBase* object, DynValue* out, const char* name);
// String called as a function: ToString of the first argument, "" without one.
void JS_StringCall(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// String.fromCharCode: the UTF-8 text of the UTF-16 units given as arguments.
void JS_StringFromCharCode(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// The UTF-8 text of one UTF-16 unit as charAt gives it: "" for 0, a surrogate encoded alone.
std::string JS_UnitText(uint32_t unit);

// Self's text for a String method; false with TypeError "NoMessage" thrown (or an exception
// already pending) when self does not convert.
bool JS_StringSelfText(ZUObjectBase* self, std::string* text);
// An argument's text; false like JS_StringSelfText when it does not convert.
bool JS_StringArgumentText(int32_t argc, const DynValue* args, int32_t i, std::string* text);
