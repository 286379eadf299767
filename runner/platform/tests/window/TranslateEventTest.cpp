/*
 * Hands hand-built SDL events to OSWindow_TranslateEvent and checks the window messages it writes,
 * then drives the message queue by posting, counting and polling. A translation test fills a
 * zeroed event, passes it with an output array and its capacity, and checks the returned count
 * before it reads the array. The translation tests leave the queue alone. The queue tests share
 * one queue that outlives them, so both empty it before they post.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <string>

#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// Only the scancode names the key; keysym.sym stays 0, so the expected codes have to come from the
// key's place on the keyboard. The modifiers are passed as they stand with the event: a pressed
// left Shift already carries KMOD_LSHIFT, a released one carries nothing.
SDL_Event Key(uint32_t type, SDL_Scancode scancode, uint16_t mods = KMOD_NONE, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mods;
    e.key.repeat = repeat ? 1 : 0;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// One row of the key table: the event that goes in, and what the key message, and the character
// message after it, must hold.
struct KeyCase {
    const char* name;
    SDL_Event event;
    WindowMessageKind kind;
    int32_t vk;
    // Tells left from right where two keys share one vk: both Shifts give 16 there, but 160 and
    // 161 here. It is 0 for the other keys.
    int32_t sideVk;
    bool repeat;
    // Set in the rows where Alt is held or is itself the key, and for F10 alone. Releasing Alt
    // still counts, although mods is 0 by then; holding Ctrl as well does not clear it.
    bool system;
    uint8_t mods;
    const char* text;  // the character message that follows, or null for none
};

// Letters without Ctrl give no character here, since typed text comes as an event of its own. Ctrl
// with a letter gives the control character, the letter's code less 64: C is 67, so 3, and Z is
// 90, so 26 (0x1a), with or without Shift. Ctrl and Alt together give none. A held Backspace gives
// its character again with each repeat.
TEST(TranslateEvent, KeyMessages) {
    const KeyCase cases[] = {
        {"A down", Key(SDL_KEYDOWN, SDL_SCANCODE_A), WindowMessageKind::KeyDown, 'A', 0, false, false, 0, nullptr},
        {"A repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, true), WindowMessageKind::KeyDown, 'A', 0, true, false, 0, nullptr},
        {"A up", Key(SDL_KEYUP, SDL_SCANCODE_A), WindowMessageKind::KeyUp, 'A', 0, false, false, 0, nullptr},
        {"left shift", Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), WindowMessageKind::KeyDown, 16, 160, false, false, kModShift, nullptr},
        {"right shift up", Key(SDL_KEYUP, SDL_SCANCODE_RSHIFT), WindowMessageKind::KeyUp, 16, 161, false, false, 0, nullptr},
        {"left ctrl", Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL), WindowMessageKind::KeyDown, 17, 162, false, false, kModCtrl, nullptr},
        {"right ctrl", Key(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, KMOD_RCTRL), WindowMessageKind::KeyDown, 17, 163, false, false, kModCtrl, nullptr},
        {"left alt", Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT), WindowMessageKind::KeyDown, 18, 164, false, true, kModAlt, nullptr},
        {"right alt up", Key(SDL_KEYUP, SDL_SCANCODE_RALT), WindowMessageKind::KeyUp, 18, 165, false, true, 0, nullptr},
        {"alt+F4", Key(SDL_KEYDOWN, SDL_SCANCODE_F4, KMOD_LALT), WindowMessageKind::KeyDown, 115, 0, false, true, kModAlt, nullptr},
        {"F10 is a system key", Key(SDL_KEYDOWN, SDL_SCANCODE_F10), WindowMessageKind::KeyDown, 121, 0, false, true, 0, nullptr},
        {"backspace", Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), WindowMessageKind::KeyDown, 8, 0, false, false, 0, "\b"},
        {"backspace repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE, true), WindowMessageKind::KeyDown, 8, 0, true, false, 0, "\b"},
        {"tab", Key(SDL_KEYDOWN, SDL_SCANCODE_TAB), WindowMessageKind::KeyDown, 9, 0, false, false, 0, "\t"},
        {"enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), WindowMessageKind::KeyDown, 13, 0, false, false, 0, "\r"},
        {"numpad enter", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER), WindowMessageKind::KeyDown, 13, 0, false, false, 0, "\r"},
        {"alt+enter", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_RALT), WindowMessageKind::KeyDown, 13, 0, false, true, kModAlt, "\r"},
        {"escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), WindowMessageKind::KeyDown, 27, 0, false, false, 0, "\x1b"},
        {"ctrl+C", Key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL), WindowMessageKind::KeyDown, 'C', 0, false, false, kModCtrl, "\x03"},
        {"ctrl+alt+C gives no character", Key(SDL_KEYDOWN, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LALT), WindowMessageKind::KeyDown, 'C', 0, false, true, kModCtrl | kModAlt, nullptr},
        {"shift+ctrl+Z", Key(SDL_KEYDOWN, SDL_SCANCODE_Z, KMOD_RSHIFT | KMOD_RCTRL), WindowMessageKind::KeyDown, 'Z', 0, false, false, kModShift | kModCtrl, "\x1a"},
        {"escape up has no character", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), WindowMessageKind::KeyUp, 27, 0, false, false, 0, nullptr},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        WindowMessage out[4];
        int n = OSWindow_TranslateEvent(c.event, out, 4);
        // The count is asserted first, so out[1] is read only when a second message was written. A
        // wrong count ends the whole test, and the rows after it are not tried.
        ASSERT_EQ(n, c.text ? 2 : 1);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_EQ(out[0].vk, c.vk);
        EXPECT_EQ(out[0].sideVk, c.sideVk);
        EXPECT_EQ(out[0].repeat, c.repeat);
        EXPECT_EQ(out[0].system, c.system);
        EXPECT_EQ(out[0].mods, c.mods);
        if (c.text) {
            EXPECT_EQ(out[1].kind, WindowMessageKind::Text);
            EXPECT_STREQ(out[1].text, c.text);
        }
    }
}

// A key without a code must give a count of 0, not a message whose vk is 0.
TEST(TranslateEvent, KeysWithoutAWindowsCodeAreDropped) {
    WindowMessage out[4];
    EXPECT_EQ(OSWindow_TranslateEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UNDO), out, 4), 0);
    EXPECT_EQ(OSWindow_TranslateEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN), out, 4), 0);
}

// Backspace makes two messages. With room for one, the key message is kept and its character is
// dropped, and the count tells what was written, not what was wanted. A null array or a capacity
// of 0 gives 0 whatever the other argument says.
TEST(TranslateEvent, CapacityLimitsTheMessages) {
    WindowMessage out[1];
    EXPECT_EQ(OSWindow_TranslateEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE), out, 1), 1);
    EXPECT_EQ(out[0].kind, WindowMessageKind::KeyDown);
    EXPECT_EQ(OSWindow_TranslateEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A), nullptr, 4), 0);
    EXPECT_EQ(OSWindow_TranslateEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_A), out, 0), 0);
}

// The first four texts are single characters of one, two, three and four UTF-8 bytes. "ab" shows
// that one text event makes one message, however many characters it holds.
TEST(TranslateEvent, TypedTextStaysUtf8) {
    const char* texts[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "ab"};
    for (const char* t : texts) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // The event was zeroed and the last byte is left alone, so the text ends with a zero even
        // if it fills the field.
        std::strncpy(e.text.text, t, sizeof(e.text.text) - 1);
        WindowMessage out[2];
        ASSERT_EQ(OSWindow_TranslateEvent(e, out, 2), 1);
        EXPECT_EQ(out[0].kind, WindowMessageKind::Text);
        EXPECT_STREQ(out[0].text, t);
    }
    // Text of no length gives no message, so a reader never gets an empty Text.
    SDL_Event empty{};
    empty.type = SDL_TEXTINPUT;
    WindowMessage out[2];
    EXPECT_EQ(OSWindow_TranslateEvent(empty, out, 2), 0);
}

TEST(TranslateEvent, PointerButtonsAndWheel) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 12;
    // A pointer position may lie outside the window, so a negative coordinate must come through
    // with its sign.
    move.motion.y = -3;
    WindowMessage out[2];
    ASSERT_EQ(OSWindow_TranslateEvent(move, out, 2), 1);
    EXPECT_EQ(out[0].kind, WindowMessageKind::MouseMove);
    EXPECT_EQ(out[0].x, 12);
    EXPECT_EQ(out[0].y, -3);

    // SDL counts the middle button as 2 and the right one as 3, while the messages have right as 2
    // and middle as 3. A number passed straight through would swap the two.
    const struct {
        uint8_t sdlButton;
        int32_t button;
    } buttons[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 3},
                   {SDL_BUTTON_X1, 4}, {SDL_BUTTON_X2, 5}};
    for (const auto& b : buttons) {
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = b.sdlButton;
            e.button.x = 7;
            e.button.y = 9;
            ASSERT_EQ(OSWindow_TranslateEvent(e, out, 2), 1);
            EXPECT_EQ(out[0].kind, type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::ButtonDown
                                                               : WindowMessageKind::ButtonUp);
            EXPECT_EQ(out[0].button, b.button);
            EXPECT_EQ(out[0].x, 7);
            EXPECT_EQ(out[0].y, 9);
        }
    }

    // A flipped wheel reports the opposite sign, so 1 must come out as -1. The last row has no
    // upward or downward step, and its sideways 3 alone must give no message.
    const struct {
        int32_t y;
        uint32_t direction;
        int count;
        int32_t wheel;
    } wheels[] = {{1, SDL_MOUSEWHEEL_NORMAL, 1, 1}, {-2, SDL_MOUSEWHEEL_NORMAL, 1, -2},
                  {1, SDL_MOUSEWHEEL_FLIPPED, 1, -1}, {0, SDL_MOUSEWHEEL_NORMAL, 0, 0}};
    for (const auto& w : wheels) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = w.y;
        e.wheel.x = 3;  // sideways scrolling is not reported
        e.wheel.direction = w.direction;
        ASSERT_EQ(OSWindow_TranslateEvent(e, out, 2), w.count);
        if (w.count) {
            EXPECT_EQ(out[0].wheel, w.wheel);
        }
    }
}

// Rows with a count of 0 name the kind Empty just to fill the field; it is not compared.
TEST(TranslateEvent, WindowEvents) {
    const struct {
        uint8_t event;
        int count;
        WindowMessageKind kind;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_GAINED, 1, WindowMessageKind::FocusGained},
        {SDL_WINDOWEVENT_FOCUS_LOST, 1, WindowMessageKind::FocusLost},
        {SDL_WINDOWEVENT_SIZE_CHANGED, 1, WindowMessageKind::Resized},
        {SDL_WINDOWEVENT_MINIMIZED, 1, WindowMessageKind::Minimized},
        {SDL_WINDOWEVENT_RESTORED, 1, WindowMessageKind::Restored},
        {SDL_WINDOWEVENT_CLOSE, 1, WindowMessageKind::Close},
        {SDL_WINDOWEVENT_RESIZED, 0, WindowMessageKind::Empty},  // SIZE_CHANGED carries it
        {SDL_WINDOWEVENT_EXPOSED, 0, WindowMessageKind::Empty},
        {SDL_WINDOWEVENT_ENTER, 0, WindowMessageKind::Empty},
    };
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        // For a size event these are the new width and height, which the Resized message carries
        // in x and y. They are set for the other events too, where they are not looked at.
        e.window.data1 = 300;
        e.window.data2 = 200;
        WindowMessage out[2];
        // The cast makes a failure print the event's number; a uint8_t would be printed as a
        // character.
        ASSERT_EQ(OSWindow_TranslateEvent(e, out, 2), c.count) << int(c.event);
        if (c.count) {
            EXPECT_EQ(out[0].kind, c.kind);
        }
        if (c.kind == WindowMessageKind::Resized) {
            EXPECT_EQ(out[0].x, 300);
            EXPECT_EQ(out[0].y, 200);
        }
    }
    // SDL's quit event has to end up as the same Close message as the window's own close event.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    WindowMessage out[2];
    ASSERT_EQ(OSWindow_TranslateEvent(quit, out, 2), 1);
    EXPECT_EQ(out[0].kind, WindowMessageKind::Close);
}

TEST(TranslateEvent, JoystickPlugsAreDeviceChangesAndControllerEventsAddNone) {
    const struct {
        uint32_t type;
        int count;
    } cases[] = {
        {SDL_JOYDEVICEADDED, 1}, {SDL_JOYDEVICEREMOVED, 1},
        // A controller is a joystick too: its own plug events would change the device twice.
        {SDL_CONTROLLERDEVICEADDED, 0}, {SDL_CONTROLLERDEVICEREMOVED, 0}, {SDL_JOYAXISMOTION, 0},
    };
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = c.type;
        WindowMessage out[2];
        ASSERT_EQ(OSWindow_TranslateEvent(e, out, 2), c.count) << c.type;
        if (c.count) {
            EXPECT_EQ(out[0].kind, WindowMessageKind::DeviceChanged);
        }
    }
}

// A move posted straight after another move replaces it, but a key between two moves keeps both,
// so the order of keys and moves holds. Five posts leave four messages: the move to 1 gives way to
// the move to 2, and the move to 3 stands apart behind the key's release.
TEST(MessageQueue, PostedMessagesComeBackInOrderAndMovesCoalesce) {
    WindowMessage m;
    while (OSWindow_PollMessage(&m)) {}
    WindowMessage key;
    key.kind = WindowMessageKind::KeyDown;
    key.vk = 'K';
    WindowMessage move;
    move.kind = WindowMessageKind::MouseMove;
    OSWindow_PostMessage(key);
    move.x = 1;
    OSWindow_PostMessage(move);
    // The same variable is changed and posted again, so the expected values hold only if the queue
    // keeps its own copy of each message.
    move.x = 2;
    OSWindow_PostMessage(move);
    key.kind = WindowMessageKind::KeyUp;
    OSWindow_PostMessage(key);
    move.x = 3;
    OSWindow_PostMessage(move);
    EXPECT_EQ(OSWindow_PendingMessages(), 4u);
    const WindowMessageKind expected[] = {WindowMessageKind::KeyDown, WindowMessageKind::MouseMove,
                                          WindowMessageKind::KeyUp, WindowMessageKind::MouseMove};
    const int32_t expectedX[] = {0, 2, 0, 3};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(OSWindow_PollMessage(&m));
        EXPECT_EQ(m.kind, expected[i]);
        EXPECT_EQ(m.x, expectedX[i]);
    }
    EXPECT_FALSE(OSWindow_PollMessage(&m));
}

// Posts to a full queue are dropped, except that a close still gets in, one above the count at
// which the keys stopped.
TEST(MessageQueue, AFullQueueStillTakesTheClose) {
    WindowMessage m;
    while (OSWindow_PollMessage(&m)) {}
    WindowMessage key;
    key.kind = WindowMessageKind::KeyDown;
    // Keys are used because moves in a row would merge into one and never fill the queue.
    for (int i = 0; i < 9000; ++i) OSWindow_PostMessage(key);
    size_t full = OSWindow_PendingMessages();
    EXPECT_LT(full, 9000u);
    WindowMessage close;
    close.kind = WindowMessageKind::Close;
    OSWindow_PostMessage(close);
    EXPECT_EQ(OSWindow_PendingMessages(), full + 1);
    WindowMessage last;
    while (OSWindow_PollMessage(&m)) last = m;
    // The close waits its turn behind the keys that were queued before it.
    EXPECT_EQ(last.kind, WindowMessageKind::Close);
}

}  // namespace KW_LOCAL
}  // namespace
