/*
 * Turns script arguments into time values and wraps them in Date objects. The constructor picks
 * the time by argument count, and JS_MakeDate stores it as given under "[[PrimitiveValue]]".
 * Calling Date as a function goes through the same constructor and then converts the temporary
 * object to text. Date.UTC shares the field reading with the constructor, and Date.parse shares
 * the text reading, but both return a plain number.
 */
#include <cmath>
#include <ctime>

#include "core/Builtins.h"
#include "core/ObjectBase.h"
#include "script/Conversions.h"
#include "script/DateArithmetic.h"
#include "script/DateObjects.h"
#include "script/ObjectCreation.h"
#include "script/ScriptObject.h"

ZUObjectBase* g_JSDatePrototype = nullptr;

void JS_MakeDate(DynValue* out, double time) {
    JS_NewObject(out);
    ZUObjectBase* date = JS_ObjectOf(out);
    JS_SetStandardEntries(date, g_JSDatePrototype, "Date");
    date->SetRealProperty("[[PrimitiveValue]]", time, 0);
}

double JS_DateFromFields(int32_t argc, DynValue* args) {
    // year, month, date, hours, minutes, seconds, ms
    double field[7] = {0, 0, 1, 0, 0, 0, 0};
    // Absent fields keep their defaults, so (2020, 1) means 1 February 2020; arguments past the
    // seventh are ignored.
    for (int32_t i = 0; i < argc && i < 7; ++i) field[i] = Arg_GetReal(args, i);
    // Years 0 to 99 are years of the twentieth century.
    const double wholeYear = std::trunc(field[0]);
    // 99.5 truncates to 99 and becomes 1999. A NaN year is left alone, so MakeDay turns the whole
    // date into NaN.
    if (!std::isnan(field[0]) && wholeYear >= 0.0 && wholeYear <= 99.0) field[0] = 1900.0 + wholeYear;
    const double day = MakeDay(field[0], field[1], field[2]);
    const double time = MakeTime(field[3], field[4], field[5], field[6]);
    return TimeClip(MakeDate(day, time));
}

double JS_DateNowValue() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

void JS_ConstructDate(DynValue* out, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    double time;
    if (argc <= 0) {
        time = JS_DateNowValue();
    } else if (argc == 1) {
        time = args[0].Kind() == VALUE_STRING ? JS_DateParseText(DynValue_GetText(&args[0])) : Arg_GetReal(args, 0);
    } else {
        time = JS_DateFromFields(argc, args);
    }
    JS_MakeDate(out, time);
}

void JS_DateCalled(DynValue* result, ZUObjectBase* self, ZUObjectBase* other, int32_t argc, DynValue* args) {
    DynValue date = JS_Unset();
    JS_ConstructDate(&date, self, other, argc, args);
    JS_SetUnset(result);
    JS_ToString(result, &date);
}

void JS_DateNow(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t, DynValue*) {
    DynValue_SetReal(result, JS_DateNowValue());
}

void JS_DateUTC(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    DynValue_SetReal(result, JS_DateFromFields(argc, args));
}

void JS_DateParse(DynValue* result, ZUObjectBase*, ZUObjectBase*, int32_t argc, DynValue* args) {
    if (argc < 1) {
        // The first character is no digit, so every field keeps its default and the result is 0.
        DynValue_SetReal(result, JS_DateParseText("undefined"));
        return;
    }
    DynValue text = JS_Unset();
    // When the conversion does not finish, result is left unwritten.
    if (JS_ToString(&text, &args[0]) != JS_STATUS_DONE) {
        DynValue_Free(&text);
        return;
    }
    DynValue_SetReal(result, JS_DateParseText(DynValue_GetText(&text)));
    DynValue_Free(&text);
}
