// Steam: brought up once from the game's Steam app id (the header's), its callbacks run once per
// step, shut down at exit. While it is off every Steam built-in answers without touching the
// library.
#pragma once
#include <cstdint>

#include "net/steam/SteamApi.h"

class ISteamMatchmaking;
class ISteamMatchmakingServers;
class ISteamNetworking;
class ISteamHTTP;
class ISteamUnifiedMessages;
class ISteamController;
class ISteamAppList;
class ISteamMusic;
class ISteamMusicRemote;
class ISteamHTMLSurface;
class ISteamInventory;
class ISteamVideo;

// The interfaces the library supplied; an interface it did not supply stays null, and every
// operation that needs it answers its failure value.
struct SteamInterfaces {
    ISteamUser* user = nullptr;
    ISteamFriends* friends = nullptr;
    ISteamUtils* utils = nullptr;
    ISteamMatchmaking* matchmaking = nullptr;
    ISteamUserStats* userStats = nullptr;
    ISteamApps* apps = nullptr;
    ISteamMatchmakingServers* matchmakingServers = nullptr;
    ISteamNetworking* networking = nullptr;
    ISteamRemoteStorage* remoteStorage = nullptr;
    ISteamScreenshots* screenshots = nullptr;
    ISteamHTTP* http = nullptr;
    ISteamUnifiedMessages* unifiedMessages = nullptr;
    ISteamController* controller = nullptr;
    ISteamUGC* ugc = nullptr;
    ISteamAppList* appList = nullptr;
    ISteamMusic* music = nullptr;
    ISteamMusicRemote* musicRemote = nullptr;
    ISteamHTMLSurface* htmlSurface = nullptr;
    ISteamInventory* inventory = nullptr;
    ISteamVideo* video = nullptr;
};

// The library's entry points (all present while Steam is up).
struct SteamEntryPoints {
    SteamAPI_Init_t init = nullptr;
    SteamAPI_InitSafe_t initSafe = nullptr;
    SteamClient_t client = nullptr;
    SteamAPI_RunCallbacks_t runCallbacks = nullptr;
    SteamAPI_Shutdown_t shutdown = nullptr;
    SteamAPI_GetHSteamUser_t getUser = nullptr;
    SteamAPI_GetHSteamPipe_t getPipe = nullptr;
    SteamAPI_RegisterCallback_t registerCallback = nullptr;
    SteamAPI_UnregisterCallback_t unregisterCallback = nullptr;
    SteamAPI_RegisterCallResult_t registerCallResult = nullptr;
    SteamAPI_UnregisterCallResult_t unregisterCallResult = nullptr;
};

// The start-up, once per run from the Steam family's registration: nothing when the app id is
// 0; a failed attempt is logged, leaves Steam off and is never repeated.
void Steam_Init();
// Per step: the library's callbacks, then the statistics store.
void Steam_Process();
// At exit: the sub-systems, the library's own shutdown, and the library closed.
void Steam_Shutdown();
bool Steam_IsInitialised();
const SteamInterfaces& Steam_Interfaces();
const SteamEntryPoints& Steam_EntryPoints();
// True when a structure's game id is this game's app id (its high word 0); false while the
// utilities interface is missing.
bool Steam_IsThisGame(uint64_t gameId);
// True when the user interface is there and says the user is logged on.
bool Steam_LoggedOn();
// Back to the state of a fresh process: off, no failed attempt, no library (tests).
void Steam_ResetState();
