/*
 * Checks the dialogs that answer without a user, and how the process picks which kind of dialogs
 * to use. The headless tests create their own object, while the DialogSelect tests go through the
 * shared choice behind Dialogs_Get. That choice depends on the environment and on g_RunHeadless,
 * so the fixture resets it around each case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/ProcessExit.h"
#include "core/tests/support/TempFolder.h"
#include "platform/dialogs/Dialogs.h"

namespace {
namespace KW_LOCAL {

TEST(HeadlessDialogs, AnswerAsAnAcceptingUser) {
    auto d = Dialogs_CreateHeadless();
    EXPECT_STREQ(d->Name(), "headless");
    d->ShowMessage("Cap", "text");
    EXPECT_TRUE(d->AskQuestion("Cap", "Quit?"));
    // The outputs start as "old" to tell a written result from an untouched one: GetString
    // replaces it with the default, while the two file dialogs refuse and leave it.
    std::string result = "old";
    EXPECT_TRUE(d->GetString("Cap", "Name", "the default", &result));
    EXPECT_EQ(result, "the default");
    std::string chosen = "old";
    EXPECT_FALSE(d->OpenFile({"All|*.*", "x", "", ""}, &chosen));
    EXPECT_FALSE(d->SaveFile({"All|*.*", "x", "", ""}, &chosen));
    EXPECT_EQ(chosen, "old");
    EXPECT_EQ(d->ShowErrorForm("boom", true), ErrorFormChoice::Ignore);
}

TEST(HeadlessDialogs, ModelessDialogsAnswerAtOnce) {
    auto d = Dialogs_CreateHeadless();
    const struct {
        ModelessKind kind;
        const char* text;
        const char* password;
    } cases[] = {
        {ModelessKind::Message, "", ""},
        {ModelessKind::Question, "", ""},
        {ModelessKind::Input, "dflt", ""},
        {ModelessKind::Login, "dflt", "pw"},
    };
    // Each kind is opened with the same default text and password, so the table shows which of
    // them come back: none for a message or question, the text for an input, both for a login.
    for (const auto& c : cases) {
        int32_t handle = d->OpenModeless({c.kind, "Cap", "Text", "dflt", "pw"});
        ASSERT_GT(handle, 0);
        ModelessAnswer answer;
        ASSERT_TRUE(d->TakeModelessAnswer(handle, &answer));
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.text, c.text);
        EXPECT_EQ(answer.password, c.password);
        // An answer can be taken once; the handle gives nothing the second time.
        EXPECT_FALSE(d->TakeModelessAnswer(handle, &answer));
    }
}

// The choice is made once per process; each case starts from a fresh choice.
class DialogSelect : public ::testing::Test {
protected:
    // Also clears the variables that the shell running the tests may have set, which would
    // otherwise decide the choice.
    void SetUp() override {
        Dialogs_Set(nullptr);
        unsetenv(kDialogScriptVariable);
        unsetenv(kDialogTranscriptVariable);
        g_RunHeadless = false;
    }
    // Drops the dialogs a case installed, so that later tests in the same process do not get them.
    void TearDown() override {
        Dialogs_Set(nullptr);
        unsetenv(kDialogScriptVariable);
        g_RunHeadless = false;
    }
};

TEST_F(DialogSelect, ScriptVariableChoosesTheScriptedAnswerer) {
    // The file does not exist, yet the scripted dialogs are still chosen: the variable being set
    // is enough.
    setenv(kDialogScriptVariable, "/nonexistent/answers", 1);
    g_RunHeadless = true;  // the script wins even then
    EXPECT_STREQ(Dialogs_Get()->Name(), "scripted");
    // Two calls must give the same object, so the choice is kept and not made anew.
    EXPECT_EQ(Dialogs_Get(), Dialogs_Get());
}

TEST_F(DialogSelect, HeadlessRunsGetTheHeadlessDialogs) {
    g_RunHeadless = true;
    EXPECT_STREQ(Dialogs_Get()->Name(), "headless");
}

// SetUp has turned g_RunHeadless off, so the headless name seen here comes from the missing
// display and not from that flag.
TEST_F(DialogSelect, WithoutADisplayTheDialogsAnswerThemselves) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(Dialogs_CreateGtk(), nullptr);
    EXPECT_STREQ(Dialogs_Get()->Name(), "headless");
}

TEST_F(DialogSelect, ChoosingTheGameFileKeepsTheNameWhole) {
    const kwtest::TempFolder dir("kw-choose-");
    const std::string script = dir.Path("answers");
    const std::string transcript = dir.Path("transcript");
    {
        FILE* f = std::fopen(script.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // One answer to a line: the first choice gets the path, the second meets "!cancel" and
        // returns null. The two escaped bytes are one accented letter in UTF-8, which shows that
        // names pass through byte for byte.
        std::fputs("/home/u/Spi\xc3\xa9le/data.win\n!cancel\n", f);
        // Closed before the scripted dialogs are created, so that the text is on disk when they
        // read it.
        std::fclose(f);
    }
    Dialogs_Set(Dialogs_CreateScripted(script, transcript));
    const char* name = Dialog_ChooseGameFile();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "/home/u/Spi\xc3\xa9le/data.win");  // no byte of the name is dropped
    EXPECT_EQ(Dialog_ChooseGameFile(), nullptr);
    FILE* f = std::fopen(transcript.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof(line), f), nullptr);
    std::fclose(f);
    // The fields of a transcript line are parted by tabs, with the filter and then the answer
    // last. fgets keeps the line end, so it is part of the comparison.
    EXPECT_STREQ(line, "open\t\t\tAll Files (*.*)|*.*\t/home/u/Spi\xc3\xa9le/data.win\n");
}

TEST_F(DialogSelect, HeadlessRunsChooseNoGameFile) {
    g_RunHeadless = true;
    EXPECT_EQ(Dialog_ChooseGameFile(), nullptr);
}

// Neither the script variable nor g_RunHeadless is set here, so the scripted name can only come
// from the object handed over.
TEST_F(DialogSelect, SetReplacesTheChoice) {
    Dialogs_Set(Dialogs_CreateScripted("", ""));
    EXPECT_STREQ(Dialogs_Get()->Name(), "scripted");
}

}  // namespace KW_LOCAL
}  // namespace
