// With blocks in a game that kilnrun loads and runs: the loader's check passes them as the
// bytecode lays them out (pushenv's offset to its popenv, popenv's back to the body) and the
// interpreter visits none, one and several instances, nested, and leaves them by a break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"

namespace {
namespace KW_LOCAL {

// Objects by index: three instances of obj_a, one of obj_one, none of obj_none; obj_main, the
// last instance of the room, runs the blocks in its create event.
constexpr const char* kObjectNames[] = {"obj_a", "obj_one", "obj_none", "obj_main"};

// n += 1 for the global n.
std::string Increment(const std::string& n) { return games::Increment(n, -5); }

std::string Set(const std::string& n, int value, int scope) { return games::Set(n, games::Num(value), scope); }
std::string Log(const std::string& n, int scope) { return games::Do("show_debug_message", {games::Get(n, scope)}); }

const std::string kMainCreate = std::string(R"(
    ; a value under every block: the blocks leave the stack as they found it
    push.i.e 7
)") + Set("hits", 100, -1) + Set("visits", 0, -5) + Set("never", 0, -5) + Set("pairs", 0, -5) +
                                Set("seen", 0, -5) + Set("left", 2, -5) + Set("inner", 0, -5) + R"(
    ; with (obj_none) never += 1
    push.i.e 2
    pushenv none_end
none_body:
)" + Increment("never") + R"(
none_end:
    popenv none_body
    ; with (obj_one) hits = 5
    push.i.e 1
    pushenv one_end
one_body:
)" + Set("hits", 5, -1) + R"(
one_end:
    popenv one_body
    ; with (obj_a) visits += 1
    push.i.e 0
    pushenv all_end
all_body:
)" + Increment("visits") + R"(
all_end:
    popenv all_body
    ; with (obj_a) with (obj_one) pairs += 1
    push.i.e 0
    pushenv outer_end
outer_body:
    push.i.e 1
    pushenv pair_end
pair_body:
)" + Increment("pairs") + R"(
pair_end:
    popenv pair_body
outer_end:
    popenv outer_body
    ; with (obj_a) { seen += 1; left -= 1; if (left == 0) break; }
    push.i.e 0
    pushenv seen_end
seen_body:
)" + Increment("seen") + R"(
    push.v $left$ [-5]
    push.i.e 1
    conv.i.v
    sub.v.v
    pop.v.v $left$ [-5]
    push.v $left$ [-5]
    conv.v.b
    bt seen_end
    popenv
    b seen_after
seen_end:
    popenv seen_body
seen_after:
    ; with (obj_a) with (obj_a) { inner += 1; break; }
    push.i.e 0
    pushenv twice_end
twice_body:
    push.i.e 0
    pushenv once_end
once_body:
)" + Increment("inner") + R"(
    popenv
    b once_after
once_end:
    popenv once_body
once_after:
twice_end:
    popenv twice_body
    push.s "with results"
    conv.s.v
    call.i show_debug_message [1]
    popz.v
)" + Log("never", -5) + Log("hits", 1) + Log("visits", -5) + Log("pairs", -5) + Log("seen", -5) +
                                Log("inner", -5) + Log("hits", -1) + R"(
    conv.i.v
    call.i show_debug_message [1]
    popz.v
    call.i game_end [0]
    popz.v
)";

class WithBlockGame : public KilnRunProcess {};

TEST_F(WithBlockGame, BlocksOverNoneOneAndSeveralInstancesNestedAndBrokenOutOf) {
    games::GameBuilder game("with");
    // obj_a, obj_one and obj_none share one create event.
    game.Code("ksc_Object_obj_a_0_0", Set("hits", 0, -1));
    for (const char* name : kObjectNames) {
        const int32_t object = game.Object(name);
        if (std::string(name) == "obj_main")
            game.Event(object, 0, 0, kMainCreate);
        else
            game.EventOf(object, 0, 0, "ksc_Object_obj_a_0_0");
    }
    std::vector<kwdata::RoomInstance> instances;
    for (int32_t object : {0, 0, 0, 1, 3}) {
        instances.emplace_back();
        instances.back().object = object;
    }
    game.Room("start", instances);

    const RunResult r =
        Run(KILNRUN_PATH, {"-game", Write(game, "with.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("not sound"), std::string::npos) << r.log;
    // never, obj_one's hits, visits, pairs, seen, inner, self's hits after the blocks, the value
    // pushed before them.
    const std::vector<std::string> expected = {"with results", "0", "5", "3", "3", "2", "3", "100", "7"};
    EXPECT_EQ(LinesFrom(r.log, expected[0], expected.size()), expected) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
