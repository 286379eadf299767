// The room record of saved games: written and read back, and a cut-short stream.
#include "core/IBuffer.h"
#include "game/tests/loop/GameFixture.h"
#include "storage/Buffer.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

class RoomSaved : public GameTest {};

// Changes the running room after the start, writes it, and reads it into a separate room, so the
// checks see the live state and not just what the file held.
TEST_F(RoomSaved, RoundTripKeepsFieldsTilesAndInstances) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.caption = "Saved";
    r.width = 300;
    r.speed = 50;
    r.colour = 0xABCDEF;
    r.flags = kRoomViewsEnabled;
    kwdata::RoomView v;
    v.visible = true;
    v.viewWidth = 123;
    r.views = {v};
    kwdata::RoomTile t;
    t.id = 10000050;
    t.depth = 7;
    r.tiles = {t};
    r.instances = {Inst(0, 100001, 5, 6), Inst(0, 100002, 7, 8)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    CGameRoom* live = Run_CurrentRoom();
    // The fraction is chosen to tell the two fields apart: the view position comes back as 10,
    // while the background position below keeps its 2.5.
    live->m_pViews[0]->viewX = 10.9f;
    live->m_pBackgrounds[3]->x = 2.5f;
    // The field alone does not move the instance. The flag announces the change, and
    // UpdateActiveLists then puts 100002 in the deactivated list, so both lists have one entry to
    // save.
    InstanceMap_Find(100002)->m_Deactivated = 1;
    g_ActivationChanged = true;
    UpdateActiveLists();

    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    live->Serialise(&buffer);
    const int32_t written = buffer.m_Position;
    // Writing and reading share one position, so it must be rewound before the room is read.
    buffer.m_Position = 0;
    const int32_t tileCounter = Room_LastTileId();

    CGameRoom copy;
    ASSERT_TRUE(copy.DeSerialise(&buffer, false));
    // The reader must consume exactly what was written; otherwise data stored after the room would
    // be read from the wrong place.
    EXPECT_EQ(buffer.m_Position, written);
    EXPECT_STREQ(copy.m_pCaption, "Saved");
    EXPECT_EQ(copy.m_Width, 300);
    EXPECT_EQ(copy.m_Speed, 50);
    EXPECT_EQ(copy.m_Colour, 0xABCDEF);
    EXPECT_TRUE(copy.m_ViewsEnabled);
    EXPECT_TRUE(copy.m_pViews[0]->visible);
    EXPECT_FLOAT_EQ(copy.m_pViews[0]->viewX, 10);  // truncated when written
    EXPECT_FLOAT_EQ(copy.m_pViews[0]->viewWidth, 123);
    EXPECT_FLOAT_EQ(copy.m_pBackgrounds[3]->x, 2.5f);
    ASSERT_EQ(copy.LiveTileCount(), 1);
    EXPECT_EQ(copy.m_pTiles[0].id, 10000050);
    EXPECT_FLOAT_EQ(copy.m_pTiles[0].depth, 7);
    // Loaded tiles keep their ids; the counter does not move.
    EXPECT_EQ(Room_LastTileId(), tileCounter);
    ASSERT_EQ(copy.m_Active.count, 1);
    EXPECT_EQ(copy.m_Active.first->m_ID, 100001);
    EXPECT_FLOAT_EQ(copy.m_Active.first->m_X, 5);
    ASSERT_EQ(copy.m_Deactivated.count, 1);
    EXPECT_EQ(copy.m_Deactivated.first->m_ID, 100002);
    // Not entered in the maps: the running room's instances are still the ones found.
    EXPECT_EQ(InstanceMap_Find(100001), live->m_Active.first);
}

// The room holds a tile, so the stream has content beyond the fixed fields. The cuts fall at
// nothing, 8 bytes, the middle, and 4 bytes before the end.
TEST_F(RoomSaved, ACutShortStreamIsRefused) {
    CGameRoom room;
    room.AddTile(::RoomTile{});
    Buffer_Standard buffer(64, BUFFER_GROW, 1);
    room.Serialise(&buffer);
    const int32_t full = buffer.m_Position;
    for (int32_t cut : {0, 8, full / 2, full - 4}) {
        SCOPED_TRACE(cut);
        // The buffer is made at least 1 byte long, also for the cut of 0, where no data is copied
        // into it.
        Buffer_Standard part(cut > 0 ? cut : 1, BUFFER_FIXED, 1);
        if (cut > 0) part.WriteBlock(buffer.GetData(), 1, cut);
        // Sets the readable size to the cut itself, which makes the 1-byte buffer count as empty
        // for the first case.
        part.m_Size = cut;
        part.m_Position = 0;
        CGameRoom copy;
        EXPECT_FALSE(copy.DeSerialise(&part, false));
    }
}

}  // namespace KW_LOCAL
}  // namespace
