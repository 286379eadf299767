// A date made of calendar fields outside what the getters read (before 1970, or after
// 3000-12-31 23:59:59) ends the game with the conversion's error. Before it the game, in
// universal time, checks fields and reads date values it holds without making them.
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

// The checks (KSC lines calling say) with the lines they give, then the making, which must end
// the game.
SampleGame RefusedDateGame(const std::string& name, const std::string& checks, std::vector<std::string> expected,
                           const std::string& making) {
    SampleGame g(name);
    g.headless = true;
    g.exitCode = 1;
    GameBuilder& b = g.game;
    b.Script("say", Ksc(R"(show_debug_message("@ " + argument0 + " " + string(argument1)))"));
    b.Room("rm_dates", {}, Ksc("date_set_timezone(timezone_utc)\n" + checks + "\nvar made = " + making +
                               "\nsay(\"not reached\", made)\n"));
    g.expected = std::move(expected);
    g.logged = {"invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect"};
    return g;
}

}  // namespace KW_LOCAL
}  // namespace

// The validity test refuses 1969, and every getter answers its "nothing" for a date value of
// 1960 (day 21916 after 30 December 1899, half a second in).
SampleGame EarlyDateGame(const std::string& making) {
    return KW_LOCAL::RefusedDateGame("early date", R"(
        say("valid 1969", date_valid_date(1969, 12, 31))
        say("valid 1970", date_valid_datetime(1970, 1, 1, 0, 0, 0))
        say("year of 1970", date_get_year(date_create_datetime(1970, 1, 1, 0, 0, 0)))
        var held = 21916 + 0.5 / 86400
        say("year", date_get_year(held))
        say("day of year", date_get_day_of_year(held))
        say("days in month", date_days_in_month(held))
        say("days in year", date_days_in_year(held))
        say("text", date_date_string(held))
    )",
                           {"valid 1969 0", "valid 1970 1", "year of 1970 1970", "year -1", "day of year 0",
                            "days in month 0", "days in year 365", "text invalid time"},
                           making);
}

// The fields of 3001 are valid ones; the last second of 3000 is made and read; steps that land
// past it give no date (-1), one that stays inside gives one; and every getter answers its
// "nothing" for a date value of 3001-01-01 00:00 (day 402134 after 30 December 1899, half a
// second in).
SampleGame LateDateGame(const std::string& making) {
    return KW_LOCAL::RefusedDateGame("late date", R"(
        say("valid 3001", date_valid_datetime(3001, 1, 1, 0, 0, 0))
        var last = date_create_datetime(3000, 12, 31, 23, 59, 59)
        say("last year", date_get_year(last))
        say("last second", date_get_second(last))
        say("a second on", date_inc_second(last, 1))
        say("five years on", date_inc_year(date_create_date(2999, 6, 1), 5))
        say("a year on", date_get_year(date_inc_year(date_create_date(2999, 6, 1), 1)))
        var held = 402134 + 0.5 / 86400
        say("year", date_get_year(held))
        say("days in year", date_days_in_year(held))
        say("text", date_date_string(held))
    )",
                           {"valid 3001 1", "last year 3000", "last second 59", "a second on -1", "five years on -1",
                            "a year on 3000", "year -1", "days in year 365", "text invalid time"},
                           making);
}

}  // namespace games
