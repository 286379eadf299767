// The incoming tables, the frame copy and the accessors.
#include "InputSupport.h"

#include <cstring>

namespace {
namespace KW_LOCAL {

// Checks how raw key, character and mouse events become what the game reads in one step. The IO_On
// handlers write into an incoming side (g_InputIncoming), IO_StartFrame moves that into the frame
// side, and the accessors read the frame side, so an event shows only after the next capture.
// Setters and clears have to touch both sides, or the next capture would bring the old value back.
// Pointer slots are the exception: the mouse handlers write them directly. The fixture has already
// taken the first capture, so tests about startup call IO_Init again to get a new one.
TEST_F(InputTest, KeyPressedAndReleasedBetweenStepsIsBothButNotDown) {
    IO_OnKeyDown('A', false);
    IO_OnKeyUp('A');
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('A'), 1);
    EXPECT_EQ(IO_KeyReleased('A'), 1);
    EXPECT_EQ(IO_KeyDown('A'), 0);
    EXPECT_EQ(IO_GetLastKey(), 'A');
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('A'), 0);  // edges last one step
    EXPECT_EQ(IO_KeyReleased('A'), 0);
}

// The second argument of IO_OnKeyDown marks a repeat of a key already held. A repeat keeps the key
// down but sets no pressed edge, so two repeats in one step still read pressed 0 and down 1.
TEST_F(InputTest, HeldKeyIsDownEveryStepAndRepeatsNeverPressAgain) {
    IO_OnKeyDown('W', false);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('W'), 1);
    EXPECT_EQ(IO_KeyDown('W'), 1);
    IO_OnKeyDown('W', true);
    IO_OnKeyDown('W', true);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('W'), 0);
    EXPECT_EQ(IO_KeyDown('W'), 1);
}

// The current key is one still held, while the last key is simply the latest one pressed.
// Releasing B therefore moves the current key back to A but leaves the last key at B; with A
// released too, the current key is 0.
TEST_F(InputTest, CurrentKeyFallsBackToTheKeyStillHeld) {
    IO_OnKeyDown('A', false);
    IO_OnKeyDown('B', false);
    IO_OnKeyUp('B');
    IO_StartFrame();
    EXPECT_EQ(IO_GetCurrentKey(), 'A');
    EXPECT_EQ(IO_GetLastKey(), 'B');
    IO_OnKeyUp('A');
    IO_StartFrame();
    EXPECT_EQ(IO_GetCurrentKey(), 0);
}

// An event is stored under its mapped code: E is recorded as R and leaves no trace under E. The
// map itself accepts 300, but a press that maps there is dropped. A code beyond the map, such as
// 400, reads back as itself.
TEST_F(InputTest, KeyMappedOutsideTheTableIsNeverRecorded) {
    IO_SetKeyMap('Q', 300);
    IO_SetKeyMap('E', 'R');
    IO_OnKeyDown('Q', false);
    IO_OnKeyDown('E', false);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('Q'), 0);
    EXPECT_EQ(IO_KeyDown('E'), 0);
    EXPECT_EQ(IO_KeyDown('R'), 1);
    EXPECT_EQ(IO_GetLastKey(), 'R');
    EXPECT_EQ(IO_GetKeyMap('Q'), 300);
    EXPECT_EQ(IO_GetKeyMap(400), 400);
    EXPECT_EQ(IO_KeyDown(300), 0);
    EXPECT_EQ(IO_KeyDown(-1), 0);
}

// Text is held as 16-bit units and returned as UTF-8. The last character follows the last unit
// typed even when that unit adds nothing to the text: after abc and a backspace the text is ab,
// but the last character is 8.
TEST_F(InputTest, TypedText) {
    struct Case {
        const char* name;
        std::u16string typed;
        const char* expected;  // UTF-8
    } cases[] = {
        {"plain", u"hi!", "hi!"},
        {"backspace on empty changes nothing", u"\b", ""},
        {"backspace removes the last", u"abc\b", "ab"},
        {"control characters are not added", u"a\r\x1b\tb", "ab"},
        {"characters whose code ends in a low byte are kept", u"\u4e00\u0100", "\xe4\xb8\x80\xc4\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text builds up across captures, so without this clear each row would start with the
        // text of the row before.
        IO_Clear();
        for (char16_t u : c.typed) IO_OnChar(static_cast<uint16_t>(u));
        IO_StartFrame();
        EXPECT_STREQ(IO_GetKeyboardString(), c.expected);
        EXPECT_EQ(IO_GetLastChar(), static_cast<uint16_t>(c.typed.back()));
    }
}

// The text does not stop growing at the limit, it starts over: the 1022 letters before z are gone,
// while z and the character after it are both kept.
TEST_F(InputTest, TypedTextRestartsAfter1023Characters) {
    for (int i = 0; i < 1022; ++i) IO_OnChar('a');
    IO_OnChar('z');  // the 1023rd
    IO_OnChar('!');
    IO_StartFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "z!");
}

// The setter shows at once, without a capture, and also reaches the incoming side, since the y
// typed later lands behind it. Text that is too long is cut, here from 1500 bytes to 1024, and
// null empties the text.
TEST_F(InputTest, SettingTheTypedTextLetsTypingContinue) {
    IO_SetKeyboardString("h\xc3\xa9");
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xc3\xa9");
    IO_OnChar('y');
    IO_StartFrame();
    EXPECT_STREQ(IO_GetKeyboardString(), "h\xc3\xa9y");
    std::string longText(1500, 'x');
    IO_SetKeyboardString(longText.c_str());
    EXPECT_EQ(std::strlen(IO_GetKeyboardString()), 1024u);
    IO_SetKeyboardString(nullptr);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
}

// These setters write the frame side and the incoming side together, so the value holds both now
// and after the next capture.
TEST_F(InputTest, SettersOfKeysAndCharacters) {
    IO_SetLastChar(0xE9);
    EXPECT_EQ(IO_GetLastChar(), 0xFFE9);  // the byte is widened as a signed one
    EXPECT_EQ(g_InputIncoming.lastChar, 0xFFE9);
    IO_OnKeyDown('K', false);
    // The press of K made it the incoming current key; setting the last key also resets that
    // current key to 0.
    IO_SetLastKey(7);
    EXPECT_EQ(IO_GetLastKey(), 7);
    EXPECT_EQ(g_InputIncoming.lastKey, 7);
    EXPECT_EQ(g_InputIncoming.currentKey, 0);
    IO_SetCurrentKey(300);
    IO_SetCurrentKey(12);
    EXPECT_EQ(IO_GetCurrentKey(), 12);
    // 300 is outside the key range and is ignored, so the 12 set before it stays.
    IO_SetCurrentKey(300);
    EXPECT_EQ(IO_GetCurrentKey(), 12);
}

TEST_F(InputTest, KeyClearClearsBothSides) {
    IO_OnKeyDown('C', false);
    IO_StartFrame();
    // C is still held here. If only the frame side were cleared, the next capture would report it
    // as down again.
    IO_KeyClear('C');
    EXPECT_EQ(IO_KeyDown('C'), 0);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('C'), 0);
}

// Mouse buttons differ from keys here: the release wipes the pending press, so a click shorter
// than a step shows only its released edge. Game code that waits for the pressed edge does not see
// such a click.
TEST_F(InputTest, MouseButtonPressedAndReleasedBetweenStepsIsReleasedOnly) {
    IO_OnMouseDown(1, 10, 20);
    IO_OnMouseUp(1, 11, 21);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonPressed(1, 0), 0);
    EXPECT_EQ(IO_MouseButtonReleased(1, 0), 1);
    EXPECT_EQ(IO_MouseButtonDown(1, 0), 0);
    EXPECT_EQ(IO_GetLastButton(0), 1);
    EXPECT_EQ(IO_MouseButton(0), 0);
}

TEST_F(InputTest, MouseButtonHeldAndWheel) {
    IO_OnMouseMove(33, 44);
    IO_OnMouseDown(2, 33, 44);
    IO_OnWheelUp();
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonPressed(2, 0), 1);
    EXPECT_EQ(IO_MouseButtonDown(2, 0), 1);
    EXPECT_EQ(IO_MouseButton(0), 2);
    EXPECT_EQ(IO_MouseWheelUp(0), 1);
    EXPECT_EQ(IO_MouseWheelDown(0), 0);
    int32_t x = 0, y = 0;
    IO_GetDevicePointer(0, &x, &y);
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    // The device position comes from the mouse messages (33, 44), while cursorX comes from the
    // getCursorPos hook of the fixture. The two are separate values.
    EXPECT_EQ(g_InputFrame.cursorX, 1000);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonPressed(2, 0), 0);
    EXPECT_EQ(IO_MouseButtonDown(2, 0), 1);
    EXPECT_EQ(IO_MouseWheelUp(0), 0);
    IO_MouseClear(2, 0);
    EXPECT_EQ(IO_MouseButtonDown(2, 0), 0);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButtonDown(2, 0), 0);  // the incoming side was cleared too
}

// Code 0 is true when no button is held, -1 when at least one is, and 1 to 3 when that button is.
// Other codes are false even while a button is held.
TEST_F(InputTest, MouseButtonTests) {
    struct Case {
        const char* name;
        int held;  // 0 none, else that button
        int32_t code;
        bool expected;
    } cases[] = {
        {"none held, mb_none", 0, 0, true},     {"left held, mb_none", 1, 0, false},
        {"none held, mb_any", 0, -1, false},    {"middle held, mb_any", 3, -1, true},
        {"right held, right", 2, 2, true},      {"right held, left", 2, 1, false},
        {"unknown code", 1, 4, false},          {"unknown negative code", 1, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IO_Clear();
        if (c.held != 0) IO_OnMouseDown(c.held, 0, 0);
        IO_StartFrame();
        EXPECT_EQ(Mouse_CheckButton(c.code, 0), c.expected);
        // For code 0 this asks about button 1 instead, so the test makes no statement about
        // mb_none on a device that does not exist.
        EXPECT_FALSE(Mouse_CheckButton(c.code == 0 ? 1 : c.code, 10));  // device out of range
    }
}

// Buttons run from 1 to 3 and devices from 0 to 9. Device 9 is the last valid one, so its setter
// takes effect where device 10 is ignored.
TEST_F(InputTest, OutOfRangeCodesReadZeroAndSettersIgnoreThem) {
    EXPECT_EQ(IO_MouseButtonDown(0, 0), 0);
    EXPECT_EQ(IO_MouseButtonDown(4, 0), 0);
    EXPECT_EQ(IO_MouseButton(-1), 0);
    EXPECT_EQ(IO_MouseWheelUp(10), 0);
    IO_SetCurrentButton(0, 0);
    IO_SetCurrentButton(3, 10);
    IO_SetLastButton(2, 9);
    EXPECT_EQ(IO_GetLastButton(9), 2);
    IO_OnMouseDown(5, 0, 0);
    IO_OnKeyDown(-3, false);
    IO_StartFrame();
    EXPECT_EQ(IO_MouseButton(0), 0);
}

// Calling IO_Init again makes the next capture a first one, which throws away the keys, text and
// buttons gathered so far. P then counts as a new press, because no held state is left over from
// the dropped one.
TEST_F(InputTest, FirstCaptureDropsWhatCameBeforeTheGame) {
    IO_Init();
    IO_OnKeyDown('P', false);
    IO_OnChar('p');
    IO_OnMouseDown(1, 5, 5);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('P'), 0);
    EXPECT_EQ(IO_KeyPressed('P'), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_MouseButtonDown(1, 0), 0);
    IO_OnKeyDown('P', false);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyPressed('P'), 1);
}

// A character typed while the game starts is dropped with the rest; what is typed after the first
// step follows the text the game had then (none, or what its create event set).
TEST_F(InputTest, TypingAfterTheFirstCaptureFollowsTheTextTheGameHad) {
    const struct {
        const char* set;
        const char* first;
        const char* after;
    } cases[] = {{nullptr, "", "ok"}, {"sky", "sky", "skyok"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        IO_Init();
        // The text is set before the first capture and survives it, while the p typed after it is
        // dropped. The first step thus shows sky, and the o and k that follow give skyok.
        if (c.set != nullptr) IO_SetKeyboardString(c.set);
        IO_OnChar('p');
        IO_StartFrame();
        EXPECT_STREQ(IO_GetKeyboardString(), c.first);
        IO_OnChar('o');
        IO_OnChar('k');
        IO_StartFrame();
        EXPECT_STREQ(IO_GetKeyboardString(), c.after);
        EXPECT_EQ(IO_GetLastChar(), 'k');
    }
}

// The press of A is stored under B, so B is the code to check. IO_Clear empties the tables on both
// sides but leaves the mapping from A to B in place.
TEST_F(InputTest, ClearEmptiesBothSidesButKeepsTheKeyMap) {
    IO_SetKeyMap('A', 'B');
    IO_OnKeyDown('A', false);
    IO_OnChar('x');
    IO_OnMouseDown(1, 0, 0);
    IO_StartFrame();
    IO_Clear();
    EXPECT_EQ(IO_KeyDown('B'), 0);
    EXPECT_EQ(IO_GetLastKey(), 0);
    EXPECT_STREQ(IO_GetKeyboardString(), "");
    EXPECT_EQ(IO_MouseButtonDown(1, 0), 0);
    IO_StartFrame();
    EXPECT_EQ(IO_KeyDown('B'), 0);
    EXPECT_EQ(IO_GetKeyMap('A'), 'B');
}

// No capture is needed: the handlers write g_PointerSlots themselves. A release sets the state to
// 0 and still updates the position. The right button leaves slot 0 alone, so x stays 13 and not
// 99.
TEST_F(InputTest, LeftButtonDrivesPointerSlotZero) {
    IO_OnMouseDown(1, 12, 34);
    EXPECT_EQ(g_PointerSlots[0].state, POINTER_DOWN_STATE);
    EXPECT_EQ(g_PointerSlots[0].x, 12);
    IO_OnMouseUp(1, 13, 35);
    EXPECT_EQ(g_PointerSlots[0].state, 0u);
    EXPECT_EQ(g_PointerSlots[0].y, 35);
    IO_OnMouseDown(2, 99, 99);
    EXPECT_EQ(g_PointerSlots[0].x, 13);
}

}  // namespace KW_LOCAL
}  // namespace
