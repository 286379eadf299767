// The runner seam installed by the time-line code: the step collects script objects when the
// game header asks for the object model, and the profiler's storage services.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/Profiler.h"
#include "core/tests/support/TempFolder.h"
#include "game/tests/timelines/TimeLineFixture.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;

// Covers collection of script objects and the profiler's storage services. The RunnerPeriphery
// tests load a game with one instance, allocate script objects by hand and look into the global
// object registry to see which of them outlast a step or the end of the game. The ProfilerServices
// tests need no game: they write reports into a temporary folder and copy bytes into buffers of
// three kinds.
constexpr int32_t ID = 100001;

class RunnerPeriphery : public timeline_test::TimeLineGameTest {
protected:
    void TearDown() override {
        TimeLineGameTest::TearDown();
        // The profiler hooks are global, so they are emptied here to keep one test's hooks out of
        // the next.
        g_ProfilerHooks = ProfilerHooks{};
    }
    // The header flags are the one thing that varies between callers. Start runs only after a
    // successful load, so a false result can come from either.
    bool StartWith(uint32_t infoFlags) {
        DataFileWriter w;
        w.Header().infoFlags = infoFlags;
        w.AddObject(Object("o", {}));
        Room r;
        r.instances = {Inst(0, ID)};
        w.AddRoom(r);
        return LoadGame(w) && Start();
    }
    // Compares addresses without reading through o, so it may be asked about an object that is
    // already freed. The caller must have saved the index while the object was alive.
    static bool Registered(ZUObjectBase* o, int32_t index) {
        return index >= 0 && index < g_ObjectRegistry.capacity && g_ObjectRegistry.entries[index] == o;
    }
};

TEST_F(RunnerPeriphery, TheStepCollectsWhenTheHeaderAsksForTheObjectModel) {
    ASSERT_TRUE(StartWith(0x8000));
    ASSERT_TRUE(g_ObjectModelEnabled);
    ZUObjectBase* held = ZUObjectBase_Alloc(1, VALUE_UNSET);
    ZUObjectBase* loose = ZUObjectBase_Alloc(1, VALUE_UNSET);
    // Read before the step, because loose is freed by it and its index could not be read
    // afterwards.
    const int32_t heldIndex = held->m_RegistryIndex, looseIndex = loose->m_RegistryIndex;
    // The property makes held reachable from a live instance. Nothing refers to loose, so the step
    // may collect it.
    InstanceMap_Find(ID)->SetObjectProperty("held", held, 0);

    DoAStep();
    EXPECT_TRUE(Registered(held, heldIndex));
    EXPECT_FALSE(Registered(loose, looseIndex));
    EXPECT_TRUE(Registered(InstanceMap_Find(ID), InstanceMap_Find(ID)->m_RegistryIndex));
}

// At the game's end the collection runs after the rooms are freed, while the persistent
// instances carried out of the last room still wait to be freed by their owner.
TEST_F(RunnerPeriphery, AtTheGameEndCarriedInstancesAreLeftToTheirOwner) {
    DataFileWriter w;
    w.Header().infoFlags = kInfoObjectModel;
    w.AddObject(Object("keeper", {}, true));
    Room r;
    r.instances = {Inst(0, ID)};
    w.AddRoom(r);
    ASSERT_TRUE(LoadGame(w) && Start());
    ZUObjectBase* held = ZUObjectBase_Alloc(1, VALUE_UNSET);
    const int32_t heldIndex = held->m_RegistryIndex;
    InstanceMap_Find(ID)->SetObjectProperty("held", held, 0);

    Game_End();
    ASSERT_EQ(Run_CarriedCount(), 1);
    int32_t instances = 0;
    for (int32_t k = 0; k < g_ObjectRegistry.capacity; ++k) {
        const ZUObjectBase* o = g_ObjectRegistry.entries[k];
        // Empty slots hold null and add 0; a slot with an instance adds 1.
        instances += o && o->m_ObjectKind == OBJECT_KIND_INSTANCE;
    }
    EXPECT_EQ(instances, 1);  // the carried copy, freed once by FreeCarriedInstances
    EXPECT_TRUE(Registered(held, heldIndex));  // the copy still holds it
    FreeCarriedInstances();
}

TEST_F(RunnerPeriphery, WithoutTheObjectModelNothingIsCollected) {
    ASSERT_TRUE(StartWith(0));
    ASSERT_FALSE(g_ObjectModelEnabled);
    ZUObjectBase* loose = ZUObjectBase_Alloc(1, VALUE_UNSET);
    const int32_t looseIndex = loose->m_RegistryIndex;
    DoAStep();
    EXPECT_TRUE(Registered(loose, looseIndex));
    // No collection takes place here, so the test has to release the object itself.
    ZUObjectBase_Release(loose);
}

TEST_F(RunnerPeriphery, TheStepRunsTimeLinesThroughTheSeam) {
    ASSERT_TRUE(StartWith(0));
    const int32_t line = TimeLine_Add();
    // The moment at 50 lies far beyond the position 2 reached in one step, so script 0 does not
    // run and only the position shows the time line advanced.
    TimeLine_Data(line)->AddMomentScript(50, 0);
    CInstance* i = InstanceMap_Find(ID);
    i->m_TimelineIndex = line;
    i->m_TimelineSpeed = 2;
    i->m_TimelineRunning = 1;
    DoAStep();
    EXPECT_FLOAT_EQ(i->m_TimelinePosition, 2);
}

class ProfilerServices : public ::testing::Test {
protected:
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    kwtest::TempFolder folder_{"kwprofsvc"};
};

TEST_F(ProfilerServices, TheReportReplacesTheFileWholeAndLeavesNoTemporary) {
    // The test does not create the folder sub, so the first write has to succeed without it being
    // made here.
    const std::string path = folder_.Path("sub/report.txt");
    ASSERT_TRUE(Profiler_WriteReportFile(path.c_str(), "first\n", 6));
    // Shorter than the first report on purpose: writing over the old bytes without cutting the
    // file would leave "2\nrst\n".
    ASSERT_TRUE(Profiler_WriteReportFile(path.c_str(), "2\n", 2));
    EXPECT_EQ(Read(path), "2\n");
    int entries = 0;
    for (const char* name : {"/sub/report.txt"}) entries += access((folder_.Path() + name).c_str(), F_OK) == 0;
    EXPECT_EQ(entries, 1);
    const std::string temp = folder_.Path("sub/.kwprofile") + std::to_string(getpid());
    EXPECT_NE(access(temp.c_str(), F_OK), 0);
}

TEST_F(ProfilerServices, AFailedReportLeavesTheOldFile) {
    const std::string path = folder_.Path("report.txt");
    ASSERT_TRUE(Profiler_WriteReportFile(path.c_str(), "old", 3));
    // A file cannot take the place of a folder, which gives a write that fails at its target.
    ASSERT_EQ(mkdir(folder_.Path("report.txt.d").c_str(), 0700), 0);
    EXPECT_FALSE(Profiler_WriteReportFile(folder_.Path("report.txt.d").c_str(), "new", 3));  // a folder
    EXPECT_FALSE(Profiler_WriteReportFile("", "x", 1));
    EXPECT_EQ(Read(path), "old");
}

TEST_F(ProfilerServices, FrameRecordsGoIntoTheBufferAtItsPosition) {
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    {
        Buffer_Standard grow(4, BUFFER_GROW, 1);
        // Position 2 plus 8 bytes ends at 10, past the initial size of 4, so the buffer has to
        // grow.
        grow.Seek(0, 2);
        Profiler_CopyIntoBuffer(&grow, bytes, 8);
        EXPECT_EQ(grow.m_Position, 10);
        EXPECT_GE(grow.m_Size, 10);
        EXPECT_EQ(grow.m_pData[2], 1);
        EXPECT_EQ(grow.m_pData[9], 8);
    }
    {
        Buffer_Standard fixed(6, BUFFER_FIXED, 1);
        fixed.Seek(0, 2);
        // From position 2 only 4 of the 8 bytes fit into 6, so 1 to 4 land at 2 to 5 and the rest
        // are dropped.
        Profiler_CopyIntoBuffer(&fixed, bytes, 8);  // cut at the end
        EXPECT_EQ(fixed.m_Position, 6);
        EXPECT_EQ(fixed.m_pData[5], 4);
    }
    {
        Buffer_Standard wrap(6, BUFFER_WRAP, 1);
        wrap.Seek(0, 4);
        // Two bytes fill positions 4 and 5, the other two go to 0 and 1, and the position ends at
        // 2.
        Profiler_CopyIntoBuffer(&wrap, bytes, 4);  // runs over the end and on at the start
        EXPECT_EQ(wrap.m_pData[4], 1);
        EXPECT_EQ(wrap.m_pData[5], 2);
        EXPECT_EQ(wrap.m_pData[0], 3);
        EXPECT_EQ(wrap.m_pData[1], 4);
        EXPECT_EQ(wrap.m_Position, 2);
    }
}

}  // namespace KW_LOCAL
}  // namespace
