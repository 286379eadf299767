// The asynchronous dialogs on a started game: one form on screen at a time, the answers as the
// dialog event's map a frame later, and the forms of an ended game closed.
#include <fstream>
#include <map>

#include "BuiltinFixture.h"
#include "core/tests/support/TempFolder.h"
#include "interaction/AsyncDialogs.h"
#include "GameFixture.h"
#include "net/tests/AsyncGameFixture.h"
#include "platform/dialogs/ModelessAnswers.h"
#include "core/tests/support/BuiltinCall.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

using Lines = std::vector<std::string>;

// Modeless forms the test answers by hand; modal text entry answers "modal text".
class HeldDialogs final : public IDialogs {
public:
    // Forms stay in the list after closing, so an index keeps naming the same form for the whole
    // test; only closed changes.
    struct Form {
        ModelessRequest request;
        int32_t handle;
        bool closed = false;
    };
    const char* Name() const override { return "held"; }
    void ShowMessage(const std::string&, const std::string&) override {}
    bool AskQuestion(const std::string&, const std::string&) override { return true; }
    bool GetString(const std::string&, const std::string&, const std::string&, std::string* result) override {
        *result = "modal text";
        return true;
    }
    bool OpenFile(const FileDialogRequest&, std::string*) override { return false; }
    bool SaveFile(const FileDialogRequest&, std::string*) override { return false; }
    ErrorFormChoice ShowErrorForm(const std::string&, bool) override { return ErrorFormChoice::Ignore; }
    int32_t OpenModeless(const ModelessRequest& request) override {
        // The handle comes from the answers store, which later matches an answer to its form by
        // that number.
        forms.push_back({request, answers.Open()});
        return forms.back().handle;
    }
    bool TakeModelessAnswer(int32_t handle, ModelessAnswer* answer) override { return answers.Take(handle, answer); }
    // Forgets any answer still held for the form, then marks it closed so that a test can see it
    // happened.
    void CloseModeless(int32_t handle) override {
        answers.Forget(handle);
        for (Form& f : forms)
            if (f.handle == handle) f.closed = true;
    }
    void PumpModeless() override { ++pumps; }
    // The form index counts in order of opening; at() throws if the test answers a form that never
    // opened.
    void Answer(size_t form, bool ok, const std::string& text = "") { answers.Answer(forms.at(form).handle, {ok, text, ""}); }

    std::vector<Form> forms;
    ModelessAnswers answers;
    int pumps = 0;
};

// Events of number 63, the dialog event, are recorded as text lines that the tests compare.
class AsyncDialogs : public async_test::AsyncGameTest {
protected:
    void SetUp() override {
        AsyncGameTest::SetUp();
        Variable_BuiltIn_Init();
        // Set before the game starts, so the dialog functions can be found by name.
        g_GameDataHooks.registerBuiltins = RegisterFamilies;
        StartWithEvents({63});
    }
    void TearDown() override {
        // Requests are freed while the dialogs object they opened their forms through is still
        // installed.
        AsyncRequest_FreeAll();
        Dialogs_Set(nullptr);
        AsyncGameTest::TearDown();
        Variable_BuiltIn_FreeAll();
    }
    // Ownership passes to Dialogs_Set, so the returned pointer is good only until the dialogs are
    // set again, at the latest in TearDown.
    HeldDialogs* Hold() {
        auto dialogs = std::make_unique<HeldDialogs>();
        HeldDialogs* held = dialogs.get();
        Dialogs_Set(std::move(dialogs));
        return held;
    }
    // The scripted answerer with these answers and a transcript.
    void Answer(std::initializer_list<std::string> answers) {
        std::ofstream script(dir_.Path("answers.txt"), std::ios::binary);
        for (const std::string& a : answers) script << a << "\n";
        // Closing writes the answers out before the scripted dialogs are created on that file.
        script.close();
        Dialogs_Set(Dialogs_CreateScripted(dir_.Path("answers.txt"), dir_.Path("transcript.txt")));
    }
    Lines Transcript() const {
        Lines lines;
        std::istringstream in(ReadFile(dir_.Path("transcript.txt")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Dialog functions are called with no self or other instance.
    static Value Call(const char* name, std::initializer_list<Value> arguments = {}) {
        return CallBuiltin(name, arguments, nullptr, nullptr);
    }

    kwtest::TempFolder dir_{"async_dialogs_"};
};

TEST_F(AsyncDialogs, OneFormAtATimeTheNextOpeningOnTheFrameThatDeliversTheFirst) {
    HeldDialogs* held = Hold();
    const double first = Call("show_message_async", {Value("first")}).Real();
    const double second = Call("show_message_async", {Value("second")}).Real();
    // Requests are numbered one after another, even though the second has no form yet.
    EXPECT_EQ(second, first + 1);
    // The second request waits in the queue until the first is answered.
    ASSERT_EQ(held->forms.size(), 1u);
    EXPECT_EQ(held->forms[0].request.text, "first");
    held->Answer(0, true);
    // The form opened this frame: its answer waits for the next one.
    DoAStep();
    EXPECT_TRUE(TakeEvents().empty());
    size_t formsWhenDelivered = 0;
    // Records the number of forms at the moment the event runs; checking after the step could not
    // show which came first.
    onAsync_ = [&](int32_t) { formsWhenDelivered = held->forms.size(); };
    DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"63 id=" + std::to_string(static_cast<int>(first)) + " status=1"}));
    EXPECT_EQ(formsWhenDelivered, 2u) << "the second form opens before the first one's event runs";
    EXPECT_EQ(held->forms[1].request.text, "second");
    held->Answer(1, true);
    // The second form opened during the previous step, so its answer is delivered in this one.
    DoAStep();
    EXPECT_EQ(TakeEvents(), (Lines{"63 id=" + std::to_string(static_cast<int>(second)) + " status=1"}));
    EXPECT_GT(held->pumps, 0);
    // A further step delivers nothing: each request gives exactly one event.
    DoAStep();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(AsyncDialogs, AnswersBecomeTheEventsMap) {
    struct Case {
        const char* call;
        std::vector<Value> args;
        const char* answer;
        std::string map;  // without the id
    };
    // Text entry gives both the raw text and its leading number, so "12abc" has the value 12. The
    // login status follows the length of the name plus one: "ab" gives 3, "a#b" gives 4, and an
    // empty name or a cancel gives 0.
    const std::vector<Case> cases = {
        {"get_integer_async", {Value("n"), Value(0.0)}, "12abc", "result=\"12abc\" status=1 value=12"},
        {"get_string_async", {Value("n"), Value("d")}, "!cancel", "result=\"\" status=0 value=0"},
        {"get_string_async", {Value("n"), Value("2.5")}, "!default", "result=\"2.5\" status=1 value=2.5"},
        {"show_question_async", {Value("q")}, "no", "result=\"\" status=0 value=0"},
        {"show_question_async", {Value("q")}, "yes", "result=\"1\" status=1 value=1"},
        {"show_message_async", {Value("m")}, "ok", "status=1"},
        {"get_login_async", {Value(""), Value("")}, "\tsecret", "password=\"secret\" status=0 username=\"\""},
        {"get_login_async", {Value(""), Value("")}, "ab\tpw", "password=\"pw\" status=3 username=\"ab\""},
        {"get_login_async", {Value(""), Value("")}, "a#b\tp#w", "password=\"p#w\" status=4 username=\"a#b\""},
        {"get_login_async", {Value("me"), Value("pw")}, "!cancel", "password=\"\" status=0 username=\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.answer);
        // Each case gets fresh dialogs and a script holding only its own answer.
        Answer({c.answer});
        int fn = -1;
        ASSERT_TRUE(Code_Function_Find(c.call, &fn));
        // The second pointer is null for calls with one argument; the count passed below tells the
        // function how many there are.
        DynValue* argv[2] = {const_cast<Value*>(&c.args[0]), c.args.size() > 1 ? const_cast<Value*>(&c.args[1]) : nullptr};
        Value result;
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, static_cast<int>(c.args.size()), fn, argv);
        // The first step is the frame in which the form opened, and the second delivers the
        // answer.
        DoAStep();
        DoAStep();
        EXPECT_EQ(TakeEvents(), (Lines{"63 id=" + std::to_string(static_cast<int>(result.Real())) + " " + c.map}));
    }
}

TEST_F(AsyncDialogs, ALoginCancelReadsNothingPastItsOneByteBlock) {
    // The block of a cancelled login is its terminator alone; what memory follows is no password.
    uint8_t bytes[] = {0, 'X', 'Y', 0};
    // The request is built by hand and given straight to its result function, with no form and no
    // frame step.
    auto* request = new HTTP_REQ_CONTEXT(nullptr, 0, DialogResult_Login, nullptr, nullptr, false);
    request->data = bytes;
    // The size covers the terminator alone. Reading on for a password after the empty name would
    // find "XY".
    request->dataSize = 1;
    request->bytesUsed = 0;
    request->result = 0;
    int32_t map = -1;
    // The return value is the number of the event to run, and the map comes back through the
    // pointer.
    EXPECT_EQ(DialogResult_Login(request, nullptr, &map), 63);
    EXPECT_EQ(async_test::MapText(map), "id=" + std::to_string(request->id) + " password=\"\" status=0 username=\"\"");
    // The bytes live on the stack, so they are detached before the request is removed.
    request->data = nullptr;
    AsyncRequest_Remove(request);
}

TEST_F(AsyncDialogs, FormsShowTheCaptionAndMessageTextsTheWayTheModalOnesDo) {
    // The script is read in order, one answer for each form below.
    Answer({"yes", "x", "ok", "u"});
    Window_SetCaption("Sky Editor");
    // In a question the # becomes a line break, shown as \r in the transcript.
    Call("show_question_async", {Value("Save?#Now")});
    DoAStep();
    DoAStep();
    // The text entry form keeps the # as typed, and the number 12 becomes the default text "12".
    Call("get_string_async", {Value("name#1"), Value(12.0)});
    DoAStep();
    DoAStep();
    // A fraction is shown with two decimals, so 2.5 reads "2.50".
    Call("show_message_async", {Value(2.5)});
    DoAStep();
    DoAStep();
    // The login form has its own title instead of the window caption, and the transcript shows the
    // user name but not the password.
    Call("get_login_async", {Value("user"), Value("pw")});
    DoAStep();
    DoAStep();
    EXPECT_EQ(Transcript(), (Lines{"question-modeless\tSky Editor\tSave?\\rNow\t\tyes",
                                   "input-modeless\tSky Editor\tname#1\t12\tx",
                                   "message-modeless\tSky Editor\t2.50\t\tok",
                                   "login-modeless\tLogin\t\tuser\tu"}));
    EXPECT_NE(Log().find("Finished dialog - IDOK\n"), std::string::npos);
}

TEST_F(AsyncDialogs, AModalDialogWhileAFormIsOpenKeepsToItself) {
    // The question opens first and takes "no"; the modal entry then takes "typed".
    Answer({"no", "typed"});
    Call("show_question_async", {Value("q")});
    EXPECT_EQ(Call("get_string", {Value("p"), Value("d")}).Text(), "typed");
    DoAStep();
    DoAStep();
    // The modal answer neither replaced nor delayed the open form's: it still arrives on the
    // second step.
    EXPECT_EQ(TakeEvents(), (Lines{"63 id=0 result=\"\" status=0 value=0"}));
}

TEST_F(AsyncDialogs, QuestionsAndMessagesClearTheInputTextEntryDoesNot) {
    // The forms are never answered here; only what the call itself does to the keys matters.
    Hold();
    IO_Init();
    struct Case {
        const char* call;
        bool clears;
    };
    for (const Case c : {Case{"show_question_async", true}, Case{"show_message_async", true},
                         Case{"get_string_async", false}, Case{"get_login_async", false}}) {
        SCOPED_TRACE(c.call);
        IO_OnKeyDown('S', false);
        // The key press becomes part of the frame's state here, before the dialog function runs.
        IO_StartFrame();
        CallBuiltin(c.call, {Value("a"), Value("b")}, nullptr, nullptr);
        // The key must read as released only after the calls that clear the input.
        EXPECT_EQ(IO_KeyDown('S') == 0, c.clears);
        // Releases and clears the key so that the next case starts from the same state.
        IO_OnKeyUp('S');
        IO_Clear();
    }
    IO_Shutdown();
}

TEST_F(AsyncDialogs, AtTheGamesEndOpenFormsCloseAndWaitingRequestsGoWithoutEvents) {
    HeldDialogs* held = Hold();
    Call("show_message_async", {Value("open")});
    Call("show_question_async", {Value("waiting")});
    Call("get_string_async", {Value("waiting too"), Value("")});
    // Answered but not yet delivered: the end of the game must drop this answer too.
    held->Answer(0, true);
    Game_End();
    // The two waiting requests never opened a form, so only the first one has to be closed.
    ASSERT_EQ(held->forms.size(), 1u);
    EXPECT_TRUE(held->forms[0].closed);
    EXPECT_EQ(AsyncRequest_Head(), nullptr);
    // The queue is empty again: the next request opens its form at once.
    ASSERT_TRUE(Start());
    Call("show_message_async", {Value("new game")});
    // The held dialogs outlive the game, so the new form is the second in the same list.
    ASSERT_EQ(held->forms.size(), 2u);
    held->Answer(1, true);
    DoAStep();
    DoAStep();
    // The three dropped requests used the ids 0 to 2, and numbering goes on across the restart.
    // This is also the only event, so none of the dropped requests left one behind.
    EXPECT_EQ(TakeEvents(), (Lines{"63 id=3 status=1"}));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
