// The state of the test Steam library: how it answers, what it was asked, and the callback
// objects registered with it. The state lives in the test program (FakeSteam_Get), so it
// outlives the library's loads and unloads; the library finds it when it is loaded.
#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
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
    bool loggedOn = true;
    bool overlayEnabled = false;

    // Every asynchronous call answers the next handle (lastCall), unless it is to fail.
    SteamAPICall_t nextCall = 100;
    bool failNextCall = false;
    SteamAPICall_t lastCall = 0;
    // Leaderboards: names by handle, and the entries of the last download.
    std::map<SteamLeaderboard_t, std::string> boardNames;
    struct Entry {
        LeaderboardEntry_t entry;
        std::vector<int32_t> details;
    };
    std::vector<Entry> entries;
    // Friends.
    std::string personaName = "Player";
    std::map<uint64_t, std::string> friendNames;
    bool stillFetching = false;
    std::string language = "english", languages = "english,german";
    ScreenshotHandle screenshotHandle = 0xFFFFFFF0u;
    // The cloud: files by name.
    std::map<std::string, std::string> cloud;
    uint64_t quotaTotal = 1000, quotaAvailable = 400;
    // The workshop.
    std::vector<PublishedFileId_t> subscribed;
    std::map<PublishedFileId_t, uint32_t> itemStates;
    std::map<PublishedFileId_t, std::string> installFolders;
    std::map<PublishedFileId_t, std::pair<uint64_t, uint64_t>> downloadInfo;
    std::vector<SteamUGCDetails_t> queryResults;
    // A library that answers badly: GetNumSubscribedItems claims this count (when set) in place
    // of that of `subscribed`, and GetSubscribedItems then hands over ids 1, 2, 3 ... for as many
    // as it is asked; every query sent is answered at the next SteamAPI_RunCallbacks with this
    // many results claimed (when set), `queryResults` holding those it has.
    std::optional<uint32_t> subscribedClaimed;
    std::optional<uint32_t> queryResultsClaimed;
    // The most ids GetSubscribedItems was asked for at once, and how many query results were
    // asked for.
    uint32_t mostSubscribedAsked = 0;
    uint64_t queryResultsAsked = 0;
    int updateStatus = 0;
    bool ugcSetAnswer = true;

    // What it was asked, one line per call of the interfaces and the entry points that matter.
    std::vector<std::string> calls;
    std::vector<std::string> interfacesAsked;
    // Starts an asynchronous call: its handle, recorded with the call.
    SteamAPICall_t Call(const std::string& call) {
        calls.push_back(call);
        lastCall = failNextCall ? 0 : nextCall++;
        failNextCall = false;
        return lastCall;
    }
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
