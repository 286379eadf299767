// The window on a real X server: events sent with xdotool must come out of the message queue
// with the right codes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "PrivateDisplay.h"
#include "core/tests/support/WaitFor.h"
#include "platform/window/OSWindow.h"
#include "platform/window/VirtualKeys.h"

namespace {
namespace KW_LOCAL {

// The window's place on the screen and its size. Tests give xdotool screen positions and expect
// window positions, which are smaller by kLeft and kTop: screen 150,130 is 50,30 in the window.
constexpr int kLeft = 100, kTop = 100, kWidth = 200, kHeight = 150;

// All tests here share one display and one window, made once for the suite. Before each test SetUp
// gives the window the focus, places the pointer and empties the queue; the test then sends input
// and gathers the messages with Collect. A test that changes the window or holds a key has to put
// it back, or later tests start from a different state.
class WindowUnderXvfb : public ::testing::Test {
protected:
    // The display comes first because the video start-up needs an X server to connect to. A step
    // that fails leaves s_Created false, which turns the tests into skips, not failures.
    static void SetUpTestSuite() {
        s_Display = new PrivateDisplay();
        if (!s_Display->Ok()) return;
        if (!OSWindow_InitVideo()) return;
        OSWindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.x = kLeft;
        desc.y = kTop;
        desc.caption = "Window test \xc3\xa9";
        s_Created = OSWindow_Create(desc);
    }

    // Taken down in reverse order, so that the X server is still running while SDL destroys the
    // window and closes its connection. This also runs when the set-up stopped early.
    static void TearDownTestSuite() {
        OSWindow_Destroy();
        OSWindow_QuitVideo();
        delete s_Display;
        s_Display = nullptr;
    }

    void SetUp() override {
        if (!s_Created) GTEST_SKIP() << "no X server for the window tests (Xvfb missing?)";
        OSWindow_BringToFront();
        // Puts the pointer at 50,30 in the window, the place where the button test expects its
        // clicks.
        ASSERT_TRUE(Xdotool({"mousemove", std::to_string(kLeft + 50), std::to_string(kTop + 30)}));
        // Settle: once the window has the focus, take whatever the focus change and the move
        // produced (the X server has sent all of it by the end of a round trip). A window not
        // mapped yet cannot take the focus: it is asked again until it has it.
        ASSERT_TRUE(kwtest::WaitFor(OSWindow_HasFocus, [] {
            OSWindow_WaitEvents(10);
            OSWindow_BringToFront();
        }));
        ASSERT_TRUE(SyncWithXServer(OSWindow_GetSDLWindow()));
        // Turns the events that have arrived into queued messages, which the loop below throws
        // away. Without this a test could take the set-up's pointer move for its own.
        OSWindow_PumpEvents();
        for (WindowMessage m; OSWindow_PollMessage(&m);) {
        }
    }

    static bool Xdotool(const std::vector<std::string>& args) { return s_Display->Xdotool(args); }

    // Pumps until `done` holds for the messages gathered so far (or the hang deadline passed).
    static std::vector<WindowMessage> Collect(const std::function<bool(const std::vector<WindowMessage>&)>& done) {
        std::vector<WindowMessage> messages;
        kwtest::WaitFor(
            [&] {
                // The queue is emptied before the question is asked, so the result may hold
                // messages that came after the awaited one. They are taken for good: a second
                // Collect does not see them.
                WindowMessage m;
                while (OSWindow_PollMessage(&m)) messages.push_back(m);
                return done(messages);
            },
            [] { OSWindow_WaitEvents(20); });
        // What was gathered is returned even if the time ran out, so the caller has to check that
        // the message it wanted is there.
        return messages;
    }

    // Makes a condition for Collect that holds once a message of this kind has come. The kind is
    // captured by value, as the returned function outlives this call.
    static std::function<bool(const std::vector<WindowMessage>&)> Has(WindowMessageKind kind) {
        return [kind](const std::vector<WindowMessage>& ms) {
            for (const WindowMessage& m : ms)
                if (m.kind == kind) return true;
            return false;
        };
    }

    static PrivateDisplay* s_Display;
    // True only once the display, the video start-up and the window have all succeeded.
    static bool s_Created;
};

PrivateDisplay* WindowUnderXvfb::s_Display = nullptr;
bool WindowUnderXvfb::s_Created = false;

TEST_F(WindowUnderXvfb, KeysArriveAsVirtualKeyCodes) {
    const struct {
        const char* key;
        int32_t vk;
        int32_t sideVk;
    } cases[] = {
        {"a", 'A', 0}, {"Z", 'Z', 0}, {"7", '7', 0}, {"F5", 116, 0}, {"F12", 123, 0},
        {"Shift_L", 16, 160}, {"Shift_R", 16, 161}, {"Control_L", 17, 162},
        {"Control_R", 17, 163}, {"Alt_L", 18, 164}, {"Escape", 27, 0}, {"Return", 13, 0},
        {"KP_Enter", 13, 0}, {"KP_Add", 107, 0}, {"KP_Divide", 111, 0}, {"space", 32, 0},
        {"Left", 37, 0}, {"Down", 40, 0}, {"Prior", 33, 0}, {"End", 35, 0}, {"Insert", 45, 0},
        {"Delete", 46, 0}, {"bracketleft", 219, 0}, {"semicolon", 186, 0}, {"comma", 188, 0},
        {"grave", 192, 0}, {"apostrophe", 222, 0}, {"minus", 189, 0}, {"BackSpace", 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.sideVk == 161 || c.sideVk == 163)
            ASSERT_TRUE(s_Display->TapKey(c.key));
        else
            ASSERT_TRUE(Xdotool({"key", c.key}));
        // Waits for the release, which comes last, so that the press has been gathered too.
        std::vector<WindowMessage> ms = Collect([&](const std::vector<WindowMessage>& got) {
            for (const WindowMessage& m : got)
                if (m.kind == WindowMessageKind::KeyUp && m.vk == c.vk) return true;
            return false;
        });
        const WindowMessage* down = nullptr;
        const WindowMessage* up = nullptr;
        for (const WindowMessage& m : ms) {
            // Takes the first press and the last release of the wanted key. Other keys may be
            // among the messages: xdotool holds Shift to make "Z", for example.
            if (m.kind == WindowMessageKind::KeyDown && m.vk == c.vk && !down) down = &m;
            if (m.kind == WindowMessageKind::KeyUp && m.vk == c.vk) up = &m;
        }
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        // Both point into the same vector, so the lower address is the message that came first.
        EXPECT_LT(down, up);
        EXPECT_EQ(down->sideVk, c.sideVk);
        EXPECT_EQ(up->sideVk, c.sideVk);
        EXPECT_FALSE(down->repeat);
    }
}

TEST_F(WindowUnderXvfb, TypedTextArrives) {
    // Characters beyond ASCII cannot be typed here: this X server keeps its US layout, and
    // xdotool's spare-keycode remapping is undone before the press is read. Their path from
    // keysym to UTF-8 is covered by the X11Text tests.
    const std::string typed = "Hi there, 42!";
    ASSERT_TRUE(Xdotool({"type", "--delay", "20", typed}));
    std::string text;
    std::vector<WindowMessage> ms = Collect([&](const std::vector<WindowMessage>& got) {
        // Each call gets all the messages so far, so the text is built anew; adding to the old
        // text would count characters twice.
        text.clear();
        for (const WindowMessage& m : got)
            if (m.kind == WindowMessageKind::Text) text += m.text;
        // Compares with "at least", so surplus characters end the wait and fail the comparison
        // below instead of using up the whole deadline.
        return text.size() >= typed.size();
    });
    EXPECT_EQ(text, typed);
    // Each character follows the key that typed it.
    ASSERT_FALSE(ms.empty());
    size_t firstText = 0;
    while (firstText < ms.size() && ms[firstText].kind != WindowMessageKind::Text) ++firstText;
    ASSERT_LT(firstText, ms.size());
    bool keyBefore = false;
    // The key's code is 'H' for the small and the capital letter alike, since Shift is a key
    // message of its own.
    for (size_t i = 0; i < firstText; ++i) keyBefore = keyBefore || (ms[i].kind == WindowMessageKind::KeyDown && ms[i].vk == 'H');
    EXPECT_TRUE(keyBefore);
}

TEST_F(WindowUnderXvfb, BackspaceAndEnterTypeTheirCharacters) {
    ASSERT_TRUE(Xdotool({"key", "BackSpace", "Return"}));
    std::string text;
    Collect([&](const std::vector<WindowMessage>& got) {
        text.clear();
        for (const WindowMessage& m : got)
            if (m.kind == WindowMessageKind::Text) text += m.text;
        return text.size() >= 2;
    });
    // Exactly one character for each key, in the order pressed; a character delivered twice would
    // show up here.
    EXPECT_EQ(text, "\b\r");
}

// X numbers the middle button 2 and the right one 3, the reverse of the messages. It also sends
// the wheel as clicks of buttons 4 (up) and 5 (down), which must come out as wheel steps of 1 and
// -1.
TEST_F(WindowUnderXvfb, ButtonsAndWheelArriveWithClientCoordinates) {
    const struct {
        const char* xButton;
        int32_t button;
    } cases[] = {{"1", 1}, {"3", 2}, {"2", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xButton);
        ASSERT_TRUE(Xdotool({"click", c.xButton}));
        std::vector<WindowMessage> ms = Collect(Has(WindowMessageKind::ButtonUp));
        int downs = 0, ups = 0;
        for (const WindowMessage& m : ms) {
            // Focus or move messages may lie between the clicks and are passed over.
            if (m.kind != WindowMessageKind::ButtonDown && m.kind != WindowMessageKind::ButtonUp) continue;
            (m.kind == WindowMessageKind::ButtonDown ? downs : ups)++;
            EXPECT_EQ(m.button, c.button);
            EXPECT_EQ(m.x, 50);
            EXPECT_EQ(m.y, 30);
        }
        EXPECT_EQ(downs, 1);
        EXPECT_EQ(ups, 1);
    }
    const struct {
        const char* xButton;
        int32_t wheel;
    } wheels[] = {{"4", 1}, {"5", -1}};
    for (const auto& w : wheels) {
        ASSERT_TRUE(Xdotool({"click", w.xButton}));
        std::vector<WindowMessage> ms = Collect(Has(WindowMessageKind::Wheel));
        int seen = 0;
        for (const WindowMessage& m : ms) {
            EXPECT_NE(m.kind, WindowMessageKind::ButtonDown);  // the wheel is not a button
            if (m.kind == WindowMessageKind::Wheel) {
                EXPECT_EQ(m.wheel, w.wheel);
                ++seen;
            }
        }
        // X sends a press and a release for one wheel step, but only one message may come of them.
        EXPECT_EQ(seen, 1);
    }
}

TEST_F(WindowUnderXvfb, PointerMovesArriveInClientCoordinates) {
    ASSERT_TRUE(Xdotool({"mousemove", std::to_string(kLeft + 120), std::to_string(kTop + 90)}));
    std::vector<WindowMessage> ms = Collect([](const std::vector<WindowMessage>& got) {
        // The empty check has to come first, as back() needs an element. Asking for the last
        // message to be the move lets the checks below look at back().
        return !got.empty() && got.back().kind == WindowMessageKind::MouseMove && got.back().x == 120;
    });
    ASSERT_FALSE(ms.empty());
    EXPECT_EQ(ms.back().kind, WindowMessageKind::MouseMove);
    EXPECT_EQ(ms.back().x, 120);
    EXPECT_EQ(ms.back().y, 90);
}

TEST_F(WindowUnderXvfb, HeldKeysAreDownRightNow) {
    ASSERT_TRUE(s_Display->HoldKey("Shift_R", true));
    // The key's state is asked only after its message has arrived, because until then the press
    // may still be on its way from the server.
    Collect(Has(WindowMessageKind::KeyDown));
    // A held right Shift answers to the common code 16 and to its own 161, but not to the left
    // one's 160.
    EXPECT_TRUE(VK_IsDown(16));
    EXPECT_TRUE(VK_IsDown(161));
    EXPECT_FALSE(VK_IsDown(160));
    EXPECT_FALSE(VK_IsDown('A'));
    // Let go inside the test, because the display is shared and a held Shift would alter the keys
    // of later tests.
    ASSERT_TRUE(s_Display->HoldKey("Shift_R", false));
    Collect(Has(WindowMessageKind::KeyUp));
    EXPECT_FALSE(VK_IsDown(16));
    EXPECT_FALSE(VK_IsDown(161));
}

TEST_F(WindowUnderXvfb, WindowManagerCloseArrivesAsTheCloseMessage) {
    ASSERT_TRUE(SendWindowManagerClose(OSWindow_GetSDLWindow()));
    std::vector<WindowMessage> ms = Collect(Has(WindowMessageKind::Close));
    // By default SDL follows the close of the last window with a quit event, and both translate to
    // Close. One request must still show up as one message here.
    int closes = 0;
    for (const WindowMessage& m : ms) closes += m.kind == WindowMessageKind::Close;
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(OSWindow_Exists());  // closing is the runner's decision
}

TEST_F(WindowUnderXvfb, SizeCaptionAndPosition) {
    OSWindow_SetSize(0, 100);  // ignored
    OSWindow_SetSize(320, 240);
    std::vector<WindowMessage> ms = Collect(Has(WindowMessageKind::Resized));
    // If several Resized messages came, the last one decides.
    bool resized = false;
    for (const WindowMessage& m : ms)
        if (m.kind == WindowMessageKind::Resized) resized = m.x == 320 && m.y == 240;
    EXPECT_TRUE(resized);
    int32_t w = 0, h = 0;
    OSWindow_GetSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Restores the size for the tests that follow, and waits so that the change is done before
    // this test goes on.
    OSWindow_SetSize(kWidth, kHeight);
    Collect(Has(WindowMessageKind::Resized));

    OSWindow_SetCaption("Caption \xe2\x82\xac");
    EXPECT_STREQ(SDL_GetWindowTitle(OSWindow_GetSDLWindow()), "Caption \xe2\x82\xac");
    // A null caption counts as an empty one.
    OSWindow_SetCaption(nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(OSWindow_GetSDLWindow()), "");

    int32_t x = 0, y = 0;
    OSWindow_GetPosition(&x, &y);
    EXPECT_EQ(x, kLeft);
    EXPECT_EQ(y, kTop);
    int32_t sw = 0, sh = 0;
    OSWindow_GetScreenSize(&sw, &sh);
    EXPECT_EQ(sw, 1024);
    EXPECT_EQ(sh, 768);

    // Goes through the cursor values from 0 to SizeAll. Nothing is read back, so this shows only
    // that each call returns.
    for (int c = 0; c <= static_cast<int>(OSCursor::SizeAll); ++c) OSWindow_SetCursor(static_cast<OSCursor>(c));
    OSWindow_ShowCursor(false);
    // SDL_QUERY asks for the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    OSWindow_ShowCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowUnderXvfb, ClipboardKeepsTextAsUtf8) {
    // The second text has characters of two and three bytes and a line break, which must come back
    // byte for byte and replace the first text.
    const char* texts[] = {"plain", "h\xc3\xa9llo \xe2\x82\xac\nline two"};
    for (const char* t : texts) {
        ASSERT_TRUE(OSClipboard_SetText(t));
        EXPECT_TRUE(OSClipboard_HasText());
        EXPECT_EQ(OSClipboard_GetText(), t);
    }
}

}  // namespace KW_LOCAL
}  // namespace
