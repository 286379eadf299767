// Reading the ISO date-time form with a numeric zone offset. Each field has a fixed number
// of digits and its separator before it; the reading stops at the first character that does
// not fit, so a field cut short is not taken, and a trailing "Z" simply ends the reading.
#include <cmath>

#include "script/DateArithmetic.h"
#include "script/DateObjects.h"

namespace {
namespace KW_LOCAL {

struct TextCursor {
    const char* p;

    bool Take(char c) {
        if (*p != c) return false;
        ++p;
        return true;
    }
    // Reads exactly n decimal digits; on failure nothing is consumed.
    bool Digits(int n, double* out) {
        double value = 0.0;
        for (int i = 0; i < n; ++i) {
            if (p[i] < '0' || p[i] > '9') return false;
            value = value * 10.0 + (p[i] - '0');
        }
        p += n;
        *out = value;
        return true;
    }
    // A separator followed by n digits, both or neither.
    bool Field(char separator, int n, double* out) {
        const char* start = p;
        if (Take(separator) && Digits(n, out)) return true;
        p = start;
        return false;
    }
};

}  // namespace KW_LOCAL
}  // namespace

double JS_DateParseText(const char* text) {
    double year = 1970, month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, ms = 0;
    double sign = 1, offsetHours = 0, offsetMinutes = 0;
    KW_LOCAL::TextCursor in{text ? text : ""};
    // Each step needs the previous one; the first failure ends the reading.
    [&] {
        if (!in.Digits(4, &year) || !in.Field('-', 2, &month) || !in.Field('-', 2, &day)) return;
        if (!in.Field('T', 2, &hours) || !in.Field(':', 2, &minutes) || !in.Field(':', 2, &seconds)) return;
        if (!in.Field('.', 3, &ms)) return;
        double hoursRead = 0;
        if (in.Field('+', 2, &hoursRead)) {
            sign = 1;
        } else if (in.Field('-', 2, &hoursRead)) {
            sign = -1;
        } else {
            return;
        }
        offsetHours = hoursRead;
        in.Field(':', 2, &offsetMinutes);
    }();
    const double date = MakeDate(MakeDay(year, month - 1, day), MakeTime(hours, minutes, seconds, ms));
    if (std::isnan(date)) return kJSNaNTime;
    return date - sign * MakeTime(offsetHours, offsetMinutes, 0, 0);
}
