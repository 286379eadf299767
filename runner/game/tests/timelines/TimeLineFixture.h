// The game fixture with the time-line code started and its runner seam installed, for the
// tests that run time lines in the step.
#pragma once
#include "core/ObjectGC.h"
#include "game/TimeLine.h"
#include "game/TimeLineRunnerHooks.h"
#include "game/tests/loop/GameFixture.h"

namespace timeline_test {

class TimeLineGameTest : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        TimeLine_Init();
        TimeLine_InstallRunnerHooks();
    }
    void TearDown() override {
        TimeLine_FreeAll();
        GameTest::TearDown();
        g_ObjectGCRoots = ObjectGCRoots{};
    }
};

}  // namespace timeline_test
