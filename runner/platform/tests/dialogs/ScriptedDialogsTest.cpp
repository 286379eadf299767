/*
 * Drives the dialogs made by Dialogs_CreateScripted, which answer from a script file instead of a
 * user. Each dialog shown takes the next script line, whatever its kind, so the lines must stand
 * in the order of the calls. Each one also adds a transcript line of five tab-separated fields:
 * kind, caption, text, an extra such as the default or filter, and the answer given. The tests
 * write the script, create the dialogs, make the calls, then compare both the returned values and
 * the transcript.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "platform/dialogs/Dialogs.h"

namespace {
namespace KW_LOCAL {

class ScriptedDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Script = m_Dir.Path("answers.txt");
        m_Transcript = m_Dir.Path("transcript.txt");
    }
    void WriteScript(const std::string& text) {
        // Binary mode keeps the bytes as given, so a script can mix "\n" and "\r\n" line ends.
        std::ofstream out(m_Script, std::ios::binary);
        out << text;
    }
    std::unique_ptr<IDialogs> Make() { return Dialogs_CreateScripted(m_Script, m_Transcript); }
    // Reads the file while the dialogs object is still alive, so an entry has to reach the disk as
    // its dialog is answered, not when the object is destroyed. A file that doesn't exist gives an
    // empty list.
    std::vector<std::string> Transcript() {
        std::ifstream in(m_Transcript, std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    kwtest::TempFolder m_Dir{"kw-dialogs-"};
    std::string m_Script, m_Transcript;
};

TEST_F(ScriptedDialogsTest, QuestionsTakeYesOrNo) {
    // Case is ignored, and 1 and 0 stand for yes and no. "maybe" fits neither: it is used up,
    // answered yes and marked !misfit, while the sixth question finds no line and is marked
    // !unanswered.
    WriteScript("yes\nNO\n1\n0\nmaybe\n");
    auto d = Make();
    EXPECT_STREQ(d->Name(), "scripted");
    const bool expected[] = {true, false, true, false, true, true /* no answers left */};
    for (bool e : expected) EXPECT_EQ(d->AskQuestion("Welkinor", "Save first?"), e);
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0], "question\tWelkinor\tSave first?\t\tyes");
    EXPECT_EQ(t[1], "question\tWelkinor\tSave first?\t\tno");
    EXPECT_EQ(t[4], "question\tWelkinor\tSave first?\t\t!misfit maybe -> yes");
    EXPECT_EQ(t[5], "question\tWelkinor\tSave first?\t\t!unanswered yes");
}

TEST_F(ScriptedDialogsTest, TextEntryAnswers) {
    // Six lines for seven calls. "!cancel" returns false and leaves the result alone, "!default"
    // takes the offered default, "!!bang" loses one "!" to give a text that starts with one, the
    // empty line is an empty text, and the "\r" before the last line end is dropped.
    WriteScript("typed text\n!cancel\n!default\n!!bang\n\n\xc3\xa9t\xc3\xa9\r\n");
    auto d = Make();
    struct Case {
        bool ok;
        const char* result;
    } cases[] = {{true, "typed text"}, {false, "unchanged"}, {true, "the default"},
                 {true, "!bang"},      {true, ""},          {true, "\xc3\xa9t\xc3\xa9"},
                 {true, "the default"} /* no answers left */};
    for (const Case& c : cases) {
        std::string result = "unchanged";
        EXPECT_EQ(d->GetString("Cap", "Name:", "the default", &result), c.ok);
        EXPECT_EQ(result, c.result);
    }
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], "input\tCap\tName:\tthe default\ttyped text");
    EXPECT_EQ(t[1], "input\tCap\tName:\tthe default\t!cancel");
}

TEST_F(ScriptedDialogsTest, FileDialogsAndTheExtensionRule) {
    // A saved name without an extension gets the one in the filter: "/tmp/sky" becomes
    // "/tmp/sky.welk", while "/tmp/sky.obj" keeps its own.
    WriteScript("/tmp/sky\n/tmp/sky.obj\n!cancel\n/tmp/open.welk\n\n/tmp/plain\n");
    auto d = Make();
    FileDialogRequest save{"sky editor file(.welk)|*.welk", "untitled", "", "Save sky"};
    std::string chosen;
    ASSERT_TRUE(d->SaveFile(save, &chosen));
    EXPECT_EQ(chosen, "/tmp/sky.welk");
    ASSERT_TRUE(d->SaveFile(save, &chosen));
    EXPECT_EQ(chosen, "/tmp/sky.obj");
    // A known value shows that cancelling doesn't touch the output string.
    chosen = "kept";
    EXPECT_FALSE(d->SaveFile(save, &chosen));
    EXPECT_EQ(chosen, "kept");
    FileDialogRequest open{"sky editor file(.welk)|*.welk", "", "", ""};
    ASSERT_TRUE(d->OpenFile(open, &chosen));
    EXPECT_EQ(chosen, "/tmp/open.welk");
    EXPECT_FALSE(d->OpenFile(open, &chosen));  // an empty line cancels
    ASSERT_TRUE(d->OpenFile({"", "", "", ""}, &chosen));
    EXPECT_EQ(chosen, "/tmp/plain");  // opening never adds an extension
    EXPECT_FALSE(d->OpenFile(open, &chosen));  // no answers left: Cancel
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 7u);
    // The transcript holds the name handed to the caller, with the extension added, not the line
    // as scripted.
    EXPECT_EQ(t[0], "save\tSave sky\tuntitled\tsky editor file(.welk)|*.welk\t/tmp/sky.welk");
    EXPECT_EQ(t[2], "save\tSave sky\tuntitled\tsky editor file(.welk)|*.welk\t!cancel");
    EXPECT_EQ(t[6], "open\t\t\tsky editor file(.welk)|*.welk\t!unanswered !cancel");
}

TEST_F(ScriptedDialogsTest, ErrorFormAnswers) {
    // The fallback depends on whether Ignore is offered. The third line, "ignore", meets a form
    // without it and becomes Abort; "quit" meets a form that has it and becomes Ignore.
    WriteScript("abort\nIgnore\nignore\nquit\n");
    auto d = Make();
    EXPECT_EQ(d->ShowErrorForm("boom", true), ErrorFormChoice::Abort);
    EXPECT_EQ(d->ShowErrorForm("boom", true), ErrorFormChoice::Ignore);
    EXPECT_EQ(d->ShowErrorForm("FATAL boom", false), ErrorFormChoice::Abort);  // Ignore not offered
    EXPECT_EQ(d->ShowErrorForm("boom", true), ErrorFormChoice::Ignore);        // not an answer
    EXPECT_EQ(d->ShowErrorForm("boom", true), ErrorFormChoice::Ignore);        // none left
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], "error\tCode Error\tboom\tignore\tabort");
    EXPECT_EQ(t[2], "error\tCode Error\tFATAL boom\tabort-only\t!misfit ignore -> abort");
}

TEST_F(ScriptedDialogsTest, MessagesTakeALineAndTextsAreEscaped) {
    // The first message uses up "ok", which leaves "yes" for the question. If messages took no
    // line, the question would meet "ok" and its transcript entry would carry a !misfit mark.
    WriteScript("ok\nyes\n");
    auto d = Make();
    d->ShowMessage("Cap\ttab", "line one\nline two\r\nback\\slash");
    EXPECT_TRUE(d->AskQuestion("Q", "?"));
    d->ShowMessage("Cap", "after");
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 3u);
    // Tabs, line ends and backslashes inside a text are escaped, which keeps an entry on one line
    // and its fields separable at the tabs.
    EXPECT_EQ(t[0], "message\tCap\\ttab\tline one\\nline two\\r\\nback\\\\slash\t\tok");
    EXPECT_EQ(t[1], "question\tQ\t?\t\tyes");
    EXPECT_EQ(t[2], "message\tCap\tafter\t\t!unanswered ok");
}

TEST_F(ScriptedDialogsTest, AMissingScriptAnswersLikeHeadlessAndStillRecords) {
    // A script that can't be opened acts like one with no lines left: questions get yes, text
    // entry its default, file dialogs Cancel.
    auto d = Dialogs_CreateScripted(m_Dir.Path("no-such-file"), m_Transcript);
    std::string result;
    EXPECT_TRUE(d->AskQuestion("Q", "?"));
    EXPECT_TRUE(d->GetString("C", "P", "dflt", &result));
    EXPECT_EQ(result, "dflt");
    EXPECT_FALSE(d->OpenFile({}, &result));
    EXPECT_EQ(Transcript().size(), 3u);
}

TEST_F(ScriptedDialogsTest, NoTranscriptWritesNothing) {
    WriteScript("no\n");
    auto d = Dialogs_CreateScripted(m_Script, "");
    EXPECT_FALSE(d->AskQuestion("Q", "?"));
    EXPECT_TRUE(Transcript().empty());
}

TEST_F(ScriptedDialogsTest, LastLineWithoutLineEndCounts) {
    // The second answer ends at the end of the file, with no "\n" after it.
    WriteScript("first\nsecond");
    auto d = Make();
    std::string result;
    ASSERT_TRUE(d->GetString("C", "P", "", &result));
    EXPECT_EQ(result, "first");
    ASSERT_TRUE(d->GetString("C", "P", "", &result));
    EXPECT_EQ(result, "second");
}

TEST_F(ScriptedDialogsTest, ModelessDialogsAreAnsweredWhenTheyOpen) {
    // A message accepts any line, here "whatever", and counts as ok. A login line is split at its
    // tab, so "ann\tsecret" gives the name and the password; the sixth dialog finds no line and
    // returns the request's own "user" and "pw".
    WriteScript("whatever\nno\nentered\nann\tsecret\n!cancel\n");
    auto d = Make();
    struct Case {
        ModelessRequest request;
        bool ok;
        const char* text;
        const char* password;
    } cases[] = {
        {{ModelessKind::Message, "Cap", "Hello", "", ""}, true, "", ""},
        {{ModelessKind::Question, "Cap", "Sure?", "", ""}, false, "", ""},
        {{ModelessKind::Input, "Cap", "Name?", "dflt", ""}, true, "entered", ""},
        {{ModelessKind::Login, "", "", "user", "pw"}, true, "ann", "secret"},
        {{ModelessKind::Login, "", "", "user", "pw"}, false, "", ""},
        {{ModelessKind::Login, "", "", "user", "pw"}, true, "user", "pw"},  // none left: defaults
    };
    int32_t previous = 0;
    for (const Case& c : cases) {
        int32_t handle = d->OpenModeless(c.request);
        // Handles are positive and rise with each dialog, so one already answered is not given out
        // again here.
        EXPECT_GT(handle, previous);
        previous = handle;
        // Made anew each round, so an empty text or password can't be a leftover from the dialog
        // before.
        ModelessAnswer answer;
        ASSERT_TRUE(d->TakeModelessAnswer(handle, &answer));
        EXPECT_EQ(answer.ok, c.ok);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.password, c.password);
        EXPECT_FALSE(d->TakeModelessAnswer(handle, &answer));  // handed over once
    }
    ModelessAnswer answer;
    // A handle that was never given out has no answer to take.
    EXPECT_FALSE(d->TakeModelessAnswer(12345, &answer));
    std::vector<std::string> t = Transcript();
    ASSERT_EQ(t.size(), 6u);
    EXPECT_EQ(t[0], "message-modeless\tCap\tHello\t\tok");
    EXPECT_EQ(t[1], "question-modeless\tCap\tSure?\t\tno");
    EXPECT_EQ(t[2], "input-modeless\tCap\tName?\tdflt\tentered");
    // The request had no caption, so the entry shows "Login" in its place.
    EXPECT_EQ(t[3], "login-modeless\tLogin\t\tuser\tann");  // the password is not recorded
}

}  // namespace KW_LOCAL
}  // namespace
