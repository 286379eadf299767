// Conversion between JSON text and the script values, maps and lists, with json-c as the
// parser and printer. A map or list inside another structure is a real marked as its handle;
// decoding makes such marked structures, encoding follows the marks.
#pragma once
#include <cstdint>

#include "core/DynValue.h"

struct json_object;

// How deep arrays and objects may nest in a parsed text (json_decode's "default" wrapper
// aside); deeper texts are refused as parse errors.
constexpr int JSON_NESTING_LIMIT = 1000;

// A parsed scalar as a script value: null gives undefined, a boolean the real 1 or 0, an
// integer or double the real, a string a new string. Objects and arrays leave the result as
// it was.
void JSON_ToValue(json_object* json, DynValue* result);

// A script value as a new json-c value that the caller releases with json_object_put. A real
// marked as a map or list handle becomes an object or array of the structure's contents (null
// when the mark names no live structure, or one already being converted further up: a
// structure that contains itself gets null at the repeat); a real a double; a string a
// string; an array one flat array of its rows' elements; a pointer its "%p" text; undefined an
// empty object; any other kind null. Nesting of any depth is converted without deep recursion:
// subtrees taller than a few hundred levels come back already printed in json-c's plain form.
json_object* JSON_FromValue(const DynValue* value);

// Replaces the text in the slot (null or a memory-manager block) with the map's JSON text in
// json-c's plain form; nothing happens when the handle names no map.
void JSON_MapToText(int32_t handle, char** text);

// Parses the text, whose top level must be an object. With a negative handle its members go
// into a new map and the result is that map's handle; otherwise they are added to the
// existing map (keys it has already keep their values) and the result is -1. A text that
// does not parse gives -1 and makes or changes nothing.
int32_t JSON_TextToMap(const char* text, int32_t handle);
