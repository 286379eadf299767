// Shared by the loader's tests: builds a data file with the writer library, loads it through
// the header pass and the chunk walk, captures the consoles and the error reports, and puts
// every table back the way the run time starts.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/ObjectBase.h"
#include "core/RuntimeError.h"
#include "core/Variables.h"
#include "core/tests/support/TestExit.h"
#include "game/DataFile.h"
#include "game/GameHeader.h"
#include "game/Objects.h"
#include "game/Scripts.h"
#include "tools/datafile/DataFileWriter.h"

namespace loader_test {

struct ReportedError {
    std::string message;
    bool fatal;
};

inline std::vector<ReportedError>& Reports() {
    static std::vector<ReportedError> reports;
    return reports;
}

inline void CaptureReport(const char* message, bool fatal) { Reports().push_back({message ? message : "", fatal}); }

inline void ResetRunTime() {
    DataFile_Free();
    FreeEventLists();
    Code_FreeAll();
    Code_Variable_FreeAll();
    Function_FreeAll();
    g_CodeIsCompiled = false;
    Compiled_SetLinkProvider(nullptr);
    Compiled_TakeLink();
    g_CodeIsCompiled = false;
    if (g_pGlobalObject) {
        ZUObjectBase_Release(g_pGlobalObject);
        g_pGlobalObject = nullptr;
    }
    g_ObjectModelEnabled = false;
    g_BytecodeRunner = nullptr;
    RoomChangeCode = -1;
    g_GameExitPathSet = false;
    g_EventContext = EventContext{};
    g_PerformEventDepth = 0;
    g_RunnerSettings = RunnerSettings{};
    g_GameOptions = GameOptionValues{};
    g_GameDataHooks = GameDataHooks{};
    // The script-object model is not built: files with its header flag make none here.
    g_GameDataHooks.initObjectModel = [] {};
    g_GameDataHooks.buildResourceObject = [] {};
    g_FunctionLookupHooks = FunctionLookupHooks{};
}

class LoaderTest : public ::testing::Test {
protected:
    static void ResetRunTime() { loader_test::ResetRunTime(); }
    void SetUp() override {
        ResetRunTime();
        Reports().clear();
        previousReporter_ = Runtime_SetErrorReporter(CaptureReport);
    }
    void TearDown() override {
        Runtime_SetErrorReporter(previousReporter_);
        ResetRunTime();
    }

    static std::vector<uint8_t> Build(const kwdata::DataFileWriter& writer) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(writer.Build(bytes, &error)) << error;
        return bytes;
    }

    // The header pass and the walk over a private copy; the exit code when the process would
    // have ended (-12345 when it did not).
    int LoadExit(const std::vector<uint8_t>& bytes, bool* walked = nullptr) {
        bool result = false;
        const int code = CatchExit([&] {
            uint8_t* data = DataFile_SetData(bytes.data(), bytes.size());
            if (Code_Load(data, bytes.size())) result = LoadGameData();
        });
        if (walked) *walked = result;
        return code;
    }
    bool Load(const std::vector<uint8_t>& bytes) {
        bool walked = false;
        const int code = LoadExit(bytes, &walked);
        EXPECT_EQ(code, -12345) << guard_.MainText();
        return walked;
    }
    std::string Log() const { return guard_.MainText(); }

    static void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.at(at + k) = static_cast<uint8_t>(v >> (8 * k));
    }
    static uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(bytes.at(at + k)) << (8 * k);
        return v;
    }

    TestExitGuard guard_;
    RuntimeErrorReporter previousReporter_ = nullptr;
};

}  // namespace loader_test
