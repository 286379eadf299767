// The Steam client library as this runner uses it: the types, the interface classes (with only
// the methods the runner calls), the structures its callbacks carry and their callback ids, and
// the flat entry points looked up by name. The test library (net/tests/steam) is built from this
// header too, so both sides agree on every layout.
#pragma once
#include <cstddef>
#include <cstdint>

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using SteamAPICall_t = uint64_t;
using AppId_t = uint32_t;

// A Steam user id; the low 32 bits are the account id.
struct CSteamID {
    uint64_t bits = 0;
    uint32_t AccountId() const { return static_cast<uint32_t>(bits); }
};

// Result codes of the structures below.
constexpr int32_t k_EResultOK = 1;
constexpr int32_t k_EResultFail = 2;
constexpr int32_t k_EResultInvalidParam = 8;

// --- interfaces ------------------------------------------------------------------------------

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual CSteamID GetSteamID() = 0;

protected:
    ~ISteamUser() = default;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;

protected:
    ~ISteamUtils() = default;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStatInt32(const char* name, int32_t* value) = 0;
    virtual bool GetStatFloat(const char* name, float* value) = 0;
    virtual bool SetStatInt32(const char* name, int32_t value) = 0;
    virtual bool SetStatFloat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;

protected:
    ~ISteamUserStats() = default;
};

// The client: every other interface is asked of it by its version string; the utilities take
// the pipe alone.
using SteamWarningHook = void (*)(int severity, const char* text);
class ISteamClient {
public:
    virtual void* GetInterface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetUtilsInterface(HSteamPipe pipe, const char* version) = 0;
    virtual void SetWarningMessageHook(SteamWarningHook hook) = 0;

protected:
    ~ISteamClient() = default;
};

// --- callbacks -------------------------------------------------------------------------------

// What the library calls with a callback's or a call result's structure.
class CCallbackBase {
public:
    static constexpr uint8_t k_Registered = 0x01;

    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* param) = 0;
    virtual int GetCallbackSizeBytes() = 0;

    uint8_t m_Flags = 0;
    int m_Callback = 0;

protected:
    ~CCallbackBase() = default;
};

// Callback ids of the structures.
constexpr int k_iSteamUserStatsCallbacks = 1500;

struct UserStatsReceived_t {
    static constexpr int k_iCallback = k_iSteamUserStatsCallbacks + 1;
    uint64_t gameId;
    int32_t result;
    CSteamID user;
};

struct UserStatsStored_t {
    static constexpr int k_iCallback = k_iSteamUserStatsCallbacks + 2;
    uint64_t gameId;
    int32_t result;
};

struct UserAchievementStored_t {
    static constexpr int k_iCallback = k_iSteamUserStatsCallbacks + 3;
    uint64_t gameId;
    char achievementName[128];
    uint32_t currentProgress;
    uint32_t maxProgress;
};

// --- the flat entry points -------------------------------------------------------------------

extern "C" {
using SteamAPI_Init_t = bool (*)();
using SteamAPI_InitSafe_t = bool (*)();
using SteamClient_t = ISteamClient* (*)();
using SteamAPI_RunCallbacks_t = void (*)();
using SteamAPI_Shutdown_t = void (*)();
using SteamAPI_GetHSteamUser_t = HSteamUser (*)();
using SteamAPI_GetHSteamPipe_t = HSteamPipe (*)();
using SteamAPI_RegisterCallback_t = void (*)(CCallbackBase* callback, int id);
using SteamAPI_UnregisterCallback_t = void (*)(CCallbackBase* callback);
using SteamAPI_RegisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using SteamAPI_UnregisterCallResult_t = void (*)(CCallbackBase* callback, SteamAPICall_t call);
}

// The library's file name (a Windows name; the platform layer opens its shared object).
constexpr const char* kSteamLibraryName = "steam_api.dll";
