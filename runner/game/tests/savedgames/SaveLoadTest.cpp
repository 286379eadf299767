// Saving a running game and loading it back: the stream, the queue at the next step, refused
// streams that leave the game as it was, and loaded instances on the first live layer.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/Console.h"
#include "core/ObjectBase.h"
#include "core/tests/support/TempFolder.h"
#include "game/ErrorReport.h"
#include "game/Layer.h"
#include "game/SavedGame.h"
#include "game/tests/loop/GameFixture.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using spine_test::GameTest;

// Runs a small started game through saving and loading, then compares the live state with what was
// saved. A save goes to a file or a script buffer; a load from either is queued and takes effect
// only in Game_ProcessQueuedLoadSave, while ExpectRefused hands hand-built streams straight to
// Game_LoadStream. Tests change the live game after saving, so a restored value can only have come
// from the stream and an untouched one shows that a refused load applied nothing. SetUp and
// TearDown swap process-wide state (save area, console, load queue, buffers) around every test.
class SaveLoad : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::filesystem::create_directories(root_.Path("data/SaveLoadTest"));
        // Data home plus game name gives data/SaveLoadTest under the temporary root, the folder
        // that ReadSaveFile and WriteSaveFile address directly. The three must agree, or the tests
        // would look at other files than the game does.
        setenv("XDG_DATA_HOME", root_.Path("data").c_str(), 1);
        LoadSave_SetGameName("SaveLoadTest");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(root_.Path("bundle").c_str());
        LoadSave_ResetAreas();
        previous_ = g_pMainConsole;
        // The global console points at a member of this fixture, so TearDown has to put the old
        // pointer back before the fixture is destroyed.
        g_pMainConsole = &log_;
        Layer_InstallHooks();
        Game_ClearLoadQueue();
    }
    void TearDown() override {
        // The queue refers to buffers by index, so it is emptied before Buffer_DeleteAll removes
        // them.
        Game_ClearLoadQueue();
        g_pMainConsole = previous_;
        GameTest::TearDown();
        Buffer_DeleteAll();
    }
    // One object, one room with two instances and a tile layer in front of an instance layer.
    void StartGame() {
        DataFileWriter w;
        w.AddObject(Object("o", {}));
        Room r;
        r.recordVersion = 2;
        // Object 0 twice: id 100001 at (10, 20) and id 100002 at (30, 40). The positions expected
        // after a load, such as 20, 30 and 40, come from here.
        r.instances = {Inst(0, 100001, 10, 20), Inst(0, 100002, 30, 40)};
        kwdata::RoomLayer tiles;
        tiles.id = 3;
        tiles.type = kLayerTiles;
        // Depth -5 lies in front of the instance layer's depth 2. That makes layer 3 the
        // shallowest, so loaded instances are expected on the tile layer and not on layer 4, where
        // the room data lists them.
        tiles.depth = -5;
        tiles.tiles = {kwdata::RoomTile{}};
        kwdata::RoomLayer instances;
        instances.id = 4;
        instances.type = kLayerInstances;
        instances.depth = 2;
        instances.instanceIds = {100001, 100002};
        r.layers = {tiles, instances};
        w.AddRoom(r);
        ASSERT_TRUE(LoadGame(w));
        ASSERT_TRUE(Start());
    }
    // A file that cannot be opened gives an empty vector, so callers check the size before they
    // index into it.
    std::vector<uint8_t> ReadSaveFile(const char* name) {
        std::ifstream f(root_.Path("data/SaveLoadTest/") + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    void WriteSaveFile(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream f(root_.Path("data/SaveLoadTest/") + name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Text() may be null, and a std::string must not be built from a null pointer.
    std::string Logged() const { return log_.Text() ? log_.Text() : ""; }
    // Loads the stream from its start: refused with the log line, the game as it was.
    void ExpectRefused(IBuffer* buffer, const char* logged) {
        // Writing left the position behind the last value, and a load reads from the current
        // position.
        buffer->Seek(0, 0);
        // Set after the stream was written: a load that applied the run-state block before
        // refusing the rest would overwrite the 8.
        g_RunState.score = 8;
        EXPECT_FALSE(Game_LoadStream(buffer));
        EXPECT_NE(Logged().find(logged), std::string::npos);
        EXPECT_EQ(g_RunState.score, 8);
    }

    kwtest::TempFolder root_{"kwsaveload"};
    TErrStreamConsole log_;
    tagIConsole* previous_ = nullptr;
};

TEST_F(SaveLoad, SavingThenLoadingRestoresTheGame) {
    StartGame();
    CInstance* a = InstanceMap_Find(100001);
    ASSERT_NE(a, nullptr);
    a->m_X = 55;
    a->m_Alarm[3] = 9;
    g_RunState.score = 321;
    ASSERT_TRUE(Game_SaveFile("one.sav"));
    const std::vector<uint8_t> file = ReadSaveFile("one.sav");
    ASSERT_GE(file.size(), 4u);
    // The format number is a little-endian s32: 0x53 + 0x03 * 256 = 851.
    EXPECT_EQ(file[0], 0x53);
    EXPECT_EQ(file[1], 0x03);
    EXPECT_EQ(file[2], 0x00);
    EXPECT_EQ(file[3], 0x00);

    // Change the game, then load.
    a->m_X = 1;
    g_RunState.score = 0;
    // One saved instance goes and an unsaved one comes, so the active count is no proof by itself.
    // The load must bring 100002 back and drop the newcomer to end at 2.
    Run_CurrentRoom()->DeleteInstance(InstanceMap_Find(100002));
    Run_CurrentRoom()->AddInstance(70, 70, 0);
    Game_LoadFile("one.sav");
    // Equal indices mark the queued buffer as one made for a file, which the queue deletes itself;
    // a script's buffer is left to the script.
    EXPECT_EQ(Game_QueuedFileBuffer(), Game_QueuedLoadBuffer());
    // Nothing changes before the step's turn.
    EXPECT_EQ(g_RunState.score, 0);
    ASSERT_TRUE(Game_ProcessQueuedLoadSave());
    EXPECT_EQ(Game_QueuedLoadBuffer(), -1);
    EXPECT_EQ(Game_QueuedFileBuffer(), -1);

    EXPECT_EQ(g_RunState.score, 321);
    CGameRoom* room = Run_CurrentRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_Active.count, 2);
    // Looked up again by id, because a points to the instance from before the load.
    CInstance* loaded = InstanceMap_Find(100001);
    ASSERT_NE(loaded, nullptr);
    EXPECT_FLOAT_EQ(loaded->m_X, 55);
    EXPECT_FLOAT_EQ(loaded->m_Y, 20);
    EXPECT_EQ(loaded->m_Alarm[3], 9);
    CInstance* other = InstanceMap_Find(100002);
    ASSERT_NE(other, nullptr);
    EXPECT_FLOAT_EQ(other->m_X, 30);
    // Loaded instances carry no layer id: they join the first (shallowest) live layer.
    EXPECT_TRUE(loaded->m_OnLayer);
    EXPECT_EQ(loaded->m_LayerID, 3);
    // The live tiles came back with the room.
    EXPECT_EQ(Layer_Find(3)->m_pFirst->tileCount, 1);
}

// Three rooms: the persistent first one is kept in its slot after the game moves on, the
// second is left empty, the third is running when the game is saved.
TEST_F(SaveLoad, AGameOfSeveralRoomsLoadsItsOwnSave) {
    DataFileWriter w;
    w.AddObject(Object("o", {}));
    Room one;
    one.name = "one";
    one.persistent = true;
    one.instances = {Inst(0, 100001, 10, 20)};
    w.AddRoom(one);
    Room two;
    two.name = "two";
    two.instances = {Inst(0, 100002, 30, 40)};
    w.AddRoom(two);
    Room three;
    three.name = "three";
    three.instances = {Inst(0, 100003, 50, 60)};
    w.AddRoom(three);
    ASSERT_TRUE(LoadGame(w));
    ASSERT_TRUE(Start());
    // Moved off the (10, 20) of the room data, so that a kept room can be told from one built
    // afresh.
    InstanceMap_Find(100001)->SetPosition(11, 22);
    Room_GotoRequest(1);
    // The request only names the next room; the change happens inside the frame, so each request
    // needs its own Run_Frame.
    Run_Frame();
    Room_GotoRequest(2);
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), 2);
    ASSERT_EQ(Run_RoomSlotCount(), 3);
    ASSERT_NE(Run_RoomSlot(0), nullptr);
    // Room two is not persistent, so leaving it keeps nothing in its slot. The save has to carry
    // this gap, and the load has to leave it a gap.
    ASSERT_EQ(Run_RoomSlot(1), nullptr);
    InstanceMap_Find(100003)->SetPosition(77, 88);
    ASSERT_TRUE(Game_SaveFile("rooms.sav"));

    // Moved away after the save, so the 77 expected below can only come from the file.
    InstanceMap_Find(100003)->SetPosition(1, 1);
    Game_LoadFile("rooms.sav");
    ASSERT_TRUE(Game_ProcessQueuedLoadSave()) << Logged();
    EXPECT_EQ(Run_CurrentRoomIndex(), 2);
    EXPECT_EQ(Run_RoomSlot(1), nullptr);
    ASSERT_NE(InstanceMap_Find(100003), nullptr);
    EXPECT_FLOAT_EQ(InstanceMap_Find(100003)->m_X, 77);
    // The persistent room comes back with its instance as it was left.
    Room_GotoRequest(0);
    Run_Frame();
    ASSERT_EQ(Run_CurrentRoomIndex(), 0);
    CInstance* kept = InstanceMap_Find(100001);
    ASSERT_NE(kept, nullptr);
    // (11, 22) is the position from before the save; (10, 20) would mean the room was rebuilt from
    // the game data.
    EXPECT_FLOAT_EQ(kept->m_X, 11);
    EXPECT_FLOAT_EQ(kept->m_Y, 22);
}

TEST_F(SaveLoad, ABufferSaveLoadsFromItsPosition) {
    StartGame();
    const int32_t index = Buffer_CreateByType(16, BUFFER_GROW, 1);
    // No buffer has this index, so the save reports failure.
    EXPECT_FALSE(Game_SaveBuffer(index + 50));
    ASSERT_TRUE(Game_SaveBuffer(index));
    IBuffer* buffer = Buffer_Get(index);
    // The saved value is 40. The 99 survives the refused load and gives way to 40 after the good
    // one.
    InstanceMap_Find(100002)->m_Y = 99;
    // Queued at the end of the stream: the format number is not there.
    EXPECT_TRUE(Game_QueueLoadBuffer(index));
    EXPECT_FALSE(Game_ProcessQueuedLoadSave());
    EXPECT_FLOAT_EQ(InstanceMap_Find(100002)->m_Y, 99);
    // The same bytes now load: only the position differs from the refused attempt.
    buffer->Seek(0, 0);
    EXPECT_TRUE(Game_QueueLoadBuffer(index));
    EXPECT_TRUE(Game_ProcessQueuedLoadSave());
    EXPECT_FLOAT_EQ(InstanceMap_Find(100002)->m_Y, 40);
    // The script's buffer stays.
    EXPECT_NE(Buffer_Get(index), nullptr);
}

TEST_F(SaveLoad, ACutShortFileChangesNothing) {
    StartGame();
    ASSERT_TRUE(Game_SaveFile("whole.sav"));
    const std::vector<uint8_t> whole = ReadSaveFile("whole.sav");
    ASSERT_GT(whole.size(), 100u);
    CInstance* a = InstanceMap_Find(100001);
    a->m_X = 77;
    g_RunState.score = 5;
    // 3 bytes cut the four-byte format number and 40 end inside the run-state block, which takes
    // at least 64 bytes for its numbers alone. The other two cuts keep half of the file and all
    // but its last byte.
    for (size_t keep : {size_t{3}, size_t{40}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        WriteSaveFile("cut.sav", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
        Game_LoadFile("cut.sav");
        // Queuing does not examine the contents, so even a 3-byte file is accepted here and
        // refused only when it is processed.
        ASSERT_NE(Game_QueuedLoadBuffer(), -1);
        EXPECT_FALSE(Game_ProcessQueuedLoadSave());
        EXPECT_EQ(Game_QueuedFileBuffer(), -1);
        // The same pointer, not just an equal instance: a refused load must not have torn down and
        // rebuilt the room.
        EXPECT_EQ(InstanceMap_Find(100001), a);
        EXPECT_FLOAT_EQ(a->m_X, 77);
        EXPECT_EQ(g_RunState.score, 5);
        EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 2);
        EXPECT_TRUE(a->m_OnLayer);
    }
    EXPECT_NE(Logged().find("WARNING: Game load failed"), std::string::npos);
}

TEST_F(SaveLoad, AGlobalCountMismatchIsRefused) {
    StartGame();
    const int32_t index = Buffer_CreateByType(16, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    Game_SaveGlobals(buffer);
    const int32_t globals = g_pGlobalObject && g_pGlobalObject->m_pSlots ? g_pGlobalObject->m_SlotCount : 0;
    // The stream holds the run-state block followed by a global count that is 3 too high, whatever
    // the real count is.
    DynValue v = DynValue_Real(globals + 3);
    buffer->Write(BUFFER_S32, &v);
    ExpectRefused(buffer, "Save game format has changed");
}

// A global holding 100,000 nested arrays: the load says the save is damaged and changes nothing.
TEST_F(SaveLoad, DeeplyNestedSavedDataIsRefused) {
    // One global variable is added to the usual link data, since the nested value needs a slot to
    // be read into. The provider has to be set and taken before StartGame.
    Compiled_SetLinkProvider([](CompiledLinkInfo* info) {
        spine_test::Provider(info);
        info->globalVariableCount = 1;
        return info;
    });
    Compiled_TakeLink();
    StartGame();
    ASSERT_GE(g_pGlobalObject->m_SlotCount, 1);
    const int32_t index = Buffer_CreateByType(16, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    Game_SaveGlobals(buffer);
    // The true count, so that the load passes the count check and reaches the value itself.
    DynValue count = DynValue_Real(g_pGlobalObject->m_SlotCount);
    buffer->Write(BUFFER_S32, &count);
    DynValue one = DynValue_Real(1);
    for (int32_t level = 0; level < 100000; ++level) {
        // A level is three s32, the array kind and two counts of one, 12 bytes. 100,000 levels
        // make 1,200,000 bytes, and a reader that recursed without a limit could run out of stack.
        DynValue array = DynValue_Real(VALUE_ARRAY);
        buffer->Write(BUFFER_S32, &array);
        buffer->Write(BUFFER_S32, &one);
        buffer->Write(BUFFER_S32, &one);
    }
    // The innermost entry is a complete real, so the nesting is closed properly and is not simply
    // cut off.
    DynValue real = DynValue_Real(VALUE_REAL);
    buffer->Write(BUFFER_S32, &real);
    buffer->Write(BUFFER_F64, &one);
    ExpectRefused(buffer, "the saved game is damaged");
    EXPECT_EQ(Run_CurrentRoom()->m_Active.count, 2);
}

TEST_F(SaveLoad, APhysicsRoomEndsTheGameAndWritesNothing) {
    StartGame();
    Run_CurrentRoom()->m_Physics = true;
    const bool showErrors = g_ShowErrors;
    g_ShowErrors = false;
    g_ErrorAborted = false;
    for (bool toBuffer : {false, true}) {
        SCOPED_TRACE(toBuffer);
        // Both are reset on every pass, so that saving to a file and saving to a buffer must each
        // raise the error on their own.
        g_ErrorAborted = false;
        RoomChangeCode = -1;
        const int32_t index = Buffer_CreateByType(16, BUFFER_GROW, 1);
        if (toBuffer) {
            EXPECT_FALSE(Game_SaveBuffer(index));
            // The position is still 0: the refusal comes before the first byte is written.
            EXPECT_EQ(Buffer_Get(index)->m_Position, 0);
        } else {
            EXPECT_FALSE(Game_SaveFile("physics.sav"));
            EXPECT_FALSE(std::filesystem::exists(root_.Path("data/SaveLoadTest/physics.sav")));
        }
        EXPECT_TRUE(g_ErrorAborted);
        EXPECT_EQ(RoomChangeCode, -400);
        Buffer_Delete(index);
    }
    // These are globals that outlive the test, so they are put back for the tests that follow.
    g_ErrorAborted = false;
    g_ShowErrors = showErrors;
    RoomChangeCode = -1;
    Run_CurrentRoom()->m_Physics = false;
}

}  // namespace KW_LOCAL
}  // namespace
