// Loading the ROOM chunk: fields, backgrounds, views, instance and tile records, physics,
// layer lists, and damaged entries.
#include <limits>

#include "game/tests/loop/GameFixture.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

class RoomLoad : public GameTest {
protected:
    // The run time as a new load finds it, for the loads of a table of cases.
    static void Fresh() {
        // The reset must come first, since the link and the room table are set up again on top of
        // it. The provider is registered before the link is taken.
        loader_test::ResetRunTime();
        Compiled_SetLinkProvider(spine_test::Provider);
        Compiled_TakeLink();
        Room_Init();
    }
};

// Stands in for the layer loader and counts the calls. It reads nothing and returns true, so the
// room load carries on.
struct LayerSpy : ILayerHooks {
    int32_t loads = 0;
    bool LoadStoredLayers(CGameRoom*, const DataFileView&, uint32_t) override {
        ++loads;
        return true;
    }
};

TEST_F(RoomLoad, FieldsOfTheEntry) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.name = "rm_main";
    r.caption = "Main";
    r.width = 320;
    r.height = 200;
    r.speed = 45;
    r.persistent = true;
    r.colour = 0x123456;
    r.showColour = false;
    // One flag word feeds several fields. The views bit turns m_ViewsEnabled on, while the
    // no-clear bit works the other way round and leaves m_ClearDisplayBuffer false.
    r.flags = kRoomViewsEnabled | kRoomNoBufferClear;
    r.creationCode = spine_test::CODE_ROOM_CREATION;
    kwdata::RoomBackground b;
    b.visible = true;
    b.background = 3;
    b.x = 7;
    b.speedX = -2;
    r.backgrounds = {b};
    kwdata::RoomView v;
    v.visible = true;
    v.viewX = 5;
    v.viewWidth = 160;
    v.portHeight = 240;
    v.followObject = 0;
    // The default view takes slot 0, so the filled one lands in slot 1; a loader that mixed up the
    // slots would fail the checks on m_pViews[1].
    r.views = {kwdata::RoomView{}, v};
    RoomInstance i = Inst(0, 100005, 12, 34, spine_test::CODE_CREATION);
    i.scaleX = 2;
    // The top byte is alpha and the rest is the blend colour: 0x80FF0000 becomes alpha 128/255,
    // about 0.502, and blend 0xFF0000.
    i.colour = 0x80FF0000;
    i.rotation = 90;
    r.instances = {i};
    kwdata::RoomTile t;
    t.x = 16;
    t.depth = 500;
    t.id = 10000009;
    // Split the same way: 0xFF gives alpha 1 and leaves blend 0x00FF00.
    t.colour = 0xFF00FF00;
    r.tiles = {t};
    r.physics = true;
    r.gravityX = 9.8f;
    r.gravityY = -3.5f;
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w));

    ASSERT_EQ(Room_Count(), 1);
    CGameRoom* room = Room_Data(0);
    ASSERT_NE(room, nullptr);
    EXPECT_STREQ(room->m_pName, "rm_main");
    EXPECT_STREQ(room->m_pCaption, "Main");
    EXPECT_EQ(room->m_Width, 320);
    EXPECT_EQ(room->m_Height, 200);
    EXPECT_EQ(room->m_Speed, 45);
    EXPECT_TRUE(room->m_Persistent);
    EXPECT_EQ(room->m_Colour, 0x123456);
    EXPECT_FALSE(room->m_ShowColour);
    EXPECT_TRUE(room->m_ViewsEnabled);
    EXPECT_FALSE(room->m_ClearWithWindowColour);
    EXPECT_FALSE(room->m_ClearDisplayBuffer);
    EXPECT_NE(room->m_pCreationCode, nullptr);
    EXPECT_TRUE(room->m_pBackgrounds[0]->visible);
    EXPECT_EQ(room->m_pBackgrounds[0]->index, 3);
    EXPECT_FLOAT_EQ(room->m_pBackgrounds[0]->x, 7);
    EXPECT_FLOAT_EQ(room->m_pBackgrounds[0]->speedX, -2);
    // The file holds one background. The slots after it still exist, and index -1 marks them as
    // empty.
    EXPECT_EQ(room->m_pBackgrounds[1]->index, -1);
    EXPECT_TRUE(room->m_pViews[1]->visible);
    EXPECT_FLOAT_EQ(room->m_pViews[1]->viewX, 5);
    EXPECT_FLOAT_EQ(room->m_pViews[1]->viewWidth, 160);
    EXPECT_EQ(room->m_pViews[1]->portHeight, 240);
    EXPECT_EQ(room->m_pViews[1]->object, 0);
    EXPECT_EQ(room->m_pViews[1]->surface, -1);
    // Gravity stored as reals is truncated in the room.
    EXPECT_TRUE(room->m_Physics);
    EXPECT_EQ(room->m_GravityX, 9);
    EXPECT_EQ(room->m_GravityY, -3);
    ASSERT_EQ(room->m_InstanceRecords.count, 1);
    EXPECT_EQ(room->InstanceRecord(0)->id, 100005);
    // The record holds a code index, not a pointer, and it must resolve through the code table.
    EXPECT_NE(Code_GetByIndex(room->InstanceRecord(0)->code), nullptr);
    EXPECT_EQ(room->m_TileCount, 1);

    // The run-time copy: the instance and the live tile.
    ASSERT_TRUE(Start());
    // Loading made only the record; the instance with this id exists once the room has been
    // started.
    CInstance* inst = InstanceMap_Find(100005);
    ASSERT_NE(inst, nullptr);
    EXPECT_FLOAT_EQ(inst->m_X, 12);
    EXPECT_FLOAT_EQ(inst->m_ImageXScale, 2);
    EXPECT_FLOAT_EQ(inst->m_ImageAngle, 90);
    EXPECT_EQ(inst->m_ImageBlend, 0xFF0000u);
    EXPECT_NEAR(inst->m_ImageAlpha, 128.0f / 255.0f, 1e-6);
    CGameRoom* live = Run_CurrentRoom();
    ASSERT_EQ(live->LiveTileCount(), 1);
    EXPECT_EQ(live->m_pTiles[0].id, 10000009);
    EXPECT_FLOAT_EQ(live->m_pTiles[0].depth, 500);
    EXPECT_EQ(live->m_pTiles[0].blend, 0x00FF00);
    EXPECT_FLOAT_EQ(live->m_pTiles[0].alpha, 1.0f);
}

// The first record names object -1. It is skipped when the room starts, but both records still add
// to the code table, so the count rises by 2.
TEST_F(RoomLoad, InstanceRecordOfNoObjectMakesNoInstanceButTakesACodeSlot) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.instances = {Inst(-1, 100001), Inst(0, 100002)};
    w.AddRoom(r);
    // Taken before the load, so that the check measures just what the load adds.
    const int32_t before = Code_Count();
    ASSERT_TRUE(LoadGame(w));
    EXPECT_EQ(Code_Count(), before + 2);
    ASSERT_TRUE(Start());
    EXPECT_EQ(InstanceMap_Find(100001), nullptr);
    EXPECT_NE(InstanceMap_Find(100002), nullptr);
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 1);
}

// Versions 0 and 1 must not call the layer hook at all; version 2 calls it once for the room.
TEST_F(RoomLoad, LayerListOnlyWithRecordVersionTwo) {
    LayerSpy spy;
    // The hook points at a local variable, so it has to be removed before the test ends.
    Hooks_SetLayers(&spy);
    for (int16_t version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        Fresh();
        spy.loads = 0;
        DataFileWriter w;
        Room r;
        r.recordVersion = version;
        if (version >= 2) {
            kwdata::RoomLayer layer;
            layer.id = 1;
            r.layers = {layer};
        }
        w.AddRoom(r);
        ASSERT_TRUE(LoadGame(w));
        EXPECT_EQ(spy.loads, version >= 2 ? 1 : 0);
    }
    Hooks_SetLayers(nullptr);
}

// One way to spoil a well-formed room entry: the 32-bit word at the given offset is overwritten
// with the value.
struct Damage {
    const char* name;
    uint32_t field;  // offset inside the entry
    uint32_t value;
};

// A room's gravity is any four bytes of the file: reals the room's whole numbers cannot hold
// load as the nearest they can (NaN as 0), the others truncated toward zero.
TEST_F(RoomLoad, GravityOfAnyRealLoadsAsTheNearestWholeNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    // Converting an out-of-range float to an integer is undefined in C++, so the limits must be
    // checked before the cast. Floats just below 2^31 are 128 apart, hence 2147483648 - 128 =
    // 2147483520 is the last one that converts directly.
    struct Case {
        float stored;
        int32_t loaded;
    } cases[] = {
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {1e38f, INT32_MAX},
        {-1e38f, INT32_MIN},
        {4e10f, INT32_MAX},
        {-4e10f, INT32_MIN},
        {2147483648.0f, INT32_MAX},      // 2^31, one beyond
        {2147483520.0f, 2147483520},     // the largest float below 2^31
        {-2147483648.0f, INT32_MIN},     // -2^31 itself
        {-0.75f, 0},
        {-12.5f, -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Fresh();
        DataFileWriter w;
        w.AddObject(Object("o", {}));
        Room r;
        r.physics = true;
        // Both axes get the same value, so each of the two conversions is put through the whole
        // table.
        r.gravityX = c.stored;
        r.gravityY = c.stored;
        w.AddRoom(r);
        ASSERT_TRUE(LoadGame(w));
        CGameRoom* room = Room_Data(0);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->m_GravityX, c.loaded);
        EXPECT_EQ(room->m_GravityY, c.loaded);
    }
}

// Every case builds the file anew and overwrites one word, so the failure comes from that word
// alone. The values are offsets far beyond the end of the file; 0xFFFFFFF0 would also wrap around
// if a size were added in 32 bits.
TEST_F(RoomLoad, DamagedEntriesFailTheLoad) {
    const Damage cases[] = {
        {"instance list outside", 48, 0x7FFFFFF0u},
        {"tile list outside", 52, 0xFFFFFFF0u},
        {"view list outside", 44, 0x7FFFFFF0u},
        {"name outside", 0, 0x7FFFFFF0u},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        DataFileWriter w;
        w.AddObject(Object("o", {}));
        Room r;
        r.instances = {Inst(0, 100001)};
        w.AddRoom(r);
        DataFileLayout layout;
        std::vector<uint8_t> bytes;
        // Build also fills in the layout, which tells where each chunk entry ended up. The damage
        // is done to the finished bytes, so the writer cannot correct it.
        ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
        Put32(bytes, layout.Entry("ROOM", 0) + c.field, c.value);
        // The walk loads the rooms: a damaged entry fails the load itself, with exit code 1.
        EXPECT_EQ(LoadExit(bytes), 1);
        EXPECT_TRUE(DataFile_HasError());
        // The error state outlives the load; clearing it makes the next case's check depend on its
        // own load.
        DataFile_ClearError();
    }
}

// Here the list itself is in range and one of its pointers is bad, so the check has to follow each
// record and not stop at the list.
TEST_F(RoomLoad, AnInstanceRecordPointingPastTheFileFailsTheLoad) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room r;
    r.instances = {Inst(0, 100001)};
    w.AddRoom(r);
    DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    // The word at offset 48 of the entry is the file position of the instance list.
    const uint32_t list = Get32(bytes, layout.Entry("ROOM", 0) + 48);
    // Skips the list's first word and replaces the pointer to the first record. The new target is
    // still inside the file but has only 8 bytes after it, too few for a record, so checking the
    // start position alone would not be enough.
    Put32(bytes, list + 4, static_cast<uint32_t>(bytes.size() - 8));
    EXPECT_EQ(LoadExit(bytes), 1);
}

}  // namespace KW_LOCAL
}  // namespace
