#!/usr/bin/env python3
"""Reference cases of the date built-ins in universal time, from Python's own calendar.

usage: date_cases.py > OUTPUT

A date is a real counting days since 1899-12-30 00:00; it is tied to seconds since
1970-01-01 00:00 UTC by date = (seconds + 0.5) / 86400 + 25569 and, back, seconds =
(date - 25569) * 86400 truncated. Everything else comes from datetime and calendar. Lines:

  make Y M D h m s DATE            date_create_datetime of the fields
  makedate Y M D DATE              date_create_date of the fields
  valid Y M D h m s DATETIME DATE  date_valid_datetime and date_valid_date (1 or 0)
  get DATE year month day hour minute second weekday week day_of_year hour_of_year
      minute_of_year second_of_year days_in_month days_in_year leap_year
  inc NAME DATE N DATE             date_inc_<unit> by N

Dates are read up to 3000-12-31 23:59:59: a later date reads as nothing (-1 for the fields up to
the weekday, 0 for the counts of the year and the month's length, 365 days in the year, no leap
year), and a step that lands after it gives no date, -1. Reals are written in hexadecimal form. Fields that overflow carry into the larger units, as the
calendar's inverse conversion carries them (31 January plus a month is 3 March).
"""
import calendar
import datetime
import random

EPOCH = datetime.datetime(1970, 1, 1)
# 3000-12-31 23:59:59: the last second a date is read for.
LAST = int((datetime.datetime(3000, 12, 31, 23, 59, 59) - EPOCH).total_seconds())


def date_of_seconds(seconds):
    return (float(seconds) + 0.5) / 86400.0 + 25569.0


def seconds_of_date(date):
    return int((date - 25569.0) * 86400.0)


def carried_seconds(year, month0, day, hour, minute, second):
    """Seconds of a calendar record whose fields may overflow (month from 0)."""
    year += month0 // 12
    month0 %= 12
    first = datetime.datetime(year, month0 + 1, 1)
    moment = first + datetime.timedelta(days=day - 1, hours=hour, minutes=minute, seconds=second)
    return int((moment - EPOCH).total_seconds())


def moment(seconds):
    return EPOCH + datetime.timedelta(seconds=seconds)


def field_valid(year, month, day):
    try:
        datetime.date(year, month, day)
    except ValueError:
        return False
    return year >= 1970


def getters(date):
    t = moment(seconds_of_date(date))
    yday0 = t.timetuple().tm_yday - 1
    of_year = ((yday0 * 24 + t.hour) * 60 + t.minute) * 60 + t.second
    return [t.year, t.month, t.day, t.hour, t.minute, t.second, t.isoweekday() % 7, yday0 // 7, yday0 + 1,
            of_year // 3600, of_year // 60, of_year, calendar.monthrange(t.year, t.month)[1],
            366 if calendar.isleap(t.year) else 365, 1 if calendar.isleap(t.year) else 0]


UNITS = {"year": 0, "month": 1, "week": 2, "day": 2, "hour": 3, "minute": 4, "second": 5}


def stepped(date, unit, n):
    t = moment(seconds_of_date(date))
    fields = [t.year, t.month - 1, t.day, t.hour, t.minute, t.second]
    fields[UNITS[unit]] += 7 * n if unit == "week" else n
    return date_of_seconds(carried_seconds(*fields))


def main():
    rng = random.Random(20261212)
    lines = []

    def real(x):
        return float(x).hex()

    for _ in range(400):
        y, mo, d = rng.randint(1970, 2999), rng.randint(1, 12), rng.randint(1, 28)
        h, mi, s = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
        if rng.random() < 0.25:
            # Fields past their ranges carry over.
            mo, d, h, mi, s = rng.randint(1, 30), rng.randint(0, 70), rng.randint(0, 60), rng.randint(0, 130), \
                rng.randint(0, 4000)
            y = rng.randint(1971, 2990)
        seconds = carried_seconds(y, mo - 1, d, h, mi, s)
        lines.append(f"make {y} {mo} {d} {h} {mi} {s} {real(date_of_seconds(seconds))}")
        lines.append(f"makedate {y} {mo} {d} {real(date_of_seconds(carried_seconds(y, mo - 1, d, 0, 0, 0)))}")

    for _ in range(400):
        y, mo, d = rng.randint(1960, 2100), rng.randint(-1, 14), rng.randint(-1, 32)
        h, mi, s = rng.randint(-2, 25), rng.randint(-2, 61), rng.randint(-2, 61)
        date_ok = field_valid(y, mo, d)
        time_ok = 0 <= h < 24 and 0 <= mi < 60 and 0 <= s < 60
        lines.append(f"valid {y} {mo} {d} {h} {mi} {s} {int(date_ok and time_ok)} {int(date_ok)}")

    for k in range(600):
        if k < 40:
            # The first and last seconds of years and months.
            t = datetime.datetime(rng.randint(1970, 2999), rng.randint(1, 12), 1) - datetime.timedelta(seconds=k % 2)
            if t.year < 1970:
                t = EPOCH
            date = date_of_seconds(int((t - EPOCH).total_seconds()))
        else:
            date = rng.uniform(25569.0, date_of_seconds(LAST) - 1)
        lines.append("get " + real(date) + " " + " ".join(str(v) for v in getters(date)))

    for _ in range(600):
        unit = rng.choice(sorted(UNITS))
        date = date_of_seconds(rng.randint(0, int((datetime.datetime(2900, 1, 1) - EPOCH).total_seconds())))
        limit = {"year": 50, "month": 600, "week": 2000, "day": 20000, "hour": 400000, "minute": 10 ** 7,
                 "second": 10 ** 9}[unit]
        n = rng.randint(-limit, limit)
        to = stepped(date, unit, n)
        if to < 25569.0:
            n = -n
            to = stepped(date, unit, n)
        lines.append(f"inc {unit} {real(date)} {n} {real(to)}")

    # The last years a date is read for: made, read, and stepped across the end.
    start = int((datetime.datetime(2990, 1, 1) - EPOCH).total_seconds())
    for _ in range(60):
        y, mo, d = rng.randint(2990, 3000), rng.randint(1, 12), rng.randint(1, 28)
        h, mi, s = rng.randint(0, 23), rng.randint(0, 59), rng.randint(0, 59)
        lines.append(f"make {y} {mo} {d} {h} {mi} {s} {real(date_of_seconds(carried_seconds(y, mo - 1, d, h, mi, s)))}")
    lines.append(f"make 3000 12 31 23 59 59 {real(date_of_seconds(LAST))}")
    lines.append(f"makedate 3000 12 31 {real(date_of_seconds(LAST - 86399))}")
    for seconds in (LAST, LAST - 1, rng.randint(start, LAST)):
        lines.append("get " + real(date_of_seconds(seconds)) + " " + " ".join(str(v) for v in getters(date_of_seconds(seconds))))
    nothing = [-1] * 8 + [0] * 5 + [365, 0]
    for seconds in (LAST + 1, LAST + 86400 * 400):
        lines.append("get " + real(date_of_seconds(seconds)) + " " + " ".join(str(v) for v in nothing))
    for _ in range(300):
        unit = rng.choice(sorted(UNITS))
        date = date_of_seconds(rng.randint(start, LAST))
        limit = {"year": 12, "month": 140, "week": 600, "day": 4000, "hour": 100000, "minute": 6 * 10 ** 6,
                 "second": 4 * 10 ** 8}[unit]
        n = rng.randint(-limit // 4, limit)
        t = moment(seconds_of_date(date))
        fields = [t.year, t.month - 1, t.day, t.hour, t.minute, t.second]
        fields[UNITS[unit]] += 7 * n if unit == "week" else n
        seconds = carried_seconds(*fields)
        to = -1.0 if seconds > LAST else date_of_seconds(seconds)
        lines.append(f"inc {unit} {real(date)} {n} {real(to)}")
    lines.append(f"inc second {real(date_of_seconds(LAST))} 1 {real(-1.0)}")
    lines.append(f"inc year {real(date_of_seconds(carried_seconds(2999, 5, 1, 0, 0, 0)))} 5 {real(-1.0)}")

    print("\n".join(lines))


if __name__ == "__main__":
    main()
