// The room table: names, the order, added and duplicated rooms.
#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

class RoomTable : public GameTest {
protected:
    // Rooms a, (empty slot), c, d; order d, a, c.
    void LoadThree() {
        DataFileWriter w;
        w.AddObject(Object("o", {}));
        Room a;
        a.name = "a";
        a.instances = {Inst(0, 100001)};
        w.AddRoom(a);
        w.AddEmptyRoom();
        Room c;
        c.name = "c";
        w.AddRoom(c);
        Room d;
        d.name = "d";
        w.AddRoom(d);
        // The order lists room indexes and is independent of the table: 3 is d, 0 is a, 2 is c.
        // The empty slot 1 is left out.
        w.Header().roomOrder = std::vector<int32_t>{3, 0, 2};
        // A fatal assertion in a helper returns from the helper only, so the calling test carries
        // on after a failed load.
        ASSERT_TRUE(LoadGame(w));
    }
};

// The empty slot 1 counts toward the 4 but does not exist and has no name. Indexes -1 and 4 lie
// just outside either end, and names are matched with case.
TEST_F(RoomTable, NamesAndLookups) {
    LoadThree();
    EXPECT_EQ(Room_Count(), 4);
    EXPECT_TRUE(Room_Exists(0));
    EXPECT_FALSE(Room_Exists(1));
    EXPECT_FALSE(Room_Exists(4));
    EXPECT_FALSE(Room_Exists(-1));
    EXPECT_STREQ(Room_GetName(2), "c");
    EXPECT_STREQ(Room_GetName(1), "<undefined>");
    EXPECT_STREQ(Room_GetName(99), "<undefined>");
    EXPECT_EQ(Room_Find("d"), 3);
    EXPECT_EQ(Room_Find("D"), -1);
    EXPECT_EQ(Room_Find("nope"), -1);
    EXPECT_EQ(Room_Data(1), nullptr);
}

TEST_F(RoomTable, OrderNavigation) {
    LoadThree();
    struct Case {
        int32_t room;
        int32_t previous;
        int32_t next;
    };
    EXPECT_EQ(Room_First(), 3);
    EXPECT_EQ(Room_Last(), 2);
    // In the order 3, 0, 2 the ends give -1 on their open side. Room 1 and room 7 are not in the
    // order and give -1 both ways, so -1 alone does not tell an end from an unknown room.
    for (const Case& c : {Case{3, -1, 0}, Case{0, 3, 2}, Case{2, 0, -1}, Case{1, -1, -1}, Case{7, -1, -1}}) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(Room_Previous(c.room), c.previous);
        EXPECT_EQ(Room_Next(c.room), c.next);
    }
}

// The new room takes index 4, after the four slots, and a default speed of 30. It is not put in
// the order, so it has no neighbours.
TEST_F(RoomTable, AddedRoomIsNamedByIndexAndInNoOrder) {
    LoadThree();
    const int32_t added = Room_Add();
    EXPECT_EQ(added, 4);
    EXPECT_STREQ(Room_GetName(added), "__newroom4");
    EXPECT_EQ(Room_Data(added)->m_Speed, 30);
    EXPECT_EQ(Room_Previous(added), -1);
    EXPECT_EQ(Room_Next(added), -1);
}

TEST_F(RoomTable, DuplicateOwnsPrivateRecords) {
    LoadThree();
    const int32_t copy = Room_Duplicate(0);
    ASSERT_EQ(copy, 4);
    EXPECT_STREQ(Room_GetName(copy), "__newroom4");
    // Slot 1 is empty, so there is nothing to copy and no room is added.
    EXPECT_EQ(Room_Duplicate(1), -1);
    CGameRoom* source = Room_Data(0);
    CGameRoom* duplicate = Room_Data(copy);
    ASSERT_EQ(duplicate->m_InstanceRecords.count, 1);
    // Compares addresses: the records are copied, not shared, so each room can change or free its
    // own.
    EXPECT_NE(duplicate->m_InstanceRecords.records[0], source->m_InstanceRecords.records[0]);
    const int32_t id = duplicate->AddInstanceRecord(5.7f, 6.2f, 0);
    EXPECT_GT(id, 100001);
    EXPECT_EQ(duplicate->m_InstanceRecords.count, 2);
    // Record positions are whole numbers, so 5.7 is stored as 5. The source still has one record
    // after the addition.
    EXPECT_EQ(duplicate->InstanceRecord(1)->x, 5);
    EXPECT_EQ(duplicate->InstanceRecord(1)->colour, 0xFFFFFFFFu);
    EXPECT_EQ(source->m_InstanceRecords.count, 1);
}

// An empty target and a source outside the table are both refused. On success room 2 takes over
// the records of room 0 but keeps its own name "c".
TEST_F(RoomTable, AssignBuildsTheTargetFromTheSource) {
    LoadThree();
    EXPECT_FALSE(Room_Assign(1, 0));
    EXPECT_FALSE(Room_Assign(0, 9));
    ASSERT_TRUE(Room_Assign(2, 0));
    EXPECT_STREQ(Room_GetName(2), "c");
    EXPECT_EQ(Room_Data(2)->m_InstanceRecords.count, 1);
}

// The counters hold the last id given out and step before answering: 100010 leads to 100011.
TEST_F(RoomTable, CountersHandOutTheNextIds) {
    Room_SetLastInstanceId(100010);
    Room_SetLastTileId(10000020);
    EXPECT_EQ(Room_NextInstanceId(), 100011);
    EXPECT_EQ(Room_NextTileId(), 10000021);
}

}  // namespace KW_LOCAL
}  // namespace
