/*
 * Turns leaderboard requests made by name into Steam calls made by handle. Each request looks its
 * name up in s_Boards: a found board is used at once, any other puts the request into s_Queue,
 * which the find's answer later sends or drops. An upload's handler builds its event itself, while
 * a download's handler fills the data block of an asynchronous record that
 * Steam_LeaderboardDownloadComplete turns into an event. Handlers outlive the function that
 * started them, so they keep names and ids rather than pointers.
 */
#include "net/steam/SteamLeaderboards.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "core/Base64.h"
#include "core/Console.h"
#include "net/AsyncRequest.h"
#include "net/steam/SteamCallbacks.h"
#include "net/steam/SteamEvents.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

constexpr int kNameBytes = 128;
constexpr int kMaxEntries = 100;
constexpr int kMaxDetails = 64;
// 64 words of 4 bytes make 256 bytes, the figure written out in the truncation message of
// ScoreDetails, so the two must change together.
constexpr int kMaxDetailBytes = kMaxDetails * 4;

// A leaderboard name as kept: at most 127 bytes and a terminator, so a longer name is cut.
struct BoardName {
    char text[kNameBytes] = {};
    explicit BoardName(const char* name) {
        if (name != nullptr) std::snprintf(text, sizeof text, "%s", name);
    }
    // Both sides were cut in the same way, so a long name still matches its own stored form. Two
    // names that differ only after byte 127 count as the same leaderboard.
    bool operator==(const BoardName& other) const { return std::strncmp(text, other.text, kNameBytes) == 0; }
};

// The handle may be used only once found is set. createRequested stops a second
// Steam_CreateLeaderboard from starting another find. An entry whose leaderboard turns out not to
// exist is removed, so that the name can be asked for again.
struct KnownLeaderboard {
    SteamLeaderboard_t handle = 0;
    BoardName name;
    bool found = false;
    bool createRequested = false;
};

// isPost decides which fields count: score, postId and details for an upload, the download fields
// and the range for a download.
struct PendingLeaderboardRequest {
    explicit PendingLeaderboardRequest(const BoardName& board) : name(board) {}
    BoardName name;
    bool isPost = false;
    int32_t downloadKind = 0;
    int32_t score = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    int32_t downloadId = -1;  // the download's asynchronous record, found again by its id
    int32_t postId = 0;
    std::vector<int32_t> details;
};

// The data block of a download's asynchronous record.
struct LeaderboardDownloadBlock {
    SteamLeaderboard_t handle;
    char name[kNameBytes];
    int32_t count;
    // entries[i] and details[i] describe the same entry; both arrays are filled and read with one
    // index below count.
    LeaderboardEntry_t entries[kMaxEntries];
    struct {
        int32_t count;
        int32_t details[kMaxDetails];
    } details[kMaxEntries];
};

std::vector<KnownLeaderboard> s_Boards;
std::list<PendingLeaderboardRequest> s_Queue;  // newest first
// Given back by Steam_UploadScore and repeated as "post_id" in the upload event, which lets a
// script match the two.
int32_t s_NextPostId = 1;

ISteamUserStats* Stats() { return Steam_Interfaces().userStats; }

// The pointer leads into the vector, so it holds only until an entry is added or removed.
KnownLeaderboard* FindBoard(const BoardName& name) {
    for (KnownLeaderboard& board : s_Boards)
        if (board.name == name) return &board;
    return nullptr;
}

// Removing moves the last entry into the removed one's place.
void RemoveBoard(KnownLeaderboard* board) {
    *board = s_Boards.back();
    // Removing A from [A, B, C] leaves [C, B]; a removed last entry is assigned to itself and then
    // popped. The order may change because entries are looked up by name only.
    s_Boards.pop_back();
}

// Null becomes an empty text because the result goes into %s formats and map strings.
const char* BoardNameOf(SteamLeaderboard_t handle) {
    const char* name = Stats()->GetLeaderboardName(handle);
    return name != nullptr ? name : "";
}

// Keeps every argument of the find, so that Ask can repeat it after an I/O failure. It holds the
// name rather than a pointer to the table entry, since the table may have grown or shrunk before
// the answer comes.
class CLeaderboardFindHandler final : public SteamCallResult<LeaderboardFindResult_t> {
public:
    CLeaderboardFindHandler(const BoardName& name, bool create, int32_t sortMethod, int32_t displayType)
        : m_Name(name), m_Create(create), m_SortMethod(sortMethod), m_DisplayType(displayType) {}

    // Asks Steam for the leaderboard and waits for the answer.
    SteamAPICall_t Ask() {
        return m_Create ? Stats()->FindOrCreateLeaderboard(m_Name.text, m_SortMethod, m_DisplayType)
                        : Stats()->FindLeaderboard(m_Name.text);
    }

private:
    void OnAnswer(LeaderboardFindResult_t* answer, bool ioFailure) override;

    BoardName m_Name;
    bool m_Create;
    int32_t m_SortMethod;
    int32_t m_DisplayType;
};

class CLeaderboardUploadHandler final : public SteamCallResult<LeaderboardScoreUploaded_t> {
public:
    explicit CLeaderboardUploadHandler(int32_t postId) : m_PostId(postId) {}

private:
    void OnAnswer(LeaderboardScoreUploaded_t* answer, bool ioFailure) override;
    int32_t m_PostId;
};

// Holds the record's id, not its address, because the record may be gone when Steam answers.
class CLeaderboardDownloadHandler final : public SteamCallResult<LeaderboardScoresDownloaded_t> {
public:
    explicit CLeaderboardDownloadHandler(int32_t requestId) : m_RequestId(requestId) {}

private:
    void OnAnswer(LeaderboardScoresDownloaded_t* answer, bool ioFailure) override;
    int32_t m_RequestId;
};

void StartFind(const BoardName& name, bool create, int32_t sortMethod, int32_t displayType) {
    auto* handler = new CLeaderboardFindHandler(name, create, sortMethod, displayType);
    const SteamAPICall_t call = handler->Ask();
    if (call == 0) {
        // A handler deletes itself only after an answer, and without a call none will come, so it
        // is deleted here. Steam_AwaitAnswer does not fit this case: it needs the call first,
        // while here the handler makes the call.
        delete handler;
        return;
    }
    handler->Arm(call);
}

void SendUpload(SteamLeaderboard_t handle, int32_t score, const std::vector<int32_t>& details, int32_t postId) {
    // With the keep-best method Steam leaves a better earlier score in place, and the answer then
    // reports the score as unchanged. Without details, a null pointer goes with a count of 0.
    const SteamAPICall_t call = Stats()->UploadLeaderboardScore(
        handle, k_ELeaderboardUploadScoreMethodKeepBest, score, details.empty() ? nullptr : details.data(),
        static_cast<int>(details.size()));
    Steam_AwaitAnswer<CLeaderboardUploadHandler>(call, postId);
}

void SendDownload(SteamLeaderboard_t handle, int32_t kind, int32_t start, int32_t end, int32_t requestId) {
    const SteamAPICall_t call = Stats()->DownloadLeaderboardEntries(handle, kind, start, end);
    // A download Steam did not start is answered as failed rather than left waiting.
    if (call == 0) {
        if (HTTP_REQ_CONTEXT* record = AsyncRequest_Find(requestId)) {
            // A negative result makes Steam_LeaderboardDownloadComplete report status -1, and the
            // done state marks the record as answered.
            record->result = -1;
            record->state = ASYNC_STATE_DONE;
        }
        return;
    }
    Steam_AwaitAnswer<CLeaderboardDownloadHandler>(call, requestId);
}

// Sends every queued request whose leaderboard is now known, newest first; the others wait.
void SendQueued() {
    // New requests are pushed to the front, so if posts 1 and 2 wait for the same leaderboard,
    // post 2 is sent first. Since uploads keep the best score, the score that remains does not
    // depend on this order.
    for (auto it = s_Queue.begin(); it != s_Queue.end();) {
        const KnownLeaderboard* board = FindBoard(it->name);
        if (board == nullptr || !board->found) {
            ++it;
            continue;
        }
        const SteamLeaderboard_t handle = board->handle;
        if (it->isPost) {
            g_pMainConsole->Output("Sending queued LB post: %s, %d \n", BoardNameOf(handle), it->score);
            SendUpload(handle, it->score, it->details, it->postId);
        } else {
            g_pMainConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", BoardNameOf(handle),
                                   it->downloadId, it->downloadKind, it->rangeStart, it->rangeEnd);
            SendDownload(handle, it->downloadKind, it->rangeStart, it->rangeEnd, it->downloadId);
        }
        // erase returns the element after the removed one, so the iterator is advanced by hand
        // only for requests that stay.
        it = s_Queue.erase(it);
    }
}

// The leaderboard does not exist: its queued downloads answer with a failure, its queued
// uploads vanish.
void DropQueued(const BoardName& name) {
    for (auto it = s_Queue.begin(); it != s_Queue.end();) {
        if (!(it->name == name)) {
            ++it;
            continue;
        }
        if (!it->isPost) {
            if (HTTP_REQ_CONTEXT* record = AsyncRequest_Find(it->downloadId)) {
                record->result = -1;
                record->state = ASYNC_STATE_DONE;
            }
        }
        it = s_Queue.erase(it);
    }
}

void CLeaderboardFindHandler::OnAnswer(LeaderboardFindResult_t* answer, bool ioFailure) {
    // The entry is looked up afresh by name, as it may have moved or vanished since the find
    // started.
    KnownLeaderboard* board = FindBoard(m_Name);
    if (board == nullptr) {
        g_pMainConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", m_Name.text);
        return;
    }
    if (ioFailure) {
        g_pMainConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", m_Name.text);
        // Arming again makes the call result active, which keeps SteamCallResult from deleting
        // this handler once OnAnswer returns. The table entry stays unfound meanwhile, so requests
        // for the name go on queueing.
        Arm(Ask());
        return;
    }
    if (answer->found != 0) {
        g_pMainConsole->Output("found leaderboard: %s\n", m_Name.text);
        board->handle = answer->board;
        // The handle and the flag must be set before SendQueued, which reads them back from the
        // table.
        board->found = true;
        SendQueued();
        return;
    }
    g_pMainConsole->Output("Failed to find leaderboard \"%s\"\n", m_Name.text);
    DropQueued(m_Name);
    // Were the entry kept, Lookup would take it for a find already started and queue later
    // requests without asking Steam again.
    RemoveBoard(board);
}

void CLeaderboardUploadHandler::OnAnswer(LeaderboardScoreUploaded_t* answer, bool ioFailure) {
    const char* name = BoardNameOf(answer->board);
    bool success = false;
    bool updated = false;
    if (ioFailure) {
        g_pMainConsole->Output("IO Error uploading score %d to \"%s\"\n", answer->score, name);
    } else if (answer->success != 0) {
        // Success and updated are separate: on a board where higher is better, sending 80 over a
        // kept 100 gives success 1 and updated 0.
        updated = answer->scoreChanged != 0;
        g_pMainConsole->Output(updated ? "uploaded score %d to lb %s - score was updated\n"
                                       : "uploaded score %d to lb %s - score was not updated\n",
                               answer->score, name);
        success = true;
    } else {
        g_pMainConsole->Output("Failed to upload score %d to \"%s\"\n", answer->score, name);
    }
    // The event goes out in all three cases, so a script learns of a failed upload through
    // "success" 0.
    const int32_t map = SteamEvent_NewMap("leaderboard_upload");
    DSMap_AddString(map, "lb_name", name);
    DSMap_AddInt(map, "success", success ? 1 : 0);
    DSMap_AddInt(map, "updated", updated ? 1 : 0);
    DSMap_AddInt(map, "post_id", m_PostId);
    DSMap_AddInt(map, "score", answer->score);
    SteamEvent_Queue(map);
}

void CLeaderboardDownloadHandler::OnAnswer(LeaderboardScoresDownloaded_t* answer, bool ioFailure) {
    HTTP_REQ_CONTEXT* record = AsyncRequest_Find(m_RequestId);
    if (record == nullptr) {
        g_pMainConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
        return;
    }
    // Set before the failure check, so that the record counts as answered in both cases.
    record->state = ASYNC_STATE_DONE;
    if (ioFailure) {
        record->result = -1;
        g_pMainConsole->Output("Download leaderboard scores: IO Failure\n");
        return;
    }
    // Any result that is not negative makes Steam_LeaderboardDownloadComplete read the block.
    record->result = 1;
    auto* block = reinterpret_cast<LeaderboardDownloadBlock*>(record->data);
    // The block has room for 100 entries: if Steam delivers 250, the first 100 are kept and the
    // rest ignored.
    block->count = std::clamp(answer->entryCount, 0, kMaxEntries);
    block->handle = answer->board;
    std::snprintf(block->name, sizeof block->name, "%s", BoardNameOf(answer->board));
    g_pMainConsole->Output("got scores for lb:%s %d entries\n", block->name, block->count);
    for (int i = 0; i < block->count; ++i) {
        LeaderboardEntry_t& entry = block->entries[i];
        // Cleared first, so an entry that Steam does not fill in reads as zeros with no details.
        entry = LeaderboardEntry_t{};
        Stats()->GetDownloadedLeaderboardEntry(answer->entries, i, &entry, block->details[i].details, kMaxDetails);
        // The count comes from Steam and EntriesText reads that many words, so it is held within
        // the 64 the array has.
        block->details[i].count = std::clamp(entry.details, 0, kMaxDetails);
    }
}

// A text as it may stand between the quotes of a JSON string.
void AppendEscaped(std::string& out, const char* text) {
    for (const char* p = text; *p != 0; ++p) {
        // The byte is made unsigned because a UTF-8 byte of 0x80 or more would be negative in a
        // signed char, fall below 0x20 and be escaped as a control character.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
}

// The entries as the text scripts parse: one object per entry in download order.
std::string EntriesText(const LeaderboardDownloadBlock& block) {
    ISteamFriends* friends = Steam_Interfaces().friends;
    // An entry without details reads { "name":"P1" , "score":50 , "rank":1 }. Scripts parse this
    // text, so its keys must stay as they are.
    std::string text = "{\n\"entries\": [\n";
    for (int i = 0; i < block.count; ++i) {
        const LeaderboardEntry_t& entry = block.entries[i];
        const char* persona = friends != nullptr ? friends->GetFriendPersonaName(entry.user) : nullptr;
        text += "{ \"name\":\"";
        AppendEscaped(text, persona != nullptr ? persona : "");
        // The fixed text takes 22 characters and each number at most 11, so 45 bytes with the
        // terminator is the longest case.
        char numbers[64];
        std::snprintf(numbers, sizeof numbers, "\" , \"score\":%d , \"rank\":%d", entry.score, entry.globalRank);
        text += numbers;
        const int32_t detailCount = block.details[i].count;
        if (detailCount > 0) {
            const int bytes = detailCount * 4;
            // Base64 makes 4 characters of every 3 bytes begun, and the formula leaves room for a
            // terminator too. For 256 bytes it gives 341 + 4 = 345, exactly the 344 characters and
            // one zero.
            std::string data(static_cast<size_t>(4 * bytes / 3 + 4), '\0');
            Base64_Encode(reinterpret_cast<const uint8_t*>(block.details[i].details), bytes, data.data());
            text += ", \"data\":\"";
            // Going through c_str stops at the first zero, so the unused end of the string is not
            // copied into the text.
            text += data.c_str();
            text += "\" }";
        } else {
            text += " }";
        }
        // The last entry gets no comma, which JSON forbids there. With no entries the array is
        // simply empty.
        text += i + 1 < block.count ? ",\n" : "\n";
    }
    text += "]}";
    return text;
}

int32_t Steam_LeaderboardDownloadComplete(HTTP_REQ_CONTEXT* record, void*, int32_t* map) {
    *map = SteamEvent_NewMap("leaderboard_download");
    DSMap_AddInt(*map, "id", record->id);
    const auto* block = reinterpret_cast<const LeaderboardDownloadBlock*>(record->data);
    // The sign of the result picks the form of the event. After a failure "lb_name" and "entries"
    // are the number 0 rather than texts, so a script has to look at "status" before using them.
    if (record->result < 0) {
        DSMap_AddInt(*map, "status", -1);
        DSMap_AddInt(*map, "lb_name", 0);
        DSMap_AddInt(*map, "num_entries", 0);
        DSMap_AddInt(*map, "entries", 0);
    } else {
        DSMap_AddInt(*map, "status", 0);
        DSMap_AddString(*map, "lb_name", block->name);
        DSMap_AddInt(*map, "num_entries", block->count);
        DSMap_AddString(*map, "entries", EntriesText(*block).c_str());
    }
    return ASYNC_EVENT_STEAM;
}

// The leaderboard's handle when it is known; otherwise false, and a find is started for a name
// not asked for yet.
bool Lookup(const BoardName& name, SteamLeaderboard_t* handle) {
    if (const KnownLeaderboard* board = FindBoard(name)) {
        *handle = board->handle;
        // An entry that exists but is not found yet was asked for earlier, so no second find is
        // started and the caller queues its request.
        return board->found;
    }
    KnownLeaderboard board{0, name, false, false};
    // The entry must be in the table before the find starts, because the answer looks it up there
    // and gives up without it.
    s_Boards.push_back(board);
    // The two zeros are the sort method and display type, which a find without creation does not
    // use.
    StartFind(name, false, 0, 0);
    return false;
}

// The bytes written into the buffer so far, at most 256, as little-endian words.
std::vector<int32_t> ScoreDetails(int32_t bufferIndex) {
    std::vector<int32_t> details;
    if (bufferIndex < 0) return details;
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        g_pMainConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferIndex);
        return details;
    }
    // The position is held within the buffer's size, so the copy below cannot read past its end.
    int32_t bytes = std::clamp(buffer->m_Position, 0, buffer->m_Size);
    if (bytes < 1) return details;
    if (bytes > kMaxDetailBytes) {
        g_pMainConsole->Output(
            "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n", bytes);
        bytes = kMaxDetailBytes;
    }
    // Rounded up to whole words and zeroed first: 5 bytes give (5 + 3) / 4 = 2 words, the last
    // three bytes of the second staying 0.
    details.assign(static_cast<size_t>((bytes + 3) / 4), 0);
    std::memcpy(details.data(), buffer->GetData(), static_cast<size_t>(bytes));
    return details;
}

}  // namespace KW_LOCAL
}  // namespace

void Steam_Leaderboards_Init() {
    using namespace KW_LOCAL;
    s_Boards.clear();
    // Room for 64 names before the vector has to reallocate; it is not a limit.
    s_Boards.reserve(64);
    s_Queue.clear();
    s_NextPostId = 1;
}

void Steam_Leaderboards_Shutdown() {
    KW_LOCAL::s_Boards.clear();
    // Requests still queued are forgotten without an event. Handlers already waiting for Steam are
    // not touched here; they belong to the list that SteamPending_DeleteAll empties.
    KW_LOCAL::s_Queue.clear();
}

double Steam_CreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) {
    using namespace KW_LOCAL;
    if (!Steam_LoggedOn()) {
        g_pMainConsole->Output("Create leaderboard failed: must be logged on\n");
        return 0.0;
    }
    if (Stats() == nullptr) return 0.0;
    const BoardName key(name);
    KnownLeaderboard* board = FindBoard(key);
    // A name known only from an upload or download passes this test, because its plain find would
    // not create the leaderboard.
    if (board != nullptr && (board->found || board->createRequested)) return 1.0;
    if (board != nullptr)
        board->createRequested = true;
    else
        s_Boards.push_back(KnownLeaderboard{0, key, false, true});
    StartFind(key, true, sortMethod, displayType);
    // 1 means that creation was asked for, not that the leaderboard exists; the find's answer
    // settles that later.
    return 1.0;
}

double Steam_UploadScore(const char* name, int32_t score, int32_t bufferIndex) {
    using namespace KW_LOCAL;
    if (!Steam_LoggedOn()) {
        g_pMainConsole->Output("Upload score failed: must be logged on\n");
        return -1.0;
    }
    if (Stats() == nullptr) return -1.0;
    // The buffer is copied now, so a script may change or delete it while the upload waits in the
    // queue.
    std::vector<int32_t> details = ScoreDetails(bufferIndex);
    const BoardName key(name);
    const int32_t postId = s_NextPostId;
    SteamLeaderboard_t handle = 0;
    if (Lookup(key, &handle)) {
        SendUpload(handle, score, details, postId);
    } else {
        PendingLeaderboardRequest request{key};
        request.isPost = true;
        request.score = score;
        request.postId = postId;
        request.details = std::move(details);
        s_Queue.push_front(std::move(request));
    }
    // The number is used up whether the upload was sent or queued; the early exits above leave it
    // unused.
    ++s_NextPostId;
    return postId;
}

double Steam_DownloadScores(const char* name, int32_t kind, int32_t start, int32_t end) {
    using namespace KW_LOCAL;
    if (!Steam_LoggedOn()) {
        g_pMainConsole->Output("Download scores failed: must be logged on\n");
        return -1.0;
    }
    if (Stats() == nullptr) return -1.0;
    // The record is made before the lookup because both paths need its id: SendDownload passes it
    // to the handler, and a queued request stores it.
    auto* record = new HTTP_REQ_CONTEXT(nullptr, static_cast<int32_t>(sizeof(LeaderboardDownloadBlock)),
                                        Steam_LeaderboardDownloadComplete, nullptr, nullptr, false);
    // Constructs the block, zeroed, in the record's own storage, which was sized for it on
    // creation.
    new (record->data) LeaderboardDownloadBlock{};
    const int32_t id = record->id;
    const BoardName key(name);
    SteamLeaderboard_t handle = 0;
    if (Lookup(key, &handle)) {
        SendDownload(handle, kind, start, end, id);
    } else {
        PendingLeaderboardRequest request{key};
        request.downloadKind = kind;
        request.rangeStart = start;
        request.rangeEnd = end;
        request.downloadId = id;
        s_Queue.push_front(std::move(request));
    }
    // The id is returned even if Steam refused to start the download; that failure reaches the
    // script through the record, as status -1.
    return id;
}
