// The state of the test Steam library: how it answers, what it was asked, and the callback
// objects registered with it. The state lives in the test program (FakeSteam_Get), so it
// outlives the library's loads and unloads; the library finds it when it is loaded.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "net/steam/SteamApi.h"

struct FakeSteam {
    // Answers.
    bool initSafe = true;
    bool clientPresent = true;
    std::string missingInterface;  // the version string the client does not supply
    AppId_t appId = 7;
    bool storeStatsAnswer = true;
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::map<std::string, bool> achievements;

    // What it was asked, one line per call of the interfaces and the entry points that matter.
    std::vector<std::string> calls;
    std::vector<std::string> interfacesAsked;
    SteamWarningHook warningHook = nullptr;
    std::vector<CCallbackBase*> callbacks;
    std::map<CCallbackBase*, SteamAPICall_t> callResults;

    // Structures delivered by the next SteamAPI_RunCallbacks: to every callback registered for
    // the id, or (call != 0) to the call result armed with that call.
    struct Pending {
        int id;
        std::vector<uint8_t> data;
        SteamAPICall_t call;
        bool ioFailure;
    };
    std::vector<Pending> pending;

    template <typename T>
    void Fire(const T& structure) {
        pending.push_back({T::k_iCallback, Bytes(structure), 0, false});
    }
    template <typename T>
    void Answer(SteamAPICall_t call, const T& structure, bool ioFailure = false) {
        pending.push_back({T::k_iCallback, Bytes(structure), call, ioFailure});
    }

private:
    template <typename T>
    static std::vector<uint8_t> Bytes(const T& structure) {
        std::vector<uint8_t> bytes(sizeof(T));
        std::memcpy(bytes.data(), &structure, sizeof(T));
        return bytes;
    }
};

extern "C" FakeSteam* FakeSteam_Get();
