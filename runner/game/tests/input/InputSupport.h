// Shared fixture of the input tests: a fresh input layer without record or playback, and a
// fixed system pointer position.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/tests/support/TestExit.h"
#include "game/Input.h"
#include "game/WindowProc.h"

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_InputHooks = InputHooks();
        g_InputHooks.getCursorPos = [](int32_t* x, int32_t* y) {
            *x = 1000;
            *y = 2000;
        };
        IO_SetRecordOptions(nullptr, false, false);
        IO_Init();
        // The first capture starts the incoming side from the frame tables; take it now so each
        // test starts in the middle of a run.
        IO_StartFrame();
    }
    void TearDown() override {
        IO_Shutdown();
        IO_SetRecordOptions(nullptr, false, false);
        g_InputHooks = InputHooks();
    }

    TestExitGuard m_Guard;
};
