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
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using UGCUpdateHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using ScreenshotHandle = uint32_t;

// A Steam user id; the low 32 bits are the account id.
struct CSteamID {
    // A default-built id is zero, which Steam treats as no user, so an id that was never filled in
    // names nobody.
    uint64_t bits = 0;
    // The cast keeps the low word and drops the rest: 0x0110000100000005 gives 5. This is the form
    // CreateQueryUserUGCRequest takes, while the other calls take the whole id.
    uint32_t AccountId() const { return static_cast<uint32_t>(bits); }
};

// Result codes of the structures below.
constexpr int32_t k_EResultOK = 1;
// Failure codes are nonzero too, so a result has to be compared with k_EResultOK; testing it for
// truth would take 2 for success.
constexpr int32_t k_EResultFail = 2;
constexpr int32_t k_EResultInvalidParam = 8;

// Values passed to the calls below.
constexpr int k_ELeaderboardUploadScoreMethodKeepBest = 1;
constexpr int k_EOverlayToStoreFlag_None = 0;
// As a bit mask, -1 has every bit set, so a file given this through SetSyncPlatforms is synced to
// every platform.
constexpr int k_ERemoteStoragePlatformAll = -1;
// Because public is 0, a visibility left at zero publishes the item to everyone.
constexpr int k_ERemoteStoragePublishedFileVisibilityPublic = 0;
constexpr int k_EWorkshopFileTypeCommunity = 0;
// The item states are bits of the GetItemState answer and can be set together, so test them with
// &: 24 is 8 + 16, an item both out of date and downloading.
constexpr uint32_t k_EItemStateLegacyItem = 2;
constexpr uint32_t k_EItemStateNeedsUpdate = 8;
constexpr uint32_t k_EItemStateDownloading = 16;

// One downloaded leaderboard entry.
struct LeaderboardEntry_t {
    CSteamID user;
    int32_t globalRank;
    int32_t score;
    // The number of detail values stored with the score, not the values themselves; those go to
    // the separate array of GetDownloadedLeaderboardEntry.
    int32_t details;
    UGCHandle_t ugc;
};

// A list of texts (the tags of a workshop item).
struct SteamParamStringArray_t {
    // Nothing here copies or frees: the caller owns the array and its texts and has to keep both
    // alive through the call they are passed to.
    const char** strings;
    int32_t count;
};

// What the workshop tells of one item.
struct SteamUGCDetails_t {
    PublishedFileId_t publishedFileId;
    // Check this for k_EResultOK before using the other fields.
    int32_t result;
    int32_t fileType;
    AppId_t creatorAppId;
    AppId_t consumerAppId;
    // The sizes of the text arrays include the terminating zero, so a title has at most 128 bytes
    // of text.
    char title[129];
    // The text arrays alone come to 9670 bytes (129 + 8000 + 1025 + 260 + 256), so pass the
    // structure by pointer or reference and think twice before putting several on the stack.
    char description[8000];
    uint64_t steamIdOwner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    bool tagsTruncated;
    // All tags in one comma-separated text; tagsTruncated tells when the list was cut to fit.
    char tags[1025];
    UGCHandle_t file;
    UGCHandle_t previewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};

// --- interfaces ------------------------------------------------------------------------------

class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual CSteamID GetSteamID() = 0;

protected:
    // Protected and not virtual: the library owns the object, so a delete through this pointer
    // does not compile, and the destructor takes no slot in the virtual table. The other
    // interfaces do the same. The order of the virtual methods fixes their slots, so a method
    // added in the middle moves all those after it.
    ~ISteamUser() = default;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    // For a user Steam does not know yet the real name is not available at once;
    // RequestUserInformation fetches it, and the name is asked for again later.
    virtual const char* GetFriendPersonaName(CSteamID friendId) = 0;
    // True while Steam is still fetching what was asked for.
    virtual bool RequestUserInformation(CSteamID user, bool namesOnly) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, CSteamID user) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t appId, int flag) = 0;

protected:
    ~ISteamFriends() = default;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    // One comma-separated text, where GetCurrentGameLanguage gives a single name.
    virtual const char* GetAvailableGameLanguages() = 0;

protected:
    ~ISteamApps() = default;
};

class ISteamScreenshots {
public:
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int width, int height) = 0;
    // With true, Steam stops taking the picture itself and sends ScreenshotRequested_t instead;
    // the game then has to make the image and hand it over through AddScreenshotToLibrary.
    virtual void HookScreenshots(bool hook) = 0;

protected:
    ~ISteamScreenshots() = default;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    // Returns the bytes read, 0 on failure. GetFileSize gives the size the buffer needs.
    virtual int32_t FileRead(const char* name, void* data, int32_t size) = 0;
    // Takes the file out of the cloud but leaves the local copy, whereas FileDelete removes both.
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    // Asynchronous, like every method returning SteamAPICall_t: the number returned only
    // identifies the call, and 0 means none was started. The outcome arrives later in a structure,
    // here RemoteStorageFileShareResult_t, at the object registered for that number.
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* total, uint64_t* available) = 0;
    // The user's account-wide setting; IsCloudEnabledForApp is the setting for this game, and
    // files sync only when both are on.
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    // Priority 0 downloads at once; larger values wait behind smaller ones. Answered by
    // RemoteStorageDownloadUGCResult_t.
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;
    // Both file names refer to files already in remote storage, so they are written there first.
    // Answered by RemoteStoragePublishFileResult_t.
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t consumerAppId,
                                               const char* title, const char* description, int visibility,
                                               const SteamParamStringArray_t* tags, int fileType) = 0;

protected:
    ~ISteamRemoteStorage() = default;
};

class ISteamUGC {
public:
    // Pages count from 1. The handle stays the caller's until ReleaseQueryUGCRequest, also when
    // sending fails.
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t accountId, int listType, int matchingType,
                                                       int sortOrder, AppId_t creatorAppId, AppId_t consumerAppId,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int queryType, int matchingType, AppId_t creatorAppId,
                                                      AppId_t consumerAppId, uint32_t page) = 0;
    // The filters and options below have to be set between creating the query and this call. After
    // SteamUGCQueryCompleted_t arrives, the results are read by index and the query is released.
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    // Ends the handle and its results, so details still needed have to be copied out before.
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool flag) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool flag) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* name) = 0;
    // True accepts an item having any one of the required tags; otherwise it needs all of them.
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool flag) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    // Makes an empty item. Its title, content and preview follow in an update, once
    // CreateItemResult_t has brought the new id.
    virtual SteamAPICall_t CreateItem(AppId_t consumerAppId, int fileType) = 0;
    // Opens an update: the Set methods below fill it through the handle, and nothing reaches the
    // workshop until SubmitItemUpdate.
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerAppId, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const SteamParamStringArray_t* tags) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    // The total can be 0 while no size is known, so a percentage must guard its division.
    virtual int GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* processed, uint64_t* total) = 0;
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    // Writes at most maxEntries ids and returns how many it wrote; size the array with
    // GetNumSubscribedItems and loop over the returned count.
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* downloaded, uint64_t* total) = 0;

protected:
    ~ISteamUGC() = default;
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
    // Statistics and achievements can be read or set only after the UserStatsReceived_t that
    // answers this.
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStatInt32(const char* name, int32_t* value) = 0;
    virtual bool GetStatFloat(const char* name, float* value) = 0;
    virtual bool SetStatInt32(const char* name, int32_t value) = 0;
    virtual bool SetStatFloat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    // The return value tells whether the name was found; whether it is unlocked is in achieved.
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    // The setters change only the local copy; this sends the changes to Steam, which answers with
    // UserStatsStored_t.
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int sortMethod, int displayType) = 0;
    // Unlike FindOrCreateLeaderboard, never creates a board; both are answered by
    // LeaderboardFindResult_t.
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t board) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t board, int method, int32_t score,
                                                  const int32_t* details, int detailCount) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t board, int request, int start, int end) = 0;
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int index, LeaderboardEntry_t* entry,
                                               int32_t* details, int maxDetails) = 0;

protected:
    ~ISteamUserStats() = default;
};

// The client: every other interface is asked of it by its version string; the utilities take
// the pipe alone.
using SteamWarningHook = void (*)(int severity, const char* text);
class ISteamClient {
public:
    // The pointer is untyped, so the version string and the class it is cast to have to match; the
    // compiler cannot catch a wrong pair.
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

    // The form for call results: call is the number the asynchronous method returned, and when
    // ioFailure is true the structure holds no usable answer. The other form serves broadcast
    // callbacks.
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual void Run(void* param) = 0;
    // Has to be the sizeof of the structure that m_Callback names, since the library goes by it
    // when handing over the data.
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
    // Statistics callbacks can arrive for another game, so this is compared with the own app id
    // first.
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

constexpr int k_iSteamUserStatsLeaderboards = 1100;

struct LeaderboardFindResult_t {
    // Each id is its family's base plus an offset: here 1100 + 4 = 1104.
    static constexpr int k_iCallback = k_iSteamUserStatsLeaderboards + 4;
    SteamLeaderboard_t board;
    // Zero when no such board exists; board is then of no use.
    uint8_t found;
};

struct LeaderboardScoresDownloaded_t {
    static constexpr int k_iCallback = k_iSteamUserStatsLeaderboards + 5;
    SteamLeaderboard_t board;
    SteamLeaderboardEntries_t entries;
    // Bounds the index of GetDownloadedLeaderboardEntry: 3 entries are read as 0, 1 and 2.
    int32_t entryCount;
};

struct LeaderboardScoreUploaded_t {
    static constexpr int k_iCallback = k_iSteamUserStatsLeaderboards + 6;
    // A flag, 1 for success, not one of the result codes.
    uint8_t success;
    SteamLeaderboard_t board;
    int32_t score;
    // Zero when the upload worked but the keep-best method left a better earlier score standing.
    uint8_t scoreChanged;
    int32_t globalRankNew;
    int32_t globalRankPrevious;
};

constexpr int k_iSteamFriendsCallbacks = 300;

struct GameOverlayActivated_t {
    static constexpr int k_iCallback = k_iSteamFriendsCallbacks + 31;
    // One callback serves both changes: nonzero when the overlay opens, zero when it closes.
    uint8_t active;
};

constexpr int k_iSteamScreenshotsCallbacks = 2300;

struct ScreenshotRequested_t {
    static constexpr int k_iCallback = k_iSteamScreenshotsCallbacks + 2;
    uint8_t unused;
};

constexpr int k_iSteamRemoteStorageCallbacks = 1300;

struct RemoteStorageFileShareResult_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 7;
    int32_t result;
    UGCHandle_t file;
    char fileName[260];
};

struct RemoteStoragePublishFileResult_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 9;
    int32_t result;
    PublishedFileId_t publishedFileId;
    // When true, the item stays hidden from others until the user accepts the workshop agreement.
    bool legalAgreementRequired;
};

struct RemoteStorageSubscribePublishedFileResult_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 13;
    int32_t result;
    PublishedFileId_t publishedFileId;
};

struct RemoteStorageUnsubscribePublishedFileResult_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 15;
    int32_t result;
    PublishedFileId_t publishedFileId;
};

struct RemoteStorageDownloadUGCResult_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 17;
    int32_t result;
    UGCHandle_t file;
    AppId_t appId;
    int32_t sizeInBytes;
    char fileName[260];
    uint64_t steamIdOwner;
};

// A broadcast with no result code, not the answer to SubscribeItem; it can concern another game,
// so appId needs checking.
struct RemoteStoragePublishedFileSubscribed_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 21;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};

struct RemoteStoragePublishedFileUnsubscribed_t {
    static constexpr int k_iCallback = k_iSteamRemoteStorageCallbacks + 22;
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};

constexpr int k_iSteamUGCCallbacks = 3400;

struct SteamUGCQueryCompleted_t {
    static constexpr int k_iCallback = k_iSteamUGCCallbacks + 1;
    UGCQueryHandle_t query;
    int32_t result;
    // The results on this page, while totalMatching counts all pages: with 50 to a page and 120
    // matches, page 3 has 20.
    uint32_t numResults;
    uint32_t totalMatching;
    bool cachedData;
};

struct SteamUGCRequestUGCDetailsResult_t {
    static constexpr int k_iCallback = k_iSteamUGCCallbacks + 2;
    // Held by value, so this structure is as large as the details; the library's data lasts only
    // during Run, so copy what is needed later.
    SteamUGCDetails_t details;
    bool cachedData;
};

struct CreateItemResult_t {
    static constexpr int k_iCallback = k_iSteamUGCCallbacks + 3;
    int32_t result;
    PublishedFileId_t publishedFileId;
    bool legalAgreementRequired;
};

struct SubmitItemUpdateResult_t {
    static constexpr int k_iCallback = k_iSteamUGCCallbacks + 4;
    int32_t result;
    bool legalAgreementRequired;
};

struct ItemInstalled_t {
    static constexpr int k_iCallback = k_iSteamUGCCallbacks + 5;
    // The app id comes first here, the reverse of the subscribed and unsubscribed structures;
    // swapping the fields would change the layout.
    AppId_t appId;
    PublishedFileId_t publishedFileId;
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
