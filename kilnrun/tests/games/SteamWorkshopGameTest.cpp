// SteamWorkshop.<case>: a game with a Steam app id, played by kilnrun with the stand-in Steam
// library shipped beside it as steam_api.so, which claims counts of subscribed items and query
// results it does not have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {
namespace KW_LOCAL {

// Reads the subscribed items at its start, sends a query for all items and ends with the
// query's answer (or after 600 steps without one).
SampleGame WorkshopGame() {
    SampleGame g("workshop");
    const std::string library = ReadFile(STAND_IN_STEAM_LIBRARY);
    g.files["steam_api.so"] = std::vector<uint8_t>(library.begin(), library.end());
    GameBuilder& b = g.game;
    b.Writer().Header().steamAppId = 7;
    const int32_t reader = b.Object("obj_workshop");
    b.Event(reader, 0, 0, Ksc(R"(
        steps = 0
        show_debug_message("@ subscribed " + string(steam_ugc_num_subscribed_items()))
        var list = ds_list_create()
        var got = steam_ugc_get_subscribed_items(list)
        show_debug_message("@ got " + string(got) + " ids, the last " + string(ds_list_find_value(list, got - 1)))
        query = steam_ugc_send_query(steam_ugc_create_query_all(0, 0, 1))
    )"));
    b.Event(reader, 3, 0, Ksc(R"(
        steps += 1
        if steps == 600 {
            show_debug_message("@ no answer after 600 steps")
            game_end()
        }
    )"));
    b.Event(reader, 7, 69, Ksc(R"(
        if ds_map_find_value(async_load, "event_type") == "ugc_query" && ds_map_find_value(async_load, "id") == query {
            var results = ds_map_find_value(async_load, "results_list")
            var titles = ""
            for (var k = 0; k < ds_list_size(results); k += 1)
                titles += " " + ds_map_find_value(ds_list_find_value(results, k), "title")
            show_debug_message("@ the query claims " + string(ds_map_find_value(async_load, "num_results"))
                + " results and has" + titles)
            game_end()
        }
    )"));
    b.Room("rm_workshop", {{0, 0, reader}});
    return g;
}

// However many items and results the library claims, at most 16,384 ids are asked of it at once
// (what it hands over is what the game gets) and at most 50 results of a query answer are read, a
// page of Steam's answers; a cut is logged, and the game plays on.
TEST(SteamWorkshop, ClaimedCountsAreReadOnlyAsFarAsTheBound) {
    struct Case {
        const char* subscribed;
        const char* queryResults;
        std::vector<std::string> expected;
        std::vector<std::string> logged;
    };
    const std::vector<Case> cases = {
        {"4294967295",
         "4294967295",
         {"subscribed 4294967295", "got 16384 ids, the last 16384",
          "the query claims 4294967295 results and has first second third"},
         {"Steam_UGC_Init: the Steam library claims 4294967295 subscribed items: only the first 16384 are read\n",
          "steam_ugc_get_subscribed_items: the Steam library claims 4294967295 subscribed items: only the first "
          "16384 are read\n",
          "Steam UGC - a query answer claims 4294967295 results: only the first 50 are read\n"}},
        {"2", "50", {"subscribed 2", "got 2 ids, the last 2", "the query claims 50 results and has first second third"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subscribed);
        SampleGame game = WorkshopGame();
        GameFolder folder;
        std::string error;
        ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
        const Played played = folder.Finish(
            folder.Start("game.win", false,
                         {std::string("KW_STAND_IN_STEAM_SUBSCRIBED=") + c.subscribed,
                          std::string("KW_STAND_IN_STEAM_QUERY_RESULTS=") + c.queryResults}),
            "game.win");
        EXPECT_EQ(played.exitCode, 0) << played.log;
        EXPECT_EQ(GameLines(played.log), c.expected) << played.log;
        for (const std::string& line : c.logged) EXPECT_NE(played.log.find(line), std::string::npos) << line;
        if (c.logged.empty()) {
            EXPECT_EQ(played.log.find("only the first"), std::string::npos) << played.log;
        }
        // What the library was asked, as it tells at shutdown.
        const std::string asked = std::string(c.logged.empty() ? "2" : "16384");
        EXPECT_NE(played.stdoutText.find("stand-in Steam: at most " + asked +
                                         " subscribed ids asked at once, 50 query results asked\n"),
                  std::string::npos)
            << played.stdoutText;
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
