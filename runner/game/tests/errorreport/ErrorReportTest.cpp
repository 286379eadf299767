// The report's text and what an error does to the run.
#include "ErrorReportSupport.h"
#include "game/Startup.h"

namespace {
namespace KW_LOCAL {

// Pins down the exact text of a report, then what raising an error does to the abort flag, room
// change code, quit state, log and dialog transcript. The layout tests set context hooks and
// compare what ErrorReport_BuildText returns; the outcome tests script answers, call ShowError or
// ErrorReport_Report and read the globals back. The last two install the reporter and enter
// through the runtime's own error calls, with CatchExit reporting whether the process would have
// ended. Since the state is global, a loop over outcomes has to reset it for each case.
TEST_F(ErrorReportTest, CreateEventReportIsLaidOutLineByLine) {
    SetContext(0, 0, "oBox");
    // The entries put themselves on the trace when constructed, so they must be in scope while the
    // text is built. The latest one is listed first, and a line of -1 drops the "(line n)" part,
    // as the expected stack shows.
    StackTraceEntry outer("ksc_Script_edge_destroy", -1);
    StackTraceEntry inner("ksc_Object_oBox_Create_0", 4);
    const std::string body = "action number 1\nof Create Event\nfor object oBox:\n\n\nbad value\n";
    const std::string stack = Dashes() + "called from - ksc_Object_oBox_Create_0 (line 4)\n" +
                              "called from - ksc_Script_edge_destroy\n";
    EXPECT_EQ(ErrorReport_BuildText("bad value", false), Hashes() + "ERROR in\n" + body + Hashes() + stack);
    // Fatal changes the heading alone; body and stack stay the same.
    EXPECT_EQ(ErrorReport_BuildText("bad value", true), Hashes() + "FATAL ERROR in\n" + body + Hashes() + stack);
}

TEST_F(ErrorReportTest, HeadingsByEventKind) {
    struct Case {
        int32_t type, number;
        // Set only for the time line row. There the step number follows "step" without a space,
        // and the object line is left out although oBox is still in the context.
        const char* timeLine;
        const char* expected;
    } cases[] = {
        {100000, 30, "tlIntro", "ERROR in\naction number 1\nat time step30\nof time line tlIntro:\n\n\nmsg\n"},
        {9, 65, nullptr, "ERROR in\naction number 1\nof Key Press Event for A-key Key\nfor object oBox:\n\n\nmsg\n"},
        {9, 113, nullptr, "ERROR in\naction number 1\nof Key Press Event for F2 Key\nfor object oBox:\n\n\nmsg\n"},
        {2, 3, nullptr, "ERROR in\naction number 1\nof Alarm Event for alarm 3\nfor object oBox:\n\n\nmsg\n"},
        {7, 62, nullptr, "ERROR in\naction number 1\nof Async Event: HTTP\nfor object oBox:\n\n\nmsg\n"},
        {42, 0, nullptr, "ERROR in\naction number 1\nof <Unknown Event>\nfor object oBox:\n\n\nmsg\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        SetContext(c.type, c.number, "oBox", c.timeLine);
        // No StackTraceEntry is alive here, so the report ends right after the dashes.
        EXPECT_EQ(ErrorReport_BuildText("msg", false), Hashes() + c.expected + Hashes() + Dashes());
    }
}

TEST_F(ErrorReportTest, ShaderCompilationHeading) {
    SetContext(ERROR_EVENT_SHADER, 0, nullptr);
    // The shader's name and stage come from this call, not from the event context: true gives
    // Fragment, false gives Vertex. The heading says FATAL even though the text is built with the
    // fatal flag off, and there are no action, event or object lines.
    ErrorReport_SetShaderContext("shGlow", true);
    EXPECT_EQ(ErrorReport_BuildText("syntax", false),
              Hashes() + "FATAL ERROR in Fragment Shader compilation\n\nShaderName: shGlow\n\n\nsyntax\n\n" + Hashes() +
                  Dashes());
    ErrorReport_SetShaderContext("shGlow", false);
    EXPECT_NE(ErrorReport_BuildText("syntax", false).find("FATAL ERROR in Vertex Shader compilation\n"),
              std::string::npos);
}

TEST_F(ErrorReportTest, ObjectNameWithoutObjectIsUndefined) {
    // The hook supplies an index but no name, and the index matches no object, so the report has
    // to fall back to <undefined>.
    g_ErrorReportHooks.getEventContext = [](ErrorEventContext* c) { c->objectIndex = 12345; };
    EXPECT_NE(ErrorReport_BuildText("m", false).find("for object <undefined>:\n"), std::string::npos);
}

TEST_F(ErrorReportTest, InterpreterFrameNamesTheCodeAndTakesTheActionNumber) {
    SetContext(0, 0, "oBox");
    g_ErrorReportHooks.getInterpreterFrame = [](ErrorInterpreterFrame* f) {
        // The action number 2 expected below can only come from the end of this name, since no
        // other field holds a 2. The event words still come from the context hook, hence "Create
        // Event" beside a Step name.
        f->codeName = "ksc_Object_oBox_Step_2";
        f->hasDebugInfo = true;
        f->line = 7;
        f->sourceLine = "x = y / 0;";
        return true;
    };
    std::string text = ErrorReport_BuildText("m", false);
    EXPECT_NE(text.find("action number 2\nof Create Event"), std::string::npos);
    EXPECT_NE(text.find("\n\n\nm\n at ksc_Object_oBox_Step_2 (line 7) - x = y / 0;\n" + Hashes()), std::string::npos);

    // The same name without debug info: the action number falls back to 1, and the code line loses
    // its line number, its source text and its leading space.
    g_ErrorReportHooks.getInterpreterFrame = [](ErrorInterpreterFrame* f) {
        f->codeName = "ksc_Object_oBox_Step_2";
        f->hasDebugInfo = false;
        return true;
    };
    text = ErrorReport_BuildText("m", false);
    EXPECT_NE(text.find("action number 1\n"), std::string::npos);
    EXPECT_NE(text.find("\n\n\nm\nat ksc_Object_oBox_Step_2\n" + Hashes()), std::string::npos);
}

TEST_F(ErrorReportTest, ReportIsCutAtItsBuffer) {
    std::string huge(40000, 'x');
    std::string text = ErrorReport_BuildText(huge.c_str(), false);
    // One less than 32768, which leaves room for a terminating zero. The 40000 characters of the
    // message exceed that alone, so the closing ruler and the stack have no room left.
    EXPECT_EQ(text.size(), 32767u);
}

// What one error does, by kind and by what the user answers.
TEST_F(ErrorReportTest, ShowErrorOutcomes) {
    struct Case {
        const char* name;
        bool fatal;
        bool headless;
        bool showErrors;
        bool everyErrorAborts;
        // Scripted even where no form may appear. In those rows it is the opposite of the expected
        // outcome, such as "ignore" for a headless fatal error that must abort, so an answer that
        // was used after all would show.
        const char* answer;
        bool aborted;
        const char* transcriptDetail;  // null: no form shown
    } cases[] = {
        {"non-fatal, Ignore", false, false, true, false, "ignore", false, "ignore"},
        {"non-fatal, Abort", false, false, true, false, "abort", true, "ignore"},
        {"fatal offers no Ignore", true, false, true, false, "abort", true, "abort-only"},
        {"headless fatal", true, true, true, false, "ignore", true, nullptr},
        {"headless non-fatal", false, true, true, false, "abort", false, nullptr},
        {"-noerrors fatal", true, false, false, false, "ignore", true, nullptr},
        {"every error aborts", false, false, true, true, "abort", true, "abort-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An abort left over from the row before would suppress this row's error altogether. It
        // has to come before UseAnswers, because the reset installs an empty script of its own.
        ResetState();
        UseAnswers({c.answer});
        g_RunHeadless = c.headless;
        g_ShowErrors = c.showErrors;
        if (c.everyErrorAborts) g_ErrorReportHooks.everyErrorAborts = [] { return true; };
        m_Guard.ClearText();
        g_InputIncoming.keyDown[65] = 1;

        ShowError("the text", c.fatal);

        // These three move together: an abort sets the flag, the room change code and the quit
        // state, and otherwise all keep the values from ResetState.
        EXPECT_EQ(g_ErrorAborted, c.aborted);
        EXPECT_EQ(RoomChangeCode, c.aborted ? -400 : -1);
        EXPECT_EQ(Window_QuitReceived(), c.aborted);
        EXPECT_TRUE(g_ErrorOccurred);
        EXPECT_STREQ(DynValue_GetText(&g_LastError), "the text");
        EXPECT_EQ(m_Guard.OutputText(), "ERROR!!! :: the text\n");
        EXPECT_EQ(g_InputIncoming.keyDown[65], 0);  // input is cleared
        std::vector<std::string> lines = TranscriptLines();
        if (c.transcriptDetail == nullptr) {
            EXPECT_TRUE(lines.empty());
        } else {
            ASSERT_EQ(lines.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. The line break appears in the transcript as escaped characters, which keeps a
            // dialog on one line.
            EXPECT_EQ(lines[0].rfind(std::string("error\tCode Error\t\\r\\n") + std::string(43, '_'), 0), 0u)
                << lines[0];
            // This column tells what the form offered, not what was answered: the row that answers
            // "abort" to a non-fatal error still expects "ignore".
            EXPECT_NE(lines[0].find(std::string("\t") + c.transcriptDetail + "\t"), std::string::npos) << lines[0];
        }
    }
}

TEST_F(ErrorReportTest, AfterAbortNoFurtherErrorIsShownOrLogged) {
    // The second answer is there so that a second dialog could be answered; the single transcript
    // line then means that none was opened.
    UseAnswers({"abort", "abort"});
    ErrorReport_Report("first", false);
    ASSERT_TRUE(g_ErrorAborted);
    m_Guard.ClearText();
    ErrorReport_Report("second", false);
    ShowError("third", true);
    EXPECT_EQ(m_Guard.OutputText(), "");
    EXPECT_EQ(TranscriptLines().size(), 1u);
    EXPECT_EQ(std::string(DynValue_GetText(&g_LastError)).find("second"), std::string::npos);
    // The next run in the same process (a game change) shows its errors again.
    InitSubsystems();
    // Shows that InitSubsystems lifted the abort. This dialog takes the remaining "abort" and
    // brings the transcript to two lines.
    ErrorReport_Report("in the next run", false);
    EXPECT_NE(m_Guard.OutputText().find("in the next run"), std::string::npos) << m_Guard.OutputText();
    EXPECT_EQ(TranscriptLines().size(), 2u);
}

TEST_F(ErrorReportTest, QuietDebuggerKeepsTheLogLineOut) {
    g_ErrorQuiet = true;
    UseAnswers({"ignore"});
    ShowError("watch failed", false);
    EXPECT_EQ(m_Guard.OutputText(), "");
    EXPECT_TRUE(g_ErrorOccurred);
    // TearDown does not clear this flag, so the test does it before another fixture can see it.
    g_ErrorQuiet = false;
}

TEST_F(ErrorReportTest, FatalRuntimeErrorLogsTheWholeReportAndEndsTheProcess) {
    // Routes the runtime's errors into the report. The reporter is process-wide and TearDown
    // leaves it alone, so the test removes it at its end.
    ErrorReport_Install();
    g_RunHeadless = true;
    SetContext(0, 0, "oPlayer");
    StackTraceEntry entry("ksc_Object_oPlayer_Create_0", 3);
    // The trace entry is declared outside the lambda so that it is still on the stack trace when
    // the report is built inside the call.
    EXPECT_EQ(CatchExit([] { Runtime_Error("Division by %s", "zero"); }), 1);
    // The text ends in two line breaks: one closes the report's last stack line, the other is
    // added by the log line itself.
    EXPECT_EQ(m_Guard.OutputText(),
              "ERROR!!! :: " + Hashes() +
                  "FATAL ERROR in\naction number 1\nof Create Event\nfor object oPlayer:\n\n\nDivision by zero\n" +
                  Hashes() + Dashes() + "called from - ksc_Object_oPlayer_Create_0 (line 3)\n\n");
    EXPECT_EQ(RoomChangeCode, -400);
    Runtime_SetErrorReporter(nullptr);
}

TEST_F(ErrorReportTest, NonFatalRuntimeErrorIgnoredLetsTheGameGoOn) {
    ErrorReport_Install();
    UseAnswers({"ignore"});
    EXPECT_EQ(CatchExit([] { Runtime_NonFatalError("soft %d", 5); }), -12345);
    EXPECT_FALSE(g_ErrorAborted);
    EXPECT_NE(m_Guard.OutputText().find("ERROR in\naction number 1\n"), std::string::npos);
    EXPECT_NE(m_Guard.OutputText().find("soft 5\n"), std::string::npos);
    Runtime_SetErrorReporter(nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
