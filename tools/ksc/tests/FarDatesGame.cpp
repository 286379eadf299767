// A Date made from one time value keeps it whatever its size, and toISOString prints it as the
// calendar goes on past 8.64e15 ms, the year taking more digits; a time whose milliseconds 64
// bits cannot count has no text. The texts are those of Python's datetime for the same instant
// moved back by whole 400-year cycles of 146097 days, after which the Gregorian calendar repeats.
#include "tools/ksc/tests/CompiledGames.h"

namespace kscgames {

games::SampleGame FarDatesGame() {
    using games::Ksc;
    games::SampleGame g = ModelGameWithSay("ksc far dates");
    games::GameBuilder& b = g.game;
    const int32_t probe = b.Object("obj_probe");
    b.Event(probe, 0, 0, Ksc(R"(
        say("last valid", (new Date(8.64e15)).toISOString())
        say("past it", (new Date(8.64e15 + 1)).toISOString())
        say("far", (new Date(1e18)).toISOString())
        say("before 1970", (new Date(-1)).toISOString())
        try {
            var text = (new Date(1e19)).toISOString()
            say("beyond", text)
        } catch (err) {
            say("beyond", err.name + ": " + err.message)
        }
    )"));
    b.Room("rm_dates", {{0, 0, probe}}, Ksc(R"(say("done", 1))"));
    g.expected = {
        "last valid 275760-09-13T00:00:00.000Z",
        "past it 275760-09-13T00:00:00.001Z",
        "far 31690708-07-05T01:46:40.000Z",
        // the fields count back from the day's end, as the standard has them
        "before 1970 1969-12-31T23:59:59.999Z",
        "beyond RangeError: Invalid time value",
        "done 1",
    };
    return g;
}

}  // namespace kscgames
