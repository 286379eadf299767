// Date objects: ordinary objects of class "Date" whose "[[PrimitiveValue]]" is a time value
// (DateArithmetic.h), the Date constructor with "now", "UTC" and "parse", and the prototype,
// whose only working member is "toISOString".
#pragma once
#include <cstdint>
#include "core/DynValue.h"

struct ZUObjectBase;

// The Date prototype; the start-up of the object model makes it (null before).
extern ZUObjectBase* g_JSDatePrototype;

// out: a new Date object holding the time value.
void JS_MakeDate(DynValue* out, double time);

// The time value of an ISO date-time text ("2020-01-02T03:04:05.006+01:00"), read as far as
// it matches: fields not read keep their defaults (1970-01-01, midnight, offset +00:00).
double JS_DateParseText(const char* text);
// The time value of arguments (year, month[, date, hours, minutes, seconds, ms]) as Date.UTC
// reads them, clipped.
double JS_DateFromFields(int32_t argc, DynValue* args);
// The current time in whole seconds, as milliseconds.
double JS_DateNowValue();

// [[Construct]] of Date: no argument the current time, one a text to parse or a time value,
// more the fields of a date. The forms of none and one argument are not clipped.
void JS_ConstructDate(DynValue* out, ZUObjectBase* function, ZUObjectBase* other, int32_t argc, DynValue* args);
// Date called as a function: the text of a Date made from the arguments.
void JS_DateCalled(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
// Date.now, Date.UTC and Date.parse.
void JS_DateNow(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_DateUTC(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
void JS_DateParse(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);

// Date.prototype.toISOString: self's own "[[PrimitiveValue]]" as "YYYY-MM-DDTHH:MM:SS.mmmZ";
// RangeError "NoMessage" when self has none, or it is not a valid time.
void JS_DateToISOString(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args);
