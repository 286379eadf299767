// Time values: reals counting milliseconds since 1970-01-01T00:00:00 UTC, NaN for an invalid
// time. Every time is UTC; there is no local zone and no daylight saving. Years, months
// (0 to 11), dates and day numbers are whole reals.
#pragma once

constexpr double kMsPerDay = 86400000.0;
// The largest magnitude a valid time value may have.
constexpr double kMaxTimeValue = 8.64e15;

// The invalid time value (the quiet NaN of bit pattern 0x7FFFFFFFFFFFFFFF).
extern const double kJSNaNTime;

double DaysInYear(double year);
// The day number of 1 January of the year.
double DayFromYear(double year);
double TimeFromYear(double year);
// The year, month and date the time falls on; NaN for a time that is not finite.
double YearFromTime(double t);
double MonthFromTime(double t);
double DateFromTime(double t);
// The same for a whole day number (days since 1970-01-01), for times whose count of
// milliseconds a real cannot divide exactly.
double YearFromDay(double day);
double MonthFromDay(double day);
double DateFromDay(double day);

// NaN when any part is not finite; each part is floored before it counts.
double MakeTime(double hour, double minute, double second, double ms);
// The day number of the date; a month outside 0 to 11 moves the year. NaN when any part is
// not finite.
double MakeDay(double year, double month, double date);
double MakeDate(double day, double time);
// NaN for a time that is not finite or whose magnitude exceeds kMaxTimeValue; else floored.
double TimeClip(double t);
