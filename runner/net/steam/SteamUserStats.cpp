/*
 * Gates the scripts' statistics and achievement calls on one flag, which the answer to the
 * start-up request sets. Until then Ready() gives null and the operations answer 0. Successful
 * changes and resets raise a second flag; the per-step store sends them all in one call and lowers
 * it. Init has to run first, because it registers the callbacks and makes the request, and
 * Shutdown takes both down together with the leaderboards.
 */
#include "net/steam/SteamUserStats.h"

#include <memory>

#include "core/Console.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamLeaderboards.h"

namespace {
namespace KW_LOCAL {

// The three callbacks of the statistics, each acting only on this game's structures.
class UserStatCallbacks {
public:
    // Each CCallback registers itself with this object's address when built and unregisters when
    // destroyed, so the object must not move while Steam can still call it.
    UserStatCallbacks()
        : m_Stored(this, &UserStatCallbacks::OnStored),
          m_AchievementStored(this, &UserStatCallbacks::OnAchievementStored),
          m_Received(this, &UserStatCallbacks::OnReceived) {}

private:
    void OnStored(UserStatsStored_t* stored);
    void OnAchievementStored(UserAchievementStored_t* stored);
    void OnReceived(UserStatsReceived_t* received);

    CCallback<UserStatCallbacks, UserStatsStored_t> m_Stored;
    CCallback<UserStatCallbacks, UserAchievementStored_t> m_AchievementStored;
    CCallback<UserStatCallbacks, UserStatsReceived_t> m_Received;
};

// Raised by a successful OnReceived and lowered by Init and Shutdown; a later failed answer leaves
// it as it was.
bool s_StatsReceived = false;
// True while a change accepted by Steam still waits for StoreStats.
bool s_StoreRequested = false;
std::unique_ptr<UserStatCallbacks> s_Callbacks;

// The result is logged and nothing more: s_StoreRequested was already lowered when StoreStats took
// the call.
void UserStatCallbacks::OnStored(UserStatsStored_t* stored) {
    if (!Steam_IsThisGame(stored->gameId)) return;
    if (stored->result == k_EResultOK)
        g_pMainConsole->Output("StoreStats - success\n");
    else if (stored->result == k_EResultInvalidParam)
        g_pMainConsole->Output("StoreStats - some failed to validate\n");
    else
        g_pMainConsole->Output("Error storing stats\n");
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* stored) {
    if (!Steam_IsThisGame(stored->gameId)) return;
    g_pMainConsole->Output("achievement store SUCCESS\n");
}

void UserStatCallbacks::OnReceived(UserStatsReceived_t* received) {
    if (!Steam_IsThisGame(received->gameId)) return;
    if (received->result == k_EResultOK) {
        g_pMainConsole->Output("Received stats and achievements from Steam\n");
        s_StatsReceived = true;
    } else {
        g_pMainConsole->Output("RequestStats - failed: %d\n", received->result);
    }
}

// The statistics interface once the statistics arrived; null before, or when the library
// supplied none.
ISteamUserStats* Ready() { return s_StatsReceived ? Steam_Interfaces().userStats : nullptr; }

// A change that Steam took is stored with the next step.
double Changed(bool done) {
    // A refused change leaves the flag alone, so an earlier change of the same step is still
    // stored.
    if (done) s_StoreRequested = true;
    return done ? 1.0 : 0.0;
}

// Once the statistics are ready this answers 1 and requests a store, whatever ResetAllStats itself
// returns.
double ResetAll(bool achievementsToo) {
    ISteamUserStats* stats = Ready();
    if (stats == nullptr) return 0.0;
    stats->ResetAllStats(achievementsToo);
    s_StoreRequested = true;
    return 1.0;
}

}  // namespace KW_LOCAL
}  // namespace

void Steam_UserStats_Init() {
    using namespace KW_LOCAL;
    // The handlers are registered before the request below, so that its answer finds them.
    s_Callbacks = std::make_unique<UserStatCallbacks>();
    Steam_Leaderboards_Init();
    s_StatsReceived = false;
    s_StoreRequested = false;
    // The only request: when it fails, the statistics never become ready.
    if (ISteamUserStats* stats = Steam_Interfaces().userStats) stats->RequestCurrentStats();
}

void Steam_UserStats_Store() {
    using namespace KW_LOCAL;
    ISteamUserStats* stats = Ready();
    // Ten changes in one step lead to one StoreStats call; a step without changes makes none.
    if (stats == nullptr || !s_StoreRequested) return;
    g_pMainConsole->Output("StoreStats called\n");
    if (stats->StoreStats()) s_StoreRequested = false;
}

void Steam_UserStats_Shutdown() {
    using namespace KW_LOCAL;
    // The handlers go first, so no late answer can raise s_StatsReceived again after it is lowered
    // below.
    s_Callbacks.reset();
    Steam_Leaderboards_Shutdown();
    s_StatsReceived = false;
    s_StoreRequested = false;
}

double Steam_SetAchievement(const char* name) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    return stats != nullptr ? KW_LOCAL::Changed(stats->SetAchievement(name)) : 0.0;
}

double Steam_GetAchievement(const char* name) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    bool achieved = false;
    // A 0 can mean locked, an unknown name or statistics not yet received; Steam_StatsReady tells
    // the last case apart.
    return stats != nullptr && stats->GetAchievement(name, &achieved) && achieved ? 1.0 : 0.0;
}

double Steam_ClearAchievement(const char* name) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    return stats != nullptr ? KW_LOCAL::Changed(stats->ClearAchievement(name)) : 0.0;
}

double Steam_SetStatInt(const char* name, int32_t value) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    return stats != nullptr ? KW_LOCAL::Changed(stats->SetStatInt32(name, value)) : 0.0;
}

double Steam_SetStatFloat(const char* name, double value) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    // Steam keeps float statistics in single precision, so 16777217 is stored as 16777216.
    return stats != nullptr ? KW_LOCAL::Changed(stats->SetStatFloat(name, static_cast<float>(value))) : 0.0;
}

double Steam_SetStatAvgRate(const char* name, double count, double length) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    // Steam works the count and the session length into its own running average, so the value read
    // back need not be count / length.
    return stats != nullptr ? KW_LOCAL::Changed(stats->UpdateAvgRateStat(name, static_cast<float>(count), length)) : 0.0;
}

double Steam_GetStatInt(const char* name) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    int32_t value = 0;
    return stats != nullptr && stats->GetStatInt32(name, &value) ? static_cast<double>(value) : 0.0;
}

double Steam_GetStatFloat(const char* name) {
    ISteamUserStats* stats = KW_LOCAL::Ready();
    float value = 0.0f;
    return stats != nullptr && stats->GetStatFloat(name, &value) ? static_cast<double>(value) : 0.0;
}

// Steam hands out the computed average as an ordinary float statistic.
double Steam_GetStatAvgRate(const char* name) { return Steam_GetStatFloat(name); }

double Steam_ResetAllStats() { return KW_LOCAL::ResetAll(false); }

double Steam_ResetAllStatsAchievements() { return KW_LOCAL::ResetAll(true); }

double Steam_StatsReady() { return KW_LOCAL::s_StatsReceived ? 1.0 : 0.0; }
