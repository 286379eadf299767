// The date built-ins: dates made, checked, stepped, read and compared, in UTC unless a case
// says otherwise.
#include <ctime>
#include <functional>
#include <vector>

#include "BuiltinFixture.h"
#include "interaction/Dates.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

constexpr double kHalfSecond = 0.5 / 86400.0;

class Dates : public BuiltinTest {
protected:
    void SetUp() override {
        BuiltinTest::SetUp();
        Call("date_set_timezone", {Value(1.0)});
    }
    void TearDown() override {
        g_DateLocalTime = true;
        BuiltinTest::TearDown();
    }
    static double Make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return Call("date_create_datetime", {Value(year), Value(month), Value(day), Value(hour), Value(minute), Value(second)})
            .Real();
    }
    static double Get(const char* name, double date) { return Call(name, {Value(date)}).Real(); }

    // A way of making a date that the game must not survive, by name.
    struct Refused {
        const char* name;
        std::function<void()> make;
    };
    static std::function<void()> MakingDatetime(int year, int month, int day, int hour, int minute, int second) {
        return [=] {
            Call("date_create_datetime", {Value(year), Value(month), Value(day), Value(hour), Value(minute), Value(second)});
        };
    }
    static std::function<void()> MakingDate(int year, int month, int day) {
        return [=] { Call("date_create_date", {Value(year), Value(month), Value(day)}); };
    }
    // Each making ends the game with the conversion's fatal error, and that error alone.
    void ExpectEachEndsTheGame(const std::vector<Refused>& refused) {
        for (const Refused& c : refused) {
            SCOPED_TRACE(c.name);
            Reports().clear();
            EXPECT_EQ(CatchExit(c.make), 1);
            ASSERT_EQ(Reports().size(), 1u);
            EXPECT_EQ(Reports()[0].message, "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
            EXPECT_TRUE(Reports()[0].fatal);
        }
        Reports().clear();
    }
};

TEST_F(Dates, ADateMadeFromFieldsReadsTheSameFieldsBack) {
    const double leapDay = Make(2000, 2, 29, 12, 0, 0);
    struct Case {
        const char* getter;
        double expected;
    };
    const Case cases[] = {{"date_get_year", 2000},       {"date_get_month", 2},      {"date_get_day", 29},
                          {"date_get_hour", 12},         {"date_get_minute", 0},     {"date_get_second", 0},
                          {"date_get_weekday", 2},       {"date_days_in_month", 29}, {"date_days_in_year", 366},
                          {"date_leap_year", 1},         {"date_get_day_of_year", 60}, {"date_get_week", 8},
                          {"date_get_hour_of_year", 59 * 24 + 12}};
    for (const Case& c : cases) EXPECT_EQ(Get(c.getter, leapDay), c.expected) << c.getter;

    const double epoch = Make(1970, 1, 1);
    EXPECT_DOUBLE_EQ(epoch, 25569 + kHalfSecond);
    EXPECT_EQ(Get("date_get_year", epoch), 1970);
    EXPECT_EQ(Call("date_create_date", {Value(1970), Value(1), Value(1)}).Real(), epoch);
    // Days of year and weeks count from 0 inside, from 1 outside.
    EXPECT_EQ(Get("date_get_day_of_year", epoch), 1);
    EXPECT_EQ(Get("date_get_second_of_year", Make(1970, 1, 1, 0, 0, 10)), 10);
    EXPECT_EQ(Get("date_get_week", Make(2021, 1, 7)), 0);
    EXPECT_EQ(Get("date_get_week", Make(2021, 1, 8)), 1);
    // A time alone is the fraction of its day.
    EXPECT_DOUBLE_EQ(Call("date_create_time", {Value(6), Value(30), Value(0)}).Real(), 6.5 / 24);
}

// Making a date of a year before 1970 ends the game with the conversion's error; a date value
// before 1970 that a game holds anyway reads as nothing.
TEST_F(Dates, DatesBeforeNineteenSeventyAreRefusedAndReadAsNothing) {
    ExpectEachEndsTheGame({
        {"the last day of 1969", MakingDatetime(1969, 12, 31, 0, 0, 0)},
        {"the last second of 1969", MakingDatetime(1969, 12, 31, 23, 59, 59)},
        // A year before 1900 is raised to 1900, which is refused as well.
        {"a year before 1900", MakingDatetime(1850, 6, 1, 0, 0, 0)},
        {"a date of 1900", MakingDate(1900, 1, 1)},
        {"a date of a negative year", MakingDate(-4, 1, 1)},
        // Day 0 of January 1970 is the last day of 1969.
        {"day 0 of 1970", MakingDate(1970, 1, 0)},
    });
    // Fields that carry into 1970 make a date.
    Reports().clear();
    EXPECT_DOUBLE_EQ(Make(1969, 12, 31, 24, 0, 0), 25569 + kHalfSecond);
    EXPECT_DOUBLE_EQ(Make(1969, 13, 1), 25569 + kHalfSecond);
    EXPECT_TRUE(Reports().empty());

    // 1960-01-01 is day 21916 after 1899-12-30.
    for (double date : {21916 + kHalfSecond, -5.0, 1e300}) {
        EXPECT_EQ(Get("date_get_year", date), -1);
        EXPECT_EQ(Get("date_get_weekday", date), -1);
        EXPECT_EQ(Get("date_get_day_of_year", date), 0);
        EXPECT_EQ(Get("date_days_in_year", date), 365);
        EXPECT_EQ(Call("date_date_string", {Value(date)}).Text(), "invalid time");
        EXPECT_EQ(Get("date_inc_day", date), -1);
    }
    EXPECT_EQ(Call("date_valid_date", {Value(1969), Value(12), Value(31)}).Real(), 0);
    EXPECT_TRUE(Reports().empty());
    // A step the calendar record cannot hold gives no date.
    EXPECT_EQ(Call("date_inc_year", {Value(Make(2000, 1, 1)), Value(2147483647)}).Real(), -1);
    EXPECT_EQ(Call("date_inc_week", {Value(Make(2000, 1, 1)), Value(-2147483647)}).Real(), -1);
    const std::string text = Call("date_datetime_string", {Value(Make(2000, 2, 29, 12))}).Text();
    EXPECT_FALSE(text.empty());
    EXPECT_NE(text, "invalid time");
}

// Dates are read up to 3000-12-31 23:59:59 UTC: making a later one ends the game with the
// conversion's error, as making one before 1970 does (steps past it, which give no date, are
// among the reference cases).
TEST_F(Dates, DatesAfterTheYearThreeThousandAreRefused) {
    // Seconds since 1970 of the moments named, from Python's calendar.timegm.
    constexpr double kLastSecond = 32535215999.0;  // 3000-12-31 23:59:59
    const auto dateOf = [](double seconds) { return (seconds + 0.5) / 86400 + 25569; };
    EXPECT_DOUBLE_EQ(Make(3000, 12, 31, 23, 59, 59), dateOf(kLastSecond));
    EXPECT_EQ(Get("date_get_year", Make(3000, 12, 31, 23, 59, 59)), 3000);
    ExpectEachEndsTheGame({
        {"the first second of 3001", MakingDatetime(3001, 1, 1, 0, 0, 0)},
        {"a second carried past the end", MakingDatetime(3000, 12, 31, 23, 59, 60)},
        {"a month carried past the end", MakingDate(3000, 13, 1)},
        // The carried year passes the largest int: it is counted in 64 bits.
        {"the largest year, carried further", MakingDate(2147483647, 3000, 6392)},
        {"the largest fields", MakingDatetime(2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647)},
    });
    // In local time too, whatever the zone: 2 January 3001 is past the end everywhere.
    g_DateLocalTime = true;
    ExpectEachEndsTheGame({{"2 January 3001 in local time", MakingDate(3001, 1, 2)}});
    g_DateLocalTime = false;

    // A date value past the end that a game holds anyway reads as nothing.
    const double held = dateOf(kLastSecond + 1);
    EXPECT_EQ(Get("date_get_year", held), -1);
    EXPECT_EQ(Call("date_datetime_string", {Value(held)}).Text(), "invalid time");
    // The fields of a date past the end are valid ones: only the date cannot be made.
    EXPECT_EQ(Call("date_valid_datetime", {Value(3001), Value(1), Value(1), Value(0), Value(0), Value(0)}).Real(), 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(Dates, CalendarFieldsAreCheckedWholly) {
    struct Case {
        int year, month, day;
        double valid;
    };
    const Case cases[] = {{2001, 2, 29, 0}, {2000, 2, 29, 1}, {1900 + 200, 2, 29, 0}, {1969, 12, 31, 0},
                          {1970, 1, 1, 1},  {1970, 13, 1, 0}, {1970, 4, 31, 0},       {1970, 1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call("date_valid_date", {Value(c.year), Value(c.month), Value(c.day)}).Real(), c.valid)
            << c.year << "-" << c.month << "-" << c.day;
    }
    EXPECT_EQ(Call("date_valid_time", {Value(23), Value(59), Value(59)}).Real(), 1);
    EXPECT_EQ(Call("date_valid_time", {Value(-1), Value(0), Value(0)}).Real(), 0);
    EXPECT_EQ(Call("date_valid_datetime", {Value(2000), Value(1), Value(1), Value(24), Value(0), Value(0)}).Real(), 0);
}

TEST_F(Dates, SteppingCarriesIntoLargerUnits) {
    struct Case {
        const char* step;
        double from;
        int by;
        double to;
    };
    const Case cases[] = {
        {"date_inc_month", Make(2001, 1, 31), 1, Make(2001, 3, 3)},
        {"date_inc_month", Make(2000, 1, 31), 1, Make(2000, 3, 2)},
        {"date_inc_year", Make(2000, 2, 29), 1, Make(2001, 3, 1)},
        {"date_inc_week", Make(2000, 12, 28), 1, Make(2001, 1, 4)},
        {"date_inc_day", Make(2000, 3, 1), -1, Make(2000, 2, 29)},
        {"date_inc_hour", Make(2000, 1, 1, 23), 2, Make(2000, 1, 2, 1)},
        {"date_inc_minute", Make(2000, 1, 1), -1, Make(1999, 12, 31, 23, 59)},
        {"date_inc_second", Make(2000, 1, 1, 0, 0, 59), 1, Make(2000, 1, 1, 0, 1, 0)},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Call(c.step, {Value(c.from), Value(c.by)}).Real(), c.to) << c.step;
}

TEST_F(Dates, SpansAndComparisons) {
    EXPECT_DOUBLE_EQ(Call("date_year_span", {Value(100.0), Value(465.25)}).Real(), 1.0);
    EXPECT_DOUBLE_EQ(Call("date_hour_span", {Value(10.5), Value(10.0)}).Real(), 12.0);
    struct Case {
        const char* name;
        double a, b, expected;
    };
    const Case cases[] = {{"date_compare_time", 10.75, 3.25, 1},      {"date_compare_date", 10.75, 10.25, 0},
                          {"date_compare_datetime", 10.25, 10.75, -1}, {"date_compare_date", 11.1, 10.9, 1}};
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, {Value(c.a), Value(c.b)}).Real(), c.expected) << c.name;
    EXPECT_EQ(Call("date_date_of", {Value(-3.75)}).Real(), -3);
    EXPECT_EQ(Call("date_time_of", {Value(-3.75)}).Real(), -0.75);
}

TEST_F(Dates, TheTimeZoneFlagChoosesHowTheClockIsBrokenDown) {
    g_DateLocalTime = true;
    EXPECT_EQ(Call("date_get_timezone").Real(), 0);
    Call("date_set_timezone", {Value(1.0)});
    EXPECT_EQ(Call("date_get_timezone").Real(), 1);
    Call("date_set_timezone", {Value(5.0)});
    EXPECT_EQ(Call("date_get_timezone").Real(), 1);
    // current_year and its kin read the clock through the flag: in UTC they are gmtime's.
    struct tm fromFlag = {}, utc = {};
    const std::time_t before = std::time(nullptr);
    ASSERT_TRUE(Date_CurrentTime(&fromFlag));
    gmtime_r(&before, &utc);
    EXPECT_EQ(fromFlag.tm_hour, utc.tm_hour);
    EXPECT_EQ(fromFlag.tm_yday, utc.tm_yday);
    const double now = Call("date_current_datetime").Real();
    EXPECT_EQ(Call("date_is_today", {Value(now)}).Real(), 1);
    EXPECT_EQ(Call("date_is_today", {Value(now - 1)}).Real(), 0);
    EXPECT_NEAR(now, Date_FromSeconds(before), 2.0 / 86400);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
