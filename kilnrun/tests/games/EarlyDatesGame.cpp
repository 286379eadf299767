// A date made of calendar fields before 1970 ends the game with the conversion's error. Before
// it the game, in universal time, checks fields of 1969 and 1970 and reads a date value of 1960
// that it holds without making it (day 21916 after 30 December 1899, half a second in): the
// validity test refuses 1969, and every getter answers its "nothing" for 1960.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

SampleGame EarlyDateGame(const std::string& making) {
    SampleGame g("early date");
    g.headless = true;
    g.exitCode = 1;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    b.Room("rm_dates", {}, Ksc(R"(
        date_set_timezone(timezone_utc)
        say("valid 1969", date_valid_date(1969, 12, 31))
        say("valid 1970", date_valid_datetime(1970, 1, 1, 0, 0, 0))
        say("year of 1970", date_get_year(date_create_datetime(1970, 1, 1, 0, 0, 0)))
        var held = 21916 + 0.5 / 86400
        say("year", date_get_year(held))
        say("day of year", date_get_day_of_year(held))
        say("days in month", date_days_in_month(held))
        say("days in year", date_days_in_year(held))
        say("text", date_date_string(held))
        var made = )" + making + R"(
        say("not reached", made)
    )"));
    g.expected = {"valid 1969 0", "valid 1970 1", "year of 1970 1970", "year -1",     "day of year 0",
                  "days in month 0", "days in year 365", "text invalid time"};
    g.logged = {"invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"};
    return g;
}

}  // namespace games
