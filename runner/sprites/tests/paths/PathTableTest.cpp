// The path table: added, found, deleted, duplicated and assigned paths, and the PATH chunk with
// its damaged forms refused whole.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/Console.h"
#include "sprites/Path.h"
#include "sprites/tests/ErrorCapture.h"
#include "sprites/tests/sprites/SpriteFile.h"

namespace {
namespace KW_LOCAL {

// Exercises the global path table through its index and name functions, then loads it from data
// files built in memory. The table outlives a test, so the fixture empties it before and after,
// which lets the tests count on indices starting at 0. It also swaps the main console for its own
// and captures error reports. PathWriter describes one good file; the load tests build it, either
// intact or with one field overwritten, and check the table afterwards.
class PathTable : public ::testing::Test {
protected:
    void SetUp() override {
        Path_FreeAll();
        // Saved before the swap, since TearDown has to put the same console back.
        console_ = g_pMainConsole;
        g_pMainConsole = &log_;
    }
    void TearDown() override {
        // log_ dies with the fixture, so the global must stop pointing at it first.
        g_pMainConsole = console_;
        Path_FreeAll();
    }
    ErrorCapture errors;
    TErrStreamConsole log_;
    tagIConsole* console_ = nullptr;
};

TEST_F(PathTable, AddedPathsAreNamedByTheirIndexAndSlotsAreNeverReused) {
    EXPECT_EQ(Path_Add(), 0);
    EXPECT_STREQ(Path_GetName(0), "__newpath0");
    EXPECT_TRUE(Path_Get(0)->GetClosed());
    EXPECT_EQ(Path_Get(0)->GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_EQ(Path_Find("__newpath0"), 0);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(Path_Find("__NEWPATH0"), -1);
    // A name given out stays valid while the table grows.
    const char* name = Path_GetName(0);
    for (int i = 0; i < 100; ++i) Path_Add();
    EXPECT_STREQ(name, "__newpath0");
    // Empties slots 100 down to 1 and leaves 0 for the checks that a second delete of the same
    // slot fails.
    for (int32_t i = Path_Count() - 1; i > 0; --i) Path_Delete(i);
    EXPECT_TRUE(Path_Delete(0));
    EXPECT_FALSE(Path_Delete(0));
    // The count covers emptied slots too, so the next path gets index 101 and not 0; an old index
    // cannot come to mean a new path.
    EXPECT_EQ(Path_Count(), 101);
    EXPECT_FALSE(Path_Exists(0));
    EXPECT_STREQ(Path_GetName(0), "<undefined>");
    EXPECT_EQ(Path_Find("__newpath0"), -1);
    EXPECT_EQ(Path_Add(), 101);
    EXPECT_STREQ(Path_GetName(101), "__newpath101");
    // A negative index, an emptied slot, one past the table, and one that does not fit in 32 bits.
    for (int64_t bad : {-1LL, 100LL, 1000LL, 1LL << 40}) {
        EXPECT_EQ(Path_Get(bad), nullptr) << bad;
        EXPECT_STREQ(Path_GetName(bad), "<undefined>") << bad;
    }
}

TEST_F(PathTable, DuplicatesAndAssignmentsCopyThePoints) {
    const int32_t a = Path_Add();
    Path_Get(a)->AddPoint(1, 2, 100);
    Path_Get(a)->SetKind(PATH_KIND_SMOOTH);
    const int32_t copy = Path_Duplicate(a);
    EXPECT_EQ(copy, 1);
    // The copy is named after its own slot, not after its source.
    EXPECT_STREQ(Path_GetName(copy), "__newpath1");
    EXPECT_EQ(Path_Get(copy)->GetPointCount(), 1);
    EXPECT_EQ(Path_Get(copy)->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_EQ(Path_Duplicate(7), -1);

    EXPECT_FALSE(Path_Assign(a, a));
    // Exactly one message: duplicating the absent path 7 returned -1 without a report.
    ASSERT_EQ(ErrorCapture::Messages().size(), 1u);
    EXPECT_EQ(ErrorCapture::Messages()[0], "ERROR: Can not assign a path to itself!");
    // Only two slots exist, so 5 is outside the table; assignment does not grow it. An emptied
    // slot inside the table is accepted further down.
    EXPECT_FALSE(Path_Assign(5, a)) << "destination outside the table";
    EXPECT_FALSE(Path_Assign(a, 5)) << "no source";
    // An emptied slot gets a new path, without a name.
    ASSERT_TRUE(Path_Delete(copy));
    EXPECT_TRUE(Path_Assign(copy, a));
    EXPECT_TRUE(Path_Exists(copy));
    EXPECT_STREQ(Path_GetName(copy), "");
    EXPECT_EQ(Path_Get(copy)->GetPointCount(), 1);
    // Still the one message from the self-assignment: the two refused calls returned false
    // silently.
    EXPECT_EQ(ErrorCapture::Messages().size(), 1u);
}

// Three entries: a closed straight path at 0, an empty entry at 1 and an open smooth path at 2.
// The damage cases below address entries 0 and 2 by these positions.
kwdata::DataFileWriter PathWriter() {
    kwdata::DataFileWriter w;
    kwdata::Path square;
    square.name = "pth_square";
    square.closed = true;
    square.precision = 2;
    square.points = {{0, 0, 100}, {10, 0, 50}, {10, 10, 100}};
    w.AddPath(square);
    w.AddEmptyPath();
    kwdata::Path curve;
    curve.name = "pth_curve";
    curve.kind = 1;
    curve.closed = false;
    curve.precision = 16;
    curve.points = {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}};
    w.AddPath(curve);
    return w;
}

TEST_F(PathTable, ThePathChunkFillsTheTable) {
    Path_Add();  // replaced by the load
    BuiltFile file = BuildFile(PathWriter());
    ASSERT_TRUE(Path_Load(file.View(), file.Chunk("PATH"))) << Path_LoadError();
    EXPECT_EQ(Path_Count(), 3);
    EXPECT_EQ(Path_Find("pth_square"), 0);
    // The empty entry keeps its slot, so pth_curve stays at index 2.
    EXPECT_FALSE(Path_Exists(1));
    EXPECT_EQ(Path_Find("pth_curve"), 2);
    const PathResource* square = Path_Get(0);
    EXPECT_TRUE(square->GetClosed());
    EXPECT_EQ(square->GetPrecision(), 2);
    EXPECT_FLOAT_EQ(PathPoint_Get(square, 1).speed, 50);
    // The path is closed, so the way back from (10, 10) to (0, 0) adds the square root of 200.
    EXPECT_FLOAT_EQ(square->GetLength(), 10 + 10 + std::sqrt(200.0f));
    // The stored precision is taken as it is, up to 16.
    EXPECT_EQ(Path_Get(2)->GetPrecision(), 16);
    EXPECT_EQ(Path_Get(2)->GetKind(), PATH_KIND_SMOOTH);
    EXPECT_GT(Path_Get(2)->InternalPoints().size(), 3u);
}

TEST_F(PathTable, ADamagedChunkFailsTheLoadAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(BuiltFile&)> damage;
        const char* reason;
    };
    // The writes follow the layout: the list count opens the chunk and the position of entry 0
    // comes 4 bytes later; within an entry the name is at 0 and the precision at 12. Each case
    // expects a piece of the loader's own reason.
    const std::vector<Case> cases = {
        {"list count past the chunk",
         [](BuiltFile& f) { f.PutU32(f.Chunk("PATH").offset, 1000); }, "path list runs past its chunk"},
        {"entry past the file",
         [](BuiltFile& f) { f.PutU32(f.Chunk("PATH").offset + 4, static_cast<uint32_t>(f.bytes.size()) - 8); },
         "path 0 lies outside the file"},
        {"name outside the file",
         [](BuiltFile& f) { f.PutU32(f.Entry("PATH", 0), 0xfffffff0u); }, "the name of path 0"},
        {"points past the file",
         [](BuiltFile& f) { f.PutU32(f.Entry("PATH", 2) + 16, 0x10000000u); }, "points of path 2"},
        {"precision above 16",
         [](BuiltFile& f) { f.PutU32(f.Entry("PATH", 2) + 12, 17); }, "has the precision 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adds one path per case, so the last slot is the one that has to survive the failed load.
        Path_Add();
        // Built afresh each time, so that one case's damage does not carry over into the next.
        BuiltFile file = BuildFile(PathWriter());
        c.damage(file);
        EXPECT_FALSE(Path_Load(file.View(), file.Chunk("PATH")));
        EXPECT_NE(std::string(Path_LoadError()).find(c.reason), std::string::npos) << Path_LoadError();
        // The table stays as it was: the damaged file adds nothing, the path added before stays.
        EXPECT_EQ(Path_Find("pth_square"), -1);
        EXPECT_TRUE(Path_Exists(Path_Count() - 1));
    }
}

}  // namespace KW_LOCAL
}  // namespace
