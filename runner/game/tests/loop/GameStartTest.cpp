// Game start, room transitions, restart and game end on small compiled games.
#include <algorithm>

#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;
using Lines = std::vector<std::string>;

// In log text an event reads as E, its type, a dot, its number, a colon and the instance id, so
// {OTHER, 2} on instance 100001 becomes E7.2:100001. CC marks an instance's creation code and RCC
// the creation code of a room.
constexpr uint32_t OTHER = kEventOther;

class GameStart : public GameTest {};

// Two objects, one room with three instances (the second with creation code) and room
// creation code.
DataFileWriter OrderGame() {
    DataFileWriter w;
    w.AddObject(GameTest::Object("a", {{kEventCreate, 0}, {OTHER, 2}, {OTHER, 4}}));
    // Unlike object 0 this one has no event 2, so instance 100002 must be absent from the E7.2
    // lines and present in the E7.4 lines.
    w.AddObject(GameTest::Object("b", {{kEventCreate, 0}, {OTHER, 4}}));
    Room r;
    r.name = "first";
    r.creationCode = spine_test::CODE_ROOM_CREATION;
    // The two objects alternate (0, 1, 0), so the log can tell walking the instances in room order
    // from walking them object by object.
    r.instances = {GameTest::Inst(0, 100001), GameTest::Inst(1, 100002, 20, 20, spine_test::CODE_CREATION),
                   GameTest::Inst(0, 100003)};
    w.AddRoom(r);
    return w;
}

TEST_F(GameStart, CreateEventsCreationCodeGameStartRoomCodeRoomStartInThatOrder) {
    DataFileWriter w = OrderGame();
    ASSERT_TRUE(LoadGame(w));
    std::vector<int32_t> activeAtCreate;
    // Installed before Start, because the create events run inside it; the count is sampled at the
    // moment each create event fires.
    spine_test::OnEvent() = [&](CInstance*, int32_t type, int32_t) {
        if (type == EVENT_CREATE) activeAtCreate.push_back(Run_CurrentRoom()->m_Active.count);
    };
    ASSERT_TRUE(Start());
    // Creation goes instance by instance: the creation code of 100002 runs straight after its own
    // create event and before the create event of 100003. The later groups each walk the whole
    // room before the next group begins.
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:100001", "E0.0:100002", "CC:100002", "E0.0:100003", "E7.2:100001",
                                "E7.2:100003", "RCC:0", "E7.4:100001", "E7.4:100002", "E7.4:100003"}));
    // Every instance of the room exists before the first create event runs.
    EXPECT_EQ(activeAtCreate, (std::vector<int32_t>{3, 3, 3}));
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    // With no room change pending the code is -1; a pending one holds the index of the target
    // room.
    EXPECT_EQ(RoomChangeCode, -1);
}

TEST_F(GameStart, RoomGotoInACreateEventSkipsTheRestOfTheStart) {
    DataFileWriter w = OrderGame();
    Room second;
    second.name = "second";
    w.AddRoom(second);
    ASSERT_TRUE(LoadGame(w));
    spine_test::OnEvent() = [](CInstance* self, int32_t type, int32_t) {
        // 100001 is created first, so the request is already pending while two create events are
        // still to come.
        if (type == EVENT_CREATE && self->m_ID == 100001) Room_GotoRequest(1);
    };
    ASSERT_TRUE(Start());
    // The remaining create events are skipped; creation code and the room's code still run;
    // the game-start and room-start events do not; StartGame then goes to the room at once.
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:100001", "CC:100002", "RCC:0"}));
    EXPECT_EQ(Run_CurrentRoomIndex(), 1);
    EXPECT_EQ(RoomChangeCode, -1);
}

TEST_F(GameStart, DestroyedByAnEarlierCreateEventGetsNoCreateEvent) {
    DataFileWriter w = OrderGame();
    ASSERT_TRUE(LoadGame(w));
    spine_test::OnEvent() = [](CInstance* self, int32_t type, int32_t) {
        // The lookup finds 100003 although its create event has not run, because the room's
        // instances are all made beforehand. The mark alone is enough to keep that event from
        // firing.
        if (type == EVENT_CREATE && self->m_ID == 100001) InstanceMap_Find(100003)->m_MarkedDestroyed = 1;
    };
    ASSERT_TRUE(Start());
    const Lines log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "E0.0:100003"), 0);
    // The marked instance is gone from the id map by the time Start returns, not merely skipped.
    EXPECT_EQ(InstanceMap_Find(100003), nullptr);
}

TEST_F(GameStart, PersistentInstanceIsCarriedWithoutACreateEvent) {
    DataFileWriter w;
    // The last argument makes the object persistent. Events 4 and 5 are room start and room end,
    // so the log shows the keeper leaving one room and entering the next.
    w.AddObject(Object("keeper", {{kEventCreate, 0}, {OTHER, 4}, {OTHER, 5}}, true));
    w.AddObject(Object("plain", {{kEventCreate, 0}}));
    Room one;
    one.name = "one";
    one.instances = {Inst(0, 100001), Inst(1, 100002)};
    w.AddRoom(one);
    Room two;
    two.name = "two";
    // The carried instance's id is also a record here: the carried state replaces it.
    two.instances = {Inst(0, 100001, 300, 300), Inst(1, 100003)};
    w.AddRoom(two);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    CInstance* keeper = InstanceMap_Find(100001);
    ASSERT_NE(keeper, nullptr);
    // This position differs from the keeper's record in either room, so a keeper built again from
    // a record would fail the checks on x and y below.
    keeper->SetPosition(55, 66);
    // Taking the log also empties it, so the next check sees just the lines of the room change.
    TakeLog();
    Room_GotoRequest(1);
    Run_Frame();
    // The keeper gets a room end in the old room and a room start in the new one, with no create
    // event between them. 100003 is new and gets its create event, but its object has no room
    // start event.
    EXPECT_EQ(TakeLog(), (Lines{"E7.5:100001", "E0.0:100003", "E7.4:100001"}));
    // Looked up again by id rather than through the old pointer, which also proves that the id
    // still resolves in the new room.
    keeper = InstanceMap_Find(100001);
    ASSERT_NE(keeper, nullptr);
    EXPECT_FLOAT_EQ(keeper->m_X, 55);
    EXPECT_FLOAT_EQ(keeper->m_Y, 66);
    EXPECT_EQ(InstanceMap_Find(100002), nullptr);
    // The two are the carried keeper and 100003; the second room's own record for 100001 must not
    // add a third.
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 2);
    // Entering the room empties the list of carried instances, so nothing is left to be added
    // again at the next change.
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(GameStart, PersistentRoomKeepsItsInstancesAndRunsOnlyRoomStartWhenEnteredAgain) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventCreate, 0}, {OTHER, 4}}));
    Room one;
    one.name = "one";
    one.persistent = true;
    one.creationCode = spine_test::CODE_ROOM_CREATION;
    one.instances = {Inst(0, 100001, 10, 10, spine_test::CODE_CREATION)};
    w.AddRoom(one);
    Room two;
    two.name = "two";
    w.AddRoom(two);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    InstanceMap_Find(100001)->SetPosition(1, 2);
    Room_GotoRequest(1);
    Run_Frame();
    // While its room is not the current one, a kept instance cannot be found by id, even though
    // its state is stored.
    EXPECT_EQ(InstanceMap_Find(100001), nullptr);
    TakeLog();
    Room_GotoRequest(0);
    Run_Frame();
    // Neither the create event, the creation code nor the room's code runs a second time. The
    // position set before leaving survives as well: x is 1, not the 10 of the record.
    EXPECT_EQ(TakeLog(), (Lines{"E7.4:100001"}));
    ASSERT_NE(InstanceMap_Find(100001), nullptr);
    EXPECT_FLOAT_EQ(InstanceMap_Find(100001)->m_X, 1);
}

TEST_F(GameStart, RestartCodeEndsAndStartsTheGameWithinOneFrame) {
    DataFileWriter w;
    w.AddObject(Object("o", {{kEventCreate, 0}, {OTHER, 2}, {OTHER, 3}, {OTHER, 5}}));
    Room one;
    one.instances = {Inst(0, 100001)};
    w.AddRoom(one);
    Room two;
    w.AddRoom(two);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Leaving the first room means the restart has to come back to it, and that the game ends in a
    // room without instances.
    Room_GotoRequest(1);
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), 1);
    // A frame that ends with a change to another room pending is not presented.
    EXPECT_EQ(graphics_.notPresented, 1);
    EXPECT_EQ(graphics_.presented, 0);
    g_RunState.score = 77;
    TakeLog();
    Game_RestartRequest();
    Run_Frame();
    // Events 3 and 5 are on the object but do not show, since the room that was current when the
    // game ended is empty. What is left is the start of the new game.
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:100001", "E7.2:100001"}));
    EXPECT_EQ(Run_CurrentRoomIndex(), 0);
    EXPECT_EQ(g_RunState.score, 0);
    EXPECT_TRUE(Run_IsRunning());
}

// The game ending for a restart lifts its persistent keeper out of the room like any room end;
// the new game does not take it in: its room makes the keeper afresh, and the copy is gone.
TEST_F(GameStart, RestartStartsWithoutThePersistentInstancesTheGameEndedWith) {
    DataFileWriter w;
    w.AddObject(Object("keeper", {{kEventCreate, 0}}, true));
    Room one;
    one.instances = {Inst(0, 100001)};
    w.AddRoom(one);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Moves the keeper off its record, whose x is 10, so that the old instance and a new one can
    // be told apart.
    InstanceMap_Find(100001)->SetPosition(5, 6);
    TakeLog();
    Game_RestartRequest();
    Run_Frame();
    // A carried keeper would log no create event and would still stand at x 5.
    EXPECT_EQ(TakeLog(), (Lines{"E0.0:100001"}));
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 1);
    ASSERT_NE(InstanceMap_Find(100001), nullptr);
    EXPECT_FLOAT_EQ(InstanceMap_Find(100001)->m_X, 10);
    EXPECT_EQ(Run_CarriedCount(), 0);
}

TEST_F(GameStart, GameEndRunsRoomEndAndGameEndEvents) {
    DataFileWriter w;
    w.AddObject(Object("o", {{OTHER, 3}, {OTHER, 5}}));
    Room one;
    one.instances = {Inst(0, 100001)};
    w.AddRoom(one);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    Game_EndRequest();
    Run_Frame();
    EXPECT_FALSE(Run_IsRunning());
    // The request just stops the running state at the end of the frame. Emptying the log here
    // proves that the two events below come from Game_End itself, room end before game end.
    TakeLog();
    Game_End();
    EXPECT_EQ(TakeLog(), (Lines{"E7.5:100001", "E7.3:100001"}));
    EXPECT_EQ(Run_CurrentRoom(), nullptr);
    EXPECT_EQ(InstanceMap_Find(100001), nullptr);
}

// One row of the table: a label for the failure trace, the room order written into the game, and
// the text the log must contain.
struct BadOrder {
    const char* name;
    std::vector<int32_t> order;
    const char* message;
};

TEST_F(GameStart, EmptyOrBadRoomOrderFailsTheStartWithAMessage) {
    const BadOrder cases[] = {
        {"empty", {}, "The game cannot start: its room order is empty."},
        {"outside", {5}, "The game cannot start: its room order names room 5, which is not in the room list (1 rooms)."},
        {"negative", {-1}, "The game cannot start: its room order names room -1, which is not in the room list (1 rooms)."},
    };
    for (const BadOrder& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is set up once per test while this loop loads a game per row, so each row
        // starts from a reset run time and installs the link provider and the room state again.
        loader_test::ResetRunTime();
        Compiled_SetLinkProvider(spine_test::Provider);
        Compiled_TakeLink();
        Room_Init();
        DataFileWriter w;
        w.AddObject(Object("o", {{kEventCreate, 0}}));
        w.AddRoom(Room{});
        // The one room is valid and just the order is wrong: with a single room the sole usable
        // index is 0, and 5 and -1 miss it on either side.
        w.Header().roomOrder = c.order;
        // Loading accepts a bad order; it is Start that must refuse it.
        ASSERT_TRUE(LoadGame(w));
        // Cleared after loading, so the message found below can only come from Start.
        guard_.ClearText();
        EXPECT_FALSE(Start());
        EXPECT_FALSE(Run_IsRunning());
        // A refused start leaves -100 here, unlike the -1 that a started game shows.
        EXPECT_EQ(RoomChangeCode, -100);
        EXPECT_NE(this->Log().find(c.message), std::string::npos) << this->Log();
        EXPECT_EQ(Run_CurrentRoom(), nullptr);
    }
}

TEST_F(GameStart, RoomRequestsRefuseRoomsThatDoNotExist) {
    DataFileWriter w;
    w.AddRoom(Room{});
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // With one room, 3 is past the end, -2 is below the list and there is no next room. A refused
    // request must leave no change pending, hence the -1 at the end.
    EXPECT_FALSE(Room_GotoRequest(3));
    EXPECT_FALSE(Room_GotoRequest(-2));
    EXPECT_FALSE(Room_GotoNextRequest());
    EXPECT_EQ(RoomChangeCode, -1);
}

}  // namespace KW_LOCAL
}  // namespace
