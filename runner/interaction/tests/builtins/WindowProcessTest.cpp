// The clipboard, the window's title and the main thread's priority.
#include "BuiltinFixture.h"

#include <sys/resource.h>
#include <sys/syscall.h>

#include <thread>

namespace interaction_test {
namespace {
namespace KW_LOCAL {

class WindowProcess : public BuiltinTest {};

TEST_F(WindowProcess, ClipboardKeepsTextAndAnEmptyTextEmptiesIt) {
    if (!OSWindow_InitVideo()) GTEST_SKIP() << "no display";
    Call("clipboard_set_text", {"h\xC3\xA9llo \xE2\x9C\x93"});
    EXPECT_EQ(Call("clipboard_has_text").Real(), 1.0);
    EXPECT_EQ(Call("clipboard_get_text").Text(), "h\xC3\xA9llo \xE2\x9C\x93");
    // Another kind of argument leaves the clipboard alone and answers 0.
    EXPECT_EQ(Call("clipboard_set_text", {5.0}).Real(), 0.0);
    EXPECT_EQ(Call("clipboard_get_text").Text(), "h\xC3\xA9llo \xE2\x9C\x93");
    Call("clipboard_set_text", {""});
    EXPECT_EQ(Call("clipboard_has_text").Real(), 0.0);
    EXPECT_EQ(Call("clipboard_get_text").Text(), "");
}

// Each level runs on a thread of its own, as the priority belongs to the thread that calls.
TEST_F(WindowProcess, PriorityLevelsSetTheCallingThreadsNiceValue) {
    const std::vector<std::pair<double, int>> cases = {{-1.0, 5}, {-1.4, 5}, {-2.0, 10}, {-3.0, 19}, {7.0, 0}, {0.0, 0}};
    for (const auto& [level, nice] : cases) {
        int base = 0, after = 0;
        std::thread([&, level = level] {
            const auto self = static_cast<id_t>(syscall(SYS_gettid));
            base = getpriority(PRIO_PROCESS, self);
            Call("set_program_priority", {level});
            after = getpriority(PRIO_PROCESS, self);
        }).join();
        if (base != 0) GTEST_SKIP() << "the tests run with a nice value of " << base;
        EXPECT_EQ(after, nice) << level;
    }
}

TEST_F(WindowProcess, HandlesAreEmptyPointersWithoutAWindowOrDevice) {
    const Value handle = Call("window_handle");
    const Value device = Call("window_device");
    EXPECT_EQ(handle.Kind(), VALUE_PTR);
    EXPECT_EQ(device.Kind(), VALUE_PTR);
    // A number changes nothing and sets no result.
    EXPECT_TRUE(Call("set_application_title", {3.0}).LeftAsGiven());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
