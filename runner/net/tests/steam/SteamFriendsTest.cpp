// The overlay, persona names, screenshots and the user, app and language queries through the
// test library.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "SteamFixture.h"

namespace {
namespace KW_LOCAL {

using namespace steam_test;

TEST_F(SteamTest, TheOverlayOpensOnItsPagesAndTracksWhetherItIsOpen) {
    StartSteam();
    // The rows sit on the edges of the valid range: 0 and 5 open a page, while -1 and 6 answer 0
    // and make no call.
    const struct {
        int index;
        const char* result;
        std::vector<std::string> calls;
    } kPages[] = {
        {6, "real 0", {}},
        {-1, "real 0", {}},
        {0, "real 1", {"ActivateGameOverlay Friends"}},
        {5, "real 1", {"ActivateGameOverlay Achievements"}},
    };
    for (const auto& page : kPages) {
        // The index is printed on failure because the rows share these two checks. Calls() empties
        // the record, so no row sees another's call.
        EXPECT_EQ(Call("steam_activate_overlay", {Value(page.index)}), page.result) << page.index;
        EXPECT_EQ(Calls(), page.calls) << page.index;
    }
    EXPECT_EQ(Call("steam_activate_overlay_browser", {Value("https://example.org/")}), "real 1");
    EXPECT_EQ(Call("steam_activate_overlay_user", {Value("steamid"), Int64Value(9)}), "real 1");
    // The script passes the app id alone, and the 0 recorded after it is added on the way to
    // Steam.
    EXPECT_EQ(Call("steam_activate_overlay_store", {Value(480)}), "real 1");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ActivateGameOverlayToWebPage https://example.org/",
                                                 "ActivateGameOverlayToUser steamid 9",
                                                 "ActivateGameOverlayToStore 480 0"}));

    // Whether the overlay is enabled follows the library's current answer, so changing the fake is
    // enough.
    EXPECT_EQ(Call("steam_is_overlay_enabled"), "real 0");
    Fake().overlayEnabled = true;
    EXPECT_EQ(Call("steam_is_overlay_enabled"), "real 1");
    EXPECT_EQ(Call("steam_is_overlay_activated"), "real 0");
    // Whether it is open is remembered from Steam's events. The event has to be fired and then
    // delivered by a Step before the built-in's answer changes, in both directions.
    Fake().Fire(GameOverlayActivated_t{1});
    EXPECT_EQ(Step(), "Steam overlay now active\n");
    EXPECT_EQ(Call("steam_is_overlay_activated"), "real 1");
    Fake().Fire(GameOverlayActivated_t{0});
    EXPECT_EQ(Step(), "Steam overlay now inactive\n");
    EXPECT_EQ(Call("steam_is_overlay_activated"), "real 0");
}

// Each request takes an id of its own, which its event carries; a name Steam is still fetching
// gets an id and no event.
TEST_F(SteamTest, PersonaNameRequestsAnswerWithEventsCarryingTheirIds) {
    StartSteam();
    EXPECT_EQ(Call("steam_get_persona_name"), "text Player");
    Fake().friendNames[11] = "Ann";
    // The sum is 76561197960265740. Reals of this size are 16 apart, so a real would turn it into
    // 76561197960265744. That is why the id is passed as a 64-bit integer and expected back as
    // one.
    Fake().friendNames[0x0110000100000000ull + 12] = "Ben";
    // Call answers "real n", and substr(5) below strips the "real " to leave the bare id that the
    // event carries.
    const std::string first = Call("steam_get_user_persona_name", {Int64Value(11)});
    const std::string second = Call("steam_get_user_persona_name", {Int64Value(0x0110000100000000ll + 12)});
    EXPECT_NE(first, second);
    // No Step is needed here: a name that is already known puts a finished record on the request
    // list during the call itself.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "69 event_type=\"user_persona_name\" id=" + first.substr(5) +
                                " persona_name=\"Ann\" steamid=#11",
                            "69 event_type=\"user_persona_name\" id=" + second.substr(5) +
                                " persona_name=\"Ben\" steamid=#76561197960265740"}));
    // The request still uses up an id and still reaches Steam, as the third recorded call shows,
    // but no finished record is left on the list.
    Fake().stillFetching = true;
    const std::string third = Call("steam_get_user_persona_name", {Int64Value(13)});
    EXPECT_NE(third, second);
    EXPECT_EQ(Events(), std::vector<std::string>{});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RequestUserInformation 11 names",
                                                 "RequestUserInformation 76561197960265740 names",
                                                 "RequestUserInformation 13 names"}));
}

TEST_F(SteamTest, ScreenshotRequestsAreReadOnceAndScreenshotsGoToTheLibrary) {
    StartSteam();
    EXPECT_EQ(Call("steam_is_screenshot_requested"), "real 0");
    Fake().Fire(ScreenshotRequested_t{});
    Step();
    // Reading the flag clears it, so one request answers 1 once and then 0 until Steam sends
    // another.
    EXPECT_EQ(Call("steam_is_screenshot_requested"), "real 1");
    EXPECT_EQ(Call("steam_is_screenshot_requested"), "real 0");

    // One picture lies in the save area and the other in the bundle alone. The paths recorded at
    // the end show that each was found in its own folder and passed on in full.
    std::ofstream(save_ + "shot.png") << "png";
    std::ofstream(dir_ + "/bundled.png") << "png";
    guard_.ClearText();
    // A missing file answers -1 and adds nothing to the library's calls.
    EXPECT_EQ(Call("steam_send_screenshot", {Value("missing.png"), Value(1), Value(1)}), "real -1");
    EXPECT_EQ(guard_.MainText(), "steam_send_screenshot: failed to find file missing.png\n");
    // 4294967280 is 2^32 - 16: the screenshot handle is an unsigned 32-bit number and must not
    // come back as -16.
    EXPECT_EQ(Call("steam_send_screenshot", {Value("shot.png"), Value(640), Value(480)}), "real 4294967280");
    EXPECT_EQ(Call("steam_send_screenshot", {Value("bundled.png"), Value(32), Value(16)}), "real 4294967280");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AddScreenshotToLibrary " + save_ + "shot.png - 640 480",
                                                 "AddScreenshotToLibrary " + dir_ + "/bundled.png - 32 16"}));
}

TEST_F(SteamTest, TheUserAppAndLanguageQueriesAnswerWhatSteamSays) {
    StartSteam();
    // The two user ids belong together: the account id is the low 32 bits of the Steam id, and
    // 76561197960265728 + 66 gives the 64-bit value expected here.
    const struct {
        const char* name;
        const char* result;
    } kQueries[] = {
        {"steam_is_user_logged_on", "real 1"},
        {"steam_get_user_steam_id", "int64 76561197960265794"},
        {"steam_get_user_account_id", "real 66"},
        {"steam_get_app_id", "real 7"},
        {"steam_current_game_language", "text english"},
        {"steam_available_languages", "text english,german"},
    };
    for (const auto& query : kQueries)
        EXPECT_EQ(Call(query.name, {Value(0)}), query.result) << query.name;
    // The answer has to change with the fake, so the state is asked for on each call and not kept
    // from start-up.
    Fake().loggedOn = false;
    EXPECT_EQ(Call("steam_is_user_logged_on"), "real 0");
}

}  // namespace KW_LOCAL
}  // namespace
