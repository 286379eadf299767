#include "script/DateArithmetic.h"

#include <bit>
#include <cmath>
#include <cstdint>

extern const double kJSNaNTime = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});

namespace {
namespace KW_LOCAL {

// Day of the year each month starts on in a common year.
constexpr double kMonthStartDays[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The first day of the month in a year of the given leap-ness.
double MonthStart(int month, double leap) { return kMonthStartDays[month] + (month >= 2 ? leap : 0.0); }

// The day number a finite time falls on.
double DayOf(double t) { return std::floor(t / kMsPerDay); }

// Day of the year (0 upward) and leap-ness of the year of a whole day number.
double DayWithinYear(double day) { return day - DayFromYear(YearFromDay(day)); }
double LeapOf(double day) { return DaysInYear(YearFromDay(day)) == 366.0 ? 1.0 : 0.0; }

}  // namespace KW_LOCAL
}  // namespace

double DaysInYear(double year) {
    if (std::fmod(year, 4.0) != 0.0) return 365.0;
    if (std::fmod(year, 100.0) == 0.0 && std::fmod(year, 400.0) != 0.0) return 365.0;
    return 366.0;
}

double DayFromYear(double year) {
    return 365.0 * (year - 1970.0) + std::floor((year - 1969.0) / 4.0) - std::floor((year - 1901.0) / 100.0) +
           std::floor((year - 1601.0) / 400.0);
}

double TimeFromYear(double year) { return kMsPerDay * DayFromYear(year); }

double YearFromDay(double day) {
    if (!std::isfinite(day)) return kJSNaNTime;
    // The mean year of the Gregorian cycle puts the estimate within a year of the answer for
    // every day a 64-bit count of milliseconds reaches; a few bounded steps settle it (far
    // beyond, the reals are too coarse for whole years to matter, and the steps stop anyway).
    double year = std::floor(day / 365.2425) + 1970.0;
    for (int step = 0; step < 4 && DayFromYear(year) > day; ++step) year -= 1.0;
    for (int step = 0; step < 4 && DayFromYear(year + 1.0) <= day; ++step) year += 1.0;
    return year;
}

double MonthFromDay(double day) {
    using namespace KW_LOCAL;
    if (!std::isfinite(day)) return kJSNaNTime;
    const double within = DayWithinYear(day), leap = LeapOf(day);
    int month = 0;
    while (month < 11 && within >= MonthStart(month + 1, leap)) ++month;
    return month;
}

double DateFromDay(double day) {
    using namespace KW_LOCAL;
    if (!std::isfinite(day)) return kJSNaNTime;
    return DayWithinYear(day) - MonthStart(static_cast<int>(MonthFromDay(day)), LeapOf(day)) + 1.0;
}

double YearFromTime(double t) { return std::isfinite(t) ? YearFromDay(KW_LOCAL::DayOf(t)) : kJSNaNTime; }
double MonthFromTime(double t) { return std::isfinite(t) ? MonthFromDay(KW_LOCAL::DayOf(t)) : kJSNaNTime; }
double DateFromTime(double t) { return std::isfinite(t) ? DateFromDay(KW_LOCAL::DayOf(t)) : kJSNaNTime; }

double MakeTime(double hour, double minute, double second, double ms) {
    if (!std::isfinite(hour) || !std::isfinite(minute) || !std::isfinite(second) || !std::isfinite(ms))
        return kJSNaNTime;
    return std::floor(hour) * 3600000.0 + std::floor(minute) * 60000.0 + std::floor(second) * 1000.0 +
           std::floor(ms);
}

double MakeDay(double year, double month, double date) {
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date)) return kJSNaNTime;
    const double m = std::floor(month);
    const double y = std::floor(year) + std::floor(m / 12.0);
    double mn = std::fmod(m, 12.0);
    if (mn < 0.0) mn += 12.0;
    const double leap = DaysInYear(y) == 366.0 ? 1.0 : 0.0;
    const double start = TimeFromYear(y) + KW_LOCAL::MonthStart(static_cast<int>(mn), leap) * kMsPerDay;
    return std::floor(start / kMsPerDay) + std::floor(date) - 1.0;
}

double MakeDate(double day, double time) {
    if (!std::isfinite(day) || !std::isfinite(time)) return kJSNaNTime;
    return day * kMsPerDay + time;
}

double TimeClip(double t) {
    if (!std::isfinite(t) || std::fabs(t) > kMaxTimeValue) return kJSNaNTime;
    return std::floor(t);
}
