// A stand-in for the Steam client library, loaded by the runner as "steam_api.so" in tests. It
// records the calls it gets, answers as the test's FakeSteam says, and delivers the structures
// the test queued inside SteamAPI_RunCallbacks. Built once whole and once without
// SteamAPI_Shutdown (FAKE_STEAM_WITHOUT_SHUTDOWN).
#include <algorithm>
#include <string>

#include "FakeSteam.h"

namespace {

FakeSteam& State() { return *FakeSteam_Get(); }

void Record(const std::string& call) { State().calls.push_back(call); }

class User final : public ISteamUser {
public:
    bool BLoggedOn() override { return true; }
    CSteamID GetSteamID() override { return CSteamID{0x0110000100000042ull}; }
};

class Utils final : public ISteamUtils {
public:
    AppId_t GetAppID() override { return State().appId; }
    bool IsOverlayEnabled() override { return false; }
};

std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

class UserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override {
        Record("RequestCurrentStats");
        return true;
    }
    bool GetStatInt32(const char* name, int32_t* value) override {
        Record(std::string("GetStatInt32 ") + name);
        auto it = State().intStats.find(name);
        if (it == State().intStats.end()) return false;
        *value = it->second;
        return true;
    }
    bool GetStatFloat(const char* name, float* value) override {
        Record(std::string("GetStatFloat ") + name);
        auto it = State().floatStats.find(name);
        if (it == State().floatStats.end()) return false;
        *value = it->second;
        return true;
    }
    bool SetStatInt32(const char* name, int32_t value) override {
        Record(std::string("SetStatInt32 ") + name + " " + std::to_string(value));
        return State().intStats.count(name) != 0;
    }
    bool SetStatFloat(const char* name, float value) override {
        Record(std::string("SetStatFloat ") + name + " " + Number(value));
        return State().floatStats.count(name) != 0;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        Record(std::string("UpdateAvgRateStat ") + name + " " + Number(count) + " " + Number(length));
        return State().floatStats.count(name) != 0;
    }
    bool GetAchievement(const char* name, bool* achieved) override {
        Record(std::string("GetAchievement ") + name);
        auto it = State().achievements.find(name);
        if (it == State().achievements.end()) return false;
        *achieved = it->second;
        return true;
    }
    bool SetAchievement(const char* name) override {
        Record(std::string("SetAchievement ") + name);
        return State().achievements.count(name) != 0;
    }
    bool ClearAchievement(const char* name) override {
        Record(std::string("ClearAchievement ") + name);
        return State().achievements.count(name) != 0;
    }
    bool StoreStats() override {
        Record("StoreStats");
        return State().storeStatsAnswer;
    }
    bool ResetAllStats(bool achievementsToo) override {
        Record(std::string("ResetAllStats ") + (achievementsToo ? "true" : "false"));
        return true;
    }
};

// Interfaces the runner asks for but this library does not act on.
struct Opaque {
    int unused = 0;
} s_Opaque;

User s_User;
Utils s_Utils;
UserStats s_UserStats;

class Client final : public ISteamClient {
public:
    void* GetInterface(HSteamUser user, HSteamPipe pipe, const char* version) override {
        if (user != 3 || pipe != 5) return nullptr;
        return Supply(version);
    }
    void* GetUtilsInterface(HSteamPipe pipe, const char* version) override {
        if (pipe != 5) return nullptr;
        return Supply(version);
    }
    void SetWarningMessageHook(SteamWarningHook hook) override { State().warningHook = hook; }

private:
    static void* Supply(const char* version) {
        State().interfacesAsked.push_back(version);
        const std::string v = version;
        if (v == State().missingInterface) return nullptr;
        if (v == "SteamUser018") return static_cast<ISteamUser*>(&s_User);
        if (v == "SteamUtils007") return static_cast<ISteamUtils*>(&s_Utils);
        if (v == "STEAMUSERSTATS_INTERFACE_VERSION011") return static_cast<ISteamUserStats*>(&s_UserStats);
        return &s_Opaque;
    }
} s_Client;

}  // namespace

extern "C" {

__attribute__((visibility("default"))) bool SteamAPI_Init() { return State().initSafe; }

__attribute__((visibility("default"))) bool SteamAPI_InitSafe() {
    Record("SteamAPI_InitSafe");
    return State().initSafe;
}

__attribute__((visibility("default"))) ISteamClient* SteamClient() {
    return State().clientPresent ? &s_Client : nullptr;
}

__attribute__((visibility("default"))) void SteamAPI_RunCallbacks() {
    FakeSteam& state = State();
    std::vector<FakeSteam::Pending> pending;
    pending.swap(state.pending);
    for (FakeSteam::Pending& p : pending) {
        if (p.call == 0) {
            const std::vector<CCallbackBase*> registered = state.callbacks;
            for (CCallbackBase* callback : registered)
                if (callback->m_Callback == p.id) callback->Run(p.data.data());
            continue;
        }
        for (auto it = state.callResults.begin(); it != state.callResults.end(); ++it) {
            if (it->second != p.call || it->first->m_Callback != p.id) continue;
            CCallbackBase* result = it->first;
            state.callResults.erase(it);
            result->Run(p.data.data(), p.ioFailure, p.call);
            break;
        }
    }
}

#ifndef FAKE_STEAM_WITHOUT_SHUTDOWN
__attribute__((visibility("default"))) void SteamAPI_Shutdown() { Record("SteamAPI_Shutdown"); }
#endif

__attribute__((visibility("default"))) HSteamUser SteamAPI_GetHSteamUser() { return 3; }

__attribute__((visibility("default"))) HSteamPipe SteamAPI_GetHSteamPipe() { return 5; }

__attribute__((visibility("default"))) void SteamAPI_RegisterCallback(CCallbackBase* callback, int id) {
    Record("RegisterCallback " + std::to_string(id));
    State().callbacks.push_back(callback);
}

__attribute__((visibility("default"))) void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    Record("UnregisterCallback " + std::to_string(callback->m_Callback));
    auto& list = State().callbacks;
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

__attribute__((visibility("default"))) void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    Record("RegisterCallResult " + std::to_string(call));
    State().callResults[callback] = call;
}

__attribute__((visibility("default"))) void SteamAPI_UnregisterCallResult(CCallbackBase* callback,
                                                                          SteamAPICall_t call) {
    Record("UnregisterCallResult " + std::to_string(call));
    auto it = State().callResults.find(callback);
    if (it != State().callResults.end() && it->second == call) State().callResults.erase(it);
}

}  // extern "C"
