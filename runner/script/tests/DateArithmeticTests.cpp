#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "script/DateArithmetic.h"

namespace {
namespace KW_LOCAL {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 2000-02-29T00:00:00Z
constexpr double kLeapDay2000 = 951782400000.0;

TEST(DateArithmeticTest, CalendarFieldsOfTimes) {
    struct Case {
        double t;
        double year, month, date;
    } cases[] = {
        {0, 1970, 0, 1},
        {-1, 1969, 11, 31},
        {kLeapDay2000, 2000, 1, 29},
        {kLeapDay2000 + kMsPerDay, 2000, 2, 1},
        {kLeapDay2000 - 1, 2000, 1, 28},
        {951868800000.0 - 366 * kMsPerDay, 1999, 2, 1},    // 1999-03-01, a common year
        {-2203891200000.0, 1900, 2, 1},                     // 1900-03-01: 1900 has no 29 February
        {-62135596800000.0, 1, 0, 1},                       // 0001-01-01
        {-62198755200000.0, -1, 0, 1},                      // year -1
        {kMaxTimeValue, 275760, 8, 13},
        {-kMaxTimeValue, -271821, 3, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YearFromTime(c.t), c.year) << c.t;
        EXPECT_EQ(MonthFromTime(c.t), c.month) << c.t;
        EXPECT_EQ(DateFromTime(c.t), c.date) << c.t;
    }
}

TEST(DateArithmeticTest, YearsOfEveryDayAgreeWithTheDayCount) {
    // Walk the valid range by a stride prime to the week and the cycles of leap years: the year
    // found is the one whose first day is at or before the day, with the next year's after it,
    // and the calendar fields rebuild the same day.
    for (double day = -1e8; day <= 1e8; day += 997) {
        const double t = day * kMsPerDay + 43200000.0;
        const double year = YearFromTime(t);
        ASSERT_LE(DayFromYear(year), day) << day;
        ASSERT_GT(DayFromYear(year + 1), day) << day;
        ASSERT_EQ(MakeDay(year, MonthFromTime(t), DateFromTime(t)), day) << day;
    }
    // Far outside the valid range the year is still found at once.
    EXPECT_TRUE(std::isfinite(YearFromTime(1e300)));
    EXPECT_TRUE(std::isnan(YearFromTime(kInf)));
    EXPECT_TRUE(std::isnan(MonthFromTime(kNaN)));
    EXPECT_TRUE(std::isnan(DateFromTime(-kInf)));
}

TEST(DateArithmeticTest, YearsDaysTimesAndClipping) {
    EXPECT_EQ(DaysInYear(1900), 365);
    EXPECT_EQ(DaysInYear(2000), 366);
    EXPECT_EQ(DaysInYear(2023), 365);
    EXPECT_EQ(DaysInYear(2024), 366);
    EXPECT_EQ(DayFromYear(1970), 0);
    EXPECT_EQ(TimeFromYear(2000), 946684800000.0);

    struct DayCase {
        double year, month, date, day;
    } days[] = {
        {2020, 2, 1, 18322},    // 2020-03-01, the day after 29 February
        {2020, -1, 1, 18231},   // 2019-12-01
        {2020, 1, 29, 18321},
        {2020, 12, 1, 18628},   // 2021-01-01
        {2020, 0, 0, 18261},    // the day before 2020-01-01
        {2020.9, 0.5, 1.9, 18262},
        {1970, 0, 1, 0},
    };
    for (const DayCase& c : days) EXPECT_EQ(MakeDay(c.year, c.month, c.date), c.day) << c.year << " " << c.month;

    struct NaNCase {
        const char* what;
        double value;
    } invalid[] = {
        {"TimeClip beyond the range", TimeClip(kMaxTimeValue + 1)},
        {"TimeClip of infinity", TimeClip(-kInf)},
        {"TimeClip of NaN", TimeClip(kNaN)},
        {"MakeTime with an infinite hour", MakeTime(kInf, 0, 0, 0)},
        {"MakeTime with a NaN ms", MakeTime(0, 0, 0, kNaN)},
        {"MakeDay with an infinite year", MakeDay(kInf, 0, 1)},
        {"MakeDay with a NaN date", MakeDay(2020, 0, kNaN)},
        {"MakeDate of a NaN day", MakeDate(kNaN, 0)},
        {"MakeDate of an infinite time", MakeDate(0, kInf)},
    };
    for (const NaNCase& c : invalid) EXPECT_TRUE(std::isnan(c.value)) << c.what;

    EXPECT_EQ(TimeClip(kMaxTimeValue), kMaxTimeValue);
    EXPECT_EQ(TimeClip(-1.5), -2);
    // Each part is floored, not truncated.
    EXPECT_EQ(MakeTime(-1.5, 0, 0, 0), -7200000);
    EXPECT_EQ(MakeTime(1, 2, 3, 4.9), 3723004);
    EXPECT_EQ(MakeDate(1, 5), kMsPerDay + 5);
    EXPECT_EQ(std::bit_cast<uint64_t>(kJSNaNTime), 0x7FFFFFFFFFFFFFFFu);
}

}  // namespace KW_LOCAL
}  // namespace
