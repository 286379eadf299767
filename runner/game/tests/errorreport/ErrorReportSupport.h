// Shared fixture of the error-report tests: a clean report state, a scripted dialog answerer
// with its transcript, and the consoles captured in memory.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/ProcessExit.h"
#include "core/RuntimeError.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "game/ErrorReport.h"
#include "game/Input.h"
#include "game/WindowProc.h"
#include "platform/dialogs/Dialogs.h"

// Gives each report test a known set of globals, a dialog answerer fed from a file, and the ruler
// lines that frame a report. SetUp resets the state; a test then scripts answers with UseAnswers,
// describes the running event with SetContext, raises an error and reads the transcript back. The
// event context sits in static members because the hook that hands it over is a static function
// with no fixture object to read from. TearDown detaches the dialogs and hooks, which are
// process-wide.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
    }

    // A clean report state with no answers scripted.
    void ResetState() {
        g_ErrorReportHooks = ErrorReportHooks();
        g_ErrorAborted = false;
        g_ShowErrors = true;
        g_ErrorOccurred = false;
        g_ErrorQuiet = false;
        g_RunHeadless = false;
        RoomChangeCode = -1;
        Window_ClearQuit();
        // Installs the scripted answerer even with no answers, so a dialog in a test that scripts
        // none still goes to it and to a fresh transcript.
        UseAnswers({});
    }

    void TearDown() override {
        // Detached while m_Dir still exists, because the answerer was given paths inside that
        // folder.
        Dialogs_Set(nullptr);
        g_ErrorReportHooks = ErrorReportHooks();
        g_RunHeadless = false;
        g_ErrorAborted = false;
        RoomChangeCode = -1;
        Window_ClearQuit();
    }

    // The scripted answerer with these answers, one per dialog.
    void UseAnswers(const std::vector<std::string>& answers) {
        std::string script = m_Dir.Path("answers.txt");
        std::ofstream out(script, std::ios::binary);
        for (const std::string& a : answers) out << a << "\n";
        // Closed before the path is handed over, so that the answers are flushed to disk whenever
        // the answerer reads them.
        out.close();
        m_Transcript = m_Dir.Path("transcript.txt");
        // Keeps lines of an earlier call out of TranscriptLines. On the first call there is no
        // file and the failed removal does not matter.
        std::remove(m_Transcript.c_str());
        Dialogs_Set(Dialogs_CreateScripted(script, m_Transcript));
    }

    // If no transcript was written, the file does not open, the loop never runs and the result is
    // empty, which is how a test sees that no dialog appeared.
    std::vector<std::string> TranscriptLines() const {
        std::vector<std::string> lines;
        std::ifstream in(m_Transcript, std::ios::binary);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    // A context hook: the create event of an object named in s_ObjectName.
    static void CreateEventOf(ErrorEventContext* context) {
        context->eventType = s_EventType;
        context->eventNumber = s_EventNumber;
        context->objectName = s_ObjectName;
        context->timeLineName = s_TimeLineName;
    }
    // Keeps the pointers, not copies, so the strings must live until the report has been built;
    // string literals do.
    void SetContext(int32_t type, int32_t number, const char* object, const char* timeLine = nullptr) {
        s_EventType = type;
        s_EventNumber = number;
        s_ObjectName = object;
        s_TimeLineName = timeLine;
        g_ErrorReportHooks.getEventContext = CreateEventOf;
    }

    static std::string Hashes() { return std::string(92, '#') + "\n"; }
    static std::string Dashes() { return std::string(92, '-') + "\n"; }

    kwtest::TempFolder m_Dir{"kw-errorreport-"};
    std::string m_Transcript;
    TestExitGuard m_Guard;
    static inline int32_t s_EventType = 0;
    static inline int32_t s_EventNumber = 0;
    static inline const char* s_ObjectName = nullptr;
    static inline const char* s_TimeLineName = nullptr;
};
