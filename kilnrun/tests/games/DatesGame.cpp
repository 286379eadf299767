// Dates in universal time: made, checked, taken apart, moved on by a month and compared, with
// the answers of the calendar (2000 is a leap year, 29 February 2000 a Tuesday, 31 January plus
// a month is 3 March in 2001).
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

// Each answer is logged once from the clock's create event, and the dates are built inside the
// running game, so the C++ side only assembles code text and the lines it should produce.
SampleGame DatesGame() {
    SampleGame g("dates");
    g.headless = true;
    GameBuilder& b = g.game;
    const int32_t clock = b.Object("obj_clock");
    // Gives the code of a call, not a date: it is evaluated wherever the text is placed. A time
    // left out means midnight, which keeps the epoch's day number whole.
    const auto date = [](int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        return Call("date_create_datetime",
                    {Num(year), Num(month), Num(day), Num(hour), Num(minute), Num(second)});
    };
    // These only read the variables, so each Set must come earlier in the code than the first use.
    const std::string leap = Get("leap"), march = Get("march");
    // The zone is set before any date is made, so that day numbers and hours do not hang on the
    // machine's own zone.
    const std::string code =
        Do("date_set_timezone", {Num(1)}) + SayAs("zone ", Call("date_get_timezone")) +
        Set("leap", date(2000, 2, 29, 12)) +
        Say(Text({Str("leap day "), Call("date_get_day", {leap}), Str("/"), Call("date_get_month", {leap}), Str(" "),
                  Call("date_get_hour", {leap}), Str("h, weekday "), Call("date_get_weekday", {leap}), Str(", month of "),
                  Call("date_days_in_month", {leap}), Str(" days")})) +
        Say(Text({Str("valid "), Call("date_valid_date", {Num(2001), Num(2), Num(29)}), Str(" "),
                  Call("date_valid_date", {Num(1969), Num(12), Num(31)}), Str(" "),
                  Call("date_valid_date", {Num(1970), Num(1), Num(1)})})) +
        SayAs("epoch day ", Call("date_date_of", {date(1970, 1, 1)})) +
        SayAs("epoch year ", Call("date_get_year", {date(1970, 1, 1)})) +
        Set("march", Call("date_inc_month", {date(2001, 1, 31), Num(1)})) +
        Say(Text({Str("a month on "), Call("date_get_day", {march}), Str("/"), Call("date_get_month", {march})})) +
        Say(Text({Str("weeks "), Call("date_get_week", {date(2001, 1, 7)}), Str(" "),
                  Call("date_get_week", {date(2001, 1, 8)})})) +
        SayAs("second of year ", Call("date_get_second_of_year", {date(2001, 1, 1, 0, 0, 10)})) +
        Say(Text({Str("compare "), Call("date_compare_time", {Num(10.75), Num(3.25)}), Str(" "),
                  Call("date_compare_date", {Num(10.75), Num(10.25)})}));
    b.Event(clock, 0, 0, code);
    b.Room("rm_dates", {{0, 0, clock}}, SayText("room code"));
    // The lines stand in the order they are logged, the room's creation code after the create
    // event. 31 January plus a month overflows February's 28 days by 3, giving 3/3. Weeks are the
    // day of the year from 0 divided by 7: 6 gives 0, 7 gives 1. Comparing times looks at
    // fractions alone (0.75 over 0.25 gives 1), comparing dates at whole days (10 and 10 give 0).
    g.expected = {"zone 1",
                  "leap day 29/2 12h, weekday 2, month of 29 days",
                  "valid 0 0 1",
                  // day 25569 since 30 December 1899
                  "epoch day 25569",
                  "epoch year 1970",
                  "a month on 3/3",
                  // day of year 6 and 7
                  "weeks 0 1",
                  "second of year 10",
                  "compare 1 0",
                  "room code"};
    return g;
}

}  // namespace games
