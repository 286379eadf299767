// The error form: the laid-out text, its record behind Copy and Clear, and the debugger's hold.
#include "ErrorReportSupport.h"

#include <cstdlib>
#include <memory>

#include "PrivateDisplay.h"
#include "core/DebuggerLink.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

const std::string kRule = "\r\n" + std::string(43, '_') + "\r\n";

TEST(ErrorFormLayout, LineBreaksAndTabs) {
    struct Case {
        const char* text;
        const char* laidOut;
    } cases[] = {
        {"a\tb\r\nc", "a       b\r\nc"},      // a tab is 7 spaces, CR LF one break
        {"a\n\rb", "a\r\nb"},                  // LF CR one break
        {"a\n\nb", "a\r\nb"},                  // two line feeds in a row make one break
        {"a\n\n\nb", "a\r\n\r\nb"},            // a third one starts another
        {"a\rb\n", "a\r\nb\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ErrorForm_LayOut(c.text), kRule + c.laidOut);
    }
}

TEST(ErrorFormLayout, ManyTabsAreNotCut) {
    std::string tabs(500, '\t');
    EXPECT_EQ(ErrorForm_LayOut(tabs.c_str()), kRule + std::string(3500, ' '));
}

TEST_F(ErrorReportTest, FormRecordHoldsTheLaidOutTextAndTheIgnoreChoice) {
    UseAnswers({"ignore", "abort"});
    EXPECT_FALSE(FormatErrorText("one\ttwo", true));
    EXPECT_EQ(ErrorForm_Get()->text, kRule + "one       two");
    EXPECT_TRUE(ErrorForm_Get()->allowIgnore);
    EXPECT_TRUE(FormatErrorText("x", false));
    EXPECT_FALSE(ErrorForm_Get()->allowIgnore);
    std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "error\tCode Error\t\\r\\n" + std::string(43, '_') + "\\r\\none       two\tignore\tignore");
    EXPECT_EQ(lines[1], "error\tCode Error\t\\r\\n" + std::string(43, '_') + "\\r\\nx\tabort-only\tabort");
}

// The clipboard needs an X server: the one of the test run, else a private one.
bool ClipboardReady() {
    // The clipboard belongs to the whole X display: a display of this test's own keeps other
    // tests running at the same time from taking it over.
    static std::unique_ptr<PrivateDisplay> s_Display;
    if (s_Display == nullptr) s_Display = std::make_unique<PrivateDisplay>();
    return s_Display->Ok() && OSWindow_InitVideo();
}

TEST_F(ErrorReportTest, FormButtonsThroughTheScriptedAnswerer) {
    UseAnswers({"copy ignore", "clear copy abort", "copy clear copy ignore"});
    bool clipboard = ClipboardReady();
    if (clipboard) OSClipboard_SetText("before");
    EXPECT_FALSE(FormatErrorText("first", true));
    if (clipboard) {
        EXPECT_EQ(OSClipboard_GetText(), kRule + "first");
    }
    if (clipboard) OSClipboard_SetText("before");
    EXPECT_TRUE(FormatErrorText("second", true));
    if (clipboard) {
        EXPECT_EQ(OSClipboard_GetText(), "before");  // cleared before Copy
    }
    EXPECT_FALSE(FormatErrorText("third", true));
    if (clipboard) {
        EXPECT_EQ(OSClipboard_GetText(), kRule + "third");
    }
    std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(lines[0].rfind('\t') + 1), "copy ignore");
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t') + 1), "clear copy abort");
    EXPECT_EQ(lines[2].substr(lines[2].rfind('\t') + 1), "copy clear copy ignore");
}

TEST_F(ErrorReportTest, CopyPutsTheTextOnTheClipboardAndClearForgetsIt) {
    UseAnswers({"ignore"});
    FormatErrorText("copy me", true);
    EXPECT_EQ(ErrorForm_ShownText(), kRule + "copy me");
    if (ClipboardReady()) {
        ASSERT_TRUE(ErrorForm_Copy());
        EXPECT_EQ(OSClipboard_GetText(), kRule + "copy me");
    }
    ErrorForm_Clear();
    EXPECT_EQ(ErrorForm_ShownText(), " ");
    EXPECT_FALSE(ErrorForm_Copy());  // nothing left to copy
}

TEST_F(ErrorReportTest, ConnectedDebuggerHoldsTheGameInsteadOfTheForm) {
    static std::string s_Held;
    s_Held.clear();
    g_DebuggerHooks.isConnected = [] { return true; };
    g_ErrorReportHooks.debuggerHold = [](const char* text) { s_Held = text; };
    UseAnswers({"abort", "abort"});

    ShowError("soft", false);
    EXPECT_FALSE(g_ErrorAborted);  // resumed: the game goes on
    EXPECT_EQ(s_Held, kRule + "soft");
    ShowError("hard", true);
    EXPECT_TRUE(g_ErrorAborted);   // a fatal error still ends it
    EXPECT_EQ(RoomChangeCode, -400);
    EXPECT_TRUE(TranscriptLines().empty());
    g_DebuggerHooks.isConnected = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace
