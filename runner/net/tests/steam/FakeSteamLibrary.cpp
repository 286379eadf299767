// A stand-in for the Steam client library, loaded by the runner as "steam_api.so" in tests. It
// records the calls it gets, answers as the test's FakeSteam says, and delivers the structures
// the test queued inside SteamAPI_RunCallbacks. Built once whole and once without
// SteamAPI_Shutdown (FAKE_STEAM_WITHOUT_SHUTDOWN), and once standing alone (FAKE_STEAM_STANDALONE)
// for games run by kilnrun.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "FakeSteam.h"

namespace {
namespace KW_LOCAL {

#ifdef FAKE_STEAM_STANDALONE
// The claim of the environment variable, when it is set.
std::optional<uint32_t> Claimed(const char* name) {
    // An unset variable gives no claim, while text that does not start with a number gives a claim
    // of 0. The two differ: a claim of 0 still replaces the real count.
    const char* text = std::getenv(name);
    if (text == nullptr) return std::nullopt;
    return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
}

// Fields not set here stay zero. The title is cut to fit its array and stays terminated.
SteamUGCDetails_t Result(PublishedFileId_t id, const char* title) {
    SteamUGCDetails_t d{};
    d.publishedFileId = id;
    d.result = k_EResultOK;
    std::snprintf(d.title, sizeof d.title, "%s", title);
    return d;
}
#endif

// Looked up anew at each use, so the interface objects below hold no state of their own and each
// call sees what the test has set by then.
FakeSteam& State() { return *FakeSteam_Get(); }

// For calls that answer at once. Asynchronous ones go through FakeSteam::Call instead, which logs
// the same way and also hands out the call's handle.
void Record(const std::string& call) { State().calls.push_back(call); }

class User final : public ISteamUser {
public:
    bool BLoggedOn() override { return State().loggedOn; }
    // The same id whether or not the user is logged on.
    CSteamID GetSteamID() override { return CSteamID{0x0110000100000042ull}; }
};

// These answers come straight from the state and leave no line in the call log.
class Utils final : public ISteamUtils {
public:
    AppId_t GetAppID() override { return State().appId; }
    bool IsOverlayEnabled() override { return State().overlayEnabled; }
};

// Handles and ids are logged in decimal, so the query handle 0x500000000 appears as 21474836480.
std::string Id(uint64_t value) { return std::to_string(value); }

// Makes short, stable text for the log. std::to_string gives six decimals: 2.5 becomes "2.500000"
// and is trimmed to "2.5", while 100 becomes "100.000000", then "100." and last "100". The point
// stops the trimming, so the zeros of 100 itself survive.
std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    return text;
}

// The maps in the state decide which names exist. Getters read them; setters only log the call and
// tell whether the name is known, so a value that was set is not seen by a later get unless the
// test puts it into the map.
class UserStats final : public ISteamUserStats {
public:
    bool RequestCurrentStats() override {
        Record("RequestCurrentStats");
        return true;
    }
    bool GetStatInt32(const char* name, int32_t* value) override {
        Record(std::string("GetStatInt32 ") + name);
        auto it = State().intStats.find(name);
        // An unknown name leaves the caller's value untouched.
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
        // The new value goes into the log alone; the entry in the map keeps what the test gave it.
        return State().intStats.count(name) != 0;
    }
    bool SetStatFloat(const char* name, float value) override {
        Record(std::string("SetStatFloat ") + name + " " + Number(value));
        return State().floatStats.count(name) != 0;
    }
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        Record(std::string("UpdateAvgRateStat ") + name + " " + Number(count) + " " + Number(length));
        // An average-rate stat counts as a float stat here, so its name must be in floatStats to
        // be accepted. No average is worked out.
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
        // Succeeds for a known achievement even when it is already achieved, and GetAchievement
        // goes on answering what the map holds.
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
        // Nothing is reset: the stats and achievements in the state stay as they were.
        return true;
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int sortMethod, int displayType) override {
        // Only the handle is given back here. The outcome arrives later, when the test queues it
        // with Answer for this handle and SteamAPI_RunCallbacks runs.
        return State().Call(std::string("FindOrCreateLeaderboard ") + name + " " + std::to_string(sortMethod) + " " +
                            std::to_string(displayType));
    }
    SteamAPICall_t FindLeaderboard(const char* name) override {
        return State().Call(std::string("FindLeaderboard ") + name);
    }
    const char* GetLeaderboardName(SteamLeaderboard_t board) override {
        auto it = State().boardNames.find(board);
        // The pointer leads into the string held by the map, so it is good only until the test
        // changes or removes that entry. An unknown board has an empty name, not null.
        return it != State().boardNames.end() ? it->second.c_str() : "";
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, int method, int32_t score, const int32_t* details,
                                          int count) override {
        // The details are logged as eight-digit hex words in brackets: the details 1 and -1 give
        // "[00000001 ffffffff]", and a count of 0 gives "[]" without touching the pointer.
        std::string call = "UploadLeaderboardScore " + Id(board) + " " + std::to_string(method) + " " +
                           std::to_string(score) + " [";
        for (int i = 0; i < count; ++i) {
            // The longest word is a space, eight digits and the terminating zero, ten bytes in
            // all.
            char word[16];
            std::snprintf(word, sizeof word, "%s%08x", i > 0 ? " " : "", static_cast<uint32_t>(details[i]));
            call += word;
        }
        return State().Call(call + "]");
    }
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, int request, int start, int end) override {
        return State().Call("DownloadLeaderboardEntries " + Id(board) + " " + std::to_string(request) + " " +
                            std::to_string(start) + " " + std::to_string(end));
    }
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t, int index, LeaderboardEntry_t* entry,
                                       int32_t* details, int maxDetails) override {
        // The entries handle is ignored: whichever download is named, the index goes into the one
        // list the test filled.
        if (index < 0 || index >= static_cast<int>(State().entries.size())) return false;
        const FakeSteam::Entry& e = State().entries[static_cast<size_t>(index)];
        *entry = e.entry;
        // Copies no more than the caller has room for: of three details with maxDetails 2, the
        // first two are written. Slots beyond the entry's own details are left as they were.
        for (size_t i = 0; i < e.details.size() && i < static_cast<size_t>(maxDetails); ++i) details[i] = e.details[i];
        return true;
    }
};

class Friends final : public ISteamFriends {
public:
    const char* GetPersonaName() override { return State().personaName.c_str(); }
    const char* GetFriendPersonaName(CSteamID user) override {
        auto it = State().friendNames.find(user.bits);
        // An unknown user has an empty name, not null, so the caller can always read the text.
        return it != State().friendNames.end() ? it->second.c_str() : "";
    }
    bool RequestUserInformation(CSteamID user, bool namesOnly) override {
        Record("RequestUserInformation " + Id(user.bits) + (namesOnly ? " names" : ""));
        // The answer is the test's flag, the same for each user and whether or not a name is
        // already in friendNames.
        return State().stillFetching;
    }
    void ActivateGameOverlay(const char* dialog) override { Record(std::string("ActivateGameOverlay ") + dialog); }
    void ActivateGameOverlayToUser(const char* dialog, CSteamID user) override {
        Record(std::string("ActivateGameOverlayToUser ") + dialog + " " + Id(user.bits));
    }
    void ActivateGameOverlayToWebPage(const char* url) override {
        Record(std::string("ActivateGameOverlayToWebPage ") + url);
    }
    void ActivateGameOverlayToStore(AppId_t appId, int flag) override {
        Record("ActivateGameOverlayToStore " + std::to_string(appId) + " " + std::to_string(flag));
    }
};

class Apps final : public ISteamApps {
public:
    const char* GetCurrentGameLanguage() override { return State().language.c_str(); }
    const char* GetAvailableGameLanguages() override { return State().languages.c_str(); }
};

class Screenshots final : public ISteamScreenshots {
public:
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int width, int height) override {
        // A missing thumbnail is logged as "-", since a null pointer must not be joined to a
        // std::string.
        Record(std::string("AddScreenshotToLibrary ") + file + " " + (thumbnail != nullptr ? thumbnail : "-") + " " +
               std::to_string(width) + " " + std::to_string(height));
        return State().screenshotHandle;
    }
    void HookScreenshots(bool hook) override { Record(std::string("HookScreenshots ") + (hook ? "true" : "false")); }
};

// A small working store, unlike the stats: FileWrite and FileDelete do change the cloud map, and
// later reads, sizes and existence checks see the change.
class RemoteStorage final : public ISteamRemoteStorage {
public:
    bool FileWrite(const char* name, const void* data, int32_t size) override {
        // Copied by size, not up to a zero byte, so binary contents survive whole and the caller
        // may reuse its memory after the call.
        const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(size));
        Record(std::string("FileWrite ") + name + " " + std::to_string(size));
        State().cloud[name] = bytes;
        return true;
    }
    int32_t FileRead(const char* name, void* data, int32_t size) override {
        Record(std::string("FileRead ") + name + " " + std::to_string(size));
        auto it = State().cloud.find(name);
        if (it == State().cloud.end()) return 0;
        // Reads from the start and stops at the shorter of the two sizes: asking 10 bytes of a
        // 4-byte file copies and answers 4. A file that does not exist answers 0.
        const int32_t n = std::min(size, static_cast<int32_t>(it->second.size()));
        std::memcpy(data, it->second.data(), static_cast<size_t>(n));
        return n;
    }
    bool FileForget(const char* name) override {
        Record(std::string("FileForget ") + name);
        // The file stays in the cloud map, so it can still be read and still exists afterwards.
        return true;
    }
    bool FileDelete(const char* name) override {
        Record(std::string("FileDelete ") + name);
        // True only when there was a file to remove; deleting the same name twice gives true and
        // then false.
        return State().cloud.erase(name) != 0;
    }
    SteamAPICall_t FileShare(const char* name) override { return State().Call(std::string("FileShare ") + name); }
    bool SetSyncPlatforms(const char* name, int platforms) override {
        Record(std::string("SetSyncPlatforms ") + name + " " + std::to_string(platforms));
        return true;
    }
    bool FileExists(const char* name) override { return State().cloud.count(name) != 0; }
    // Each file in the map counts as persisted from the moment it is written.
    bool FilePersisted(const char* name) override { return State().cloud.count(name) != 0; }
    int32_t GetFileSize(const char* name) override {
        auto it = State().cloud.find(name);
        // A missing file and an empty one both answer 0; FileExists tells them apart.
        return it != State().cloud.end() ? static_cast<int32_t>(it->second.size()) : 0;
    }
    // Both figures are the test's own and do not move as files are written or deleted.
    bool GetQuota(uint64_t* total, uint64_t* available) override {
        *total = State().quotaTotal;
        *available = State().quotaAvailable;
        return true;
    }
    bool IsCloudEnabledForAccount() override { return true; }
    // Differs from the answer for the account, so a caller that swaps the two questions gets a
    // different result.
    bool IsCloudEnabledForApp() override { return false; }
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) override {
        return State().Call("UGCDownloadToLocation " + Id(content) + " " + location + " " + std::to_string(priority));
    }
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t appId, const char* title,
                                       const char* description, int visibility, const SteamParamStringArray_t* tags,
                                       int fileType) override {
        // The preview stands in brackets so that an empty one still shows, as "[]". Of the tags
        // only their presence is logged, not their texts.
        return State().Call(std::string("PublishWorkshopFile ") + file + " [" + preview + "] " + std::to_string(appId) +
                            " " + title + " " + description + " " + std::to_string(visibility) +
                            (tags != nullptr ? " tags " : " no-tags ") + std::to_string(fileType));
    }
};

// A query is created, narrowed by the setters, sent, read and released, each with the handle from
// its creation. The handle serves the log only: results come from the state's single queryResults
// list, and the order of the calls is not enforced.
class UGC final : public ISteamUGC {
public:
    UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int listType, int matchingType, int sortOrder,
                                               AppId_t creator, AppId_t consumer, uint32_t page) override {
        Record("CreateQueryUserUGCRequest " + std::to_string(account) + " " + std::to_string(listType) + " " +
               std::to_string(matchingType) + " " + std::to_string(sortOrder) + " " + std::to_string(creator) + " " +
               std::to_string(consumer) + " " + std::to_string(page));
        // The same handle for each user query, and another than that of the all-items query, so
        // the log shows which kind a later call refers to. Its low 32 bits are zero, so a handle
        // cut to 32 bits would be logged as 0.
        return 0x500000000ull;
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int queryType, int matchingType, AppId_t creator, AppId_t consumer,
                                              uint32_t page) override {
        Record("CreateQueryAllUGCRequest " + std::to_string(queryType) + " " + std::to_string(matchingType) + " " +
               std::to_string(creator) + " " + std::to_string(consumer) + " " + std::to_string(page));
        return 0x600000000ull;
    }
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        const SteamAPICall_t call = State().Call("SendQueryUGCRequest " + Id(query));
        // A call that was made to fail has handle 0 and gets no answer. Without a claim the test
        // must queue the answer itself.
        if (call != 0 && State().queryResultsClaimed) {
            SteamUGCQueryCompleted_t answer{};
            answer.query = query;
            answer.result = k_EResultOK;
            // May be more than queryResults holds. With 5 claimed and 3 held, GetQueryUGCResult
            // answers indexes 0 to 2 and returns false for 3 and 4.
            answer.numResults = *State().queryResultsClaimed;
            answer.totalMatching = answer.numResults;
            // Only queued here. It is delivered by a later SteamAPI_RunCallbacks, which gives the
            // caller time to register a call result for the returned handle.
            State().Answer(call, answer);
        }
        return call;
    }
    bool GetQueryUGCResult(UGCQueryHandle_t, uint32_t index, SteamUGCDetails_t* details) override {
        // Counted before the range check, so requests beyond the last result count as well.
        ++State().queryResultsAsked;
        if (index >= State().queryResults.size()) return false;
        *details = State().queryResults[index];
        return true;
    }
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override {
        // Only logged: the results stay readable and the handle is not marked as released.
        Record("ReleaseQueryUGCRequest " + Id(query));
        return true;
    }
    bool AddRequiredTag(UGCQueryHandle_t q, const char* tag) override { return Set("AddRequiredTag", q, tag); }
    bool AddExcludedTag(UGCQueryHandle_t q, const char* tag) override { return Set("AddExcludedTag", q, tag); }
    bool SetReturnLongDescription(UGCQueryHandle_t q, bool flag) override {
        return Set("SetReturnLongDescription", q, flag ? "true" : "false");
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t q, bool flag) override {
        return Set("SetReturnTotalOnly", q, flag ? "true" : "false");
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t q, uint32_t age) override {
        return Set("SetAllowCachedResponse", q, std::to_string(age));
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t q, const char* name) override {
        return Set("SetCloudFileNameFilter", q, name);
    }
    bool SetMatchAnyTag(UGCQueryHandle_t q, bool flag) override { return Set("SetMatchAnyTag", q, flag ? "true" : "false"); }
    bool SetSearchText(UGCQueryHandle_t q, const char* text) override { return Set("SetSearchText", q, text); }
    bool SetRankedByTrendDays(UGCQueryHandle_t q, uint32_t days) override {
        return Set("SetRankedByTrendDays", q, std::to_string(days));
    }
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t age) override {
        return State().Call("RequestUGCDetails " + Id(item) + " " + std::to_string(age));
    }
    SteamAPICall_t CreateItem(AppId_t appId, int fileType) override {
        return State().Call("CreateItem " + std::to_string(appId) + " " + std::to_string(fileType));
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t appId, PublishedFileId_t item) override {
        Record("StartItemUpdate " + std::to_string(appId) + " " + Id(item));
        // The item's id is added to the base, so the handle tells which item is being updated:
        // item 9 gives 0x700000009, logged as 30064771081 by the setters and SubmitItemUpdate.
        return 0x700000000ull + item;
    }
    bool SetItemTitle(UGCUpdateHandle_t u, const char* title) override { return Set("SetItemTitle", u, title); }
    bool SetItemDescription(UGCUpdateHandle_t u, const char* text) override { return Set("SetItemDescription", u, text); }
    bool SetItemVisibility(UGCUpdateHandle_t u, int visibility) override {
        return Set("SetItemVisibility", u, std::to_string(visibility));
    }
    bool SetItemTags(UGCUpdateHandle_t u, const SteamParamStringArray_t* tags) override {
        std::string list;
        // The tags are joined with commas, so "a" and "b" are logged as "a,b"; a count of 0 logs
        // an empty list. The array itself must not be null here, though PublishWorkshopFile
        // accepts that.
        for (int32_t i = 0; i < tags->count; ++i) list += (i > 0 ? "," : "") + std::string(tags->strings[i]);
        return Set("SetItemTags", u, list);
    }
    bool SetItemContent(UGCUpdateHandle_t u, const char* folder) override { return Set("SetItemContent", u, folder); }
    bool SetItemPreview(UGCUpdateHandle_t u, const char* file) override { return Set("SetItemPreview", u, file); }
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t u, const char* note) override {
        return State().Call("SubmitItemUpdate " + Id(u) + " " + note);
    }
    // Progress is a fixed 30 of 120, a quarter, whichever update is asked about; only the status
    // is for the test to choose.
    int GetItemUpdateProgress(UGCUpdateHandle_t, uint64_t* processed, uint64_t* total) override {
        *processed = 30;
        *total = 120;
        return State().updateStatus;
    }
    SteamAPICall_t SubscribeItem(PublishedFileId_t item) override { return State().Call("SubscribeItem " + Id(item)); }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) override {
        return State().Call("UnsubscribeItem " + Id(item));
    }
    uint32_t GetNumSubscribedItems() override {
        // A claim of 0 is still a claim and hides the real list; only an unset one falls back to
        // its size.
        return State().subscribedClaimed.value_or(static_cast<uint32_t>(State().subscribed.size()));
    }
    uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) override {
        // Keeps the largest request over all calls, so a test can see whether the caller limited
        // its request when the claimed count was huge.
        State().mostSubscribedAsked = std::max(State().mostSubscribedAsked, maxEntries);
        uint32_t n = 0;
        if (State().subscribedClaimed) {
            // Both limits hold: with 5 claimed and room for 3, the ids 1, 2 and 3 are written and
            // 3 is returned. The caller's array is never written past maxEntries.
            for (; n < maxEntries && n < *State().subscribedClaimed; ++n) items[n] = n + 1;
            return n;
        }
        for (; n < maxEntries && n < State().subscribed.size(); ++n) items[n] = State().subscribed[n];
        return n;
    }
    uint32_t GetItemState(PublishedFileId_t item) override {
        auto it = State().itemStates.find(item);
        // An item the test did not describe has no state bits set.
        return it != State().itemStates.end() ? it->second : 0;
    }
    bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* timeStamp) override {
        auto it = State().installFolders.find(item);
        // An item without a folder counts as not installed, and none of the outputs is written.
        if (it == State().installFolders.end()) return false;
        *size = 4096;
        *timeStamp = 1;
        // A path longer than the caller's buffer is cut to folderSize - 1 characters and
        // terminated, and the call still succeeds.
        std::snprintf(folder, folderSize, "%s", it->second.c_str());
        return true;
    }
    bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) override {
        auto it = State().downloadInfo.find(item);
        // An item without an entry returns false and leaves both counts untouched, which differs
        // from an entry of 0 of 0 bytes.
        if (it == State().downloadInfo.end()) return false;
        *downloaded = it->second.first;
        *total = it->second.second;
        return true;
    }

private:
    // The shared end of the query and update setters. The call is logged even when it is to be
    // refused, and the one flag ugcSetAnswer decides for all of them, so a test cannot refuse a
    // single setter by itself.
    static bool Set(const char* what, uint64_t handle, const std::string& value) {
        Record(std::string(what) + " " + Id(handle) + " " + value);
        return State().ugcSetAnswer;
    }
};

// Interfaces the runner asks for but this library does not act on.
struct Opaque {
    // Only the object's address matters: Supply hands it out so that the caller gets something
    // other than null. It has no virtual methods, so no interface call may be made through it.
    int unused = 0;
} s_Opaque;

// One object of each interface for the library's whole life. The pointers given out lead here, so
// they are good only while the library stays loaded.
User s_User;
Utils s_Utils;
UserStats s_UserStats;
Friends s_Friends;
Apps s_Apps;
Screenshots s_Screenshots;
RemoteStorage s_RemoteStorage;
UGC s_UGC;

class Client final : public ISteamClient {
public:
    void* GetInterface(HSteamUser user, HSteamPipe pipe, const char* version) override {
        // The handles must be those that SteamAPI_GetHSteamUser and SteamAPI_GetHSteamPipe answer,
        // 3 and 5. A wrong one gets null and is not noted in interfacesAsked.
        if (user != 3 || pipe != 5) return nullptr;
        return Supply(version);
    }
    void* GetUtilsInterface(HSteamPipe pipe, const char* version) override {
        // Utils belong to the pipe alone, so no user handle is checked.
        if (pipe != 5) return nullptr;
        return Supply(version);
    }
    // The hook is only kept, not called, so a test can call it through the state.
    void SetWarningMessageHook(SteamWarningHook hook) override { State().warningHook = hook; }

private:
    static void* Supply(const char* version) {
        // Noted before anything is decided, so the list also holds the version that is then
        // refused.
        State().interfacesAsked.push_back(version);
        const std::string v = version;
        // Comes before the known versions, so a test can withhold any interface, including one
        // this library implements.
        if (v == State().missingInterface) return nullptr;
        // The version must match exactly. The cast to the interface comes before the pointer turns
        // into void*, because the caller will cast it back to that interface and not to the class
        // defined here.
        if (v == "SteamUser018") return static_cast<ISteamUser*>(&s_User);
        if (v == "SteamUtils007") return static_cast<ISteamUtils*>(&s_Utils);
        if (v == "STEAMUSERSTATS_INTERFACE_VERSION011") return static_cast<ISteamUserStats*>(&s_UserStats);
        if (v == "SteamFriends015") return static_cast<ISteamFriends*>(&s_Friends);
        if (v == "STEAMAPPS_INTERFACE_VERSION007") return static_cast<ISteamApps*>(&s_Apps);
        if (v == "STEAMSCREENSHOTS_INTERFACE_VERSION002") return static_cast<ISteamScreenshots*>(&s_Screenshots);
        if (v == "STEAMREMOTESTORAGE_INTERFACE_VERSION013")
            return static_cast<ISteamRemoteStorage*>(&s_RemoteStorage);
        if (v == "STEAMUGC_INTERFACE_VERSION007") return static_cast<ISteamUGC*>(&s_UGC);
        // A version not listed above still gets an answer, so the runner's start does not stop at
        // an interface the tests do not use.
        return &s_Opaque;
    }
} s_Client;

}  // namespace KW_LOCAL
}  // namespace

#ifdef FAKE_STEAM_STANDALONE
// Standing alone in a game's process: the state is the library's own, its bad answers set by
// the environment. KW_STAND_IN_STEAM_SUBSCRIBED is the subscribed-item count it claims, and
// KW_STAND_IN_STEAM_QUERY_RESULTS the results a query answer claims; it has three ("first",
// "second" and "third", ids 101 to 103). At shutdown it tells on standard output what it was
// asked.
extern "C" FakeSteam* FakeSteam_Get() {
    // Built at the first call and kept until the process ends, so the environment is read once;
    // changing a variable later has no effect.
    static FakeSteam state = [] {
        using namespace KW_LOCAL;
        FakeSteam made;
        // An unset variable leaves the claim empty, and the count is then that of the subscribed
        // list, which is empty here.
        made.subscribedClaimed = Claimed("KW_STAND_IN_STEAM_SUBSCRIBED");
        made.queryResultsClaimed = Claimed("KW_STAND_IN_STEAM_QUERY_RESULTS");
        made.queryResults = {Result(101, "first"), Result(102, "second"), Result(103, "third")};
        return made;
    }();
    return &state;
}
#endif

extern "C" {

// Gives the same answer as SteamAPI_InitSafe but leaves no line in the log, so the log shows only
// the use of the other entry point.
__attribute__((visibility("default"))) bool SteamAPI_Init() { return KW_LOCAL::State().initSafe; }

__attribute__((visibility("default"))) bool SteamAPI_InitSafe() {
    KW_LOCAL::Record("SteamAPI_InitSafe");
    return KW_LOCAL::State().initSafe;
}

__attribute__((visibility("default"))) ISteamClient* SteamClient() {
    using namespace KW_LOCAL;
    // Can be null even after a successful start, since clientPresent and initSafe are set
    // separately.
    return State().clientPresent ? &s_Client : nullptr;
}

__attribute__((visibility("default"))) void SteamAPI_RunCallbacks() {
    FakeSteam& state = KW_LOCAL::State();
    std::vector<FakeSteam::Pending> pending;
    // The queue is emptied before anything is delivered. What a handler queues while it runs waits
    // for the next call, and cannot upset the loop by growing the vector being walked.
    pending.swap(state.pending);
    for (FakeSteam::Pending& p : pending) {
        if (p.call == 0) {
            // A copy, because Run may register or unregister callbacks and so change the list in
            // the middle of the loop. One registered during delivery does not get the current
            // structure.
            const std::vector<CCallbackBase*> registered = state.callbacks;
            for (CCallbackBase* callback : registered)
                if (callback->m_Callback == p.id) callback->Run(p.data.data());
            continue;
        }
        for (auto it = state.callResults.begin(); it != state.callResults.end(); ++it) {
            // Both the call and the structure's id must match. An answer that matches no armed
            // call result is dropped, not kept for later.
            if (it->second != p.call || it->first->m_Callback != p.id) continue;
            CCallbackBase* result = it->first;
            // Taken out before Run, so a call result fires once and its handler may arm the same
            // object again for a new call. The object's pointer is saved first, as the iterator is
            // no longer valid after this.
            state.callResults.erase(it);
            result->Run(p.data.data(), p.ioFailure, p.call);
            // Needed for more than speed: the iterator is gone and the handler may have changed
            // the map, so the loop must not go on.
            break;
        }
    }
}

#ifndef FAKE_STEAM_WITHOUT_SHUTDOWN
__attribute__((visibility("default"))) void SteamAPI_Shutdown() {
    // Only logs the call; callbacks and call results still registered stay in the state, where a
    // test can look for them.
    KW_LOCAL::Record("SteamAPI_Shutdown");
#ifdef FAKE_STEAM_STANDALONE
    std::printf("stand-in Steam: at most %u subscribed ids asked at once, %llu query results asked\n",
                KW_LOCAL::State().mostSubscribedAsked,
                static_cast<unsigned long long>(KW_LOCAL::State().queryResultsAsked));
    // Flushed at once, so the line is out even if the process ends without closing its streams in
    // the normal way.
    std::fflush(stdout);
#endif
}
#endif

// Client::GetInterface accepts only this user handle, so the two values must change together.
__attribute__((visibility("default"))) HSteamUser SteamAPI_GetHSteamUser() { return 3; }

// Both of Client's interface getters compare against this value.
__attribute__((visibility("default"))) HSteamPipe SteamAPI_GetHSteamPipe() { return 5; }

__attribute__((visibility("default"))) void SteamAPI_RegisterCallback(CCallbackBase* callback, int id) {
    KW_LOCAL::Record("RegisterCallback " + std::to_string(id));
    // The id is only logged; delivery goes by the object's m_Callback. An object registered twice
    // is in the list twice and gets each structure twice.
    KW_LOCAL::State().callbacks.push_back(callback);
}

__attribute__((visibility("default"))) void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    KW_LOCAL::Record("UnregisterCallback " + std::to_string(callback->m_Callback));
    auto& list = KW_LOCAL::State().callbacks;
    // Removes each entry of this object, and does nothing when it is not registered.
    list.erase(std::remove(list.begin(), list.end(), callback), list.end());
}

__attribute__((visibility("default"))) void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    KW_LOCAL::Record("RegisterCallResult " + std::to_string(call));
    // An object waits for one call at a time: arming it again replaces the earlier call, whose
    // answer then no longer reaches it.
    KW_LOCAL::State().callResults[callback] = call;
}

__attribute__((visibility("default"))) void SteamAPI_UnregisterCallResult(CCallbackBase* callback,
                                                                          SteamAPICall_t call) {
    using namespace KW_LOCAL;
    Record("UnregisterCallResult " + std::to_string(call));
    auto it = State().callResults.find(callback);
    // Disarms only if the object still waits for this very call. If it was armed with 100 and then
    // with 101, unregistering 100 leaves 101 in place.
    if (it != State().callResults.end() && it->second == call) State().callResults.erase(it);
}

}  // extern "C"
