/*
 * These tests check what the profiler hands out: the text report written to a file and the binary
 * record sent to the debugger. The fixture registers one built-in, records frames with markers on
 * the test-driven clock, and the tests compare the output with figures worked out by hand in
 * microseconds. The mode follows from Profiler_Start: a file name selects the report, a null name
 * the debugger record. The report keeps its totals after a dump, while a completed send to the
 * debugger resets them.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/tests/profiler/ProfilerFixture.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "storage/Buffer.h"
#include "storage/LoadSave.h"

namespace profiler_test {
namespace {
namespace KW_LOCAL {

// The markers are pushed by hand, so this body does not run here. The tests need just the table
// index and the registered name.
void Nothing(DynValue*, CInstance*, CInstance*, int, DynValue*) {}

// Opened as binary so that the check for carriage returns sees the bytes as written. A file that
// cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
// Empty lines in the middle are kept, but a newline at the very end adds no extra element, which
// is why the report test checks the last character separately.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}
// Text already wider than the column is left whole. The comparison comes first because the sizes
// are unsigned and the subtraction would wrap.
std::string Pad(const std::string& s, size_t width) { return s + std::string(width > s.size() ? width - s.size() : 0, ' '); }

class ProfilerReportTest : public ProfilerTest {
protected:
    // The function table is global, so it is emptied first. The index has to be read before
    // Function_Add, while the count still equals the place of the next entry.
    void SetUp() override {
        ProfilerTest::SetUp();
        Function_FreeAll();
        builtin_ = Function_Count();  // the index the next entry gets
        Function_Add("kw_profiled_builtin", Nothing, 1, 0);
    }
    void TearDown() override {
        Function_FreeAll();
        ProfilerTest::TearDown();
    }
    // Two frames: the built-in called from two steps, then an empty frame.
    void RecordTwoFrames() {
        // The first frame lasts 100 + 50 + 30 + 20 = 200 microseconds, of which 150 fall under the
        // step marker and 30 under the alarm marker. With the empty frame of 200 the run totals
        // 400 microseconds.
        Profiler_BeginFrame();
        Profiler_Push(PROFILE_STEP, PROFILE_HANDLE_STEP);
        Marker(PROFILE_BUILTIN, builtin_, 100);
        Marker(PROFILE_BUILTIN, builtin_, 50);
        Profiler_Pop();
        Profiler_Push(PROFILE_STEP, PROFILE_HANDLE_ALARM);
        Marker(PROFILE_BUILTIN, builtin_, 30);
        Profiler_Pop();
        // Time outside any marker counts towards the frame but towards no row of the table.
        Advance(20);
        Profiler_EndFrame();
        Profiler_BeginFrame();
        Advance(200);
        Profiler_EndFrame();
    }

    kwtest::TempFolder folder_{"kwprof"};
    int32_t builtin_ = -1;
    TestExitGuard guard_;
};

// The built-in was called on two paths but gets a single row: 180 microseconds over 2 frames is
// 0.090 ms per frame, over 3 calls 0.060 ms per call, and 3 calls in 2 frames is 1.500. The step
// rows include the time of the calls inside them, so the rows add up to more than the markers'
// real time.
TEST_F(ProfilerReportTest, TheReportMergesPathsAndSortsByTotalTime) {
    const std::string file = folder_.Path("profile.txt");
    Profiler_Start(file.c_str(), 0);
    EXPECT_TRUE(g_Profiler.requested);
    EXPECT_FALSE(g_Profiler.keepFrameRecords);
    RecordTwoFrames();
    EXPECT_FALSE(Exists(file));  // interval 0: no periodic report
    EXPECT_TRUE(Profiler_HasDumpPending());

    ASSERT_TRUE(Profiler_Dump());
    EXPECT_NE(guard_.MainText().find("Dumping profile data to " + file + "\n"), std::string::npos);
    // The 400 microseconds in total show as 0 whole milliseconds but as 0.20 per frame. The
    // average step time is zero because the recorded frames do not use Profiler_BeginStep.
    const std::vector<std::string> expected = {
        "/games/sky.win (Win32)",
        "",
        Pad("Frame Count:", 30) + " 2",
        Pad("Frame total ms:", 30) + " 0",
        Pad("Average frame time(ms):", 30) + " 0.20",
        Pad("Average step time(ms):", 30) + " 0.00",
        "",
        Pad("CALL", 50) + " " + Pad("MS/FRAME", 12) + " " + Pad("MS/CALL", 12) + " CALLS/FRAME",
        Pad("kw_profiled_builtin", 50) + " " + Pad("0.090", 12) + " " + Pad("0.060", 12) + " 1.500",
        Pad("[HandleStep]", 50) + " " + Pad("0.075", 12) + " " + Pad("0.150", 12) + " 0.500",
        Pad("[HandleAlarm]", 50) + " " + Pad("0.015", 12) + " " + Pad("0.030", 12) + " 0.500",
    };
    const std::string text = ReadFile(file);
    EXPECT_EQ(Lines(text), expected);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);

    // The totals are kept: a later report covers the whole run.
    Profiler_BeginFrame();
    Profiler_EndFrame();
    ASSERT_TRUE(Profiler_Dump());
    EXPECT_EQ(Lines(ReadFile(file))[2], Pad("Frame Count:", 30) + " 3");
}

// The interval is measured between frame ends and has to be exceeded: 1000000 microseconds after
// the first end writes nothing, 1000001 does. The report then covers all 3 frames.
TEST_F(ProfilerReportTest, APeriodicReportFollowsTheIntervalInSeconds) {
    const std::string file = folder_.Path("periodic.txt");
    Profiler_Start(file.c_str(), 1);
    Profiler_BeginFrame();
    Profiler_EndFrame();  // takes the time of the first frame end
    Advance(1000000);
    Profiler_BeginFrame();
    Profiler_EndFrame();  // exactly one second: not yet
    EXPECT_FALSE(Exists(file));
    Advance(1);
    Profiler_BeginFrame();
    Profiler_EndFrame();
    ASSERT_TRUE(Exists(file));
    EXPECT_EQ(Lines(ReadFile(file))[2], Pad("Frame Count:", 30) + " 3");
}

TEST_F(ProfilerReportTest, ABareNameGoesToTheSaveArea) {
    const char* savedHome = getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the text getenv returned. After that the pointer serves
    // only to tell an unset variable from one that was set, even to nothing.
    const std::string saved = savedHome ? savedHome : "";
    setenv("XDG_DATA_HOME", folder_.Path().c_str(), 1);
    LoadSave_SetGameName("proftest");
    // Makes the save area be worked out again from the changed variable. The same call is needed
    // after the variable is restored, or later tests would keep the temporary folder.
    LoadSave_ResetAreas();

    Profiler_Start("bare.txt", 0);
    const std::string expected = std::string(GetSavePrePend()) + "bare.txt";
    EXPECT_EQ(std::string(g_Profiler.dumpFileName), expected);
    RecordTwoFrames();
    // The checks here are EXPECT and not ASSERT, so a failure still reaches the code that restores
    // the environment.
    EXPECT_TRUE(Profiler_Dump());
    EXPECT_TRUE(Exists(expected));

    if (savedHome)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    LoadSave_ResetAreas();
}

// The folder "deeper" does not exist beforehand; the fixture's write service creates missing
// parents.
TEST_F(ProfilerReportTest, ANameWithAFolderIsUsedUnchanged) {
    const std::string file = folder_.Path("deeper/named.txt");
    Profiler_Start(file.c_str(), 0);
    EXPECT_EQ(std::string(g_Profiler.dumpFileName), file);
    RecordTwoFrames();
    EXPECT_TRUE(Profiler_Dump());
    EXPECT_TRUE(Exists(file));
}

TEST_F(ProfilerReportTest, AFileThatCannotBeWrittenIsLoggedAndTheRunGoesOn) {
    // A plain file stands where the path needs a folder, so neither the folder nor the report can
    // be created.
    const std::string blocker = folder_.Path("plainfile");
    { std::ofstream(blocker) << "x"; }
    Profiler_Start((blocker + "/inside.txt").c_str(), 0);
    RecordTwoFrames();
    EXPECT_FALSE(Profiler_Dump());
    EXPECT_NE(guard_.MainText().find("...FAILED to open file\n"), std::string::npos);
    // A failed dump leaves the recorded frames in place.
    EXPECT_EQ(g_Profiler.frameCount, 2);
}

TEST_F(ProfilerReportTest, KeyNames) {
    const struct {
        uint32_t key;
        const char* name;
    } cases[] = {
        {Key(PROFILE_BUILTIN, static_cast<int32_t>(builtin_)), "kw_profiled_builtin"},
        {Key(PROFILE_BUILTIN, 99999), "<?>"},
        {Key(PROFILE_STEP, PROFILE_DRAW_ROOM), "[DrawRoom]"},
        {Key(PROFILE_STEP, 40), "<?>"},
        {Key(3, 1), "<?>"},
        {Key(PROFILE_CODE, 123456), "<?>"},
    };
    // A key has the category in its top 4 bits and the name in the low 28. Whatever cannot be
    // resolved, be it an index past the table, an unknown step or code, or category 3, gives the
    // same placeholder text.
    for (const auto& c : cases) {
        char name[128];
        Profiler_KeyName(c.key, name, sizeof(name));
        EXPECT_STREQ(name, c.name) << std::hex << c.key;
    }
}

// --- the debugger's record ---

struct Reader {
    IBuffer* buffer;
    // Each call reads at the buffer's position and moves it on, so the calls must follow the
    // record's layout exactly. Every type comes back as a double, which holds any 32-bit integer
    // exactly.
    double Next(int32_t type) {
        DynValue v = DynValue_Real(0);
        buffer->Read(type, &v);
        return v.real;
    }
};

TEST_F(ProfilerReportTest, TheDebuggerRecordCarriesNodesAndFrameRecordsThenResets) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Marker(PROFILE_BUILTIN, builtin_, 500);
    Advance(1500);
    Profiler_EndFrame();

    // Starts at 16 bytes although the record takes 100, so sending it also depends on the buffer
    // growing.
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    Profiler_SendToDebugger(&buffer);
    const int32_t written = buffer.m_Position;
    buffer.Seek(0, 0);
    Reader r{&buffer};
    EXPECT_EQ(r.Next(BUFFER_S32), 1);
    // The frame lasted 500 + 1500 = 2000 microseconds, sent as 2.0 milliseconds.
    EXPECT_FLOAT_EQ(r.Next(BUFFER_F32), 2.0f);
    EXPECT_FLOAT_EQ(r.Next(BUFFER_F32), 0.0f);
    EXPECT_FLOAT_EQ(r.Next(BUFFER_F32), 0.0f);
    EXPECT_EQ(r.Next(BUFFER_S32), 2);
    // Each node is sent as id, calls, time, first child and next sibling, with -1 for no link. The
    // root's child is node 1, and the built-in has neither child nor sibling.
    const double nodes[2][5] = {{0, 0, 0, 1, -1}, {static_cast<double>(builtin_), 1, 500, -1, -1}};
    for (const auto& n : nodes) {
        EXPECT_EQ(r.Next(BUFFER_U32), n[0]);
        EXPECT_EQ(r.Next(BUFFER_U32), n[1]);
        EXPECT_EQ(r.Next(BUFFER_U32), n[2]);
        EXPECT_EQ(r.Next(BUFFER_S32), n[3]);
        EXPECT_EQ(r.Next(BUFFER_S32), n[4]);
    }
    EXPECT_EQ(r.Next(BUFFER_U32), 1);
    // The frame record has frame time, step time and node count, then id, time and packed links
    // per node. A missing link is 0xffff in its half, so the root with child 1 and no sibling
    // gives 0xffff0001.
    const double words[] = {2000, 0, 2, 0, 0, 0xffff0001u, static_cast<double>(builtin_), 500, 0xffffffffu};
    for (double w : words) EXPECT_EQ(r.Next(BUFFER_U32), w);
    // Ending where the writer ended shows that nothing was left unread.
    EXPECT_EQ(buffer.m_Position, written);

    // Reset: nothing more to send until a frame is sampled again.
    EXPECT_EQ(g_Profiler.frameCount, 0);
    EXPECT_EQ(g_Profiler.frameRecordCount, 0);
    EXPECT_EQ(g_Profiler.nodeCount, 1);
    Buffer_Standard empty(16, BUFFER_GROW, 1);
    Profiler_SendToDebugger(&empty);
    EXPECT_EQ(empty.m_Position, 4);
    empty.Seek(0, 0);
    EXPECT_EQ(Reader{&empty}.Next(BUFFER_S32), 0);
}

// While a frame is open the record is just a zero count of 4 bytes. The totals are not reset
// either, so the finished frame can still be sent later.
TEST_F(ProfilerReportTest, InsideAFrameTheDebuggerGetsAZero) {
    Profiler_Start(nullptr, 0);
    Profiler_SetRequested(true);
    Profiler_BeginFrame();
    Profiler_EndFrame();
    Profiler_BeginFrame();
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    Profiler_SendToDebugger(&buffer);
    EXPECT_EQ(buffer.m_Position, 4);
    EXPECT_EQ(g_Profiler.frameCount, 1);  // not reset
}

TEST_F(ProfilerReportTest, DumpModeSendsNoFrameRecords) {
    Profiler_Start(folder_.Path("x.txt").c_str(), 0);
    Profiler_BeginFrame();
    Profiler_EndFrame();
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    Profiler_SendToDebugger(&buffer);
    // count, three totals, node count (1: no nodes follow), then the 0 that says no records.
    EXPECT_EQ(buffer.m_Position, 6 * 4);
    // Five words of 4 bytes come before the records word, which puts it at offset 20.
    buffer.Seek(0, 20);
    EXPECT_EQ(Reader{&buffer}.Next(BUFFER_U32), 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace profiler_test
