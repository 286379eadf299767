// Performing events through the parent chain, the nesting limit, the event lists and the
// collision pairs.
#include "core/Instance.h"
#include "game/ErrorReport.h"
#include "game/tests/LoaderFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// The compiled application of these tests: every event records the event context it ran in.
struct Run {
    // The object the context names while the code runs. For an inherited event this is the object
    // that defines it, not the one the event was performed on.
    int32_t object;
    int32_t type;
    int32_t number;
    // g_ArgumentRelative as the event's own code sees it, which can differ from its value around
    // the call.
    bool relative;
};
// Grows by one entry per event run, in the order the events start. SetUp empties it, so indexes
// and sizes count from the start of each test.
std::vector<Run> g_Runs;
// The object PerformAgain performs its nested event on. It must be set before that code runs; -1
// names no object.
int32_t g_NestedObject = -1;

// Copies the globals at the moment of the call, because the dispatcher puts the context back once
// the event returns. Both instance arguments are ignored, which lets the tests perform events with
// null instances.
void Record(CInstance*, CInstance*) { g_Runs.push_back({g_EventContext.object, g_EventContext.type, g_EventContext.number, g_ArgumentRelative}); }
// Records first and nests second, so g_Runs holds one entry for each level that was entered, even
// when the innermost call is refused.
void PerformAgain(CInstance* self, CInstance* other) {
    Record(self, other);
    PerformEvent(self, other, g_NestedObject, EVENT_OTHER, 10);
}

// An event's code number is an index into this table, so the order must agree with CODE_RECORD and
// CODE_PERFORM_AGAIN below.
const CompiledCodeEntry kCode[] = {
    Compiled_Event("ksc_record", Record),
    Compiled_Event("ksc_perform_again", PerformAgain),
};
constexpr int32_t CODE_RECORD = 0;
constexpr int32_t CODE_PERFORM_AGAIN = 1;

CompiledLinkInfo* Provider(CompiledLinkInfo* info) {
    // Has to equal the number of entries in kCode; raise it together with the table.
    info->codeEntryCount = 2;
    info->codeTable = kCode;
    return info;
}

class EventDispatch : public LoaderTest {
protected:
    // The base set-up runs first, then the provider is registered, and only then is the link
    // taken. Taking the link before registering would not use this table.
    void SetUp() override {
        LoaderTest::SetUp();
        g_Runs.clear();
        Compiled_SetLinkProvider(Provider);
        Compiled_TakeLink();
    }
    // Builds an object with no events. A parent of 0 or more is an object index in the order of
    // the AddObject calls; the default -100 stands for no parent.
    static GameObject Object(const std::string& name, int32_t parent = -100) {
        GameObject o;
        o.name = name;
        o.parent = parent;
        return o;
    }
    // Appends one event with a single code entry. Call it before w.AddObject(o), as the tests do,
    // so that the object is complete when it is handed to the writer.
    static void On(GameObject& o, uint32_t type, uint32_t subtype, int32_t code = CODE_RECORD) {
        o.events.push_back(ObjectEvent{type, subtype, {code}});
    }
};

// Object 1 has no events of its own. Performing its create event climbs to object 0, and the
// recorded context names object 0.
TEST_F(EventDispatch, ChildRunsItsParentsCreateEventAsTheParent) {
    DataFileWriter w;
    GameObject parent = Object("parent");
    On(parent, kEventCreate, 0);
    w.AddObject(parent);
    w.AddObject(Object("child", 0));
    ASSERT_TRUE(Load(Build(w)));
    // The values are type 7, number 8, object 9: none matches the event performed next, so a
    // context left behind by the dispatcher would show.
    g_EventContext = EventContext{7, 8, 9, 0};
    EXPECT_TRUE(PerformEvent(nullptr, nullptr, 1, EVENT_CREATE, 0));
    ASSERT_EQ(g_Runs.size(), 1u);
    EXPECT_EQ(g_Runs[0].object, 0);
    EXPECT_EQ(g_Runs[0].type, EVENT_CREATE);
    EXPECT_EQ(g_Runs[0].number, 0);
    // The context is restored afterwards.
    EXPECT_EQ(g_EventContext.type, 7);
    EXPECT_EQ(g_EventContext.number, 8);
    EXPECT_EQ(g_EventContext.object, 9);
    // An event nobody defines runs nothing.
    EXPECT_FALSE(PerformEvent(nullptr, nullptr, 1, EVENT_DESTROY, 0));
    // Index 42 lies outside the table of two objects; the call answers false instead of reading
    // past the end.
    EXPECT_FALSE(PerformEvent(nullptr, nullptr, 42, EVENT_CREATE, 0));
}

// Object 0 performs its own event again from inside that event, which would never end without the
// depth limit.
TEST_F(EventDispatch, NestingBeyond32IsRefused) {
    DataFileWriter w;
    GameObject o = Object("loop");
    On(o, kEventOther, 10, CODE_PERFORM_AGAIN);
    w.AddObject(o);
    ASSERT_TRUE(Load(Build(w)));
    g_NestedObject = 0;
    PerformEvent(nullptr, nullptr, 0, EVENT_OTHER, 10);
    // Each level entered adds one run before it nests, so the count equals the limit. The call
    // that goes over it adds no run, only the single fatal report checked below.
    EXPECT_EQ(g_Runs.size(), static_cast<size_t>(PERFORM_EVENT_DEPTH_LIMIT));
    ASSERT_EQ(loader_test::Reports().size(), 1u);
    EXPECT_EQ(loader_test::Reports()[0].message,
              "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting");
    EXPECT_TRUE(loader_test::Reports()[0].fatal);
    // Every level must give its depth back while unwinding, also after a refusal; a leftover count
    // would shrink the depth available to later events.
    EXPECT_EQ(g_PerformEventDepth, 0);
}

TEST_F(EventDispatch, InvalidEventArguments) {
    DataFileWriter w;
    w.AddObject(Object("o"));
    ASSERT_TRUE(Load(Build(w)));
    // Each pair has one part out of range: a type too large, a negative subtype, a negative type.
    // The reports are cleared on each pass so that the size of 1 belongs to the current pair.
    for (auto [type, subtype] : {std::pair{12, 0}, std::pair{0, -1}, std::pair{-1, 0}}) {
        loader_test::Reports().clear();
        EXPECT_EQ(Object_Data(0)->GetEvent(type, subtype), nullptr);
        ASSERT_EQ(loader_test::Reports().size(), 1u);
        EXPECT_EQ(loader_test::Reports()[0].message, "Invalid event argument");
    }
}

// A names object 1 (P) in its collision event. Object 2 (C) is a child of P, so a collision of A
// with C must find that same event.
TEST_F(EventDispatch, CollisionWithADescendantOfTheNamedObject) {
    DataFileWriter w;
    GameObject a = Object("A");
    On(a, kEventCollision, 1);
    w.AddObject(a);                 // 0
    w.AddObject(Object("P"));       // 1
    w.AddObject(Object("C", 1));    // 2
    ASSERT_TRUE(Load(Build(w)));
    CObjectDef* found = nullptr;
    // Asked for subtype 2, the search finds the event stored under subtype 1, because the parent
    // of 2 is 1. The out parameter receives the object that owns the event, here A itself.
    EXPECT_NE(Object_FindEventInChain(0, EVENT_COLLISION, 2, &found), nullptr);
    EXPECT_EQ(found, Object_Data(0));
    CreateEventLists();
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t p = 0; p < g_CollisionPairCount; ++p) pairs.push_back({g_pCollisionPairs[p].i, g_pCollisionPairs[p].j});
    // One stored event yields two pairs: the named object 1 and its descendant 2.
    EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}}));
    EXPECT_TRUE(PerformEvent(nullptr, nullptr, 0, EVENT_COLLISION, 2));
    ASSERT_EQ(g_Runs.size(), 1u);
    // The event number is the object actually hit, 2, and not the 1 under which the event is
    // stored.
    EXPECT_EQ(g_Runs[0].number, 2);
}

// Object 3 names 5 and object 5 names 3. The two events collapse into one pair with the smaller
// index first, so the pair is not tested twice.
TEST_F(EventDispatch, MutualCollisionEventsGiveOnePair) {
    DataFileWriter w;
    for (int i = 0; i < 6; ++i) {
        GameObject o = Object("o" + std::to_string(i));
        if (i == 3) On(o, kEventCollision, 5);
        if (i == 5) On(o, kEventCollision, 3);
        w.AddObject(o);
    }
    ASSERT_TRUE(Load(Build(w)));
    CreateEventLists();
    ASSERT_EQ(g_CollisionPairCount, 1);
    EXPECT_EQ(g_pCollisionPairs[0].i, 3);
    EXPECT_EQ(g_pCollisionPairs[0].j, 5);
    // The pair also carries the object pointers, which must match its indexes.
    EXPECT_EQ(g_pCollisionPairs[0].objectI, Object_Data(3));
    EXPECT_EQ(g_pCollisionPairs[0].objectJ, Object_Data(5));
}

// Object 1 inherits from object 0 and so appears beside it in the lists. Keyboard 200 and draw 64
// are stored in the object but lie beyond the subtypes that get a list, so their counts stay 0.
TEST_F(EventDispatch, EventListsFollowTheSubtypeBounds) {
    DataFileWriter w;
    GameObject base = Object("base");
    On(base, kEventKeyboard, 100);
    On(base, kEventKeyboard, 200);
    On(base, kEventStep, 1);
    On(base, kEventDraw, 0);
    On(base, kEventDraw, 64);
    On(base, kEventAlarm, 11);
    w.AddObject(base);
    w.AddObject(Object("child", 0));
    GameObject own = Object("own");
    On(own, kEventCreate, 0);
    w.AddObject(own);
    ASSERT_TRUE(Load(Build(w)));
    CreateEventLists();
    // Copies just the counted entries, since the array behind a list may have more capacity than
    // entries in use.
    auto list = [](int type, int subtype) {
        return std::vector<int32_t>(g_EventLists[type][subtype].objects,
                                    g_EventLists[type][subtype].objects + g_EventCounts[type][subtype]);
    };
    EXPECT_EQ(list(EVENT_KEYBOARD, 100), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g_EventCounts[EVENT_KEYBOARD][200], 0);
    EXPECT_EQ(list(EVENT_STEP, 1), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(list(EVENT_ALARM, 11), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(list(EVENT_DRAW, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(g_EventCounts[EVENT_DRAW][64], 0);
    EXPECT_EQ(list(EVENT_CREATE, 0), (std::vector<int32_t>{2}));
    // Rebuilding gives the same lists, not doubled ones.
    CreateEventLists();
    EXPECT_EQ(list(EVENT_KEYBOARD, 100), (std::vector<int32_t>{0, 1}));
    FreeEventLists();
    EXPECT_EQ(g_EventCounts[EVENT_KEYBOARD][100], 0);
}

// Seven objects with the same event: the first five fill one step of capacity, the sixth needs a
// second step, giving 10 with 7 in use.
TEST_F(EventDispatch, ListsGrowByFive) {
    DataFileWriter w;
    for (int i = 0; i < 7; ++i) {
        GameObject o = Object("o" + std::to_string(i));
        On(o, kEventStep, 0);
        w.AddObject(o);
    }
    ASSERT_TRUE(Load(Build(w)));
    CreateEventLists();
    EXPECT_EQ(g_EventCounts[EVENT_STEP][0], 7);
    EXPECT_EQ(g_EventLists[EVENT_STEP][0].capacity, 10);
}

// Object 0 has parent 1 and object 1 has parent 0. Neither defines an event, so a walk that only
// stops at a missing parent would run forever.
TEST_F(EventDispatch, ParentLoopEndsTheSearch) {
    DataFileWriter w;
    w.AddObject(Object("a", 1));
    w.AddObject(Object("b", 0));
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_FALSE(Object_Data(0)->HasEventRecursive(EVENT_STEP, 0));
    EXPECT_EQ(Object_FindEventInChain(0, EVENT_COLLISION, 1, nullptr), nullptr);
}

TEST_F(EventDispatch, RoomChangeFilter) {
    DataFileWriter w;
    GameObject o = Object("o");
    On(o, kEventStep, 0);
    On(o, kEventCreate, 0);
    w.AddObject(o);
    ASSERT_TRUE(Load(Build(w)));
    CInstance plain(0, 0, 100001, 0, false);
    CInstance kept(0, 0, 100002, 0, false);
    kept.m_Persistent = 1;
    // From here on a room change is pending. Only the create event of the persistent instance gets
    // through: the plain instance is refused, and so is the step event of the persistent one.
    RoomChangeCode = 3;
    EXPECT_FALSE(PerformInstanceEvent(&plain, &plain, EVENT_CREATE, 0));
    EXPECT_FALSE(PerformInstanceEvent(&kept, &kept, EVENT_STEP, 0));
    EXPECT_TRUE(PerformInstanceEvent(&kept, &kept, EVENT_CREATE, 0));
    EXPECT_TRUE(PerformEventObject(&kept, &kept, 0, EVENT_CREATE, 0));
    // The two accepted create events, one through each function; the refused calls recorded none.
    EXPECT_EQ(g_Runs.size(), 2u);
    // With -1 no change is pending, and the plain instance receives its step event again.
    RoomChangeCode = -1;
    EXPECT_TRUE(PerformInstanceEvent(&plain, &plain, EVENT_STEP, 0));
    // Here a null instance is refused, unlike in PerformEvent, which is given the object index
    // separately.
    EXPECT_FALSE(PerformInstanceEvent(nullptr, nullptr, EVENT_STEP, 0));
}

// The flag is set by the caller, seen as false inside the event, and true again afterwards, so an
// event neither inherits the caller's setting nor loses it.
TEST_F(EventDispatch, ArgumentRelativeIsClearedForTheEventAndRestored) {
    DataFileWriter w;
    GameObject o = Object("o");
    On(o, kEventStep, 0);
    w.AddObject(o);
    ASSERT_TRUE(Load(Build(w)));
    g_ArgumentRelative = true;
    EXPECT_TRUE(PerformEvent(nullptr, nullptr, 0, EVENT_STEP, 0));
    ASSERT_EQ(g_Runs.size(), 1u);
    EXPECT_FALSE(g_Runs[0].relative);
    EXPECT_TRUE(g_ArgumentRelative);
    // The flag is a global; put it back so that it does not reach the next test.
    g_ArgumentRelative = false;
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// Error reporting gets at the game's state through function pointers, so both must be installed
// before it can ask for the context.
TEST(EventErrorContext, TheErrorReportReadsTheEventContextAndTheAbortOption) {
    ASSERT_NE(g_ErrorReportHooks.getEventContext, nullptr);
    ASSERT_NE(g_ErrorReportHooks.everyErrorAborts, nullptr);
    // This test has no fixture to reset the globals, so it saves the context and restores it
    // itself.
    const EventContext saved = g_EventContext;
    g_EventContext = EventContext{EVENT_ALARM, 4, 12, 0};
    ErrorEventContext context;
    g_ErrorReportHooks.getEventContext(&context);
    EXPECT_EQ(context.eventType, EVENT_ALARM);
    EXPECT_EQ(context.eventNumber, 4);
    EXPECT_EQ(context.objectIndex, 12);
    g_EventContext = saved;
    // The same hook answers true and then false, so it reads the option at each call and keeps no
    // copy.
    g_GameOptions.errorsAbort = true;
    EXPECT_TRUE(g_ErrorReportHooks.everyErrorAborts());
    g_GameOptions.errorsAbort = false;
    EXPECT_FALSE(g_ErrorReportHooks.everyErrorAborts());
}

}  // namespace KW_LOCAL
}  // namespace
