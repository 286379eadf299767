// The date built-ins: making, checking, stepping, reading, comparing and formatting dates.
#include <algorithm>
#include <climits>
#include <cmath>
#include <ctime>

#include <locale.h>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "interaction/Dates.h"
#include "interaction/MiscHandlers.h"

// Holds a date as a real count of days whose fraction is the time of day in UTC. Reading goes
// through Date_ToSeconds and Date_BreakDown to a calendar record; making and stepping fill a
// record, turn it into seconds with ToSeconds and return through Date_FromSeconds. Spans,
// comparisons and the splitting into date and time work on the real directly, with no range check.
// The flag below is the one shared setting: it picks local time or UTC when a date is made from
// calendar fields or read, while stepping stays in UTC.
bool g_DateLocalTime = true;

namespace {
namespace KW_LOCAL {

// The day number of 1970-01-01 when day 0 is 1899-12-30.
constexpr double kUnixEpochDate = 25569.0;
constexpr double kSecondsPerDay = 86400.0;
// 3000-12-31 23:59:59 UTC: the last second a date is read for.
constexpr int64_t kLastSecond = 32535215999LL;

// 2024 and 2000 are leap years; 1900 and 2100 are not.
bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Gives 0 for a month outside 1 to 12, before the table is indexed.
int DaysInMonth(int year, int month /* 1-12 */) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool ValidDate(int year, int month, int day) {
    return year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool ValidTime(int hour, int minute, int second) {
    // The casts turn a negative number into a huge one, so a single comparison checks both ends:
    // -1 becomes 4294967295. A leap second, 60, is refused.
    return static_cast<unsigned>(hour) < 24 && static_cast<unsigned>(minute) < 60 && static_cast<unsigned>(second) < 60;
}

// Seconds from the start of the year to the given moment (month 1-12), 0 for a negative year.
int32_t SecondsOfYear(int year, int month, int day, int hour, int minute, int second) {
    if (year < 0) return 0;
    int32_t days = 0;
    // Adds the full months before this one. For 1 March 2024 at midnight that is 31 + 29 = 60
    // days, which gives 5184000 seconds.
    for (int m = 1; m < month && m <= 12; ++m) days += DaysInMonth(year, m);
    return (((days + day - 1) * 24 + hour) * 60 + minute) * 60 + second;
}

// A calendar record back to seconds; false when the conversion refuses it. The system's
// conversions go on past the last second a date is read for; a moment after it is refused here,
// so that no date is made that every getter would refuse.
bool ToSeconds(struct tm* record, bool local, int64_t* seconds) {
    record->tm_wday = -1;  // left alone by a failed conversion
    // Both conversions also carry overflowing fields inside the record, so 32 January becomes 1
    // February. SetCalendarDate relies on this when it looks at the year afterwards.
    const std::time_t t = local ? std::mktime(record) : timegm(record);
    // A return of -1 is also the valid second before 1970, so failure is read from the weekday,
    // which a successful conversion sets to 0 to 6.
    if (record->tm_wday == -1 || static_cast<int64_t>(t) > kLastSecond) return false;
    *seconds = static_cast<int64_t>(t);
    return true;
}

// On false the record may be unfilled, so callers must not read it.
bool ReadDate(DynValue* args, int p, struct tm* out) {
    int64_t seconds = 0;
    return Date_ToSeconds(Arg_GetReal(args, p), &seconds) && Date_BreakDown(seconds, g_DateLocalTime, out);
}

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

// Makes a date of the calendar record, or ends the game when the record lies outside what the
// getters read: before 1970-01-01 00:00 UTC or after 3000-12-31 23:59:59 UTC, making one
// would only hand the game a value every getter refuses. The conversion here would give a
// moment before 1970 its negative seconds rather than refuse it, so that refusal looks at the
// year the conversion lands on (overflowing fields carried, counted in 64 bits: a carried year
// can pass the largest int) and at the seconds.
void SetCalendarDate(DynValue* result, struct tm* record, bool local) {
    int64_t seconds = 0;
    // Set first, so -1 is what remains when the date is refused.
    DynValue_SetReal(result, -1.0);
    // ToSeconds has to run first, because it carries the year that is tested next. Both tests are
    // needed: at UTC-5, 1969-12-31 20:00 is second 3600 and only its year refuses it, while at
    // UTC+1, 1970-01-01 00:00 is second -3600 and only its sign does.
    if (!ToSeconds(record, local, &seconds) || static_cast<int64_t>(record->tm_year) + 1900 < 1970 || seconds < 0) {
        Runtime_Error("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    DynValue_SetReal(result, Date_FromSeconds(seconds));
}

// Leaves the field as it was when the value does not fit.
bool FitsField(int64_t value, int* field) {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    *field = static_cast<int>(value);
    return true;
}

// A calendar record of the given fields (month 1-12), the daylight-saving flag left to the system.
struct tm Record(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    struct tm record = {};
    // The record counts years from 1900 and months from 0. The subtraction is done in 64 bits and
    // then clamped, so a year near the smallest int cannot wrap round to a large positive one.
    record.tm_year = static_cast<int>(std::clamp<int64_t>(year - 1900, INT32_MIN, INT32_MAX));
    record.tm_mon = static_cast<int>(std::clamp<int64_t>(month - 1, INT32_MIN, INT32_MAX));
    record.tm_mday = static_cast<int>(day);
    record.tm_hour = static_cast<int>(hour);
    record.tm_min = static_cast<int>(minute);
    record.tm_sec = static_cast<int>(second);
    record.tm_isdst = -1;
    return record;
}

// NaN is neither above nor below zero, so it gives 0 and a comparison involving it reads as equal.
int Sign(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

// The user's own locale for formatting, made once; the process locale is never touched.
locale_t UserLocale() {
    static locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
        // Falls back to the C locale when the first one cannot be made.
        return made != static_cast<locale_t>(0) ? made : newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    }();
    return locale;
}

void FormatDate(DynValue* result, DynValue* args, const char* format) {
    struct tm record;
    if (!ReadDate(args, 0, &record)) {
        DynValue_SetString(result, "invalid time");
        return;
    }
    char text[1024];
    // A result of 0 leaves the buffer's contents unspecified, so it is emptied before use.
    if (strftime_l(text, sizeof text, format, &record, UserLocale()) == 0) text[0] = '\0';
    DynValue_SetString(result, text);
}

enum class Unit { Year, Month, Week, Day, Hour, Minute, Second };

void Step(DynValue* result, DynValue* args, Unit unit) {
    DynValue_SetReal(result, -1.0);
    int64_t seconds = 0;
    struct tm record;
    // The record is taken apart and put back in UTC, whatever the time zone setting, so a step of
    // one day is always 86400 seconds, even across a daylight-saving change.
    if (!Date_ToSeconds(Arg_GetReal(args, 0), &seconds) || !Date_BreakDown(seconds, false, &record)) return;
    // Held in 64 bits so that neither the seven-fold week step nor the sum with the field can
    // overflow before FitsField checks it. A negative count steps backwards.
    const int64_t n = Arg_GetInt32(args, 1);
    int* field = nullptr;
    int64_t step = n;
    switch (unit) {
    case Unit::Year: field = &record.tm_year; break;
    // Only the month number moves and the conversion carries the rest: 31 January plus one month
    // is 31 February, which becomes 3 March, or 2 March in a leap year.
    case Unit::Month: field = &record.tm_mon; break;
    case Unit::Week: field = &record.tm_mday, step = 7 * n; break;
    case Unit::Day: field = &record.tm_mday; break;
    case Unit::Hour: field = &record.tm_hour; break;
    case Unit::Minute: field = &record.tm_min; break;
    case Unit::Second: field = &record.tm_sec; break;
    }
    // A field the calendar record cannot hold is a date the conversion refuses.
    if (!FitsField(*field + step, field)) return;
    if (ToSeconds(&record, false, &seconds)) DynValue_SetReal(result, Date_FromSeconds(seconds));
}

// The order matters: Get treats DayOfYear and everything after it as counted from the start of the
// year, with 0 instead of -1 for a refused date.
enum class Field { Year, Month, Week, Day, Hour, Minute, Second, Weekday, DayOfYear, HourOfYear, MinuteOfYear, SecondOfYear };

void Get(DynValue* result, DynValue* args, Field field) {
    const bool ofYear = field >= Field::DayOfYear;
    DynValue_SetReal(result, ofYear ? 0.0 : -1.0);
    struct tm r;
    if (!ReadDate(args, 0, &r)) return;
    const int year = r.tm_year + 1900;
    double value = 0;
    switch (field) {
    case Field::Year: value = year; break;
    case Field::Month: value = r.tm_mon + 1; break;
    // Counts blocks of seven days from 1 January, starting at 0 and ignoring weekdays: 1 to 7
    // January are week 0, 8 January begins week 1.
    case Field::Week: value = r.tm_yday / 7; break;
    case Field::Day: value = r.tm_mday; break;
    case Field::Hour: value = r.tm_hour; break;
    case Field::Minute: value = r.tm_min; break;
    case Field::Second: value = r.tm_sec; break;
    // Sunday is 0 and Saturday 6.
    case Field::Weekday: value = r.tm_wday; break;
    case Field::DayOfYear:
        // The extra day makes the count start at 1: 1 January gives 86400 / 86400 = 1, and 31
        // December of a leap year gives 366.
        value = SecondsOfYear(year, r.tm_mon + 1, r.tm_mday + 1, r.tm_hour, r.tm_min, r.tm_sec) / 86400;
        break;
    // Whole hours already passed, from 0: 2 January at 03:00 gives 27. The minute and second
    // counts below work the same way.
    case Field::HourOfYear: value = SecondsOfYear(year, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min, r.tm_sec) / 3600; break;
    case Field::MinuteOfYear: value = SecondsOfYear(year, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min, r.tm_sec) / 60; break;
    case Field::SecondOfYear: value = SecondsOfYear(year, r.tm_mon + 1, r.tm_mday, r.tm_hour, r.tm_min, r.tm_sec); break;
    }
    DynValue_SetReal(result, value);
}

// The scale is the number of units in one day. The absolute value makes the order of the two dates
// irrelevant.
void Span(DynValue* result, DynValue* args, double scale) {
    DynValue_SetReal(result, std::fabs(Arg_GetReal(args, 0) - Arg_GetReal(args, 1)) * scale);
}

}  // namespace KW_LOCAL
}  // namespace

// The half second keeps rounding in the division from landing just below the whole second, so the
// truncation in Date_ToSeconds gives the same second back.
double Date_FromSeconds(int64_t seconds) { return (static_cast<double>(seconds) + 0.5) / KW_LOCAL::kSecondsPerDay + KW_LOCAL::kUnixEpochDate; }

bool Date_ToSeconds(double date, int64_t* seconds) {
    using namespace KW_LOCAL;
    const double s = (date - kUnixEpochDate) * kSecondsPerDay;
    // NaN, infinities and values far out of range must go before the cast, which is undefined for
    // them. This limit still lets the second after the last one through, so the exact integer test
    // follows.
    if (!std::isfinite(s) || s < 0.0 || s > static_cast<double>(kLastSecond) + 1.0) return false;
    *seconds = static_cast<int64_t>(s);
    return *seconds <= kLastSecond;
}

bool Date_BreakDown(int64_t seconds, bool local, struct tm* out) {
    using namespace KW_LOCAL;
    if (seconds < 0 || seconds > kLastSecond) return false;
    const std::time_t t = static_cast<std::time_t>(seconds);
    // The _r forms fill the caller's record instead of a shared static one.
    return (local ? localtime_r(&t, out) : gmtime_r(&t, out)) != nullptr;
}

bool Date_CurrentTime(struct tm* out) { return Date_BreakDown(KW_LOCAL::Now(), g_DateLocalTime, out); }

// The stored moment does not depend on the time zone setting, which only matters once the date is
// read.
KW_INTERACTION_HANDLER(F_DateCurrentDatetime) { DynValue_SetReal(result, Date_FromSeconds(KW_LOCAL::Now())); }

// A year before 1900 is taken as 1900 (and refused as every year before 1970 is).
KW_INTERACTION_HANDLER(F_DateCreateDatetime) {
    using namespace KW_LOCAL;
    struct tm record = Record(std::max<int64_t>(Arg_GetInt32(args, 0), 1900), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2),
                              Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    SetCalendarDate(result, &record, g_DateLocalTime);
}

KW_INTERACTION_HANDLER(F_DateCreateDate) {
    using namespace KW_LOCAL;
    struct tm record = Record(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), 0, 0, 0);
    SetCalendarDate(result, &record, g_DateLocalTime);
}

// A time alone is the fraction of its day.
KW_INTERACTION_HANDLER(F_DateCreateTime) {
    // Computed in doubles so that large arguments cannot overflow, and without a range check: 6
    // hours give 0.25, 30 hours give 1.25.
    const double seconds = static_cast<double>(Arg_GetInt32(args, 0)) * 3600.0 +
                           static_cast<double>(Arg_GetInt32(args, 1)) * 60.0 + static_cast<double>(Arg_GetInt32(args, 2));
    DynValue_SetReal(result, seconds / KW_LOCAL::kSecondsPerDay);
}

KW_INTERACTION_HANDLER(F_DateValidDatetime) {
    using namespace KW_LOCAL;
    const bool valid = ValidDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) &&
                       ValidTime(Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetInt32(args, 5));
    DynValue_SetReal(result, valid ? 1.0 : 0.0);
}
KW_INTERACTION_HANDLER(F_DateValidDate) {
    DynValue_SetReal(result, KW_LOCAL::ValidDate(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) ? 1.0 : 0.0);
}
KW_INTERACTION_HANDLER(F_DateValidTime) {
    DynValue_SetReal(result, KW_LOCAL::ValidTime(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)) ? 1.0 : 0.0);
}

KW_INTERACTION_HANDLER(F_DateIncYear) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Year); }
KW_INTERACTION_HANDLER(F_DateIncMonth) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Month); }
KW_INTERACTION_HANDLER(F_DateIncWeek) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Week); }
KW_INTERACTION_HANDLER(F_DateIncDay) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Day); }
KW_INTERACTION_HANDLER(F_DateIncHour) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Hour); }
KW_INTERACTION_HANDLER(F_DateIncMinute) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Minute); }
KW_INTERACTION_HANDLER(F_DateIncSecond) { KW_LOCAL::Step(result, args, KW_LOCAL::Unit::Second); }

KW_INTERACTION_HANDLER(F_DateGetYear) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Year); }
KW_INTERACTION_HANDLER(F_DateGetMonth) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Month); }
KW_INTERACTION_HANDLER(F_DateGetWeek) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Week); }
KW_INTERACTION_HANDLER(F_DateGetDay) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Day); }
KW_INTERACTION_HANDLER(F_DateGetHour) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Hour); }
KW_INTERACTION_HANDLER(F_DateGetMinute) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Minute); }
KW_INTERACTION_HANDLER(F_DateGetSecond) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Second); }
KW_INTERACTION_HANDLER(F_DateGetWeekday) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::Weekday); }
KW_INTERACTION_HANDLER(F_DateGetDayOfYear) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::DayOfYear); }
KW_INTERACTION_HANDLER(F_DateGetHourOfYear) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::HourOfYear); }
KW_INTERACTION_HANDLER(F_DateGetMinuteOfYear) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::MinuteOfYear); }
KW_INTERACTION_HANDLER(F_DateGetSecondOfYear) { KW_LOCAL::Get(result, args, KW_LOCAL::Field::SecondOfYear); }

// This is 1 / 365.25, an average year, so 365 days give about 0.9993 and not 1.
KW_INTERACTION_HANDLER(F_DateYearSpan) { KW_LOCAL::Span(result, args, 0.0027378507871321013); }
// A twelfth of the same average year: 31 days give about 1.0185.
KW_INTERACTION_HANDLER(F_DateMonthSpan) { KW_LOCAL::Span(result, args, 0.03285420944558522); }
KW_INTERACTION_HANDLER(F_DateWeekSpan) { KW_LOCAL::Span(result, args, 0.14285714285714285); }
KW_INTERACTION_HANDLER(F_DateDaySpan) { KW_LOCAL::Span(result, args, 1.0); }
KW_INTERACTION_HANDLER(F_DateHourSpan) { KW_LOCAL::Span(result, args, 24.0); }
KW_INTERACTION_HANDLER(F_DateMinuteSpan) { KW_LOCAL::Span(result, args, 1440.0); }
KW_INTERACTION_HANDLER(F_DateSecondSpan) { KW_LOCAL::Span(result, args, 86400.0); }

KW_INTERACTION_HANDLER(F_DateCompareDatetime) { DynValue_SetReal(result, KW_LOCAL::Sign(Arg_GetReal(args, 0) - Arg_GetReal(args, 1))); }
// Compares whole day numbers, which change at midnight UTC whatever the time zone setting.
KW_INTERACTION_HANDLER(F_DateCompareDate) {
    DynValue_SetReal(result, KW_LOCAL::Sign(std::trunc(Arg_GetReal(args, 0)) - std::trunc(Arg_GetReal(args, 1))));
}
KW_INTERACTION_HANDLER(F_DateCompareTime) {
    const double a = Arg_GetReal(args, 0), b = Arg_GetReal(args, 1);
    // Only the fractions count: 100.25 against 200.5 gives -1, although the whole days are
    // ignored.
    DynValue_SetReal(result, KW_LOCAL::Sign((a - std::trunc(a)) - (b - std::trunc(b))));
}
KW_INTERACTION_HANDLER(F_DateDateOf) { DynValue_SetReal(result, std::trunc(Arg_GetReal(args, 0))); }
// The counterpart of the whole-day part: 45000.75 splits into 45000 and 0.75.
KW_INTERACTION_HANDLER(F_DateTimeOf) {
    const double d = Arg_GetReal(args, 0);
    DynValue_SetReal(result, d - std::trunc(d));
}

// These three formats use the locale's own layout for date and time together, the date, and the
// time.
KW_INTERACTION_HANDLER(F_DateDatetimeString) { KW_LOCAL::FormatDate(result, args, "%c"); }
KW_INTERACTION_HANDLER(F_DateDateString) { KW_LOCAL::FormatDate(result, args, "%x"); }
KW_INTERACTION_HANDLER(F_DateTimeString) { KW_LOCAL::FormatDate(result, args, "%X"); }

KW_INTERACTION_HANDLER(F_DateDaysInMonth) {
    using namespace KW_LOCAL;
    struct tm r;
    DynValue_SetReal(result, ReadDate(args, 0, &r) ? DaysInMonth(r.tm_year + 1900, r.tm_mon + 1) : 0);
}
// A date that cannot be read counts as a common year and gives 365, whereas the days in its month
// give 0.
KW_INTERACTION_HANDLER(F_DateDaysInYear) {
    using namespace KW_LOCAL;
    struct tm r;
    DynValue_SetReal(result, ReadDate(args, 0, &r) && IsLeapYear(r.tm_year + 1900) ? 366 : 365);
}
KW_INTERACTION_HANDLER(F_DateLeapYear) {
    using namespace KW_LOCAL;
    struct tm r;
    DynValue_SetReal(result, ReadDate(args, 0, &r) && IsLeapYear(r.tm_year + 1900) ? 1 : 0);
}
KW_INTERACTION_HANDLER(F_DateIsToday) {
    using namespace KW_LOCAL;
    struct tm date, now;
    // Both moments are broken down under the same setting, so the day changes at local midnight or
    // at midnight UTC accordingly.
    const bool today = ReadDate(args, 0, &date) && Date_BreakDown(Now(), g_DateLocalTime, &now) &&
                       date.tm_year == now.tm_year && date.tm_mon == now.tm_mon && date.tm_yday == now.tm_yday;
    DynValue_SetReal(result, today ? 1 : 0);
}

KW_INTERACTION_HANDLER(F_DateSetTimezone) {
    // Zero selects local time and any other number UTC, so a 5 set here is read back as 1. Dates
    // already made keep their value; only their later reading changes.
    g_DateLocalTime = Arg_GetReal(args, 0) == 0.0;
    DynValue_SetReal(result, 0);
}
KW_INTERACTION_HANDLER(F_DateGetTimezone) { DynValue_SetReal(result, g_DateLocalTime ? 0 : 1); }
