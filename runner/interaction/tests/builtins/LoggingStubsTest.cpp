// The names that only log, and the splash settings that are only stored.
#include "BuiltinFixture.h"

#include "interaction/SplashSettings.h"

namespace interaction_test {
namespace {
namespace KW_LOCAL {

// Calls built-ins by their registered names through the shared fixture and checks what they leave
// behind. The first test runs a table of calls and compares the log, the answer and the state of a
// held key after each one. The second writes splash settings through the built-ins and reads them
// back from the global g_SplashSettings. Log, key state and settings outlive a call, so the tests
// reset them around their steps.
class LoggingStubs : public BuiltinTest {};

TEST_F(LoggingStubs, EachLogsItsLineAndAnswersItsFixedValue) {
    enum Answer { None, Zero, One, Empty };
    struct Case {
        const char* name;
        const char* line;
        Answer answer;
        bool clearsInput;
    };
    const Case cases[] = {
        {"show_info", "show_info(str) not supported\n", None, true},
        {"load_info", "load_info(str) not supported\n", Zero, false},
        {"show_message_ext", "show_message_ext(str,but1,but2,but3) not impleneted\n", One, true},
        {"message_background", "message_background(back) not impleneted\n", None, false},
        {"message_button", "message_button(spr) not impleneted\n", None, false},
        {"message_text_font", "message_text_font(name,size,color,style) not impleneted\n", None, false},
        {"message_button_font", "message_button_font(name,size,color,style) not impleneted\n", None, false},
        {"message_input_font", "message_input_font(name,size,color,style) not impleneted\n", None, false},
        {"message_alpha", "message_alpha(alpha) not impleneted\n", None, false},
        {"message_mouse_color", "message_mouse_color(col) not impleneted\n", None, false},
        {"message_input_color", "message_input_color(col) not impleneted\n", None, false},
        {"message_position", "message_position(x,y) not impleneted\n", None, false},
        {"message_size", "message_size(w,h)not impleneted\n", None, false},
        {"message_caption", "message_caption(show,str) not impleneted\n", None, false},
        {"show_menu", "show_menu(str,default) not implemented.\n", Zero, true},
        {"show_menu_pos", "show_menu_pos(X,Y,str,default) not implemented.\n", Zero, true},
        {"get_color", "get_color(def) is not implemented\n", Zero, true},
        {"get_directory", "get_directory(dname) not implemented.\n", Empty, true},
        {"get_directory_alt", "get_directory_alt(capt,root) not implemented.\n", Empty, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is compared whole below, so text left by the case before would make this one
        // fail.
        guard_.ClearText();
        // K has to be down and carried into a frame before the call, or the check on clearsInput
        // would have nothing to see cleared.
        IO_OnKeyDown('K', false);
        IO_StartFrame();
        // One number goes to every name, whatever parameters its log line lists, so the answers do
        // not hang on well-formed arguments.
        const Value v = Call(c.name, {Value(1.0)});
        EXPECT_EQ(MainLog(), c.line);
        switch (c.answer) {
            // No answer means the result value was not touched, which differs from an answer of 0.
            case None: EXPECT_TRUE(v.LeftAsGiven()); break;
            case Zero: EXPECT_EQ(v.Real(), 0); break;
            case One: EXPECT_EQ(v.Real(), 1); break;
            case Empty: EXPECT_EQ(v.Text(), ""); break;
        }
        // Comparing two truths checks both directions: a name that should clear the input must,
        // and one that should not must leave K down.
        EXPECT_EQ(IO_KeyDown('K') == 0, c.clearsInput);
        // Cases that leave K down would otherwise hand it on to the next case.
        ClearInput();
    }
}

TEST_F(LoggingStubs, SplashAndShowSettingsKeepTheirLastValues) {
    g_SplashSettings = SplashSettings{};
    Call("splash_set_caption", {Value("Loading")});
    // Numbers become flags around a half: 0.4 is stored as false and 0.6 below as true.
    Call("splash_set_border", {Value(0.4)});
    Call("splash_set_top", {Value(0.6)});
    // Sizes lose their fraction, so 320.7 is kept as 320, while the scale of 1.5 keeps its own.
    Call("splash_set_size", {Value(320.7), Value(200.0)});
    Call("splash_set_scale", {Value(1.5)});
    EXPECT_TRUE(g_SplashSettings.hasCaption);
    EXPECT_EQ(g_SplashSettings.caption, "Loading");
    EXPECT_FALSE(g_SplashSettings.border);
    EXPECT_TRUE(g_SplashSettings.top);
    EXPECT_EQ(g_SplashSettings.width, 320);
    EXPECT_EQ(g_SplashSettings.height, 200);
    EXPECT_EQ(g_SplashSettings.scale, 1.5);
    // Without a text there is no caption; show_text takes its colour, and the main flag is the
    // opposite of full screen.
    Call("splash_set_caption");
    EXPECT_FALSE(g_SplashSettings.hasCaption);
    // The second argument is the full screen flag and the third the colour, so 1 and 255 give full
    // screen, main off and colour 255.
    Call("show_text", {Value("a.txt"), Value(1.0), Value(255.0), Value(0.0)});
    EXPECT_TRUE(g_SplashSettings.fullscreen);
    EXPECT_FALSE(g_SplashSettings.main);
    EXPECT_EQ(g_SplashSettings.colour, 255);
    Call("show_video", {Value("a.avi"), Value(0.0), Value(0.0)});
    EXPECT_FALSE(g_SplashSettings.fullscreen);
    EXPECT_TRUE(g_SplashSettings.main);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace interaction_test
