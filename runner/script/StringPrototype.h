// The methods of String.prototype (native routines). Positions count UTF-16 units where the
// standard counts them, except in concat, localeCompare, replace and split, which work on the
// UTF-8 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/DynValue.h"

struct ZUObjectBase;

void JS_StringToString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringCharAt(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringCharCodeAt(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringConcat(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringLastIndexOf(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringLocaleCompare(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringReplace(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringSlice(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringSplit(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringSubstring(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringToLowerCase(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringToUpperCase(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_StringTrim(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// The replacement text of a template: "$$" is "$", "$&" the match, "$`" the text before it and
// "$'" the text after it; any other "$" stays as it is. Built whole, however long.
std::string JS_ExpandReplaceTemplate(const std::string& replacement, const std::string& text, size_t matchAt,
                                     size_t matchLength);
// The texts split makes of self's text (split's own arguments: separator and limit), on UTF-8
// bytes; false when a conversion fails (TypeError "NoMessage" thrown, or an exception already
// pending).
bool JS_StringSplitElements(ZUObjectBase* self, int32_t argc, DynValue* args, std::vector<std::string>* elements);
