// The window procedure: window messages into the incoming tables and the window state.
#include "InputSupport.h"

#include "core/RuntimeError.h"
#include "game/MainLoop.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// Feeds hand-made window messages to Window_Proc and checks what they do to the input tables and
// the window state, then checks how window points map to room points. The static helpers build one
// message each; key, text and mouse messages end in the incoming tables and need IO_StartFrame
// before the accessors show them, while size, focus and exit requests change globals at once.
// Those globals outlive a test, so they are reset both before and after each one. WindowPortsTest
// further down adds a room and views through hooks.
class WindowProcTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        Window_ResetState();
        g_WindowHooks = WindowHooks();
        RoomChangeCode = -1;
        g_GameExitPathSet = false;
    }
    void TearDown() override {
        Window_ResetState();
        g_WindowHooks = WindowHooks();
        RoomChangeCode = -1;
        g_GameExitPathSet = false;
        InputTest::TearDown();
    }

    // A sideVk of 0 means the key has no separate left or right code.
    static WindowMessage Key(WindowMessageKind kind, int32_t vk, int32_t sideVk = 0, bool system = false,
                             uint8_t mods = 0) {
        WindowMessage m;
        m.kind = kind;
        m.vk = vk;
        m.sideVk = sideVk;
        m.system = system;
        m.mods = mods;
        return m;
    }
    static WindowMessage Text(const char* utf8) {
        WindowMessage m;
        m.kind = WindowMessageKind::Text;
        std::snprintf(m.text, sizeof(m.text), "%s", utf8);
        return m;
    }
    static WindowMessage Button(WindowMessageKind kind, int32_t button, int32_t x, int32_t y) {
        WindowMessage m;
        m.kind = kind;
        m.button = button;
        m.x = x;
        m.y = y;
        return m;
    }
    static WindowMessage Of(WindowMessageKind kind, int32_t x = 0, int32_t y = 0) {
        WindowMessage m;
        m.kind = kind;
        m.x = x;
        m.y = y;
        return m;
    }
};

// One message records two codes: the generic one (16, 17 or 18) and that of the side (160 to 165).
// The release has to clear both, or the key would stay down under one of them.
TEST_F(WindowProcTest, ModifiersRecordTheGenericAndTheSideCode) {
    struct Case {
        int32_t vk, side;
    } cases[] = {{16, 160}, {16, 161}, {17, 162}, {17, 163}, {18, 164}, {18, 165}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Window_Proc(Key(WindowMessageKind::KeyDown, c.vk, c.side));
        IO_StartFrame();
        EXPECT_EQ(IO_KeyPressed(c.vk), 1);
        EXPECT_EQ(IO_KeyPressed(c.side), 1);
        EXPECT_EQ(IO_KeyDown(c.side), 1);
        Window_Proc(Key(WindowMessageKind::KeyUp, c.vk, c.side));
        IO_StartFrame();
        EXPECT_EQ(IO_KeyReleased(c.vk), 1);
        EXPECT_EQ(IO_KeyReleased(c.side), 1);
        EXPECT_EQ(IO_KeyDown(c.vk), 0);
    }
}

// Without an exit path Alt+F4 is recorded like another key and requests nothing. With one, the
// request goes through RoomChangeCode as -100 and no quit message is raised.
TEST_F(WindowProcTest, AltF4EndsTheGameOnlyWithAnExitPath) {
    Window_Proc(Key(WindowMessageKind::KeyDown, 115, 0, true, kModAlt));
    EXPECT_EQ(RoomChangeCode, -1);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed(115), 1);  // an ordinary key
    g_GameExitPathSet = true;
    Window_Proc(Key(WindowMessageKind::KeyDown, 115, 0, true, kModAlt));
    EXPECT_EQ(RoomChangeCode, -100);
    EXPECT_FALSE(Window_QuitReceived());  // the window does not close by itself
}

// The key press itself is still recorded as 13; only the character that follows it is swallowed,
// which keeps the last character at 0. The toggle also sets the resize countdown to 1.
TEST_F(WindowProcTest, AltEnterTogglesFullScreenWhenAllowedAndTypesNothing) {
    Window_Proc(Key(WindowMessageKind::KeyDown, 13, 0, true, kModAlt));
    Window_Proc(Text("\r"));
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 1);
    IO_StartFrame();
    EXPECT_EQ(IO_GetLastChar(), 0);
    EXPECT_EQ(IO_KeyPressed(13), 1);

    // The option now refuses the toggle, so the full screen state from the first Alt+Enter stays
    // on.
    g_WindowHooks.altEnterOption = [] { return false; };
    Window_Proc(Key(WindowMessageKind::KeyDown, 13, 0, true, kModAlt));
    EXPECT_TRUE(Window_GetFullscreen());
    // Enter without Alt types its character.
    Window_Proc(Key(WindowMessageKind::KeyDown, 13));
    Window_Proc(Text("\r"));
    IO_StartFrame();
    EXPECT_EQ(IO_GetLastChar(), 13);
}

TEST_F(WindowProcTest, TypedTextBecomesUtf16Units) {
    Window_Proc(Text("a\xc3\xa9\xe4\xb8\x80\xf0\x9f\x98\x80"));  // a, e-acute, U+4E00, U+1F600
    IO_StartFrame();
    // U+1F600 needs two units: less 0x10000 it is 0xF600, whose upper bits give 0xD800 + 0x3D =
    // 0xD83D and whose lower ten give 0xDC00 + 0x200 = 0xDE00. The last character is therefore
    // only the second half of the pair.
    const uint16_t expected[] = {'a', 0xE9, 0x4E00, 0xD83D, 0xDE00, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_InputFrame.typedText[i], expected[i]) << i;
    EXPECT_EQ(IO_GetLastChar(), 0xDE00);
    Window_Proc(Text("\x80z\xc3"));  // stray and cut bytes are skipped
    IO_StartFrame();
    // The text goes on behind the five units from before, so z lands at index 5, and neither bad
    // byte leaves a unit of its own.
    EXPECT_EQ(g_InputFrame.typedText[5], 'z');
    EXPECT_EQ(g_InputFrame.typedText[6], 0);
}

TEST_F(WindowProcTest, ButtonsCountHeldButtonsAndFeedTheTables) {
    Window_Proc(Of(WindowMessageKind::MouseMove, 40, 50));
    Window_Proc(Button(WindowMessageKind::ButtonDown, 1, 40, 50));
    Window_Proc(Button(WindowMessageKind::ButtonDown, 3, 40, 50));
    Window_Proc(Button(WindowMessageKind::ButtonDown, 4, 40, 50));  // side buttons are not ours
    // Three buttons went down, but button 4 is not counted, which leaves 2.
    EXPECT_EQ(g_WindowState.heldButtons, 2);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonDown(1, 0), 1);
    EXPECT_EQ(IO_MouseButtonDown(3, 0), 1);
    // The position is the one from the messages, not the 1000, 2000 of the fixture's pointer hook.
    EXPECT_EQ(Window_MouseGetX(), 40);
    EXPECT_EQ(Window_MouseGetY(), 50);
    Window_Proc(Button(WindowMessageKind::ButtonUp, 1, 41, 51));
    Window_Proc(Button(WindowMessageKind::ButtonUp, 3, 41, 51));
    // Button 2 was never pressed. Its release arrives when the count is already 0 and must not
    // take it below that.
    Window_Proc(Button(WindowMessageKind::ButtonUp, 2, 41, 51));
    EXPECT_EQ(g_WindowState.heldButtons, 0);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonReleased(1, 0), 1);
    EXPECT_EQ(IO_MouseButtonReleased(3, 0), 1);
}

// The result tells whether the message was used: 0 for a turn of the wheel, 1 for a delta of zero,
// which also records nothing.
TEST_F(WindowProcTest, WheelAnswersByDelta) {
    WindowMessage up = Of(WindowMessageKind::Wheel);
    up.wheel = 1;
    WindowMessage none = Of(WindowMessageKind::Wheel);
    EXPECT_EQ(Window_Proc(up), 0);
    EXPECT_EQ(Window_Proc(none), 1);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseWheelUp(0), 1);
    EXPECT_EQ(IO_MouseWheelDown(0), 0);
}

TEST_F(WindowProcTest, FocusIsTrackedAndLosingItRegistersThePauseEvent) {
    // The hook lambda captures nothing, so the counter has to be static, and it is set back to 0
    // in case the test runs again in the same process.
    static int s_Pauses = 0;
    s_Pauses = 0;
    g_WindowHooks.registerPauseEvent = [] { ++s_Pauses; };
    EXPECT_TRUE(g_WindowHasFocus);
    Window_Proc(Of(WindowMessageKind::FocusLost));
    EXPECT_FALSE(g_WindowHasFocus);
    EXPECT_EQ(s_Pauses, 1);
    Window_Proc(Of(WindowMessageKind::FocusGained));
    EXPECT_TRUE(g_WindowHasFocus);
}

TEST_F(WindowProcTest, ResizeSetsThePendingSizeForTheDisplay) {
    // With skipNextSize off and a known reported size, the first message below can be ignored only
    // because its size equals 640 by 480.
    g_WindowState.skipNextSize = false;
    g_WindowState.reportedWidth = 640;
    g_WindowState.reportedHeight = 480;
    Window_Proc(Of(WindowMessageKind::Resized, 640, 480));  // no change
    EXPECT_FALSE(g_WindowState.sized);
    Window_Proc(Of(WindowMessageKind::Resized, 800, 600));
    EXPECT_TRUE(g_WindowState.sized);
    EXPECT_EQ(g_WindowState.pendingWidth, 800);
    EXPECT_EQ(g_WindowState.pendingHeight, 600);
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 10);
    // An empty size is not kept as a size: the pending width becomes -1, the value that stands for
    // none.
    Window_Proc(Of(WindowMessageKind::Resized, 0, 0));
    EXPECT_EQ(g_WindowState.pendingWidth, -1);
    g_WindowState.fullscreen = true;
    // The earlier resize left the countdown at 10. Setting it to 0 lets the check below show that
    // the full screen message did not start it again.
    g_FrameTiming.resizeCountdown = 0;
    Window_Proc(Of(WindowMessageKind::Resized, 1024, 768));  // ignored in full screen
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 0);
}

// The close message makes Window_ProcessMessages return false, and it goes on doing so with an
// empty queue until Window_ClearQuit is called. A test that leaves the quit set would end the loop
// of the next one.
TEST_F(WindowProcTest, CloseEndsTheMainLoopThroughTheQuitMessage) {
    EXPECT_TRUE(Window_ProcessMessages());
    OSWindow_PostMessage(Of(WindowMessageKind::Close));
    EXPECT_FALSE(Window_ProcessMessages());
    EXPECT_TRUE(Window_QuitReceived());
    EXPECT_FALSE(Window_ProcessMessages());
    Window_ClearQuit();
    EXPECT_TRUE(Window_ProcessMessages());
}

// A width of 0 is refused and leaves the pending width at -1. A valid request stores the size and
// starts the countdown at 10.
TEST_F(WindowProcTest, SizeRequests) {
    Window_SetSize(0, 100);
    EXPECT_EQ(g_WindowState.pendingWidth, -1);
    Window_SetSize(300, 200);
    EXPECT_EQ(g_WindowState.pendingWidth, 300);
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 10);
    // Starting again at 10 would put off the reset that is one step away, so a countdown of 1 is
    // kept.
    g_FrameTiming.resizeCountdown = 1;  // a device reset is due: left alone
    Window_SetSize(320, 200);
    EXPECT_EQ(g_FrameTiming.resizeCountdown, 1);
    Window_SetRectangle(0, 0, 100, 100);
    EXPECT_TRUE(g_WindowState.sized);
}

TEST_F(WindowProcTest, ColourCaptionCursorAndPorts) {
    // The stored colour gets a full alpha byte on top, and the getter takes it off again.
    Window_SetColour(0x123456);
    EXPECT_EQ(g_WindowState.colour, 0xFF123456u);
    EXPECT_EQ(Window_GetColour(), 0x123456u);
    Window_SetCaption(nullptr);
    EXPECT_STREQ(Window_GetCaption(), "");
    Window_SetCaption("Caf\xc3\xa9");
    EXPECT_STREQ(Window_GetCaption(), "Caf\xc3\xa9");
    // The getter returns the code as it was set, also for values such as 7 and -23.
    for (int32_t c : {0, -1, -5, -22, 7, -23}) {
        Window_SetCursor(c);
        EXPECT_EQ(Window_GetCursor(), c);
    }
    // Setting port 3 twice counts it once, and slot 32 is past the last slot, so the count is 1.
    // Clearing it twice must likewise stop at 0.
    Window_SetPort(3, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1);
    Window_SetPort(3, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1);
    Window_SetPort(32, 0, 0, 10, 10, 0, 0, 10, 10, 0, -1);
    EXPECT_EQ(g_WindowState.portCount, 1);
    Window_ClearPort(3);
    Window_ClearPort(3);
    EXPECT_EQ(g_WindowState.portCount, 0);
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// Supplies a 640 by 480 room over a 320 by 240 screen, a factor of 2 each way. The room exists
// only while s_Room is true, and bit n of s_Visible makes view n visible; both are static so that
// the captureless hooks can read them.
class WindowPortsTest : public WindowProcTest {
protected:
    void SetUp() override {
        WindowProcTest::SetUp();
        g_WindowState.screenWidth = 320;
        g_WindowState.screenHeight = 240;
        s_Room = false;
        s_Visible = 0;
        g_WindowHooks.getRoomSize = [](int32_t* w, int32_t* h) {
            *w = 640;
            *h = 480;
            return s_Room;
        };
        g_WindowHooks.isViewVisible = [](int32_t view) { return ((s_Visible >> view) & 1) != 0; };
    }
    static inline bool s_Room = false;
    static inline uint32_t s_Visible = 0;
};

// With the aspect kept, the smaller factor wins and the rest is centred. For 400 by 200 that is 2,
// giving 800 by 400 with (600 - 400) / 2 = 100 above. For 300 by 400 it is 1.5, giving 450 by 600
// with 175 at the left. Without the aspect, or with a surface width of 0, the whole back buffer is
// used.
TEST_F(WindowPortsTest, ApplicationSurfaceRectangle) {
    struct Case {
        int32_t backW, backH, surfW, surfH;
        bool keep;
        WindowRect expected;
    } cases[] = {
        {800, 600, 400, 200, true, {0, 100, 800, 500}},
        {800, 600, 300, 400, true, {175, 0, 625, 600}},
        {800, 600, 400, 200, false, {0, 0, 800, 600}},
        {800, 600, 0, 200, true, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        // Static because the hooks below cannot capture the loop variable.
        static Case s_Current;
        s_Current = c;
        g_WindowHooks.getBackBufferSize = [](int32_t* w, int32_t* h) {
            *w = s_Current.backW;
            *h = s_Current.backH;
        };
        g_WindowHooks.getApplicationSurface = [](int32_t* w, int32_t* h) {
            *w = s_Current.surfW;
            *h = s_Current.surfH;
            return s_Current.keep;
        };
        WindowRect r = Window_GetApplicationSurfaceRect();
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST_F(WindowPortsTest, MappingThroughOnePortBothWays) {
    Window_SetPort(0, 0, 0, 320, 240, 100, 50, 160, 120, 0, -1);
    // The port is 320 by 240 and the view half that size at (100, 50), so the point maps to 100 +
    // 32 / 2 = 116 and 50 + 24 / 2 = 62.
    int32_t x = 32, y = 24;
    ASSERT_TRUE(Window_MapWindowToRoom(0, &x, &y));
    EXPECT_EQ(x, 116);
    EXPECT_EQ(y, 62);
    int32_t wx = 0, wy = 0;
    Window_MapPointThroughPort(0, 116, 62, &wx, &wy);
    EXPECT_EQ(wx, 32);
    EXPECT_EQ(wy, 24);

    // A view turned by 90 degrees: the window's top-left corner is the view's right-top side.
    Window_SetPort(1, 0, 0, 320, 240, 100, 50, 160, 120, 90, -1);
    // The view's centre is (180, 110), and unturned the corner lies (-80, -60) from it. The turn
    // makes that (60, -80), which gives (240, 30).
    x = 0;
    y = 0;
    ASSERT_TRUE(Window_MapWindowToRoom(1, &x, &y));
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 30);
    Window_MapPointThroughPort(1, 240, 30, &wx, &wy);
    EXPECT_EQ(wx, 0);
    EXPECT_EQ(wy, 0);

    // Free and out-of-range slots.
    x = 7;
    EXPECT_FALSE(Window_MapWindowToRoom(5, &x, &y));
    EXPECT_FALSE(Window_MapWindowToRoom(40, &x, &y));
    EXPECT_EQ(x, 7);
    // With no port in the slot the point passes through unscaled, rounded to the nearest whole
    // number.
    Window_MapPointThroughPort(5, 1.6f, -2.4f, &wx, &wy);
    EXPECT_EQ(wx, 2);
    EXPECT_EQ(wy, -2);
}

TEST_F(WindowPortsTest, MouseToRoomPicksTheTopmostPortHoldingThePoint) {
    int32_t x = 160, y = 120;
    Window_MouseToRoom(&x, &y);  // no room: unchanged
    EXPECT_EQ(x, 160);
    s_Room = true;
    x = 160;
    y = 120;
    // Without a visible view the screen is stretched over the room: 160 * 640 / 320 = 320 and 120
    // * 480 / 240 = 240.
    Window_MouseToRoom(&x, &y);  // a room without views: scaled to the room
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);

    // Two views side by side; view 1 shows the right half of the window.
    Window_SetPort(0, 0, 0, 160, 240, 0, 0, 160, 240, 0, -1);
    Window_SetPort(1, 160, 0, 160, 240, 1000, 0, 160, 240, 0, -1);
    s_Visible = 3;
    // x 200 is 40 into the port of view 1, which starts at 160, so the room x is 1000 + 40. The
    // later x of 20 falls into view 0 and stays as it is.
    x = 200;
    y = 10;
    Window_MouseToRoom(&x, &y);
    EXPECT_EQ(x, 1040);
    x = 20;
    y = 10;
    Window_MouseToRoom(&x, &y);
    EXPECT_EQ(x, 20);
    // The device position is written straight into the frame side, so no capture is needed before
    // Device_MouseX maps it.
    g_InputFrame.deviceX[0] = 200;
    g_InputFrame.deviceY[0] = 10;
    EXPECT_EQ(Device_MouseX(0), 1040);
    EXPECT_EQ(Device_MouseY(0), 10);
    EXPECT_EQ(Device_MouseX(10), 0);
    // Naming a view skips the search: the point goes through port 0 even though 200 is beyond its
    // right edge at 160, and gives 200 rather than 1040.
    EXPECT_EQ(Window_ViewMouseGetX(0), 200);
}

}  // namespace KW_LOCAL
}  // namespace
