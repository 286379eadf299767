// Events performed by hand and the alarms of the running instance, on a started game.
#include "GameFixture.h"

#include "core/WithLoop.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {
using kwdata::DataFileWriter;
using kwdata::GameObject;
using kwdata::Room;
using Lines = std::vector<std::string>;

constexpr int32_t kBase = 0, kMid = 1, kLeaf = 2, kCaller = 3;

// base: create and user event 0; mid (child of base): user event 0 only; leaf (child of mid):
// nothing of its own; caller: nothing. Two leaves, one caller.
DataFileWriter FamilyGame() {
    DataFileWriter w;
    w.AddObject(spine_test::GameTest::Object("base", {{kwdata::kEventCreate, 0}, {kwdata::kEventOther, 10}}));
    GameObject mid = spine_test::GameTest::Object("mid", {{kwdata::kEventOther, 10}});
    mid.parent = kBase;
    w.AddObject(mid);
    GameObject leaf = spine_test::GameTest::Object("leaf", {});
    leaf.parent = kMid;
    w.AddObject(leaf);
    w.AddObject(spine_test::GameTest::Object("caller", {}));
    Room r;
    r.name = "room";
    r.instances = {spine_test::GameTest::Inst(kLeaf, 100001), spine_test::GameTest::Inst(kLeaf, 100002),
                   spine_test::GameTest::Inst(kCaller, 100003)};
    w.AddRoom(r);
    return w;
}

class EventBuiltins : public MiscGameTest {
protected:
    void SetUp() override {
        MiscGameTest::SetUp();
        ASSERT_TRUE(LoadGame(FamilyGame()));
        ASSERT_TRUE(Start());
        TakeEvents();
    }
    static CInstance* Instance(int32_t id) { return Instance_FindNotDestroyed(id); }
};

TEST_F(EventBuiltins, PerformedCreateInAWithBlockRunsForEachInstanceWithTheCallerAsOther) {
    CInstance* self = Instance(100003);
    CInstance* other = self;
    WithIterator it;
    if (WithIterator_Begin(&it, &self, &other, kLeaf) > 0) {
        do {
            Call("event_perform", {Value(0.0), Value(0.0)}, self, other);
        } while (WithIterator_Next(&it, &self));
    }
    WithIterator_End(&it, &self, &other);
    // The leaves have no create event: their nearest ancestor's runs.
    Lines log = TakeEvents();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (Lines{"E0.0 self 100001 other 100003 in 0", "E0.0 self 100002 other 100003 in 0"}));
}

TEST_F(EventBuiltins, UserEventsAreOtherEventsFromTen) {
    Call("event_user", {Value(0.0)}, Instance(100001));
    EXPECT_EQ(TakeEvents(), (Lines{"E7.10 self 100001 other 100001 in 1"}));
    // User event 3 is other-event 13, which no object here has.
    Call("event_user", {Value(3.0)}, Instance(100001));
    EXPECT_EQ(TakeEvents(), Lines{});
    Call("event_perform_object", {Value(kBase), Value(7.0), Value(10.0)}, Instance(100001), Instance(100003));
    EXPECT_EQ(TakeEvents(), (Lines{"E7.10 self 100001 other 100003 in 0"}));
}

TEST_F(EventBuiltins, InheritedClimbsFromWhereTheEventWasFound) {
    // mid's user event calls event_inherited: base's runs (the leaf inherited mid's event, so
    // the climb starts at mid); base's own call finds no parent and does nothing.
    OnEvent() = [](CInstance* self, CInstance* other) {
        if (g_EventContext.type == EVENT_OTHER) Call("event_inherited", {}, self, other);
    };
    Call("event_user", {Value(0.0)}, Instance(100002));
    EXPECT_EQ(TakeEvents(), (Lines{"E7.10 self 100002 other 100002 in 1", "E7.10 self 100002 other 100002 in 0"}));
    // Outside any event there is no current object: nothing runs.
    g_EventContext = EventContext{};
    Call("event_inherited", {}, Instance(100002));
    EXPECT_EQ(TakeEvents(), Lines{});
}

TEST_F(EventBuiltins, AnEventTypeOutsideTheTableIsFatal) {
    loader_test::Reports().clear();
    Call("event_perform", {Value(12.0), Value(0.0)}, Instance(100001));
    ASSERT_FALSE(loader_test::Reports().empty());
    EXPECT_EQ(loader_test::Reports()[0].message, "Invalid event argument");
    EXPECT_TRUE(loader_test::Reports()[0].fatal);
    EXPECT_EQ(TakeEvents(), Lines{});
}

TEST_F(EventBuiltins, AlarmsZeroToElevenOnly) {
    CInstance* self = Instance(100001);
    Call("alarm_set", {Value(3.9), Value(20.7)}, self);
    EXPECT_EQ(Call("alarm_get", {Value(3.0)}, self).Real(), 20);
    EXPECT_EQ(self->GetAlarm(3), 20);
    Call("alarm_set", {Value(12.0), Value(5.0)}, self);
    EXPECT_EQ(Call("alarm_get", {Value(12.0)}, self).Real(), -1);
    EXPECT_EQ(Call("alarm_get", {Value(-1.0)}, self).Real(), -1);
    for (int32_t a = 0; a < 12; ++a) EXPECT_EQ(self->GetAlarm(a), a == 3 ? 20 : -1) << a;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
