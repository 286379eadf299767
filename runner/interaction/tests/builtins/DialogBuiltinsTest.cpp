// The blocking dialogs of scripts: their texts and titles, their answers, the input they clear,
// and the file names they pick and allow.
#include "BuiltinFixture.h"

#include "core/DebuggerLink.h"
#include "storage/LoadSave.h"
#include "core/tests/support/BuiltinCall.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Calls the dialog functions of scripts and checks the values they return, the lines the scripted
// answerer writes to the transcript, and the state they leave behind. A test gives its answers
// first, makes its calls in the same order and reads the transcript afterwards, because another
// Answer call replaces the script and the answerer. Input state, the window queue, the two
// whitelists and the debugger hooks are globals, so setup and teardown reset them between tests.
// The two input helpers work as a pair: one loads input before a dialog opens, the other looks for
// leftovers after it closes.
class DialogBuiltins : public BuiltinTest {
protected:
    // The whitelists and debugger hooks outlive the test object. Without this reset, a name
    // allowed in one test would still be allowed in the next, and the counting hooks would stay
    // installed.
    void TearDown() override {
        LoadSave_ClearWhitelists();
        g_DebuggerHooks = DebuggerLinkHooks{};
        BuiltinTest::TearDown();
    }

    // A key and a button held and pressed, and a key release waiting in the window queue as if
    // it arrived while a dialog was open.
    static void PressKeysAndButtons() {
        IO_OnKeyDown(13, false);
        IO_OnKeyDown('S', false);
        IO_OnMouseDown(1, 5, 5);
        IO_StartFrame();
        WindowMessage up;
        up.kind = WindowMessageKind::KeyUp;
        up.vk = 'S';
        // Posted after IO_StartFrame, so the release stays in the queue rather than in the input
        // tables. A dialog that cleared only the tables would leave it to surface in the next
        // step.
        OSWindow_PostMessage(up);
    }
    // Nothing is held, pressed or released, now or in the next step.
    void ExpectInputCleared(const char* after) {
        // The first pass reads the tables as the dialog left them. Its last two calls then move
        // any message still queued into a new step, where the second pass would see the waiting
        // release of 'S'.
        for (int step = 0; step < 2; ++step) {
            SCOPED_TRACE(std::string(after) + (step == 0 ? ", same step" : ", next step"));
            EXPECT_EQ(Call("keyboard_check", {Value(1.0)}).Real(), 0);
            EXPECT_EQ(Call("keyboard_check_pressed", {Value(13.0)}).Real(), 0);
            EXPECT_EQ(Call("keyboard_check_released", {Value(1.0)}).Real(), 0);
            EXPECT_EQ(Call("mouse_check_button", {Value(-1.0)}).Real(), 0);
            EXPECT_EQ(Call("mouse_check_button_pressed", {Value(1.0)}).Real(), 0);
            Window_ProcessMessages();
            IO_StartFrame();
        }
    }
};

TEST_F(DialogBuiltins, MessagesShowTheValueTextWithHashLineBreaksUnderTheCaption) {
    Answer({"ok", "ok", "ok", "ok", "ok"});
    Call("show_message", {Value(12.0)});
    Call("show_message", {Value("a#b")});
    // The script text here is a\#b: the backslash keeps the hash as a plain character, so the
    // transcript shows a#b, while the unescaped a#b above gets a line break.
    Call("show_message", {Value("a\\#b")});
    Call("show_message", {Value(2.5)});
    // The caption is read when a dialog opens, so the four earlier messages keep the default title
    // and only the fifth carries the new one.
    Window_SetCaption("Sky Editor");
    Call("show_message", {Value("SKY EDITOR:#Do you want to save?")});
    const std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 5u);
    // Transcript fields are separated by tabs: kind, title, text, default, answer. A message has
    // no default, hence the empty fourth field, and a line break in the text is written as a
    // backslash and an r.
    EXPECT_EQ(lines[0], "message\tMade with Kilnworks\t12\t\tok");
    EXPECT_EQ(lines[1], "message\tMade with Kilnworks\ta\\rb\t\tok");
    EXPECT_EQ(lines[2], "message\tMade with Kilnworks\ta#b\t\tok");
    EXPECT_EQ(lines[3], "message\tMade with Kilnworks\t2.50\t\tok");
    EXPECT_EQ(lines[4], "message\tSky Editor\tSKY EDITOR:\\rDo you want to save?\t\tok");
}

TEST_F(DialogBuiltins, QuestionsAnswerOneForYesAndLogTheButton) {
    Answer({"yes", "no"});
    EXPECT_EQ(Call("show_question", {Value("save?")}).Real(), 1);
    EXPECT_EQ(Call("show_question", {Value("really?")}).Real(), 0);
    // Searching for both lines as one string also checks their order and that nothing was logged
    // between them.
    EXPECT_NE(MainLog().find("Finished dialog - IDOK\nFinished dialog - IDCANCEL\n"), std::string::npos) << MainLog();
}

TEST_F(DialogBuiltins, EveryBlockingDialogClearsTheInputWhenItCloses) {
    struct Dialog {
        const char* name;
        std::vector<Value> args;
    };
    const std::vector<Dialog> dialogs = {
        {"show_message", {Value("m")}},
        {"show_question", {Value("q")}},
        {"get_string", {Value("p"), Value("d")}},
        {"get_integer", {Value("p"), Value(1.0)}},
        {"get_save_filename_ext", {Value("All|*.*"), Value(""), Value(""), Value("")}},
        {"get_open_filename", {Value("All|*.*"), Value("")}},
    };
    for (bool headless : {false, true}) {
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(std::string(d.name) + (headless ? " headless" : " scripted"));
            if (headless)
                Dialogs_Set(Dialogs_CreateHeadless());
            else
                Answer({"!cancel"});
            PressKeysAndButtons();
            // The arguments sit in a vector, which cannot be passed to Call's initializer_list, so
            // the function is found by name and called by index. argv has room for four pointers,
            // the longest list above; a dialog with more arguments needs a larger array.
            int id = -1;
            ASSERT_TRUE(Code_Function_Find(d.name, &id));
            DynValue* argv[4];
            for (size_t i = 0; i < d.args.size(); ++i) argv[i] = const_cast<Value*>(&d.args[i]);
            Value result;
            kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(d.args.size()), id, argv);
            ExpectInputCleared(d.name);
        }
    }
}

TEST_F(DialogBuiltins, EnteredNumbersAreTheDecimalPrefixOfTheText) {
    struct Case {
        const char* entered;
        double number;
    };
    // Reading stops at the first character that cannot continue a decimal number: " -1.5e2x" skips
    // the space, takes -1.5e2 and drops the x, giving -150. "0x10" stops at the x and gives 0, and
    // "1e" has no exponent digits, so it gives 1. The last case does not fit in 32 bits and must
    // still come back exact.
    const Case cases[] = {{"2.5", 2.5}, {" -1.5e2x", -150}, {"0x10", 0}, {"abc", 0}, {"", 0},
                          {"1e", 1},    {".5", 0.5},        {"+7.", 7},  {"-.5e-1", -0.05}, {"12345678901", 12345678901.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered);
        Answer({c.entered[0] == 0 ? "!!" : c.entered});
        // This second Answer rewrites the script before the dialog opens, so "!!" is never used;
        // the dialog then takes its own default, the empty text passed below.
        if (c.entered[0] == 0) Answer({"!default"});
        const Value v = Call("get_integer", {Value("n"), Value("")});
        EXPECT_EQ(v.Real(), c.number);
    }
    // Cancelling gives undefined rather than the default of 3, so a script can tell it from an
    // entered number.
    Answer({"!cancel"});
    EXPECT_TRUE(Call("get_integer", {Value("n"), Value(3.0)}).IsUndefined());
}

TEST_F(DialogBuiltins, EnteredTextComesBackWholeAndThePromptStaysAsGiven) {
    // 4096 characters of four bytes each.
    std::string long4;
    for (int i = 0; i < 4096; ++i) long4 += "\xF0\x9F\x8C\x85";
    // The first answer is 16384 bytes on one script line. Answers are written one to a line, so
    // none may contain a newline.
    Answer({long4, "!default", "!cancel"});
    EXPECT_EQ(Call("get_string", {Value("sky#name"), Value("")}).Text(), long4);
    EXPECT_EQ(Call("get_string", {Value("prompt"), Value("a#b")}).Text(), "a\rb");
    const Value cancelled = Call("get_string", {Value("prompt"), Value("x")});
    // Unlike get_integer, a cancelled get_string still returns a string, so the kind is checked as
    // well as the text.
    EXPECT_EQ(cancelled.Kind(), VALUE_STRING);
    EXPECT_EQ(cancelled.Text(), "");
    const std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 3u);
    // The prompt keeps its "#"; a real default is its text form with "#" breaks.
    EXPECT_EQ(lines[0], "input\tMade with Kilnworks\tsky#name\t\t" + long4);
    EXPECT_EQ(lines[1], "input\tMade with Kilnworks\tprompt\ta\\rb\ta\\rb");
}

TEST_F(DialogBuiltins, SaveDialogNamesAreAllowedForWritingOpenOnesForReading) {
    const std::string filter = "sky editor file(.welk)|*.welk";
    // The first answer has no extension, and the save dialog adds .welk from the filter; the
    // second already has it and comes back unchanged. Both whitelists are checked for each name,
    // so an entry in the wrong one is noticed.
    Answer({dir_ + "/sky", dir_ + "/old.welk", "!cancel", "!cancel"});
    const Value saved = Call("get_save_filename_ext", {Value(filter), Value(""), Value(dir_), Value("Save")});
    EXPECT_EQ(saved.Text(), dir_ + "/sky.welk");
    EXPECT_TRUE(LoadSave_IsWhitelisted(&g_SaveWhitelist, (dir_ + "/sky.welk").c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelisted(&g_BundleWhitelist, (dir_ + "/sky.welk").c_str()));
    const Value opened = Call("get_open_filename_ext", {Value(filter), Value(""), Value(dir_), Value("Open")});
    EXPECT_EQ(opened.Text(), dir_ + "/old.welk");
    EXPECT_TRUE(LoadSave_IsWhitelisted(&g_BundleWhitelist, (dir_ + "/old.welk").c_str()));
    EXPECT_FALSE(LoadSave_IsWhitelisted(&g_SaveWhitelist, (dir_ + "/old.welk").c_str()));
    // Cancel: an empty string and no new entry.
    const WhitelistEntry* saveHead = g_SaveWhitelist.head;
    const WhitelistEntry* bundleHead = g_BundleWhitelist.head;
    EXPECT_EQ(Call("get_save_filename", {Value(filter), Value("")}).Text(), "");
    EXPECT_EQ(Call("get_open_filename", {Value(filter), Value("")}).Text(), "");
    EXPECT_EQ(g_SaveWhitelist.head, saveHead);
    EXPECT_EQ(g_BundleWhitelist.head, bundleHead);
    const std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "save\tSave\t\t" + filter + "\t" + dir_ + "/sky.welk");
}

// A default name of 300 bytes is offered cut to its first 259; a longer chosen name comes back
// whole.
TEST_F(DialogBuiltins, LongDefaultNamesAreOfferedCutChosenNamesComeBackWhole) {
    const std::string folder = dir_ + "/" + std::string(120, 'f') + "/" + std::string(120, 'g');
    const std::string chosen = folder + "/" + std::string(100, 'n') + ".welk";
    // The letter changes exactly at byte 259, so a cut one byte too late would show an e and one
    // too early would lack a d.
    const std::string offered = std::string(259, 'd') + std::string(41, 'e');
    Answer({chosen, chosen});
    EXPECT_EQ(Call("get_save_filename", {Value("Sky|*.welk"), Value(offered)}).Text(), chosen);
    EXPECT_EQ(Call("get_open_filename", {Value("Sky|*.welk"), Value(offered)}).Text(), chosen);
    EXPECT_TRUE(LoadSave_IsWhitelisted(&g_SaveWhitelist, chosen.c_str()));
    const std::vector<std::string> lines = TranscriptLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "save\t\t" + std::string(259, 'd') + "\tSky|*.welk\t" + chosen);
    EXPECT_EQ(lines[1], "open\t\t" + std::string(259, 'd') + "\tSky|*.welk\t" + chosen);
}

// The second argument decides whether the report is fatal. The capturing reporter only records it
// here, so the test goes on after the fatal one and can inspect both.
TEST_F(DialogBuiltins, ShowErrorReportsFatalOnlyWhenAsked) {
    Call("show_error", {Value("bad thing"), Value(0.0)});
    Call("show_error", {Value("worse thing"), Value(1.0)});
    ASSERT_EQ(Reports().size(), 2u);
    EXPECT_EQ(Reports()[0].message, "bad thing");
    EXPECT_FALSE(Reports()[0].fatal);
    EXPECT_EQ(Reports()[1].message, "worse thing");
    EXPECT_TRUE(Reports()[1].fatal);
}

// The hooks are lambdas without captures, so they count in globals, which the test sets to zero
// before use.
int g_Started = 0;
int g_Stopped = 0;

TEST_F(DialogBuiltins, TextDialogsKeepAConnectedDebuggerServicedFileDialogsDoNot) {
    g_Started = g_Stopped = 0;
    g_DebuggerHooks.isConnected = [] { return true; };
    g_DebuggerHooks.startThread = [] { ++g_Started; };
    g_DebuggerHooks.stopThread = [] { ++g_Stopped; };
    Answer({"ok", "yes", "x", "1", "!cancel"});
    Call("show_message", {Value("m")});
    Call("show_question", {Value("q")});
    Call("get_string", {Value("p"), Value("")});
    Call("get_integer", {Value("p"), Value("")});
    // Four text dialogs give one start and one stop each. The save dialog that follows must leave
    // the start count at 4.
    EXPECT_EQ(g_Started, 4);
    EXPECT_EQ(g_Stopped, 4);
    Call("get_save_filename", {Value("All|*.*"), Value("")});
    EXPECT_EQ(g_Started, 4);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
