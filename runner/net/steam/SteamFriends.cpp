/*
 * Wraps the Steam overlay, screenshot, persona and app interfaces as plain functions with fallback
 * results for a missing interface. Two callback objects, made by the Init functions and freed by
 * the Shutdown functions, turn Steam's notices into flags that the query functions read when the
 * game asks. The queries answer at once, except that another user's name comes as a queued Steam
 * event carrying the returned id.
 */
#include "net/steam/SteamFriends.h"

#include <memory>

#include "core/Console.h"
#include "net/AsyncRequest.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamEvents.h"
#include "net/steam/SteamLocalFile.h"
#include "storage/DSFunctions.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

class CSteamFriendsCallbacks {
public:
    // The callback member registers itself with Steam while it is constructed. overlayActive is
    // declared before it, so the flag is already initialized by then and outlives the registration
    // on destruction.
    CSteamFriendsCallbacks() : m_Overlay(this, &CSteamFriendsCallbacks::OnOverlay) {}
    bool overlayActive = false;

private:
    void OnOverlay(GameOverlayActivated_t* activated) {
        overlayActive = activated->active != 0;
        g_pMainConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    CCallback<CSteamFriendsCallbacks, GameOverlayActivated_t> m_Overlay;
};

class ScreenshotCallbacks {
public:
    ScreenshotCallbacks() : m_Requested(this, &ScreenshotCallbacks::OnRequested) {}
    bool requested = false;

private:
    // This only raises a flag, so several requests before the next Steam_IsScreenshotRequested
    // count as one.
    void OnRequested(ScreenshotRequested_t*) { requested = true; }
    CCallback<ScreenshotCallbacks, ScreenshotRequested_t> m_Requested;
};

// Both pointers are null before Init and after Shutdown, so readers test them first. Resetting one
// unregisters its callback through the CCallback destructor.
std::unique_ptr<CSteamFriendsCallbacks> s_Friends;
std::unique_ptr<ScreenshotCallbacks> s_Screenshots;

// The position is the index that Steam_ActivateOverlay takes, so reordering the names would change
// what existing callers open.
const char* const kOverlayDialogs[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup",
                                       "Achievements"};

ISteamFriends* Friends() { return Steam_Interfaces().friends; }

// Building a std::string from a null pointer is undefined, so null becomes an empty text.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace KW_LOCAL
}  // namespace

void Steam_Screenshots_Init() {
    KW_LOCAL::s_Screenshots = std::make_unique<KW_LOCAL::ScreenshotCallbacks>();
    // The user's screenshot key comes to the game instead of Steam taking the picture.
    if (ISteamScreenshots* screenshots = Steam_Interfaces().screenshots) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() { KW_LOCAL::s_Screenshots.reset(); }

void Steam_Friends_Init() { KW_LOCAL::s_Friends = std::make_unique<KW_LOCAL::CSteamFriendsCallbacks>(); }

void Steam_Friends_Shutdown() { KW_LOCAL::s_Friends.reset(); }

double Steam_ActivateOverlay(int32_t index) {
    using namespace KW_LOCAL;
    // The bound follows the table: with six names, index 5 is the last one accepted.
    constexpr int32_t kDialogs = static_cast<int32_t>(sizeof kOverlayDialogs / sizeof kOverlayDialogs[0]);
    if (index < 0 || index >= kDialogs || Friends() == nullptr) return 0.0;
    Friends()->ActivateGameOverlay(kOverlayDialogs[index]);
    return 1.0;
}

double Steam_ActivateOverlayBrowser(const char* url) {
    if (KW_LOCAL::Friends() == nullptr) return 0.0;
    KW_LOCAL::Friends()->ActivateGameOverlayToWebPage(url);
    return 1.0;
}

double Steam_ActivateOverlayUser(const char* dialog, uint64_t steamId) {
    if (KW_LOCAL::Friends() == nullptr) return 0.0;
    KW_LOCAL::Friends()->ActivateGameOverlayToUser(dialog, CSteamID{steamId});
    return 1.0;
}

double Steam_ActivateOverlayStore(uint32_t appId) {
    if (KW_LOCAL::Friends() == nullptr) return 0.0;
    // The flag opens the store page without putting the app into the cart.
    KW_LOCAL::Friends()->ActivateGameOverlayToStore(appId, k_EOverlayToStoreFlag_None);
    return 1.0;
}

double Steam_IsOverlayEnabled() {
    ISteamUtils* utils = Steam_Interfaces().utils;
    return utils != nullptr && utils->IsOverlayEnabled() ? 1.0 : 0.0;
}

double Steam_IsOverlayActivated() { return KW_LOCAL::s_Friends != nullptr && KW_LOCAL::s_Friends->overlayActive ? 1.0 : 0.0; }

std::string Steam_GetPersonaName() { return KW_LOCAL::Friends() != nullptr ? KW_LOCAL::Text(KW_LOCAL::Friends()->GetPersonaName()) : "Unknown"; }

double Steam_GetUserPersonaName(uint64_t steamId) {
    ISteamFriends* friends = KW_LOCAL::Friends();
    const CSteamID user{steamId};
    // While Steam fetches the name there is nothing to tell; the id is all the caller gets.
    if (friends == nullptr || friends->RequestUserInformation(user, true)) return AsyncRequest_TakeId();
    // Steam reported nothing left to fetch, so the name can be read now and its event queued
    // before the caller even has the id.
    const std::string name = KW_LOCAL::Text(friends->GetFriendPersonaName(user));
    const int32_t id = AsyncRequest_TakeId();
    const int32_t map = SteamEvent_NewMap("user_persona_name");
    DSMap_AddInt(map, "id", id);
    DSMap_AddString(map, "persona_name", name.c_str());
    DSMap_AddInt64(map, "steamid", static_cast<int64_t>(steamId));
    SteamEvent_Queue(map);
    return id;
}

double Steam_IsScreenshotRequested() {
    using namespace KW_LOCAL;
    if (s_Screenshots == nullptr || !s_Screenshots->requested) return 0.0;
    // Reading the flag consumes it, so one request is reported to one poll only.
    s_Screenshots->requested = false;
    return 1.0;
}

double Steam_SendScreenshot(const char* file, int32_t width, int32_t height) {
    char path[LOADSAVE_NAME_CAPACITY];
    if (!Steam_LocalFilePath(file, path, sizeof path)) {
        g_pMainConsole->Output("steam_send_screenshot: failed to find file %s\n", file);
        return -1.0;
    }
    ISteamScreenshots* screenshots = Steam_Interfaces().screenshots;
    if (screenshots == nullptr) return -1.0;
    // The null argument is the thumbnail path; no separate thumbnail is supplied.
    return static_cast<double>(screenshots->AddScreenshotToLibrary(path, nullptr, width, height));
}

double Steam_IsUserLoggedOn() { return Steam_LoggedOn() ? 1.0 : 0.0; }

int64_t Steam_GetUserSteamId() {
    ISteamUser* user = Steam_Interfaces().user;
    // The id stays a 64-bit integer because a double is exact only up to 2^53, and individual
    // users' Steam ids lie above that. The cast keeps the bits.
    return user != nullptr ? static_cast<int64_t>(user->GetSteamID().bits) : 0;
}

double Steam_GetUserAccountId() {
    ISteamUser* user = Steam_Interfaces().user;
    // The account id is the 32-bit part of the Steam id, so a double holds it exactly.
    return user != nullptr ? static_cast<double>(user->GetSteamID().AccountId()) : 0.0;
}

double Steam_GetAppId() {
    ISteamUtils* utils = Steam_Interfaces().utils;
    return utils != nullptr ? static_cast<double>(utils->GetAppID()) : 0.0;
}

std::string Steam_CurrentGameLanguage() {
    ISteamApps* apps = Steam_Interfaces().apps;
    return apps != nullptr ? KW_LOCAL::Text(apps->GetCurrentGameLanguage()) : "";
}

std::string Steam_AvailableLanguages() {
    ISteamApps* apps = Steam_Interfaces().apps;
    return apps != nullptr ? KW_LOCAL::Text(apps->GetAvailableGameLanguages()) : "";
}
