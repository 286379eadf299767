// The interaction area's built-ins in process: a fresh built-in table holding its families,
// the consoles and the error reports captured, the input tables empty, and the dialogs answered
// by the scripted answerer from a list the test gives.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "TestValue.h"
#include "game/Input.h"
#include "game/tests/LoaderFixture.h"
#include "game/SubsystemHooks.h"
#include "game/SubsystemHooksInput.h"
#include "game/WindowProc.h"
#include "interaction/Families.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/window/OSWindow.h"
#include "storage/LoadSave.h"

namespace interaction_test {

using loader_test::Reports;

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override {
        Function_FreeAll();
        InitInteractionFunctions();
        InitMiscFunctions();
        InitZunaFunctions();
        guard_.ClearText();  // the registration's own lines (the save prefix the cache looked in)
        Reports().clear();
        previousReporter_ = Runtime_SetErrorReporter(loader_test::CaptureReport);
        g_InputHooks = InputHooks();
        g_InputHooks.getCursorPos = [](int32_t* x, int32_t* y) { *x = *y = 0; };
        IO_SetRecordOptions(nullptr, false, false);
        IO_Init();
        Hooks_InstallGameInput();
        ClearInput();
    }
    void TearDown() override {
        Dialogs_Set(nullptr);
        Runtime_SetErrorReporter(previousReporter_);
        Function_FreeAll();
        IO_Shutdown();
        Hooks_ResetAll();
        g_InputHooks = InputHooks();
    }

    static void ClearInput() {
        WindowMessage m;
        while (OSWindow_PollMessage(&m)) {
        }
        IO_Clear();
        IO_StartFrame();
    }

    // The dialogs of the test answer these lines in order; every dialog is written to the
    // transcript (see the scripted answerer).
    void Answer(std::initializer_list<std::string> answers) {
        std::ofstream script(dir_ + "/answers.txt", std::ios::binary);
        for (const std::string& a : answers) script << a << "\n";
        script.close();
        Dialogs_Set(Dialogs_CreateScripted(dir_ + "/answers.txt", Transcript()));
    }
    std::string Transcript() const { return dir_ + "/transcript.txt"; }
    std::vector<std::string> TranscriptLines() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(Transcript()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static Value Call(const char* name, std::initializer_list<Value> arguments = {}, CInstance* self = nullptr,
                      CInstance* other = nullptr) {
        int id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        return CallBuiltin(name, arguments, self, other);
    }

    std::string MainLog() const { return guard_.MainText(); }
    std::string OutputLog() const { return guard_.OutputText(); }

    TestExitGuard guard_;
    RuntimeErrorReporter previousReporter_ = nullptr;
    kwtest::TempFolder folder_{"interaction_unit_"};
    const std::string dir_ = folder_.Path();
};

// The same with a save area of its own: $XDG_DATA_HOME in the test's folder, the game named
// by the test.
class SaveAreaTest : public BuiltinTest {
protected:
    explicit SaveAreaTest(const char* gameName) : gameName_(gameName) {}
    void SetUp() override {
        BuiltinTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome_ = old != nullptr;
        if (old != nullptr) oldDataHome_ = old;
        setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
        LoadSave_SetGameName(gameName_);
        LoadSave_ResetAreas();
    }
    void TearDown() override {
        if (hadDataHome_)
            setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        LoadSave_ResetAreas();
        BuiltinTest::TearDown();
    }
    std::string SaveFolder() const { return dir_ + "/data/" + gameName_; }

    const char* gameName_;
    bool hadDataHome_ = false;
    std::string oldDataHome_;
};

}  // namespace interaction_test
