// The thread wrapper: the procedure runs on its own thread with the wrapper and its data, the
// running flag follows it, and a wrapper can be started again after a join.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/Thread.h"

namespace {
namespace KW_LOCAL {

struct Work {
    std::atomic<bool> release{false};
    std::thread::id ranOn;
    int32_t calls = 0;
};

int32_t WaitForRelease(CThread* thread) {
    auto* work = static_cast<Work*>(thread->UserData());
    work->ranOn = std::this_thread::get_id();
    ++work->calls;
    while (!work->release.load()) Thread_Sleep(1);
    return 7;
}

TEST(Thread, RunsTheProcedureElsewhereWhileTheFlagIsSetAndCanBeStartedAgain) {
    CThread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.Join();  // nothing started: returns at once
    Work work;
    ASSERT_TRUE(thread.Start(WaitForRelease, &work));
    EXPECT_TRUE(thread.IsRunning());
    Thread_Sleep(5);
    EXPECT_TRUE(thread.IsRunning());
    work.release = true;
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_NE(work.ranOn, std::this_thread::get_id());
    EXPECT_EQ(thread.Result(), 7);
    EXPECT_EQ(thread.m_LastError, 0);

    ASSERT_TRUE(thread.Start(WaitForRelease, &work));  // released already: ends by itself
    thread.Join();
    EXPECT_EQ(work.calls, 2);
}

TEST(Thread, ADestroyedWrapperWaitsForItsThread) {
    Work work;
    {
        CThread thread;
        ASSERT_TRUE(thread.Start([](CThread* t) -> int32_t {
            Thread_Sleep(20);
            ++static_cast<Work*>(t->UserData())->calls;
            return 0;
        }, &work));
    }
    EXPECT_EQ(work.calls, 1);
}

}  // namespace KW_LOCAL
}  // namespace
