// Steam through the test library: the start-up and its failures, the interfaces asked for, the
// per-step callbacks and statistics store, the shutdown, the result objects, and the steam_*
// family with Steam off and on.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "FakeSteam.h"
#include "SteamFixture.h"
#include "TestValue.h"
#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TestExit.h"
#include "game/GameHeader.h"
#include "game/SubsystemHooks.h"
#include "net/NetworkHooks.h"
#include "net/steam/Steam.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamFamily.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

// The state is a function-local static, built on the first call and kept until the program ends,
// so each caller in the process gets the same object and a switch set in a test is seen wherever
// this function is called. The C linkage keeps the name unmangled, which lets it be found at run
// time by its plain name.
extern "C" FakeSteam* FakeSteam_Get() {
    static FakeSteam state;
    return &state;
}

namespace {
namespace KW_LOCAL {

using namespace steam_test;

// The start-up's log; the workshop's start says what it found.
std::string StartLines(const char* workshop = "Found 0 subscribed items\n") {
    // The first run of literals must become a std::string before the plus signs, because two C
    // strings cannot be added. The text is compared whole, so a new, dropped or reordered start-up
    // message breaks each test that uses it. The line about g_bSteamInitialised carries no line
    // break, so the log reads "true" directly followed by "Steam_Init". The user id is
    // 0x0110000100000042, whose low 32 bits are 66.
    return std::string("Steam_Init\n"
                       "Steam - SteamAPI_InitSafe\n"
                       "Steam - SteamClient()->SetWarningMessageHook()\n"
                       "Steam - Steam_UserStats_Init()\n"
                       "Steam - Steam_RemoteStorage_Init()\n"
                       "Steam - Steam_Screenshots_Init()\n"
                       "Steam - Steam_Friends_Init()\n"
                       "Steam - Steam_UGC_Init()\n"
                       "Logged in steam user id 76561197960265794\n") +
           workshop +
           "g_bSteamInitialised being set to true"
           "Steam_Init\n"
           "LoadSteamLib and _steamInit both ok\n";
}

// The order is part of the check. The whole-start test compares all twenty names, and the
// missing-interface test takes the first six, relying on the statistics interface being the sixth.
// Moving or inserting a name ahead of it changes which requests that test expects.
const char* const kInterfaceOrder[] = {
    "SteamUser018", "SteamFriends015", "SteamUtils007", "SteamMatchMaking009", "SteamMatchMakingServers002",
    "STEAMUSERSTATS_INTERFACE_VERSION011", "STEAMAPPS_INTERFACE_VERSION007", "SteamNetworking005",
    "STEAMREMOTESTORAGE_INTERFACE_VERSION013", "STEAMSCREENSHOTS_INTERFACE_VERSION002",
    "STEAMHTTP_INTERFACE_VERSION002", "STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001", "SteamController003",
    "STEAMUGC_INTERFACE_VERSION007", "STEAMAPPLIST_INTERFACE_VERSION001", "STEAMMUSIC_INTERFACE_VERSION001",
    "STEAMMUSICREMOTE_INTERFACE_VERSION001", "STEAMHTMLSURFACE_INTERFACE_VERSION_003",
    "STEAMINVENTORY_INTERFACE_V001", "STEAMVIDEO_INTERFACE_V001"};

// --- the family with Steam off ---------------------------------------------------------------

// Every name in its place with its argument count and flag 0, and each one's answer while Steam
// is off (the game's app id 0).
TEST_F(SteamTest, WithAppIdZeroNothingStartsAndEveryBuiltinAnswersItsOffValue) {
    // The id has to be zero before Start, since that is when the decision to leave Steam alone is
    // made.
    g_GameHeader.steamAppId = 0;
    // The library is put in place on purpose: if it still is not loaded afterwards, the zero app
    // id was the reason and not a library that could not be found.
    Library();
    EXPECT_EQ(Start(), "");
    EXPECT_FALSE(LibraryLoaded());

    // Row i describes the builtin registered at index i, so the rows follow the registration order
    // and a builtin added in the middle needs its row at the same place. The third column is the
    // result as Shown prints it, kind first, so "real -1" and "int64 -1" are different answers.
    const struct {
        const char* name;
        int argc;
        const char* off;
    } kTable[] = {
        {"steam_activate_overlay", 1, "real -1"},
        {"steam_is_overlay_enabled", 0, "real -1"},
        {"steam_is_overlay_activated", 0, "real -1"},
        {"steam_get_persona_name", 0, "text "},
        {"steam_initialised", 0, "real 0"},
        {"steam_is_cloud_enabled_for_app", 0, "real -1"},
        {"steam_is_cloud_enabled_for_account", 0, "real -1"},
        {"steam_file_persisted", 1, "real -1"},
        {"steam_get_quota_total", 0, "real -1"},
        {"steam_get_quota_free", 0, "real -1"},
        {"steam_file_write", 3, "real -1"},
        {"steam_file_write_file", 2, "real -1"},
        {"steam_file_read", 1, "text "},
        {"steam_file_delete", 1, "real -1"},
        {"steam_file_exists", 1, "real -1"},
        {"steam_file_size", 1, "real -1"},
        {"steam_file_share", 1, "real -1"},
        {"steam_publish_workshop_file", 4, "real -1"},
        {"steam_is_screenshot_requested", 0, "real -1"},
        {"steam_send_screenshot", 3, "real -1"},
        {"steam_is_user_logged_on", 0, "real -1"},
        {"steam_get_user_steam_id", 0, "int64 -1"},
        {"steam_current_game_language", 1, "text "},
        {"steam_available_languages", 1, "text "},
        {"steam_activate_overlay_browser", 1, "real 0"},
        {"steam_activate_overlay_user", 2, "real 0"},
        {"steam_activate_overlay_store", 1, "real 0"},
        {"steam_get_user_persona_name", 1, "real 0"},
        {"steam_set_achievement", 1, "real -1"},
        {"steam_get_achievement", 1, "real -1"},
        {"steam_clear_achievement", 1, "real -1"},
        {"steam_set_stat_int", 2, "real -1"},
        {"steam_set_stat_float", 2, "real -1"},
        {"steam_set_stat_avg_rate", 3, "real -1"},
        {"steam_get_stat_int", 1, "real -1"},
        {"steam_get_stat_float", 1, "real -1"},
        {"steam_get_stat_avg_rate", 1, "real -1"},
        {"steam_reset_all_stats", 0, "none"},
        {"steam_reset_all_stats_achievements", 0, "none"},
        {"steam_stats_ready", 0, "real -1"},
        {"steam_create_leaderboard", 3, "real -1"},
        {"steam_upload_score", 2, "real -1"},
        {"steam_download_scores_around_user", 3, "real -1"},
        {"steam_download_scores", 3, "real -1"},
        {"steam_download_friends_scores", 1, "real -1"},
        {"steam_upload_score_buffer", 3, "real -1"},
        {"steam_get_app_id", 0, "real -1"},
        {"steam_get_user_account_id", 0, "real -1"},
        {"steam_ugc_download", 2, "real -1"},
        {"steam_ugc_create_item", 2, "real -1"},
        {"steam_ugc_start_item_update", 2, "none"},
        {"steam_ugc_set_item_title", 2, "real -1"},
        {"steam_ugc_set_item_description", 2, "real -1"},
        {"steam_ugc_set_item_visibility", 2, "real -1"},
        {"steam_ugc_set_item_tags", 2, "real -1"},
        {"steam_ugc_set_item_content", 2, "real -1"},
        {"steam_ugc_set_item_preview", 2, "real -1"},
        {"steam_ugc_submit_item_update", 2, "real -1"},
        {"steam_ugc_get_item_update_progress", 2, "real -1"},
        {"steam_ugc_subscribe_item", 1, "real -1"},
        {"steam_ugc_unsubscribe_item", 1, "real -1"},
        {"steam_ugc_num_subscribed_items", 0, "real -1"},
        {"steam_ugc_get_subscribed_items", 1, "real -1"},
        {"steam_ugc_get_item_install_info", 2, "real -1"},
        {"steam_ugc_get_item_update_info", 2, "real -1"},
        {"steam_ugc_request_item_details", 2, "real -1"},
        {"steam_ugc_create_query_user", 4, "int64 -1"},
        {"steam_ugc_create_query_user_ex", 7, "int64 -1"},
        {"steam_ugc_create_query_all", 3, "int64 -1"},
        {"steam_ugc_create_query_all_ex", 5, "int64 -1"},
        {"steam_ugc_query_set_cloud_filename_filter", 2, "real -1"},
        {"steam_ugc_query_set_match_any_tag", 2, "real -1"},
        {"steam_ugc_query_set_search_text", 2, "real -1"},
        {"steam_ugc_query_set_ranked_by_trend_days", 2, "real -1"},
        {"steam_ugc_query_add_required_tag", 2, "real -1"},
        {"steam_ugc_query_add_excluded_tag", 2, "real -1"},
        {"steam_ugc_query_set_return_long_description", 2, "real -1"},
        {"steam_ugc_query_set_return_total_only", 2, "real -1"},
        {"steam_ugc_query_set_allow_cached_response", 2, "real -1"},
        {"steam_ugc_send_query", 1, "real -1"},
    };
    // An assertion that stops the test is needed here, because the loop below indexes both the
    // registry and the table up to 80 and would run past the shorter one.
    ASSERT_EQ(Function_Count(), 80);
    for (int i = 0; i < 80; ++i) {
        const char* name = nullptr;
        BuiltinHandler handler = nullptr;
        // The starting values match no row: the argument counts in the table are 0 or more and the
        // flag is expected to be 0. An output that Function_GetInfo leaves untouched therefore
        // shows up as a failure.
        int argc = -2, flag = -1;
        Function_GetInfo(i, &name, &handler, &argc, &flag);
        EXPECT_STREQ(name, kTable[i].name) << i;
        EXPECT_EQ(argc, kTable[i].argc) << name;
        EXPECT_EQ(flag, 0) << name;
        // Arguments of the wrong kinds: while Steam is off none is read.
        std::vector<Value> arguments(static_cast<size_t>(argc));
        int id = -1;
        // The call goes by the id that the name lookup returns and not by the loop index, so the
        // lookup is tested along with the handler. A name that cannot be found ends the test
        // before an id of -1 is used.
        ASSERT_TRUE(Code_Function_Find(name, &id));
        std::vector<DynValue*> argv;
        for (Value& a : arguments) argv.push_back(&a);
        Value result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, argc, id, argv.data());
        // "none": the result is left as the call started it.
        const std::string off = kTable[i].off;
        // A fresh Value is made for each round, so the answer of the previous builtin cannot pass
        // for this one's. For the two resets and the start of an item update the comparison is
        // with an untouched result.
        EXPECT_EQ(Shown(result), off == "none" ? NoResult() : off) << name;
    }
    EXPECT_TRUE(Errors().empty());
    EXPECT_TRUE(Calls().empty());
}

// --- start-up failures -----------------------------------------------------------------------

TEST_F(SteamTest, WithoutALibraryTheStartUpFailsOnceAndTheGameRunsOn) {
    const std::string log = Start();
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The system's own error text follows the prefix and differs between machines, which is
    // why the log is checked at its two ends and not as a whole.
    EXPECT_EQ(log.rfind("Steam_Init\nERROR: Failed to load steam_api.dll error ", 0), 0u) << log;
    EXPECT_TRUE(log.ends_with("\nFailed LoadSteamLib() call: Error loading steam_api.dll\n"
                              "SteamInit failed: Error loading steam_api.dll\n"))
        << log;
    EXPECT_EQ(Call("steam_initialised"), "real 0");
    EXPECT_EQ(Call("steam_set_achievement", {Value("a")}), "real -1");
    // A library that turns up later is not tried: a failed start is never repeated.
    Library();
    // Emptying the function table lets Start register the builtins afresh, as a second run of a
    // game would. The start-up state is not part of that table, so it survives, and the failed
    // attempt still counts as done.
    Function_FreeAll();
    EXPECT_EQ(Start(), "Steam already initialised\n");
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_EQ(Step(), "");
}

TEST_F(SteamTest, ALibraryLackingAnEntryPointIsLoggedClosedAndLeftOff) {
    // This build of the library can be opened but has no SteamAPI_Shutdown, so the failure comes
    // after loading, at the symbol lookup. The check on LibraryLoaded below then proves that the
    // handle was given back.
    Library(FAKE_STEAM_WITHOUT_SHUTDOWN_BUILD);
    EXPECT_EQ(Start(),
              "Steam_Init\n"
              "ERROR: Failed to find function SteamAPI_Shutdown error 0\n"
              "Failed LoadSteamLib() call: Failed to find steam api functions\n"
              "SteamInit failed: Failed to find steam api functions\n");
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_FALSE(Steam_IsInitialised());
}

TEST_F(SteamTest, ARefusedApiStartFailsWithoutAReason) {
    Library();
    // The switch must be set before Start, because the refusal happens inside the start-up. Here
    // the library and its entry points are all found, so the log gets one step further than in the
    // two tests above and ends without a reason text.
    Fake().initSafe = false;
    EXPECT_EQ(Start(),
              "Steam_Init\n"
              "Steam - SteamAPI_InitSafe\n"
              "SteamAPI_InitSafe() failed\n"
              "SteamInit failed with no msg\n");
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_EQ(Call("steam_initialised"), "real 0");
}

// --- the whole start-up and the shutdown -----------------------------------------------------

TEST_F(SteamTest, AWholeLibraryStartsRunsItsCallbacksEachStepAndShutsDown) {
    Library();
    EXPECT_EQ(Start(), StartLines());
    EXPECT_TRUE(LibraryLoaded());
    // Comparing the full vectors checks the names, their order and that none is asked for twice.
    EXPECT_EQ(Fake().interfacesAsked, std::vector<std::string>(std::begin(kInterfaceOrder), std::end(kInterfaceOrder)));
    EXPECT_NE(Steam_Interfaces().video, nullptr);
    EXPECT_EQ(Call("steam_initialised"), "real 1");
    // The statistics are asked for once; the screenshot key comes to the game; each sub-system
    // registers its callbacks.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SteamAPI_InitSafe", "RegisterCallback 1502", "RegisterCallback 1503",
                                                 "RegisterCallback 1501", "RequestCurrentStats",
                                                 "RegisterCallback 2302", "HookScreenshots true",
                                                 "RegisterCallback 331", "RegisterCallback 1321",
                                                 "RegisterCallback 1322", "RegisterCallback 3405"}));
    // Library warnings go to the log.
    ASSERT_NE(Fake().warningHook, nullptr);
    guard_.ClearText();
    Fake().warningHook(1, "a warning\n");
    EXPECT_EQ(guard_.MainText(), "a warning\n");

    // The next run's registration finds Steam up.
    Function_FreeAll();
    EXPECT_EQ(Start(), "Steam already initialised\n");

    // The step runs the callbacks through the network seam.
    Fake().Fire(UserStatsStored_t{7, k_EResultOK});
    EXPECT_EQ(Step(), "StoreStats - success\n");

    guard_.ClearText();
    Hooks_Network().Shutdown();
    EXPECT_EQ(guard_.MainText(), "Steam_Shutdown\n");
    // Within a sub-system the callbacks go in reverse: 1502, 1503, 1501 were registered and 1501,
    // 1503, 1502 are removed, and likewise 1321, 1322, 3405 at the end. The sub-systems themselves
    // keep their start-up order. SteamAPI_Shutdown must come last, since the unregistering still
    // calls into the library.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UnregisterCallback 1501", "UnregisterCallback 1503",
                                                 "UnregisterCallback 1502", "UnregisterCallback 2302",
                                                 "UnregisterCallback 331", "UnregisterCallback 3405",
                                                 "UnregisterCallback 1322", "UnregisterCallback 1321",
                                                 "SteamAPI_Shutdown"}));
    EXPECT_TRUE(Fake().callbacks.empty());
    EXPECT_FALSE(LibraryLoaded());
    EXPECT_EQ(Call("steam_initialised"), "real 0");
}

// A missing interface ends the requests there, and what needs it answers its failure value
// without calling through it.
TEST_F(SteamTest, AMissingInterfaceLeavesItAndTheRestEmpty) {
    Library();
    // This is the sixth name in the request order. The workshop and screenshot interfaces come
    // after it, so they stay null as well although the library could supply them.
    Fake().missingInterface = "STEAMUSERSTATS_INTERFACE_VERSION011";
    EXPECT_EQ(Start(), StartLines("SteamUGC is NULL, stopping init\n"));
    // Six names are expected: five that were found and the one that was not. Nothing after the
    // failed request is asked for, yet the start-up as a whole still counts as successful.
    EXPECT_EQ(Fake().interfacesAsked,
              std::vector<std::string>(std::begin(kInterfaceOrder), std::begin(kInterfaceOrder) + 6));
    EXPECT_NE(Steam_Interfaces().utils, nullptr);
    EXPECT_EQ(Steam_Interfaces().userStats, nullptr);
    EXPECT_EQ(Steam_Interfaces().apps, nullptr);
    EXPECT_EQ(Steam_Interfaces().video, nullptr);
    // Registering callbacks needs no interface, so all of the registrations from a complete start
    // are still here. What drops out is RequestCurrentStats and HookScreenshots, the two calls
    // that go through interfaces which are now null.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SteamAPI_InitSafe", "RegisterCallback 1502", "RegisterCallback 1503",
                                                 "RegisterCallback 1501", "RegisterCallback 2302",
                                                 "RegisterCallback 331", "RegisterCallback 1321",
                                                 "RegisterCallback 1322", "RegisterCallback 3405"}));
    // Marking the statistics as received lets the calls below get past the readiness check.
    // Without this they would answer 0 for that reason, and the null interface would never be
    // reached.
    Fake().Fire(UserStatsReceived_t{7, k_EResultOK, {}});
    Steam_Process();
    // The achievement exists in the library's state, so the zeros that follow cannot come from an
    // unknown name.
    Fake().achievements["a"] = true;
    EXPECT_EQ(Call("steam_stats_ready"), "real 1");
    EXPECT_EQ(Call("steam_set_achievement", {Value("a")}), "real 0");
    EXPECT_EQ(Call("steam_get_achievement", {Value("a")}), "real 0");
    EXPECT_EQ(Call("steam_reset_all_stats"), NoResult());
    // The reset has asked for a store, and this step is where it would be made. The empty call
    // list after it shows that the store too is left out when the statistics interface is null.
    Steam_Process();
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

// --- statistics and achievements -------------------------------------------------------------

TEST_F(SteamTest, StatisticsWaitForSteamAndAreStoredOncePerStep) {
    Library();
    Start();
    // The values are filled in before the statistics arrive, so the zeros read first can only come
    // from the waiting. The same reads give 4 and 1.5 once the data is in.
    Fake().intStats["kills"] = 4;
    Fake().floatStats["s"] = 1.5f;
    Fake().achievements["won"] = true;
    Calls();
    // Before the statistics arrived nothing is asked of Steam and nothing is stored.
    EXPECT_EQ(Call("steam_stats_ready"), "real 0");
    EXPECT_EQ(Call("steam_set_achievement", {Value("won")}), "real 0");
    EXPECT_EQ(Call("steam_get_stat_int", {Value("kills")}), "real 0");
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Calls(), std::vector<std::string>{});

    // Another game's structures are not this game's.
    Fake().Fire(UserStatsReceived_t{8, k_EResultOK, {}});
    // The low 32 bits of this id are 7, the right app, but the whole id is 4294967303. It must be
    // ignored like game 8, so the comparison has to cover all 64 bits and not only the app part.
    Fake().Fire(UserStatsReceived_t{7 | (1ull << 32), k_EResultOK, {}});
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Call("steam_stats_ready"), "real 0");
    // A failed answer for the right game is logged with its result number, 2, and the statistics
    // do not have to be asked for again by the test: the successful answer fired next is accepted
    // and makes them ready.
    Fake().Fire(UserStatsReceived_t{7, k_EResultFail, {}});
    EXPECT_EQ(Step(), "RequestStats - failed: 2\n");
    Fake().Fire(UserStatsReceived_t{7, k_EResultOK, {}});
    EXPECT_EQ(Step(), "Received stats and achievements from Steam\n");
    EXPECT_EQ(Call("steam_stats_ready"), "real 1");

    // Reads.
    EXPECT_EQ(Call("steam_get_stat_int", {Value("kills")}), "real 4");
    EXPECT_EQ(Call("steam_get_stat_float", {Value("s")}), "real 1.5");
    EXPECT_EQ(Call("steam_get_stat_avg_rate", {Value("s")}), "real 1.5");
    // An unknown name reads as 0, the same as a statistic whose value is 0, so a script cannot
    // tell the two apart from the answer.
    EXPECT_EQ(Call("steam_get_stat_int", {Value("none")}), "real 0");
    EXPECT_EQ(Call("steam_get_achievement", {Value("won")}), "real 1");
    Calls();

    // Two changes in one step make one store; a refused change requests none.
    EXPECT_EQ(Call("steam_set_stat_int", {Value("kills"), Value(5.9)}), "real 1");
    EXPECT_EQ(Call("steam_set_stat_float", {Value("s"), Value(2.5)}), "real 1");
    // No achievement called "other" was set up, so Steam refuses it. The call is still made and
    // recorded, and the refusal does not cancel the store that the two accepted changes asked for.
    EXPECT_EQ(Call("steam_set_achievement", {Value("other")}), "real 0");
    EXPECT_EQ(Step(), "StoreStats called\n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetStatInt32 kills 5", "SetStatFloat s 2", "SetAchievement other",
                                                 "StoreStats"}));
    EXPECT_EQ(Step(), "");

    // A refused store is tried again each step until Steam takes it.
    Fake().storeStatsAnswer = false;
    EXPECT_EQ(Call("steam_set_stat_avg_rate", {Value("s"), Value(3.0), Value(0.25)}), "real 1");
    EXPECT_EQ(Step(), "StoreStats called\n");
    EXPECT_EQ(Step(), "StoreStats called\n");
    Fake().storeStatsAnswer = true;
    EXPECT_EQ(Step(), "StoreStats called\n");
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UpdateAvgRateStat s 3 0.25", "StoreStats", "StoreStats", "StoreStats"}));

    // The resets leave the result as it came and always request a store.
    EXPECT_EQ(Call("steam_reset_all_stats"), NoResult());
    EXPECT_EQ(Call("steam_reset_all_stats_achievements"), NoResult());
    EXPECT_EQ(Call("steam_clear_achievement", {Value("won")}), "real 1");
    EXPECT_EQ(Step(), "StoreStats called\n");
    // The flag passed to ResetAllStats is what separates the two builtins: false leaves the
    // achievements alone and true resets them too. Three requests in one step still end in a
    // single store.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ResetAllStats false", "ResetAllStats true", "ClearAchievement won",
                                                 "StoreStats"}));

    // What Steam says of the stores is logged.
    const struct {
        int32_t result;
        const char* line;
    } kStored[] = {{k_EResultOK, "StoreStats - success\n"},
                   {k_EResultInvalidParam, "StoreStats - some failed to validate\n"},
                   {k_EResultFail, "Error storing stats\n"}};
    for (const auto& s : kStored) {
        Fake().Fire(UserStatsStored_t{7, s.result});
        EXPECT_EQ(Step(), s.line);
    }
    UserAchievementStored_t achievement{};
    achievement.gameId = 7;
    Fake().Fire(achievement);
    EXPECT_EQ(Step(), "achievement store SUCCESS\n");
    // The same structure is sent again with only the game id changed, so the silence can only come
    // from that id.
    achievement.gameId = 9;
    Fake().Fire(achievement);
    EXPECT_EQ(Step(), "");
}

// --- result objects --------------------------------------------------------------------------

struct LeaderboardScoreShown {
    // Steam's own result structures carry their number under this name, so a structure made up for
    // the test needs it as well to serve as a result type.
    static constexpr int k_iCallback = 1999;
    int32_t value;
};

struct Owner {
    std::vector<std::string> seen;
    // The failure flag is written into the text, so one comparison covers both the value and the
    // flag: an answer of 2 with an I/O failure is noted as "2 failed".
    void OnAnswer(LeaderboardScoreShown* answer, bool ioFailure) {
        seen.push_back(std::to_string(answer->value) + (ioFailure ? " failed" : ""));
    }
};

TEST_F(SteamTest, ACallResultRunsOnceForTheCallItWaitsFor) {
    Library();
    Start();
    Calls();
    // The owner is declared outside the block because the result object keeps a pointer to it and
    // must be gone first.
    Owner owner;
    {
        CCallResult<Owner, LeaderboardScoreShown> result;
        result.Set(41, &owner, &Owner::OnAnswer);
        // Armed again: the first call is forgotten.
        result.Set(42, &owner, &Owner::OnAnswer);
        EXPECT_TRUE(result.IsActive());
        // Call 41 was dropped by the second Set, so its answer reaches nobody. Only call 42 is
        // noted, which is why the list holds one entry and not two.
        Fake().Answer(41, LeaderboardScoreShown{1});
        Fake().Answer(42, LeaderboardScoreShown{2}, true);
        Steam_Process();
        EXPECT_EQ(owner.seen, std::vector<std::string>{"2 failed"});
        EXPECT_FALSE(result.IsActive());
        // An answer to another call is ignored even when delivered to it.
        result.Set(43, &owner, &Owner::OnAnswer);
        LeaderboardScoreShown other{3};
        // The object is waiting for 43 and is handed 44, so the handler does not run. It also
        // stays armed, otherwise the Run that follows would have nothing to deliver.
        result.Run(&other, false, 44);
        EXPECT_EQ(owner.seen.size(), 1u);
        // Without a call number there is nothing to compare, and the answer goes straight to the
        // handler.
        result.Run(&other);
        EXPECT_EQ(owner.seen.back(), "3");
        result.Set(45, &owner, &Owner::OnAnswer);
    }
    // Destroyed while armed: its call is unregistered.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RegisterCallResult 41", "UnregisterCallResult 41",
                                                 "RegisterCallResult 42", "RegisterCallResult 43",
                                                 "RegisterCallResult 45", "UnregisterCallResult 45"}));
    EXPECT_TRUE(Fake().callResults.empty());
}

}  // namespace KW_LOCAL
}  // namespace
