// The keyboard and mouse built-ins handled by the input module, called through the registry.
#include "InputSupport.h"

#include "core/Builtins.h"
#include "platform/window/OSWindow.h"
#include "core/tests/support/BuiltinCall.h"

namespace {
namespace KW_LOCAL {

// Calls the keyboard and mouse built-ins by name through the function registry and checks their
// answers against input fed in by handlers or window messages. SetUp registers the handlers,
// resets the window state and empties the message queue. Call then looks a name up, passes its
// arguments as reals and hands back the real result. Input reaches the frame tables in steps:
// synthesised keys pass through Window_ProcessMessages, and IO_StartFrame then makes the new state
// readable.
class InputBuiltinsTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // The registry outlives the fixture object, so the handlers are added once per process and
        // not again for each test.
        static bool registered = false;
        if (!registered) {
            struct Entry {
                const char* name;
                BuiltinHandler handler;
                int argc;
            };
            const Entry entries[] = {
                {"keyboard_get_numlock", F_KeyboardGetNumlock, 0},
                {"keyboard_set_numlock", F_KeyboardSetNumlock, 1},
                {"keyboard_key_press", F_KeyboardKeyPress, 1},
                {"keyboard_key_release", F_KeyboardKeyRelease, 1},
                {"keyboard_check_direct", F_KeyboardCheckDirect, 1},
                {"mouse_check_button", F_MouseCheckButton, 1},
                {"mouse_check_button_pressed", F_MouseCheckButtonPressed, 1},
                {"mouse_check_button_released", F_MouseCheckButtonReleased, 1},
                {"keyboard_wait", F_KeyboardWait, 0},
                {"mouse_wait", F_MouseWait, 0},
            };
            for (const Entry& e : entries) Function_Add(e.name, e.handler, e.argc, 0);
            registered = true;
        }
        Window_ResetState();
        WindowMessage m;
        // Drops messages left by an earlier test, which the waits would otherwise return as their
        // own.
        while (OSWindow_PollMessage(&m)) {
        }
    }

    static double Call(const char* name, std::initializer_list<double> arguments = {}) {
        int id = -1;
        EXPECT_TRUE(Code_Function_Find(name, &id)) << name;
        // Both arrays hold four entries, the most that a call may pass. args points into values,
        // so values must live until the built-in returns.
        DynValue values[4];
        DynValue* args[4];
        int n = 0;
        for (double a : arguments) {
            values[n] = DynValue_Real(a);
            args[n] = &values[n];
            ++n;
        }
        DynValue result = DynValue_Undefined();
        kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, n, id, args);
        // A result that is not a real becomes -999, which cannot be mistaken for the 0, 1 or key
        // code that the tests expect.
        double answer = result.Kind() == VALUE_REAL ? result.real : -999;
        DynValue_Free(&result);
        return answer;
    }
};

TEST_F(InputBuiltinsTest, MouseChecksReadTheFrameTables) {
    IO_OnMouseDown(3, 0, 0);
    IO_StartFrame();
    EXPECT_EQ(Call("mouse_check_button", {3}), 1);
    // 0 asks whether no button is down and -1 whether any is. With button 3 held they give 0 and
    // 1; after the release 0 gives 1.
    EXPECT_EQ(Call("mouse_check_button", {0}), 0);
    EXPECT_EQ(Call("mouse_check_button", {-1}), 1);
    EXPECT_EQ(Call("mouse_check_button_pressed", {3}), 1);
    IO_OnMouseUp(3, 0, 0);
    IO_StartFrame();
    EXPECT_EQ(Call("mouse_check_button_released", {2.6}), 1);  // rounded to 3
    EXPECT_EQ(Call("mouse_check_button", {0}), 1);
}

TEST_F(InputBuiltinsTest, SynthesisedKeysArriveThroughTheWindow) {
    Call("keyboard_key_press", {64.7});  // rounded to 65
    // The press waits in the window's queue until this hands it to the input module, so both this
    // and IO_StartFrame must run before the key can be read.
    Window_ProcessMessages();
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('A'), 1);
    Call("keyboard_key_release", {65});
    Call("keyboard_key_press", {300});  // outside the key codes: nothing
    Window_ProcessMessages();
    IO_StartFrame();
    EXPECT_EQ(IO_KeyReleased('A'), 1);
    EXPECT_EQ(OSWindow_PendingMessages(), 0u);
}

TEST_F(InputBuiltinsTest, WaitsAnswerWhatArrivesAndEndWithoutAWindow) {
    Call("keyboard_key_press", {'Q'});
    // The wait takes messages from the queue itself, so no processing or frame start is needed in
    // between. The first call consumes Q; the second finds nothing and must return 0 instead of
    // blocking.
    EXPECT_EQ(Call("keyboard_wait"), 'Q');
    EXPECT_EQ(Call("keyboard_wait"), 0);  // no window: nothing can arrive
    WindowMessage click;
    click.kind = WindowMessageKind::ButtonDown;
    click.button = 2;
    OSWindow_PostMessage(click);
    EXPECT_EQ(Call("mouse_wait"), 2);
    // Q was pressed above and never released, yet the direct check gives 0, so it does not answer
    // from the synthesised key.
    EXPECT_EQ(Call("keyboard_check_direct", {'Q'}), 0);
}

}  // namespace KW_LOCAL
}  // namespace
