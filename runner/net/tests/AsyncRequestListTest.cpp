// The asynchronous request list: records made, queued, found and removed, and the delivery pass
// of the step turning finished ones into asynchronous events.
#include "AsyncGameFixture.h"

#include "core/DynValue.h"
#include "net/AsyncStep.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"

namespace async_test {
namespace {
namespace KW_LOCAL {
using Lines = std::vector<std::string>;
using loader_test::Reports;

// Each pair is key, number, text; a null text makes the value the number, otherwise the text is
// stored and the number is ignored.
int32_t Map(std::initializer_list<DSMapPair> pairs) {
    return DSMap_CreateFromPairs(static_cast<int32_t>(pairs.size()), pairs.begin());
}

// A record whose completion builds {"n": its id} and answers the kind it was made with.
struct KindRequest : HTTP_REQ_CONTEXT {
    // The base constructor links the record into the list, at the head or, with append, at the
    // tail. That is why the tests use a bare new: the list owns the record and frees it after
    // delivery or in AsyncRequest_FreeAll.
    KindRequest(int32_t eventKind, bool append = false)
        : HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, append), kind(eventKind) {}
    // The delivery pass calls this for a finished record: the map becomes async_load and the
    // returned number is the event's kind.
    static int32_t Complete(HTTP_REQ_CONTEXT* r, void*, int32_t* map) {
        *map = Map({{"n", static_cast<double>(r->id), nullptr}});
        lastMap = *map;
        return static_cast<KindRequest*>(r)->kind;
    }
    int32_t kind;
    // Remembered so that a test can check that the map is gone once the record has been delivered
    // and freed.
    static inline int32_t lastMap = -1;
};

std::vector<int32_t> ListedIds() {
    std::vector<int32_t> ids;
    for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next) ids.push_back(r->id);
    return ids;
}

class AsyncRequestList : public AsyncGameTest {};

TEST_F(AsyncRequestList, QueuedResultsArriveInOrderInTheNextStepAndRecordsMadeLaterGoAhead) {
    StartWithEvents({75, 72});
    DoAStep();  // an empty list: nothing happens
    EXPECT_TRUE(TakeEvents().empty());
    const int32_t first = Map({{"event_type", 0, "gamepad lost"}, {"pad_index", 1, nullptr}});
    const int32_t second = Map({{"id", 7, nullptr}});
    AsyncEvent_Queue(first, 75);
    AsyncEvent_Queue(second, 72);
    auto* waiting = new KindRequest(62);  // made later, yet at the head
    // The two queued events took ids 0 and 1 and were appended; the record with id 2 was put in
    // front of them.
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 0, 1}));
    // Peeking leaves the counter at 3 while taking uses 3 up, so the next record gets 4.
    EXPECT_EQ(AsyncRequest_PeekId(), 3);
    EXPECT_EQ(AsyncRequest_TakeId(), 3);
    EXPECT_EQ((new KindRequest(62, true))->id, 4);  // appended at the tail
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 0, 1, 4}));
    DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"75 event_type=\"gamepad lost\" pad_index=1", "72 id=7"}));
    // Records 2 and 4 were not marked done, so the pass leaves them listed.
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(AsyncRequest_Find(2), waiting);
    EXPECT_EQ(AsyncRequest_Find(0), nullptr);
    // Outside an event async_load names no map.
    EXPECT_EQ(g_AsyncLoadMap, -1);
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, first));
    EXPECT_FALSE(DS_Exists(DS_KIND_MAP, second));
}

TEST_F(AsyncRequestList, OnlyKindsFromSixtyRaiseEventsAndEveryMapIsDestroyed) {
    StartWithEvents({61, 68, 63});
    struct Case {
        int32_t kind;
        Lines events;
    };
    // Ids count records, not events: kinds 68 and 59 use up 1 and 2, so kind 63 reports n=3. Kind
    // 68 logs nothing although the listener has an event for it.
    const Case cases[] = {{61, {"61 n=0"}}, {68, {}}, {59, {}}, {63, {"63 n=3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        (new KindRequest(c.kind))->state = ASYNC_STATE_DONE;
        AsyncRequest_DeliverAll();
        EXPECT_EQ(TakeEvents(), c.events);
        // The map is destroyed even when its kind raised no event.
        EXPECT_FALSE(DS_Exists(DS_KIND_MAP, KindRequest::lastMap));
        EXPECT_EQ(AsyncRequest_Head(), nullptr);
    }
}

TEST_F(AsyncRequestList, ReceivingRecordsReportProgressEveryPassAndInactiveOnesAreNeverDelivered) {
    StartWithEvents({62});
    auto* receiving = new HTTP_REQ_CONTEXT("http://host/a", 16, KindRequest::Complete, nullptr, nullptr, false);
    receiving->state = ASYNC_STATE_RECEIVING;
    receiving->expectedLength = 300;
    receiving->bytesUsed = 120;
    // With neither a URL nor a completion function, this record raises no progress event.
    auto* silent = new HTTP_REQ_CONTEXT(nullptr, 0, nullptr, nullptr, nullptr, false);
    silent->state = ASYNC_STATE_RECEIVING;
    auto* inactive = new KindRequest(62);
    inactive->state = ASYNC_STATE_DONE;
    inactive->active = 0;
    // Reporting progress does not change the state, so the second pass logs the same line again.
    for (int pass = 0; pass < 2; ++pass) {
        AsyncRequest_DeliverAll();
        EXPECT_EQ(TakeEvents(),
                  (Lines{"62 contentLength=300 id=0 sizeDownloaded=120 status=1 url=\"http://host/a\""}));
    }
    // All three stay listed, including the inactive one that is marked done.
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 1, 0}));
    // A new record's block is every byte 0xFF.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(receiving->data[i], 0xFF);
}

TEST_F(AsyncRequestList, RecordsFinishedByAHookOrDuringAnEventAreDeliveredInTheSamePass) {
    StartWithEvents({63, 72});
    struct Hooked : KindRequest {
        Hooked() : KindRequest(72) {
            // The pass runs the hook before it looks at the state, so the record is delivered in
            // the pass that finished it.
            frameHook = [](HTTP_REQ_CONTEXT* r) { r->state = ASYNC_STATE_DONE; };
        }
    };
    // The order matters: this record (id 0) sits behind the hooked one (id 1), so the pass has yet
    // to reach it when event 72 marks it done.
    auto* later = new KindRequest(63, true);
    new Hooked;
    onAsync_ = [later](int32_t kind) {
        if (kind == 72) later->state = ASYNC_STATE_DONE;
    };
    AsyncRequest_DeliverAll();
    EXPECT_EQ(TakeEvents(), (Lines{"72 n=1", "63 n=0"}));
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
}

TEST_F(AsyncRequestList, AScriptsOwnMapInTheEventsSlotOutlivesTheEventAndTheBufferGoes) {
    StartWithEvents({73});
    const int32_t buffer = Buffer_CreateByType(8, 1, 1);
    AsyncEvent_QueueWithBuffer(Map({{"buffer_id", static_cast<double>(buffer), nullptr}}), buffer, 73);
    int32_t made = -1;
    onAsync_ = [&made](int32_t) {
        const int32_t slot = g_AsyncLoadMap;
        // The handler frees the event's map and its own new map lands in the same slot. The
        // cleanup afterwards must notice that the slot no longer holds the event's map, or it
        // would destroy the script's.
        DSMap_Destroy(slot);
        made = DSMap_Create();
        EXPECT_EQ(made, slot) << "the freed slot is taken again";
    };
    AsyncRequest_DeliverAll();
    // The fixture logs the map before it calls onAsync_, so the entry was made while the original
    // map still existed.
    EXPECT_EQ(TakeEvents().size(), 1u);
    EXPECT_TRUE(DS_Exists(DS_KIND_MAP, made));
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AsyncRequestList, ACleanupGivenAMapOutsideTheTableReportsIt) {
    StartWithEvents({75});
    // The event is still raised, with no map behind async_load; the cleanup that follows then
    // reports one non-fatal error.
    AsyncEvent_Queue(-1, 75);
    AsyncRequest_DeliverAll();
    EXPECT_EQ(TakeEvents(), (Lines{"75 none"}));
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].message, DS_ERROR_NO_STRUCTURE);
    EXPECT_FALSE(Reports()[0].fatal);
}

TEST_F(AsyncRequestList, RemovedAndDroppedRecordsGoWithoutEvents) {
    StartWithEvents({63});
    static int cleanups = 0;
    // The counter is static because the cleanup is a plain function pointer and its lambda cannot
    // capture; it is reset here so that a repeated run starts from 0.
    cleanups = 0;
    auto* removed = new HTTP_REQ_CONTEXT(nullptr, 0, KindRequest::Complete, [](HTTP_REQ_CONTEXT*) { ++cleanups; },
                                         nullptr, false);
    removed->state = ASYNC_STATE_DONE;
    auto* ofTheGame = new KindRequest(63);
    ofTheGame->endsWithGame = true;
    ofTheGame->state = ASYNC_STATE_DONE;
    new KindRequest(63);
    AsyncRequest_Remove(removed);
    // The constructor lists this record too, although it lives on the stack. It has to be unlinked
    // before it goes out of scope, and the list must not delete it.
    HTTP_REQ_CONTEXT stray(nullptr, 0, nullptr, nullptr, nullptr, false);
    AsyncRequest_Unlink(&stray);
    AsyncRequest_Remove(&stray);  // not listed any more: left alone
    // Drops id 1, which ends with the game, and leaves id 2, which does not.
    AsyncRequest_DropGameRequests();
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2}));
    AsyncRequest_DeliverAll();
    EXPECT_TRUE(TakeEvents().empty());
    // Removing a record does not run its cleanup function.
    EXPECT_EQ(cleanups, 0);
}

TEST_F(AsyncRequestList, EndingTheGameDropsItsRequestsThroughTheNetworkSeam) {
    StartWithEvents({63});
    auto* ofTheGame = new KindRequest(63);
    ofTheGame->endsWithGame = true;
    AsyncEvent_Queue(Map({{"id", 1, nullptr}}), 63);
    Game_End();
    // The queued event (id 1) does not end with the game and waits for the next pass; the game's
    // own record (id 0) is gone.
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{1}));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace async_test
