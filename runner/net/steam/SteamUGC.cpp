/*
 * Gives scripts the Steam Workshop: creating and updating items, subscriptions, queries and
 * downloads. An asynchronous call goes through Start, which hands the script a request id and
 * leaves a UGCAnswer waiting; when Steam answers, OnAnswer builds an event map with that id, lets
 * the kind add its keys in Fill, and queues it. Separately, s_Callbacks turns unprompted
 * subscribe, unsubscribe and install notices into events. Folders of installed items are added to
 * g_SaveWhitelist at start, on install and when a script asks for install info. Calls answer -1.0,
 * 0.0 or 0 when the interface is missing.
 */
#include "net/steam/SteamUGC.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "net/AsyncRequest.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamEvents.h"
#include "net/steam/SteamLocalFile.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/FileName.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kWhitelistFolderBytes = 1024;
constexpr uint32_t kInstallInfoFolderBytes = 512;
// The library's counts are claims: a block made for all of a count in the billions would end
// the game, and reading a result for each would hold it for minutes. At most this many
// subscribed-item ids are asked for, and at most this many results of a query answer read (a
// page of Steam's answer holds no more).
constexpr uint32_t kMostSubscribedItems = 16384;
constexpr uint32_t kMostQueryResults = 50;

ISteamUGC* UGC() { return Steam_Interfaces().ugc; }

double Flag(bool value) { return value ? 1.0 : 0.0; }

// The folder of an installed item as scripts reach it: a legacy item names its file, whose
// folder is taken.
std::string ItemFolder(const char* installed, uint32_t state) {
    if ((state & k_EItemStateLegacyItem) == 0) return installed;
    // The directory comes back as a block to be released here, so its text is copied out first.
    // When there is none the result is empty, which WhitelistFolder ignores.
    char* folder = FileName_GetDir(installed);
    std::string text = folder != nullptr ? folder : "";
    MEM_FREE(folder);
    return text;
}

// Opens the folder to the save-area mapping unless an entry already covers it.
void WhitelistFolder(const std::string& folder) {
    // The same item can arrive here from start-up, an install notice and repeated script queries;
    // the prefix test keeps those from piling up entries.
    if (folder.empty() || LoadSave_IsWhitelistedPrefix(&g_SaveWhitelist, folder.c_str())) return;
    g_pMainConsole->Output("Adding Workshop Item to whitelist: %s\n", folder.c_str());
    LoadSave_AddToWhitelist(&g_SaveWhitelist, folder.c_str(), true);
}

void WhitelistItem(PublishedFileId_t item) {
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) return;
    const uint32_t state = ugc->GetItemState(item);
    char folder[kWhitelistFolderBytes] = {};
    uint64_t size = 0;
    uint32_t timeStamp = 0;
    // False for an item with no install to report, such as one subscribed but not yet downloaded;
    // its install notice brings it here again later.
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &timeStamp)) return;
    // Ends the text even if the library filled the whole buffer.
    folder[sizeof folder - 1] = 0;
    WhitelistFolder(ItemFolder(folder, state));
}

void ItemEvent(const char* eventType, PublishedFileId_t item) {
    const int32_t map = SteamEvent_NewMap(eventType);
    // Stored as a 64-bit integer because a double keeps only 53 bits exactly and could change a
    // large id.
    DSMap_AddInt64(map, "published_file_id", static_cast<int64_t>(item));
    SteamEvent_Queue(map);
}

// Listens for Steam's unprompted notices for as long as the object lives. Each member holds this
// object's address, so it must not be moved; s_Callbacks keeps it at one place on the heap.
class CUGCCallbacks {
public:
    CUGCCallbacks()
        : m_Subscribed(this, &CUGCCallbacks::OnSubscribed),
          m_Unsubscribed(this, &CUGCCallbacks::OnUnsubscribed),
          m_Installed(this, &CUGCCallbacks::OnInstalled) {}

private:
    void OnSubscribed(RemoteStoragePublishedFileSubscribed_t* item) {
        // Notices can concern other games, so each handler first compares the app id. With no
        // utilities interface nothing matches and no event is raised.
        if (!Steam_IsThisGame(item->appId)) return;
        g_pMainConsole->Output("Steam UGC - an item was subscribed (%ld)\n", static_cast<long>(item->publishedFileId));
        ItemEvent("ugc_item_subscribed", item->publishedFileId);
    }
    void OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* item) {
        if (!Steam_IsThisGame(item->appId)) return;
        g_pMainConsole->Output("Steam UGC - an item was unsubscribed (%ld)\n",
                               static_cast<long>(item->publishedFileId));
        ItemEvent("ugc_item_unsubscribed", item->publishedFileId);
    }
    // The item's folder is readable before the script hears of it.
    void OnInstalled(ItemInstalled_t* item) {
        if (!Steam_IsThisGame(item->appId)) return;
        g_pMainConsole->Output("SteamUGC - an item was installed (%x)\n",
                               static_cast<unsigned>(item->publishedFileId));
        WhitelistItem(item->publishedFileId);
        ItemEvent("ugc_item_installed", item->publishedFileId);
    }

    CCallback<CUGCCallbacks, RemoteStoragePublishedFileSubscribed_t> m_Subscribed;
    CCallback<CUGCCallbacks, RemoteStoragePublishedFileUnsubscribed_t> m_Unsubscribed;
    CCallback<CUGCCallbacks, ItemInstalled_t> m_Installed;
};

std::unique_ptr<CUGCCallbacks> s_Callbacks;

// Copies one item's details into a script map. 64-bit ids and handles go in as integers to keep
// every bit, while counts and times go in as doubles, which hold any 32-bit value exactly.
void AddDetails(int32_t map, const SteamUGCDetails_t& d) {
    DSMap_AddInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    DSMap_AddInt(map, "result", d.result);
    DSMap_AddInt(map, "file_type", d.fileType);
    DSMap_AddDouble(map, "creator_app_id", d.creatorAppId);
    DSMap_AddDouble(map, "consumer_app_id", d.consumerAppId);
    // The text fields are fixed arrays; strnlen stops at the array's end, so a field filled to its
    // last byte without a terminator is still read within bounds.
    DSMap_AddString(map, "title", std::string(d.title, strnlen(d.title, sizeof d.title)).c_str());
    DSMap_AddString(map, "description",
                    std::string(d.description, strnlen(d.description, sizeof d.description)).c_str());
    DSMap_AddInt64(map, "steam_id_owner", static_cast<int64_t>(d.steamIdOwner));
    DSMap_AddDouble(map, "time_created", d.timeCreated);
    DSMap_AddDouble(map, "time_updated", d.timeUpdated);
    DSMap_AddDouble(map, "time_added_to_user_list", d.timeAddedToUserList);
    DSMap_AddInt(map, "visibility", d.visibility);
    DSMap_AddInt(map, "banned", d.banned ? 1 : 0);
    DSMap_AddInt(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DSMap_AddInt(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    DSMap_AddString(map, "tags", std::string(d.tags, strnlen(d.tags, sizeof d.tags)).c_str());
    DSMap_AddInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DSMap_AddInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    DSMap_AddString(map, "filename", std::string(d.fileName, strnlen(d.fileName, sizeof d.fileName)).c_str());
    DSMap_AddInt(map, "file_size", d.fileSize);
    DSMap_AddInt(map, "preview_file_size", d.previewFileSize);
    DSMap_AddString(map, "url", std::string(d.url, strnlen(d.url, sizeof d.url)).c_str());
    DSMap_AddDouble(map, "votes_up", d.votesUp);
    DSMap_AddDouble(map, "votes_down", d.votesDown);
    DSMap_AddDouble(map, "score", static_cast<double>(d.score));
    DSMap_AddDouble(map, "num_children", d.numChildren);
    // The cast keeps the low 32 bits of the Steam id, which are the account number:
    // 0x0110000100000005 gives 5.
    DSMap_AddDouble(map, "account_id_owner", static_cast<uint32_t>(d.steamIdOwner));
}

// Serves the answers that carry their result at the top level.
template <typename Param>
int32_t ResultOf(const Param& answer) {
    return answer.result;
}
// This answer keeps its result inside the details. Being an exact non-template match, this
// overload is chosen over the template for it.
int32_t ResultOf(const SteamUGCRequestUGCDetailsResult_t& answer) { return answer.details.result; }

// The answer to one asynchronous operation: a Steam event with the request id and "result"
// (0 on an I/O failure, else Steam's result code), and what the kind adds.
template <typename Param>
class UGCAnswer : public SteamCallResult<Param> {
public:
    UGCAnswer(const char* eventType, int32_t id) : m_EventType(eventType), m_Id(id) {}

protected:
    // Called after I/O failures too, so a kind whose extra keys make sense only on success has to
    // test the flag itself.
    virtual void Fill(int32_t map, const Param& answer, bool ioFailure) = 0;

private:
    // Adds the common keys first, then the kind's own, then queues the map. The answer is
    // dereferenced even on an I/O failure, so it must point at a Param in that case as well.
    void OnAnswer(Param* answer, bool ioFailure) override {
        const int32_t map = SteamEvent_NewMap(m_EventType);
        DSMap_AddInt(map, "id", m_Id);
        DSMap_AddInt(map, "result", ioFailure ? 0 : ResultOf(*answer));
        Fill(map, *answer, ioFailure);
        SteamEvent_Queue(map);
    }
    // Only the pointer is kept until Steam answers, so it must outlive the request; the handlers
    // here pass string literals.
    const char* m_EventType;
    int32_t m_Id;
};

class CUGCDownloadResultHandler final : public UGCAnswer<RemoteStorageDownloadUGCResult_t> {
public:
    // Copies the name, because the answer comes long after the caller's string may be gone.
    CUGCDownloadResultHandler(int32_t id, const char* dest) : UGCAnswer("ugc_download", id), m_Dest(dest) {}

private:
    void Fill(int32_t map, const RemoteStorageDownloadUGCResult_t& a, bool) override {
        DSMap_AddString(map, "original_filename", std::string(a.fileName, strnlen(a.fileName, sizeof a.fileName)).c_str());
        DSMap_AddString(map, "dest_filename", m_Dest.c_str());
        DSMap_AddInt64(map, "ugc_handle", static_cast<int64_t>(a.file));
    }
    std::string m_Dest;
};

class CCreateItemResultHandler final : public UGCAnswer<CreateItemResult_t> {
public:
    explicit CCreateItemResultHandler(int32_t id) : UGCAnswer("ugc_create_item", id) {}

private:
    void Fill(int32_t map, const CreateItemResult_t& a, bool) override {
        DSMap_AddInt(map, "legal_agreement_required", a.legalAgreementRequired ? 1 : 0);
        DSMap_AddInt64(map, "published_file_id", static_cast<int64_t>(a.publishedFileId));
    }
};

class CSubmitItemUpdateResultHandler final : public UGCAnswer<SubmitItemUpdateResult_t> {
public:
    explicit CSubmitItemUpdateResultHandler(int32_t id) : UGCAnswer("ugc_update_item", id) {}

private:
    void Fill(int32_t map, const SubmitItemUpdateResult_t& a, bool) override {
        DSMap_AddInt(map, "legal_agreement_required", a.legalAgreementRequired ? 1 : 0);
    }
};

template <typename Param>
class SubscriptionAnswer final : public UGCAnswer<Param> {
public:
    // The id comes first because Start passes it ahead of the extra arguments. The event type is a
    // parameter so that one class serves both subscribing and unsubscribing.
    SubscriptionAnswer(int32_t id, const char* eventType) : UGCAnswer<Param>(eventType, id) {}

private:
    void Fill(int32_t map, const Param& a, bool) override {
        DSMap_AddInt64(map, "published_file_id", static_cast<int64_t>(a.publishedFileId));
    }
};
using CSubscribeItemResultHandler = SubscriptionAnswer<RemoteStorageSubscribePublishedFileResult_t>;
using CUnsubscribeItemResultHandler = SubscriptionAnswer<RemoteStorageUnsubscribePublishedFileResult_t>;

class CRequestUGCDetailsResultHandler final : public UGCAnswer<SteamUGCRequestUGCDetailsResult_t> {
public:
    explicit CRequestUGCDetailsResultHandler(int32_t id) : UGCAnswer("ugc_item_details", id) {}

private:
    // The details join the answer's own keys; its "result" stays.
    void Fill(int32_t map, const SteamUGCRequestUGCDetailsResult_t& a, bool ioFailure) override {
        DSMap_AddInt(map, "cached_data", a.cachedData ? 1 : 0);
        // On failure the event carries just the id, the result and cached_data. On success
        // AddDetails writes "result" from the same field ResultOf read, so the two values agree.
        if (!ioFailure && a.details.result == k_EResultOK) AddDetails(map, a.details);
    }
};

class CQueryUGCResultHandler final : public UGCAnswer<SteamUGCQueryCompleted_t> {
public:
    explicit CQueryUGCResultHandler(int32_t id) : UGCAnswer("ugc_query", id) {}

private:
    void Fill(int32_t map, const SteamUGCQueryCompleted_t& a, bool ioFailure) override {
        // The count as Steam states it, which can be more than results_list holds.
        DSMap_AddDouble(map, "num_results", a.numResults);
        DSMap_AddDouble(map, "total_matching", a.totalMatching);
        DSMap_AddInt64(map, "ugc_query_handle", static_cast<int64_t>(a.query));
        DSMap_AddInt(map, "cached_data", a.cachedData ? 1 : 0);
        ISteamUGC* ugc = UGC();
        // When any of these fails the map has no "results_list" key at all, so a script must check
        // for it before reading.
        if (!ioFailure && a.result == k_EResultOK && a.numResults > 0 && ugc != nullptr) {
            // An answer stating 120 results has 50 read; one stating 8 has all 8 read.
            const uint32_t read = std::min(a.numResults, kMostQueryResults);
            if (read < a.numResults)
                g_pMainConsole->Output("Steam UGC - a query answer claims %u results: only the first %u are read\n",
                                       a.numResults, read);
            const int32_t list = DSList_Create();
            // The details are large; one on the heap serves every result.
            auto details = std::make_unique<SteamUGCDetails_t>();
            for (uint32_t i = 0; i < read; ++i) {
                *details = SteamUGCDetails_t{};
                // A result that cannot be read is passed over, leaving the list shorter and its
                // later positions shifted. The map is created only after a good read, so no
                // unattached map is left behind.
                if (!ugc->GetQueryUGCResult(a.query, i, details.get())) continue;
                const int32_t item = DSMap_Create();
                AddDetails(item, *details);
                DSList_AddMap(list, item);
            }
            DSMap_AddList(map, "results_list", list);
        }
        // Only after the last GetQueryUGCResult, which needs the handle, and on failures too, so
        // the query is not leaked. By the time a script sees ugc_query_handle it can tell queries
        // apart but no longer be read from.
        if (ugc != nullptr) ugc->ReleaseQueryUGCRequest(a.query);
    }
};

// Takes a request id for a call Steam started; -1 when it started none.
template <typename Handler, typename... Args>
double Start(SteamAPICall_t call, Args&&... args) {
    // Tested before an id is taken, so a refused call uses up none and no event will follow for
    // it.
    if (call == 0) return -1.0;
    const int32_t id = AsyncRequest_TakeId();
    // The id goes first and the caller's arguments after it, which fixes the parameter order of
    // the handlers' constructors.
    Steam_AwaitAnswer<Handler>(call, id, std::forward<Args>(args)...);
    return id;
}

// The ids of the subscribed items, of which the library claims `count`: at most
// kMostSubscribedItems are asked for, a cut logged for `who`.
std::vector<PublishedFileId_t> SubscribedItems(ISteamUGC* ugc, uint32_t count, const char* who) {
    // A claim of 20000 items asks for 16384; a claim of 5 asks for 5. The block below is sized by
    // this number, not by the claim.
    const uint32_t asked = std::min(count, kMostSubscribedItems);
    if (asked < count)
        g_pMainConsole->Output("%s: the Steam library claims %u subscribed items: only the first %u are read\n", who,
                               count, asked);
    std::vector<PublishedFileId_t> items(asked);
    const uint32_t got = asked > 0 ? ugc->GetSubscribedItems(items.data(), asked) : 0;
    // The library may return fewer ids than asked, and the unused tail is dropped. The min also
    // stops a returned number above the request from growing the list with zero ids.
    items.resize(std::min(got, asked));
    return items;
}

// The map a script passed, emptied; false for an index below 0 or one that names no map.
bool ClearedMap(int32_t map) {
    if (map < 0) return false;
    DSMap_Clear(map);
    return DSMap_Get(map) != nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void Steam_UGC_Init() {
    using namespace KW_LOCAL;
    // Created before the interface test below, so notices are listened for even when the rest of
    // the start is skipped.
    s_Callbacks = std::make_unique<CUGCCallbacks>();
    // True only when the user interface exists, which is what allows the unchecked use of it in
    // the log line.
    if (Steam_LoggedOn())
        g_pMainConsole->Output("Logged in steam user id %ld\n",
                               static_cast<long>(Steam_Interfaces().user->GetSteamID().bits));
    ISteamUGC* ugc = UGC();
    if (ugc == nullptr) {
        g_pMainConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    const uint32_t count = ugc->GetNumSubscribedItems();
    g_pMainConsole->Output("Found %d subscribed items\n", static_cast<int>(count));
    // Covers items installed in earlier sessions, for which no install notice will arrive now.
    for (PublishedFileId_t item : SubscribedItems(ugc, count, "Steam_UGC_Init")) WhitelistItem(item);
}

// Ends the notices; requests already waiting are deleted separately by SteamPending_DeleteAll.
void Steam_UGC_Shutdown() { KW_LOCAL::s_Callbacks.reset(); }

ISteamUGC* Steam_UGC() { return KW_LOCAL::UGC(); }

double Steam_UGC_Download(uint64_t ugcHandle, const char* name) {
    ISteamRemoteStorage* storage = Steam_Interfaces().remoteStorage;
    if (storage == nullptr) return -1.0;
    // The destination goes through the save-area mapping: a name that would leave the area is
    // refused before Steam hears of it.
    char path[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(path, sizeof path, name);
    if (path[0] == 0) return -1.0;
    // Steam gets the mapped full path, but the event's dest_filename repeats the name the script
    // gave.
    return KW_LOCAL::Start<KW_LOCAL::CUGCDownloadResultHandler>(storage->UGCDownloadToLocation(ugcHandle, path, 0), name);
}

// Returns the request id, or -1.0 when nothing was started. The id of the new item arrives only in
// the "ugc_create_item" event, as published_file_id.
double Steam_UGC_CreateItem(uint32_t appId, int32_t fileType) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    return Start<CCreateItemResultHandler>(UGC()->CreateItem(appId, fileType));
}

// Ends an update begun with Steam_UGC_StartItemUpdate: the title, tags, content and other changes
// set on the handle are sent by this call, so set them beforehand.
double Steam_UGC_SubmitItemUpdate(uint64_t updateHandle, const char* changeNote) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    return Start<CSubmitItemUpdateResultHandler>(UGC()->SubmitItemUpdate(updateHandle, changeNote));
}

double Steam_UGC_SubscribeItem(uint64_t item) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    // The event type travels as an extra argument because both subscription handlers share one
    // class.
    return Start<CSubscribeItemResultHandler>(UGC()->SubscribeItem(item), "ugc_subscribe_item");
}

double Steam_UGC_UnsubscribeItem(uint64_t item) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    return Start<CUnsubscribeItemResultHandler>(UGC()->UnsubscribeItem(item), "ugc_unsubscribe_item");
}

// The age lets Steam answer from its cache when its copy is recent enough; the event's cached_data
// key tells whether it did.
double Steam_UGC_RequestItemDetails(uint64_t item, uint32_t maxAgeSeconds) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    return Start<CRequestUGCDetailsResultHandler>(UGC()->RequestUGCDetails(item, maxAgeSeconds));
}

// Sends a handle made by one of the create-query functions. The handler releases it once the
// answer is in, so each handle is good for one send.
double Steam_UGC_SendQuery(uint64_t query) {
    using namespace KW_LOCAL;
    if (UGC() == nullptr) return -1.0;
    return Start<CQueryUGCResultHandler>(UGC()->SendQueryUGCRequest(query));
}

// First step of an update: the returned handle goes to the setters and then to
// Steam_UGC_SubmitItemUpdate. It is 0 when there is no interface.
uint64_t Steam_UGC_StartItemUpdate(uint32_t appId, uint64_t item) {
    return KW_LOCAL::UGC() != nullptr ? KW_LOCAL::UGC()->StartItemUpdate(appId, item) : 0;
}

double Steam_UGC_SetItemTitle(uint64_t updateHandle, const char* title) {
    using namespace KW_LOCAL;
    return UGC() != nullptr ? Flag(UGC()->SetItemTitle(updateHandle, title)) : 0.0;
}

double Steam_UGC_SetItemDescription(uint64_t updateHandle, const char* description) {
    using namespace KW_LOCAL;
    return UGC() != nullptr ? Flag(UGC()->SetItemDescription(updateHandle, description)) : 0.0;
}

double Steam_UGC_SetItemVisibility(uint64_t updateHandle, int32_t visibility) {
    using namespace KW_LOCAL;
    return UGC() != nullptr ? Flag(UGC()->SetItemVisibility(updateHandle, visibility)) : 0.0;
}

// An empty list is refused with 0.0 and never reaches Steam, so this call cannot be used to remove
// an item's tags.
double Steam_UGC_SetItemTags(uint64_t updateHandle, const std::vector<const char*>& tags) {
    using namespace KW_LOCAL;
    if (tags.empty() || UGC() == nullptr) return 0.0;
    // Steam's array type wants a pointer to modifiable elements, which a const vector cannot give.
    // Only the pointers are copied; the texts must stay valid during the call.
    std::vector<const char*> texts = tags;
    const SteamParamStringArray_t array{texts.data(), static_cast<int32_t>(texts.size())};
    return Flag(UGC()->SetItemTags(updateHandle, &array));
}

// Looks for the folder in the save area and then in the bundle. Steam_LocalFilePath does not serve
// here because it tests for files, not directories.
double Steam_UGC_SetItemContent(uint64_t updateHandle, const char* folder) {
    using namespace KW_LOCAL;
    char path[LOADSAVE_NAME_CAPACITY];
    LoadSave_SavePath(path, sizeof path, folder);
    // Overwrites the save-area path, so the second test below judges whichever candidate is left.
    if (path[0] == 0 || !Support_DirectoryExists(path)) LoadSave_BundlePath(path, sizeof path, folder);
    if (path[0] == 0 || !Support_DirectoryExists(path)) {
        g_pMainConsole->Output("ERROR:failed to find content directory %s\n", folder);
        return 0.0;
    }
    g_pMainConsole->Output("Found content directory: %s\n", path);
    // With no interface this is false, and the log shows result=0 even though the folder was
    // found.
    const bool set = UGC() != nullptr && UGC()->SetItemContent(updateHandle, path);
    g_pMainConsole->Output("SetItemContent result=%d\n", set ? 1 : 0);
    return Flag(set);
}

double Steam_UGC_SetItemPreview(uint64_t updateHandle, const char* file) {
    using namespace KW_LOCAL;
    char path[LOADSAVE_NAME_CAPACITY];
    // The lookup comes before the interface test, so a missing preview is logged even without
    // Steam.
    if (!Steam_LocalFilePath(file, path, sizeof path)) {
        g_pMainConsole->Output("ERROR:failed to find preview file %s\n", file);
        return 0.0;
    }
    g_pMainConsole->Output("found preview file: %s\n", path);
    const bool set = UGC() != nullptr && UGC()->SetItemPreview(updateHandle, path);
    g_pMainConsole->Output("SetItemPreview result=%d\n", set ? 1 : 0);
    return Flag(set);
}

// Fills the map with the progress of an update. It returns 1.0 in every case, so the status code
// is what tells whether the handle was good.
double Steam_UGC_GetItemUpdateProgress(uint64_t updateHandle, int32_t map) {
    using namespace KW_LOCAL;
    // Indexed by Steam's status code, so the order must follow its numbering: 3 gives
    // "UploadingContent".
    static const char* const kStatus[] = {"Invalid",           "PreparingConfig",      "PreparingContent",
                                          "UploadingContent",  "UploadingPreviewFile", "CommittingChanges"};
    uint64_t processed = 0, total = 0;
    // Without the interface the status is 0, shown as "Invalid", with both byte counts at 0.
    const int status = UGC() != nullptr ? UGC()->GetItemUpdateProgress(updateHandle, &processed, &total) : 0;
    if (ClearedMap(map)) {
        DSMap_AddInt(map, "status_code", status);
        // The range test guards the table: a status of 6 or a negative one yields "unknown" and
        // not a read past its ends.
        DSMap_AddString(map, "status_string", status >= 0 && status <= 5 ? kStatus[status] : "unknown");
        DSMap_AddDouble(map, "bytes_processed", static_cast<double>(processed));
        DSMap_AddDouble(map, "bytes_total", static_cast<double>(total));
    }
    return 1.0;
}

// The count as the library states it, with no limit applied, so it can exceed what
// Steam_UGC_GetSubscribedItems returns: 20000 here, at most 16384 there.
double Steam_UGC_NumSubscribedItems() { return KW_LOCAL::UGC() != nullptr ? KW_LOCAL::UGC()->GetNumSubscribedItems() : 0.0; }

double Steam_UGC_GetSubscribedItems(int32_t list) {
    if (list < 0) return 0.0;
    // Emptied before anything else is checked, so a call that finds no items leaves no old ids in
    // the list.
    DSList_Clear(list);
    ISteamUGC* ugc = KW_LOCAL::UGC();
    const uint32_t count = ugc != nullptr ? ugc->GetNumSubscribedItems() : 0;
    if (count == 0 || DSList_Get(list) == nullptr) return 0.0;
    const std::vector<PublishedFileId_t> items = KW_LOCAL::SubscribedItems(ugc, count, "steam_ugc_get_subscribed_items");
    for (PublishedFileId_t item : items) DSList_AddInt64(list, static_cast<int64_t>(item));
    // The number of ids actually added, not the number the library claimed.
    return static_cast<double>(items.size());
}

// Reports where an installed item lies and opens its folder for reading. Returns 1.0 only when
// Steam has install information for the item.
double Steam_UGC_GetItemInstallInfo(uint64_t item, int32_t map) {
    using namespace KW_LOCAL;
    ISteamUGC* ugc = UGC();
    uint32_t state = 0;
    uint64_t size = 0;
    uint32_t timeStamp = 0;
    char folder[kInstallInfoFolderBytes] = {};
    bool available = false;
    if (ugc != nullptr) {
        state = ugc->GetItemState(item);
        available = ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &timeStamp);
        folder[sizeof folder - 1] = 0;
    }
    // ClearedMap stands first so that the map is emptied even when the item is not installed.
    if (ClearedMap(map) && available) {
        DSMap_AddDouble(map, "size_on_disk", static_cast<double>(size));
        DSMap_AddInt(map, "legacy_item", (state & k_EItemStateLegacyItem) != 0 ? 1 : 0);
        // Given as Steam reports it: for a legacy item this is the path of its file, not of a
        // folder, and legacy_item tells the two apart.
        DSMap_AddString(map, "folder", folder);
    }
    // Does not depend on the map: a script passing -1 still gets the folder whitelisted.
    if (available) WhitelistFolder(ItemFolder(folder, state));
    return Flag(available);
}

double Steam_UGC_GetItemUpdateInfo(uint64_t item, int32_t map) {
    using namespace KW_LOCAL;
    ISteamUGC* ugc = UGC();
    uint64_t downloaded = 0, total = 0;
    // Both the flags and the byte counts below are given only when download information exists;
    // the state alone does not fill the map.
    const bool available = ugc != nullptr && ugc->GetItemDownloadInfo(item, &downloaded, &total);
    const uint32_t state = ugc != nullptr ? ugc->GetItemState(item) : 0;
    if (ClearedMap(map) && available) {
        DSMap_AddInt(map, "needs_update", (state & k_EItemStateNeedsUpdate) != 0 ? 1 : 0);
        DSMap_AddInt(map, "is_downloading", (state & k_EItemStateDownloading) != 0 ? 1 : 0);
        DSMap_AddDouble(map, "bytes_downloaded", static_cast<double>(downloaded));
        // Can be 0 while Steam does not know the size yet, so a script should test it before
        // dividing for a percentage.
        DSMap_AddDouble(map, "bytes_total", static_cast<double>(total));
    }
    return Flag(available);
}

// Queries the lists of the logged-in user within this game: the consumer app is the running one
// and the creator app is left at 0. A missing user or utilities interface puts 0 in its place.
uint64_t Steam_UGC_CreateQueryUser(int32_t listType, int32_t matchingType, int32_t sortOrder, uint32_t page) {
    ISteamUser* user = Steam_Interfaces().user;
    ISteamUtils* utils = Steam_Interfaces().utils;
    const uint32_t account = user != nullptr ? user->GetSteamID().AccountId() : 0;
    const AppId_t appId = utils != nullptr ? utils->GetAppID() : 0;
    return Steam_UGC_CreateQueryUserEx(listType, matchingType, sortOrder, page, account, 0, appId);
}

// Only builds the query and returns its handle, 0 without the interface; nothing is sent until
// Steam_UGC_SendQuery.
uint64_t Steam_UGC_CreateQueryUserEx(int32_t listType, int32_t matchingType, int32_t sortOrder, uint32_t page,
                                     uint32_t accountId, uint32_t creatorAppId, uint32_t consumerAppId) {
    if (KW_LOCAL::UGC() == nullptr) return 0;
    // Steam takes the account first and the page last, unlike this function. The arguments are all
    // integers, so a swapped pair would compile without complaint.
    return KW_LOCAL::UGC()->CreateQueryUserUGCRequest(accountId, listType, matchingType, sortOrder, creatorAppId, consumerAppId,
                                            page);
}

uint64_t Steam_UGC_CreateQueryAll(int32_t queryType, int32_t matchingType, uint32_t page) {
    ISteamUtils* utils = Steam_Interfaces().utils;
    // Passes 0 as the creator app and the running game as the consumer app, matching
    // Steam_UGC_CreateQueryUser.
    return Steam_UGC_CreateQueryAllEx(queryType, matchingType, page, 0, utils != nullptr ? utils->GetAppID() : 0);
}

uint64_t Steam_UGC_CreateQueryAllEx(int32_t queryType, int32_t matchingType, uint32_t page, uint32_t creatorAppId,
                                    uint32_t consumerAppId) {
    if (KW_LOCAL::UGC() == nullptr) return 0;
    // Here too the page moves from third place to last.
    return KW_LOCAL::UGC()->CreateQueryAllUGCRequest(queryType, matchingType, creatorAppId, consumerAppId, page);
}
