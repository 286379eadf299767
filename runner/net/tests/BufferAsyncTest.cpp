// Asynchronous buffer saves and loads: the files written and read in the next asynchronous
// step, the one event 72 per request, groups and their errors.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

#include "AsyncGameFixture.h"
#include "TempAreas.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"
#include "core/RuntimeError.h"
#include "interaction/tests/builtins/TestValue.h"
#include "net/BufferAsync.h"
#include "storage/Buffer.h"
#include "storage/BufferFunctions.h"

namespace net_test {
namespace {
namespace KW_LOCAL {

using interaction_test::Value;

class BufferAsync : public async_test::AsyncGameTest {
protected:
    // The builtins are registered here because the tests call them by name, and the game is
    // started with a listener for the save and load event, 72.
    void SetUp() override {
        AsyncGameTest::SetUp();
        InitBufferFunctions();
        BufferAsync_InstallFunctions();
        StartWithEvents({ASYNC_EVENT_SAVE_LOAD});
    }
    // The reset comes first, so that a group left open by a test is dropped before the base class
    // frees the requests and the tables.
    void TearDown() override {
        BufferAsync_Reset();
        AsyncGameTest::TearDown();
    }
    static Value Call(const char* name, std::initializer_list<Value> arguments) {
        return interaction_test::CallBuiltin(name, arguments, nullptr, nullptr);
    }
    // The buffer is exactly as long as the text, which lets the tests work out where clipping and
    // growth must happen.
    static int32_t BufferOf(const std::string& bytes, int32_t type = BUFFER_FIXED) {
        const int32_t handle = Buffer_CreateByType(static_cast<int32_t>(bytes.size()), type, 1);
        std::memcpy(Buffer_Get(handle)->GetData(), bytes.data(), bytes.size());
        return handle;
    }
    // The marker keeps an absent file apart from an empty one.
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a load is requested.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Matches the fixture's log line with its keys sorted, such as "72 error=0 id=5 status=1".
    // Status is 1 for success and 0 for failure; error is expected to be 0 in both cases.
    static std::string Event(double id, int status) {
        return "72 error=0 id=" + std::to_string(static_cast<int>(id)) + " status=" + std::to_string(status);
    }
    TempAreas areas_;
};

TEST_F(BufferAsync, ASaveWithoutAGroupWritesTheBytesOfTheCallUnderDefault) {
    const int32_t buffer = BufferOf("abcdef");
    const double id = Call("buffer_save_async", {double(buffer), "name.bin", 0.0, 6.0}).Real();
    EXPECT_GE(id, 0);
    Buffer_Get(buffer)->GetData()[0] = 'Z';  // changed in the same step: the file keeps "a"
    // Offset and size are clipped to the buffer.
    const double clipped = Call("buffer_save_async", {double(buffer), "clipped.bin", -4.0, 100.0}).Real();
    // Offset 4 in a buffer of six bytes leaves two, so the size of 100 is cut to 2 and the file
    // holds "ef".
    const double tail = Call("buffer_save_async", {double(buffer), "tail.bin", 4.0, 100.0}).Real();
    // A handle that names no buffer adds nothing.
    EXPECT_EQ(Call("buffer_save_async", {99.0, "none.bin", 0.0, 6.0}).Real(), -1);
    // The call merely records the save; the file appears with the next step.
    EXPECT_EQ(FileText(areas_.Save() + "/default/name.bin"), "<missing>");
    DoAStep();
    EXPECT_EQ(FileText(areas_.Save() + "/default/name.bin"), "abcdef");
    // Offset -4 and size 100 come down to the whole buffer. The Z shows that the bytes are copied
    // at the call, since this save was requested after the change and the first one before it.
    EXPECT_EQ(FileText(areas_.Save() + "/default/clipped.bin"), "Zbcdef");
    EXPECT_EQ(FileText(areas_.Save() + "/default/tail.bin"), "ef");
    EXPECT_EQ(FileText(areas_.Save() + "/default/none.bin"), "<missing>");
    std::vector<std::string> events = TakeEvents();
    // Sorted so that the test does not depend on the order of delivery.
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{Event(id, 1), Event(clipped, 1), Event(tail, 1)}));
}

TEST_F(BufferAsync, AGroupOfSavesIsOneRequestWithOneEvent) {
    const int32_t buffer = BufferOf("xyz");
    Call("buffer_async_group_begin", {"slot1"});
    // Inside a group a save gets no id of its own, so -1 is no failure here; the id comes from the
    // group's end.
    EXPECT_EQ(Call("buffer_save_async", {double(buffer), "a.bin", 0.0, 3.0}).Real(), -1);
    EXPECT_EQ(Call("buffer_save_async", {double(buffer), "b.bin", 1.0, 2.0}).Real(), -1);
    // A step while the group is still open delivers nothing.
    DoAStep();
    EXPECT_TRUE(TakeEvents().empty());
    const double id = Call("buffer_async_group_end", {}).Real();
    EXPECT_GE(id, 0);
    DoAStep();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{Event(id, 1)});
    EXPECT_EQ(FileText(areas_.Save() + "/slot1/a.bin"), "xyz");
    // Two bytes from offset 1 of "xyz", in the folder named after the group.
    EXPECT_EQ(FileText(areas_.Save() + "/slot1/b.bin"), "yz");
}

TEST_F(BufferAsync, LoadsTakeTheGroupFolderThenTheNameAndFailWithoutAFileOrBuffer) {
    // No save has run in this test, so the default group's folder has to be made by hand.
    ASSERT_EQ(std::system(("mkdir -p '" + areas_.Save() + "/default'").c_str()), 0);
    WriteFile(areas_.Bundle() + "/plain.bin", "hello");
    // The same name exists in both areas with different bytes, so the result shows which file was
    // read.
    WriteFile(areas_.Save() + "/default/grouped.bin", "saved");
    WriteFile(areas_.Bundle() + "/grouped.bin", "bundle");
    const int32_t target = BufferOf("....", BUFFER_FIXED);
    // Size -1 takes the whole file: five bytes at offset 2 need seven, and the buffer of four
    // grows.
    const double plain = Call("buffer_load_async", {double(target), "plain.bin", 2.0, -1.0}).Real();
    DoAStep();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{Event(plain, 1)});
    // Any buffer grows to take the file at the offset.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(target)->GetData()), 7), "..hello");

    const double grouped = Call("buffer_load_async", {double(target), "grouped.bin", 0.0, 3.0}).Real();
    DoAStep();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{Event(grouped, 1)});
    // Three bytes of "saved" replace the first three of "..hello" and the rest stays: "sav" +
    // "ello".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(target)->GetData()), 7), "savello");

    // An offset past the buffer's end is still where the file goes.
    const int32_t small = BufferOf(".", BUFFER_GROW);
    const double far = Call("buffer_load_async", {double(small), "plain.bin", 3.0, -1.0}).Real();
    DoAStep();
    EXPECT_EQ(TakeEvents(), std::vector<std::string>{Event(far, 1)});
    // Offset 3 plus the five bytes of the file.
    ASSERT_EQ(Buffer_Get(small)->m_Size, 8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Buffer_Get(small)->GetData()) + 3, 5), "hello");

    const double missing = Call("buffer_load_async", {double(target), "missing.bin", 0.0, -1.0}).Real();
    const int32_t gone = BufferOf("gone");
    const double deleted = Call("buffer_load_async", {double(gone), "plain.bin", 0.0, -1.0}).Real();
    // The buffer is looked up again in the step, not just at the call: the request had its id
    // already and now ends with status 0 instead of a run-time error.
    Buffer_Delete(gone);
    DoAStep();
    std::vector<std::string> events = TakeEvents();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{Event(missing, 0), Event(deleted, 0)}));
}

TEST_F(BufferAsync, GroupMisuseIsARunTimeError) {
    const int32_t buffer = BufferOf("xyz");
    const double b = buffer;
    const auto begin = [] { Call("buffer_async_group_begin", {"g"}); };
    const auto none = [] {};
    struct Case {
        std::function<void()> before;
        std::function<void()> call;
        const char* message;
    };
    // Each case first brings the group into the state needed, then makes the one call that must
    // end the program with the message given.
    const Case cases[] = {
        {begin, [] { Call("buffer_async_group_begin", {"h"}); }, "only one buffer group at a time"},
        {none, [] { Call("buffer_async_group_begin", {"a b"}); },
         "Group name should not contain whitespace or slash characters."},
        {none, [] { Call("buffer_async_group_begin", {"a/b"}); },
         "Group name should not contain whitespace or slash characters."},
        {none, [] { Call("buffer_async_group_end", {}); }, "no matching buffer_group_begin"},
        {begin, [] { Call("buffer_async_group_end", {}); }, "no content in group to save"},
        {[&] {
             begin();
             Call("buffer_save_async", {b, "a", 0.0, 3.0});
         },
         [&] { Call("buffer_load_async", {b, "a", 0.0, 3.0}); }, "mixing async save and loads in the same group"},
    };
    // Static because the reporter is a plain function pointer, so its lambda cannot capture a
    // local.
    static std::string reported;
    // Reading the message also empties it, so one case cannot pass on the message of the case
    // before.
    auto Reported = [] { return std::exchange(reported, std::string()); };
    const RuntimeErrorReporter previous =
        Runtime_SetErrorReporter([](const char* message, bool) { reported = message; });
    for (const Case& c : cases) {
        // Closes the group that the previous case may have left open; otherwise the next begin
        // would itself be the error.
        BufferAsync_Reset();
        TestExitGuard guard;
        c.before();
        // A run-time error exits with code 1, which CatchExit hands back instead of letting the
        // test program end.
        EXPECT_EQ(CatchExit(c.call), 1) << c.message;
        EXPECT_EQ(Reported(), c.message);
    }
    // The reporter is shared by the whole process. The loop uses EXPECT rather than ASSERT, so a
    // failed check still gets here to put the old one back.
    Runtime_SetErrorReporter(previous);
}

TEST_F(BufferAsync, GroupOptionsAnswerAndTemprlocAdmitsSavesUnderItsFolder) {
    EXPECT_EQ(Call("buffer_async_group_option", {"subtitle", "Saving"}).Real(), 1);
    EXPECT_EQ(Call("buffer_async_group_option", {"showdialog", 1.0}).Real(), 1);
    // A 0 does not always mean that the option was ignored: temprloc below answers 0 as well and
    // takes effect.
    EXPECT_EQ(Call("buffer_async_group_option", {"saveslotsize", 4.0}).Real(), 0);
    const std::string outside = areas_.Root() + "/outside";
    // The folder exists beforehand, so a missing before.bin comes from the refused path and not
    // from a missing folder.
    ASSERT_EQ(std::system(("mkdir -p '" + outside + "'").c_str()), 0);
    const int32_t buffer = BufferOf("kept");
    {
        TestExitGuard guard;
        Call("buffer_save", {double(buffer), outside + "/before.bin"});
        EXPECT_EQ(Call("buffer_async_group_option", {"nonsense", 1.0}).Real(), 0);
        EXPECT_NE(guard.MainText().find("unknown option nonsense passed to F_BUFFER_Async_Group_Option\n"),
                  std::string::npos);
    }
    EXPECT_EQ(FileText(outside + "/before.bin"), "<missing>");
    // From here on the folder counts as a permitted place to save, and the same kind of call that
    // wrote nothing above succeeds.
    EXPECT_EQ(Call("buffer_async_group_option", {"temprloc", outside}).Real(), 0);
    Call("buffer_save", {double(buffer), outside + "/after.bin"});
    // buffer_save writes at once, so no step is needed before the file is read.
    EXPECT_EQ(FileText(outside + "/after.bin"), "kept");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace net_test
