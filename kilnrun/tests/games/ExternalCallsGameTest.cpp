// ExternalCalls.<case>: games that define functions of a library shipped beside them (the
// external-call test library, as "lib.so") and call them by id.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {
namespace KW_LOCAL {

std::vector<uint8_t> FileBytes(const std::string& path) {
    const std::string text = ReadFile(path);
    return {text.begin(), text.end()};
}

// The ids a game may take from outside, as a JSON text gives them: none is a finite number
// naming a defined function.
const std::vector<std::string> kBadIds = {"big", "low", "nan", "inf", "ninf", "wide", "edge"};

// Copies "decorated.so" (a library without "add") into the save area as "lib.so", then defines
// the shipped lib.so's "ext_init" (id 0, which counts its calls), "init_count" and "add", and
// calls with each bad id, by external_call and by external_call0.
SampleGame BadIdGame() {
    SampleGame g("externals");
    g.headless = true;
    g.files["lib.so"] = FileBytes(EXTERNAL_TEST_LIBRARY);
    g.files["decorated.so"] = FileBytes(EXTERNAL_DECORATED_LIBRARY);
    std::string calls;
    for (const std::string& key : kBadIds)
        calls += "id = ds_map_find_value(far, \"" + key + "\")\nshow_debug_message(\"@ " + key +
                 " \" + string(external_call(id)) + \" \" + string(external_call0(id)))\n";
    g.game.Room("rm_calls", {}, Ksc(R"(
        show_debug_message("@ copied " + string(file_copy("decorated.so", "lib.so")))
        var first = external_define("lib.dll", "ext_init", dll_cdecl, ty_real, 0)
        var count = external_define("lib.dll", "init_count", dll_cdecl, ty_real, 0)
        var add = external_define("lib.dll", "add", dll_cdecl, ty_real, 2, ty_real, ty_real)
        show_debug_message("@ ids " + string(first) + " " + string(count) + " " + string(add))
        show_debug_message("@ add " + string(external_call(add, 2, 3)))
        var far = json_decode('{"big": 1e10, "low": -1e10, "nan": NaN, "inf": Infinity, "ninf": -Infinity, "wide": 4294967296, "edge": 2147483648}')
        var id = 0
    )" + calls + R"(
        show_debug_message("@ calls of the first function " + string(external_call(count)))
    )"));
    g.expected = {"copied 0", "ids 0 1 2", "add 5"};
    for (const std::string& key : kBadIds) g.expected.push_back(key + " 0 0");
    g.expected.push_back("calls of the first function 0");
    return g;
}

// An id that is not a finite number naming a defined function calls nothing and gives 0: it
// does not run the first function defined. A library the game wrote into the save area does not
// stand in for the one shipped beside it under the same name.
TEST(ExternalCalls, AnIdNamingNoFunctionCallsNothingAndTheShippedLibraryIsTaken) {
    SampleGame game = BadIdGame();
    GameFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
    const Played played = folder.Finish(folder.Start("game.win", true), "game.win");
    EXPECT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(GameLines(played.log), game.expected) << played.log;
    EXPECT_TRUE(std::filesystem::exists(folder.Path() + "/data/externals/lib.so")) << played.log;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
