/*
 * Loads the Steam library at run time, looks up its entry points and interfaces, and starts, pumps
 * and stops the subsystems built on them. Steam_Init goes from library to entry points to
 * SteamAPI_InitSafe to interfaces to subsystems, since each step uses what the one before it
 * filled in. Steam_Process then delivers callbacks, and Steam_Shutdown undoes the start in an
 * order that keeps the library loaded until the end. The other Steam code reads s_Api and
 * s_Interfaces through Steam_EntryPoints and Steam_Interfaces, where a null interface means it is
 * not available.
 */
#include <string>
#include <type_traits>

#include "core/Console.h"
#include "game/GameHeader.h"
#include "net/steam/Steam.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamFriends.h"
#include "net/steam/SteamRemoteStorage.h"
#include "net/steam/SteamUGC.h"
#include "net/steam/SteamUserStats.h"
#include "platform/library/OSLibrary.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Set only after every subsystem has started; Steam_Process and Steam_Shutdown do nothing without
// it.
bool s_Initialised = false;
// Remembers a failed start, so that Steam_Init does not try again until Steam_ResetState clears
// it.
bool s_Failed = false;
OSLibrary* s_Library = nullptr;
SteamEntryPoints s_Api;
SteamInterfaces s_Interfaces;

// Where each interface is asked for, in the order the library is asked; the utilities are
// asked for with the pipe alone.
struct InterfaceRequest {
    const char* version;
    // A plain function pointer, filled with one instantiation of Store per member, so the table
    // needs no code of its own for each interface.
    void (*store)(SteamInterfaces& interfaces, void* found);
    bool utilities = false;
};

// The member pointer is a template argument, so the cast takes its target type from the field
// itself and the two cannot disagree.
template <auto Member>
void Store(SteamInterfaces& interfaces, void* found) {
    using Pointer = std::remove_reference_t<decltype(interfaces.*Member)>;
    interfaces.*Member = static_cast<Pointer>(found);
}

// The text goes through "%s" so that a percent sign in it is printed, not read as a format.
void Log(const char* text) { g_pMainConsole->Output("%s", text); }

template <typename Fn>
bool Find(Fn* slot, const char* name) {
    *slot = reinterpret_cast<Fn>(OSLibrary_Symbol(s_Library, name));
    if (*slot != nullptr) return true;
    g_pMainConsole->Output("ERROR: Failed to find function %s error %d\n", name, OSLibrary_LastErrorCode());
    return false;
}

// Clears the tables together with the library, because pointers into an unloaded library must not
// be called. Afterwards the interface getters answer null.
void CloseLibrary() {
    OSLibrary_Close(s_Library);
    s_Library = nullptr;
    s_Api = SteamEntryPoints{};
    s_Interfaces = SteamInterfaces{};
}

// The library from the bundle folder, else wherever the system finds it; every entry point
// is looked for (each missing one logged) before the answer.
bool LoadSteamLib(const char** reason) {
    const std::string file = OSLibrary_SharedName(kSteamLibraryName);
    // Folder and file name are joined with nothing between them, so the folder has to end in a
    // separator for this path to lie inside it.
    s_Library = OSLibrary_Open((std::string(GetGameFolder()) + file).c_str());
    if (s_Library == nullptr) s_Library = OSLibrary_Open(file.c_str());
    if (s_Library == nullptr) {
        g_pMainConsole->Output("ERROR: Failed to load steam_api.dll error %d\n", OSLibrary_LastErrorCode());
        *reason = "Error loading steam_api.dll";
        return false;
    }
    // &= evaluates its right side even when the flag is already false, which is how all missing
    // names get logged; && would stop at the first.
    bool all = true;
    all &= Find(&s_Api.init, "SteamAPI_Init");
    all &= Find(&s_Api.initSafe, "SteamAPI_InitSafe");
    all &= Find(&s_Api.client, "SteamClient");
    all &= Find(&s_Api.runCallbacks, "SteamAPI_RunCallbacks");
    all &= Find(&s_Api.shutdown, "SteamAPI_Shutdown");
    all &= Find(&s_Api.getUser, "SteamAPI_GetHSteamUser");
    all &= Find(&s_Api.getPipe, "SteamAPI_GetHSteamPipe");
    all &= Find(&s_Api.registerCallback, "SteamAPI_RegisterCallback");
    all &= Find(&s_Api.unregisterCallback, "SteamAPI_UnregisterCallback");
    all &= Find(&s_Api.registerCallResult, "SteamAPI_RegisterCallResult");
    all &= Find(&s_Api.unregisterCallResult, "SteamAPI_UnregisterCallResult");
    if (!all) *reason = "Failed to find steam api functions";
    return all;
}

// Asks for the interfaces in order; the first one the library does not supply ends the
// requests, leaving it and the rest empty.
void RequestInterfaces(ISteamClient* client) {
    // The order matters because a gap cuts off what follows: if the SteamUGC version is not
    // supplied, remoteStorage is already stored, but ugc, appList and the rest down to video stay
    // null.
    static const InterfaceRequest kRequests[] = {
        {"SteamUser018", Store<&SteamInterfaces::user>},
        {"SteamFriends015", Store<&SteamInterfaces::friends>},
        {"SteamUtils007", Store<&SteamInterfaces::utils>, true},
        {"SteamMatchMaking009", Store<&SteamInterfaces::matchmaking>},
        {"SteamMatchMakingServers002", Store<&SteamInterfaces::matchmakingServers>},
        {"STEAMUSERSTATS_INTERFACE_VERSION011", Store<&SteamInterfaces::userStats>},
        {"STEAMAPPS_INTERFACE_VERSION007", Store<&SteamInterfaces::apps>},
        {"SteamNetworking005", Store<&SteamInterfaces::networking>},
        {"STEAMREMOTESTORAGE_INTERFACE_VERSION013", Store<&SteamInterfaces::remoteStorage>},
        {"STEAMSCREENSHOTS_INTERFACE_VERSION002", Store<&SteamInterfaces::screenshots>},
        {"STEAMHTTP_INTERFACE_VERSION002", Store<&SteamInterfaces::http>},
        {"STEAMUNIFIEDMESSAGES_INTERFACE_VERSION001", Store<&SteamInterfaces::unifiedMessages>},
        {"SteamController003", Store<&SteamInterfaces::controller>},
        {"STEAMUGC_INTERFACE_VERSION007", Store<&SteamInterfaces::ugc>},
        {"STEAMAPPLIST_INTERFACE_VERSION001", Store<&SteamInterfaces::appList>},
        {"STEAMMUSIC_INTERFACE_VERSION001", Store<&SteamInterfaces::music>},
        {"STEAMMUSICREMOTE_INTERFACE_VERSION001", Store<&SteamInterfaces::musicRemote>},
        {"STEAMHTMLSURFACE_INTERFACE_VERSION_003", Store<&SteamInterfaces::htmlSurface>},
        {"STEAMINVENTORY_INTERFACE_V001", Store<&SteamInterfaces::inventory>},
        {"STEAMVIDEO_INTERFACE_V001", Store<&SteamInterfaces::video>},
    };
    s_Interfaces = SteamInterfaces{};
    if (client == nullptr) return;
    // User and pipe come from the library's entry points, so SteamAPI_InitSafe must have succeeded
    // before this runs.
    const HSteamUser user = s_Api.getUser();
    const HSteamPipe pipe = s_Api.getPipe();
    for (const InterfaceRequest& request : kRequests) {
        void* found = request.utilities ? client->GetUtilsInterface(pipe, request.version)
                                        : client->GetInterface(user, pipe, request.version);
        if (found == nullptr) return;
        request.store(s_Interfaces, found);
    }
}

void WarningHook(int, const char* text) {
    if (text != nullptr) g_pMainConsole->Output("%s", text);
}

void Fail(const char* reason) {
    s_Failed = true;
    if (reason != nullptr)
        g_pMainConsole->Output("SteamInit failed: %s\n", reason);
    else
        Log("SteamInit failed with no msg\n");
    // Comes after the logging; s_Failed outlives it, as CloseLibrary clears only the library and
    // its tables.
    CloseLibrary();
}

// In the order they started; then the requests still waiting for an answer go.
void ShutdownSubsystems() {
    Steam_UserStats_Shutdown();
    Steam_RemoteStorage_Shutdown();
    Steam_Screenshots_Shutdown();
    Steam_Friends_Shutdown();
    Steam_UGC_Shutdown();
    // Comes last, so an answer handler must cope with its subsystem already being gone, as the
    // share handler does by testing s_Publish.
    SteamPending_DeleteAll();
}

}  // namespace KW_LOCAL
}  // namespace

void Steam_Init() {
    using namespace KW_LOCAL;
    // A start that failed lands here too and gets the same message.
    if (s_Initialised || s_Failed) {
        Log("Steam already initialised\n");
        return;
    }
    // A game without an app id leaves both flags unset and logs nothing.
    if (g_GameHeader.steamAppId == 0) return;
    Log("Steam_Init\n");
    const char* reason = nullptr;
    if (!LoadSteamLib(&reason)) {
        g_pMainConsole->Output("Failed LoadSteamLib() call: %s\n", reason);
        Fail(reason);
        return;
    }
    Log("Steam - SteamAPI_InitSafe\n");
    if (!s_Api.initSafe()) {
        Log("SteamAPI_InitSafe() failed\n");
        Fail(nullptr);
        return;
    }
    ISteamClient* client = s_Api.client();
    // Must come before the subsystems start, since they read Steam_Interfaces() while starting.
    RequestInterfaces(client);
    Log("Steam - SteamClient()->SetWarningMessageHook()\n");
    // Steam keeps the address of this function, so it has to stay a free function that lives as
    // long as the program.
    if (client != nullptr) client->SetWarningMessageHook(WarningHook);
    // The leaderboards start with the statistics.
    Log("Steam - Steam_UserStats_Init()\n");
    Steam_UserStats_Init();
    Log("Steam - Steam_RemoteStorage_Init()\n");
    Steam_RemoteStorage_Init();
    Log("Steam - Steam_Screenshots_Init()\n");
    Steam_Screenshots_Init();
    Log("Steam - Steam_Friends_Init()\n");
    Steam_Friends_Init();
    Log("Steam - Steam_UGC_Init()\n");
    Steam_UGC_Init();
    s_Initialised = true;
    Log("g_bSteamInitialised being set to true");
    Log("Steam_Init\n");
    Log("LoadSteamLib and _steamInit both ok\n");
}

void Steam_Process() {
    if (!KW_LOCAL::s_Initialised) return;
    KW_LOCAL::s_Api.runCallbacks();
    // Runs after the callbacks, so changes they made to the statistics can go out in the same
    // pass.
    Steam_UserStats_Store();
}

void Steam_Shutdown() {
    using namespace KW_LOCAL;
    if (!s_Initialised) return;
    Log("Steam_Shutdown\n");
    // The subsystems stop while the entry points are still set; after CloseLibrary below, those
    // are null.
    ShutdownSubsystems();
    s_Api.shutdown();
    s_Initialised = false;
    CloseLibrary();
}

bool Steam_IsInitialised() { return KW_LOCAL::s_Initialised; }

const SteamInterfaces& Steam_Interfaces() { return KW_LOCAL::s_Interfaces; }

const SteamEntryPoints& Steam_EntryPoints() { return KW_LOCAL::s_Api; }

// Compares all 64 bits: an id whose low half equals the app id but whose high half is not zero
// belongs to something else and is refused. Without the utilities interface no id matches.
bool Steam_IsThisGame(uint64_t gameId) {
    ISteamUtils* utils = KW_LOCAL::s_Interfaces.utils;
    return utils != nullptr && (gameId >> 32) == 0 && static_cast<uint32_t>(gameId) == utils->GetAppID();
}

bool Steam_LoggedOn() {
    ISteamUser* user = KW_LOCAL::s_Interfaces.user;
    return user != nullptr && user->BLoggedOn();
}

// Clears the failure mark as well, which Steam_Shutdown does not, so Steam_Init may try again
// after this.
void Steam_ResetState() {
    using namespace KW_LOCAL;
    if (s_Initialised) ShutdownSubsystems();
    s_Initialised = false;
    s_Failed = false;
    CloseLibrary();
}
