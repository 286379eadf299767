// Real window input on a private X server: keys and clicks sent with xdotool reach the frame
// tables through the window procedure, and a recorded run plays back step for step.
#include "InputSupport.h"

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "PrivateDisplay.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

class InputUnderXvfb : public InputTest {
protected:
    static void SetUpTestSuite() {
        s_Display = new PrivateDisplay();
        if (!s_Display->Ok()) return;
        WindowCreateOptions options;
        options.opengl = false;
        options.showCursor = true;
        options.caption = "Input test";
        s_Created = Window_Create(200, 150, options);
    }

    static void TearDownTestSuite() {
        Window_Destroy();
        OSWindow_QuitVideo();
        delete s_Display;
        s_Display = nullptr;
    }

    void SetUp() override {
        if (!s_Created) GTEST_SKIP() << "no X server for the input tests (Xvfb missing?)";
        InputTest::SetUp();
        g_InputHooks.getCursorPos = nullptr;
        Window_ClearQuit();
        Window_BringToFront();
        // Once the window has the focus, take whatever the focus change produced (the X server
        // has sent all of it by the end of a round trip). A window not mapped yet cannot take
        // the focus: it is asked again until it has it.
        ASSERT_TRUE(kwtest::WaitFor(OSWindow_HasFocus, [] {
            OSWindow_WaitEvents(10);
            Window_ProcessMessages();
            Window_BringToFront();
        }));
        ASSERT_TRUE(SyncWithXServer(OSWindow_GetSDLWindow()));
        Window_ProcessMessages();
        ASSERT_TRUE(MovePointer(50, 30));
        Pump([] { return g_InputIncoming.pointerX == 50 && g_InputIncoming.pointerY == 30; });
    }

    void TearDown() override {
        if (!s_Created) return;
        InputTest::TearDown();
    }

    static bool MovePointer(int32_t x, int32_t y) {
        return s_Display->Xdotool({"mousemove", std::to_string(Window_GetX() + x), std::to_string(Window_GetY() + y)});
    }

    // Processes window messages until `done` holds (or the hang deadline passed).
    static bool Pump(const std::function<bool()>& done) {
        return kwtest::WaitFor(done, [] {
            OSWindow_WaitEvents(20);
            Window_ProcessMessages();
        });
    }

    // One step: the frame tables, and one line of what the game would see.
    std::string Step() {
        IO_StartFrame();
        int32_t x = 0, y = 0;
        IO_GetDevicePointer(0, &x, &y);
        std::string line = "A down " + std::to_string(IO_KeyDown('A')) + " pressed " +
                           std::to_string(IO_KeyPressed('A')) + " released " + std::to_string(IO_KeyReleased('A')) +
                           "; left down " + std::to_string(IO_MouseButtonDown(1, 0)) + " pressed " +
                           std::to_string(IO_MouseButtonPressed(1, 0)) + " released " +
                           std::to_string(IO_MouseButtonReleased(1, 0)) + "; mouse " + std::to_string(x) + "," +
                           std::to_string(y) + "; text " + IO_GetKeyboardString() + "\n";
        return line;
    }

    // The scripted session: a key held over a step, a click, a move and typed text.
    std::string Session() {
        std::string log = Step();
        EXPECT_TRUE(s_Display->Xdotool({"keydown", "a"}));
        EXPECT_TRUE(Pump([] { return g_InputIncoming.keyDown['A'] == 1; }));
        log += Step();
        EXPECT_EQ(IO_KeyDown('A'), 1);
        EXPECT_EQ(IO_KeyPressed('A'), 1);
        log += Step();
        EXPECT_TRUE(s_Display->Xdotool({"keyup", "a"}));
        EXPECT_TRUE(Pump([] { return g_InputIncoming.keyReleased['A'] == 1; }));
        log += Step();
        EXPECT_EQ(IO_KeyReleased('A'), 1);
        EXPECT_EQ(IO_KeyDown('A'), 0);
        EXPECT_TRUE(s_Display->Xdotool({"click", "1"}));
        EXPECT_TRUE(Pump([] { return g_InputIncoming.mouseReleased[0] == 1; }));
        log += Step();
        EXPECT_EQ(IO_MouseButtonReleased(1, 0), 1);
        EXPECT_TRUE(MovePointer(70, 40));
        EXPECT_TRUE(Pump([] { return g_InputIncoming.pointerX == 70; }));
        EXPECT_TRUE(s_Display->Xdotool({"type", "--delay", "20", "ok"}));
        EXPECT_TRUE(Pump([] { return g_TypedTextLength >= 3; }));
        log += Step();
        return log;
    }

    static PrivateDisplay* s_Display;
    static bool s_Created;
    kwtest::TempFolder m_Dir{"kw-input-xvfb-"};
};

PrivateDisplay* InputUnderXvfb::s_Display = nullptr;
bool InputUnderXvfb::s_Created = false;

TEST_F(InputUnderXvfb, KeysAndClicksReachTheFrameTables) {
    IO_Init();
    std::string log = Session();
    EXPECT_NE(log.find("mouse 70,40; text aok\n"), std::string::npos) << log;
}

TEST_F(InputUnderXvfb, PlaybackReproducesTheRecordedSteps) {
    std::string file = m_Dir.Path("r.bin");
    IO_SetRecordOptions(file.c_str(), true, false);
    IO_Init();
    std::string recorded = Session();
    IO_Shutdown();

    IO_SetRecordOptions(file.c_str(), false, true);
    IO_Init();
    ASSERT_TRUE(IO_IsPlayingBack());
    // The pointer now rests elsewhere; playback does not look at it.
    ASSERT_TRUE(MovePointer(10, 10));
    ASSERT_TRUE(SyncWithXServer(OSWindow_GetSDLWindow()));
    Window_ProcessMessages();
    std::string played;
    for (int i = 0; i < 6; ++i) played += Step();
    EXPECT_EQ(played, recorded);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

TEST_F(InputUnderXvfb, WindowManagerCloseEndsTheLoopLikeTheWindowsOwnClose) {
    ASSERT_TRUE(SendWindowManagerClose(OSWindow_GetSDLWindow()));
    EXPECT_TRUE(Pump([] { return Window_QuitReceived(); }));
    EXPECT_FALSE(Window_ProcessMessages());
    EXPECT_TRUE(OSWindow_Exists());  // it stays for the game-end events until shutdown
    Window_ClearQuit();
}

}  // namespace KW_LOCAL
}  // namespace
