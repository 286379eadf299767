// The object model run from bytecode, and a game without its flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

// What a game with the object model reads of global.Object, and logs: "typeof Object <type>".
const char* const kTypeOfObject = R"(
    push.s "typeof Object"
    conv.s.v
    call.i show_debug_message [1]
    popz.v
    call.i @@GlobalScope@@ [0]
    push.v $Object$ [-9]
    call.i @@typeof@@ [1]
    call.i show_debug_message [1]
    popz.v
)";

// With header flag 0x8000 the bytecode uses the object model from end to end: literals, a
// closure and methods, a caught TypeError, String.split, JSON, Math and Date; the objects a
// global variable holds survive the collection at the start of the next step.
TEST_F(KilnRunProcess, TheObjectModelRunsFromBytecodeAndKeepsWhatVariablesHold) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    games::GameBuilder game("model", true);
    // scr_add (argument): base + argument, base a local of the code that made the closure. Its
    // record starts runs at offset 8: the two words before would answer 99.
    game.Script("scr_add", R"(
        push.i.e 99
        ret.i
        push.v $base$ [-12]        ; the enclosing environment's local
        push.v 0xA0000000 [-13]    ; argument 0 of this call
        add.v.v
        ret.v
    )", {"arguments", "base"}, 1, 8);
    const int32_t object = AddRoomOfOne(game);
    game.Event(object, 0, 0, std::string(R"(
        push.s "e2e create"
        conv.s.v
        call.i show_debug_message [1]
        popz.v
        ; global.keep = {name: "kiln", list: [1, 2, 3]}
        push.e 3
        conv.i.v
        push.e 2
        conv.i.v
        push.e 1
        conv.i.v
        call.i @@NewArray@@ [3]
        push.s "list"
        conv.s.v
        push.s "kiln"
        conv.s.v
        push.s "name"
        conv.s.v
        call.i @@NewObject@@ [4]
        pop.v.v $keep$ [-5]
        push.v $keep$ [-5]
        push.v $list$ [-9]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        ; base = 40; add = scr_add as a function of this environment; add(2), add.length
        push.e 40
        conv.i.v
        pop.v.v $base$ [-7]
        push.i 100000
        conv.i.v
        call.i @@script_ref@@ [1]
        pop.v.v $add$ [-7]
        push.e 2
        conv.i.v
        call.i @@GlobalScope@@ [0]
        push.v $add$ [-7]
        call.v 1
        call.i show_debug_message [1]
        popz.v
        push.v $add$ [-7]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        ; try { calling a number } catch (e) { log e.name, e.message }
        push.e -1
        conv.i.v
        push.i caught
        conv.i.v
        call.i @@try_hook@@ [2]
        popz.v
        call.i @@GlobalScope@@ [0]
        push.e 5
        conv.i.v
        call.v 0
        popz.v
        call.i @@try_unhook@@ [0]
        popz.v
        b tried
    caught:
        dup.v 0
        push.v $name$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.v $message$ [-9]
        call.i show_debug_message [1]
        popz.v
        call.i @@try_unhook@@ [0]
        popz.v
        call.i @@finish_catch@@ [0]
        popz.v
    tried:
        ; parts = "a,b,c".split(","); parts.length, parts[1]
        push.s ","
        conv.s.v
        push.s "a,b,c"
        conv.s.v
        dup.v 0
        push.v $split$ [-9]
        call.v 1
        pop.v.v $parts$ [-7]
        push.v $parts$ [-7]
        push.v $length$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 1
        conv.i.v
        push.v $parts$ [-7]
        push.v 0xA0000000 [-10]
        call.i show_debug_message [1]
        popz.v
        ; JSON.stringify(JSON.parse('{"a":1,"s":"x"}'))
        push.s "{"a":1,"s":"x"}"
        conv.s.v
        call.i @@GlobalScope@@ [0]
        push.v $JSON$ [-9]
        dup.v 0
        push.v $parse$ [-9]
        call.v 1
        call.i @@GlobalScope@@ [0]
        push.v $JSON$ [-9]
        dup.v 0
        push.v $stringify$ [-9]
        call.v 1
        call.i show_debug_message [1]
        popz.v
        ; Math.PI, new Date(0).toISOString()
        call.i @@GlobalScope@@ [0]
        push.v $Math$ [-9]
        push.v $PI$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 0
        conv.i.v
        call.i @@GlobalScope@@ [0]
        push.v $Date$ [-9]
        call.i @@new@@ [2]
        dup.v 0
        push.v $toISOString$ [-9]
        call.v 0
        call.i show_debug_message [1]
        popz.v
    )") + kTypeOfObject, {"arguments", "base", "parts", "add"});
    // The next step, after the collection at its start: what global.keep holds is still there.
    game.Event(object, 3, 0, R"(
        push.s "e2e step"
        conv.s.v
        call.i show_debug_message [1]
        popz.v
        push.v $keep$ [-5]
        push.v $name$ [-9]
        call.i show_debug_message [1]
        popz.v
        push.e 2
        conv.i.v
        push.v $keep$ [-5]
        push.v $list$ [-9]
        push.v 0xA0000000 [-10]
        call.i show_debug_message [1]
        popz.v
        call.i game_end [0]
        popz.v
    )");

    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "model.win"), "-output", log_,
                                           "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // The create event's lines, then the step's (the runner logs between them).
    const std::vector<std::vector<std::string>> expected = {
        {"e2e create", "3", "42", "1", "TypeError", "Invalid callv target #2", "3", "b", R"({ "s": "x", "a": 1.0 })",
         "3.14", "1970-01-01T00:00:00.000Z", "typeof Object", "function"},
        {"e2e step", "kiln", "3"}};
    for (const std::vector<std::string>& part : expected) {
        std::vector<std::string> lines = LinesFrom(r.log, part[0]);
        lines.resize(std::min(lines.size(), part.size()));
        EXPECT_EQ(lines, part) << r.log;
    }
}

// With the flag clear no model is built: the global object has no "Object".
TEST_F(KilnRunProcess, WithoutTheObjectModelFlagTheGlobalObjectHasNoObject) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    games::GameBuilder game("plain");
    game.Event(AddRoomOfOne(game), 0, 0, std::string(kTypeOfObject) + "call.i game_end [0]\npopz.v\n");
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "plain.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    const std::vector<std::string> lines = LinesFrom(r.log, "typeof Object");
    ASSERT_GE(lines.size(), 2u) << r.log;
    EXPECT_EQ(lines[1], "undefined") << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
