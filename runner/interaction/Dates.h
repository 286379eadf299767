// Date values: days since 1899-12-30 00:00 as a real, the fraction the time of day, tied to the
// clock's seconds since 1970 UTC. One setting chooses whether dates are read and made in local
// time or in UTC.
#pragma once
#include <cstdint>
#include <ctime>

// True (the start) reads and makes dates in local time; false in UTC.
extern bool g_DateLocalTime;

double Date_FromSeconds(int64_t seconds);
// False for a date that is not a finite number or lies outside what the calendar conversion
// covers (before 1970 or after the year 3000).
bool Date_ToSeconds(double date, int64_t* seconds);
// The seconds broken down in local time or UTC as the setting chooses; false when they cannot be.
bool Date_BreakDown(int64_t seconds, bool local, struct tm* out);
// The clock's current time broken down as the setting chooses (current_year and its kin).
bool Date_CurrentTime(struct tm* out);
