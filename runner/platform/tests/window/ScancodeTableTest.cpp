/*
 * Checks the translation from SDL scancodes to Windows virtual-key codes, first key by key and in
 * runs, then over the whole scancode range for codes out of bounds or shared by mistake. The later
 * tests cover the step from left and right modifiers to their generic code, and the question
 * whether a key or mouse button is down. Keyboard state and button mask are passed in as
 * arguments, so no window or keyboard is needed. The tests share only constant tables and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <vector>

#include "platform/window/VirtualKeys.h"

namespace {
namespace KW_LOCAL {

// One expected translation; a `vk` of 0 says that the key has no Windows code.
struct KeyCase {
    SDL_Scancode scancode;
    int32_t vk;
};

// Keys that are not part of a simple run (letters, digits and F-keys are checked in runs).
const KeyCase kNamedKeys[] = {
    {SDL_SCANCODE_RETURN, 13}, {SDL_SCANCODE_KP_ENTER, 13}, {SDL_SCANCODE_ESCAPE, 27},
    {SDL_SCANCODE_BACKSPACE, 8}, {SDL_SCANCODE_TAB, 9}, {SDL_SCANCODE_SPACE, 32},
    // modifiers: their left and right forms
    {SDL_SCANCODE_LSHIFT, 160}, {SDL_SCANCODE_RSHIFT, 161}, {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_RCTRL, 163}, {SDL_SCANCODE_LALT, 164}, {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_LGUI, 91}, {SDL_SCANCODE_RGUI, 92}, {SDL_SCANCODE_APPLICATION, 93},
    // navigation
    {SDL_SCANCODE_LEFT, 37}, {SDL_SCANCODE_UP, 38}, {SDL_SCANCODE_RIGHT, 39},
    {SDL_SCANCODE_DOWN, 40}, {SDL_SCANCODE_PAGEUP, 33}, {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_END, 35}, {SDL_SCANCODE_HOME, 36}, {SDL_SCANCODE_INSERT, 45},
    {SDL_SCANCODE_DELETE, 46},
    // locks and system keys
    {SDL_SCANCODE_PAUSE, 19}, {SDL_SCANCODE_CAPSLOCK, 20}, {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145}, {SDL_SCANCODE_PRINTSCREEN, 44},
    // numpad
    {SDL_SCANCODE_KP_0, 96}, {SDL_SCANCODE_KP_1, 97}, {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99}, {SDL_SCANCODE_KP_4, 100}, {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102}, {SDL_SCANCODE_KP_7, 103}, {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105}, {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_COMMA, 108}, {SDL_SCANCODE_KP_MINUS, 109}, {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    // OEM keys (US layout positions)
    {SDL_SCANCODE_SEMICOLON, 186}, {SDL_SCANCODE_EQUALS, 187}, {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189}, {SDL_SCANCODE_PERIOD, 190}, {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192}, {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221}, {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_NONUSHASH, 220},
    // keys without a Windows code
    {SDL_SCANCODE_UNKNOWN, 0}, {SDL_SCANCODE_POWER, 0}, {SDL_SCANCODE_UNDO, 0},
    {SDL_SCANCODE_KP_HEXADECIMAL, 0}, {SDL_SCANCODE_BRIGHTNESSUP, 0},
};

// A failure names the key and gives its number as well, as SDL has no name for some scancodes.
TEST(ScancodeTable, NamedKeysGiveTheirWindowsCodes) {
    for (const KeyCase& c : kNamedKeys)
        EXPECT_EQ(VK_FromScancode(c.scancode), c.vk) << SDL_GetScancodeName(c.scancode) << " (" << c.scancode << ")";
}

// Windows gives letters and digits their ASCII codes, so the expected value can be counted up: i =
// 16 is Q, 65 + 16 = 81.
TEST(ScancodeTable, LettersDigitsAndFunctionKeysRunInOrder) {
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_A + i)), 'A' + i) << i;
    for (int i = 0; i < 9; ++i)  // SDL orders the digits 1..9, 0
        EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i)), '1' + i) << i;
    // Checked by itself because 0 comes after 9 in SDL's order but before 1 in Windows codes; one
    // more step of the loop would expect 58 instead of 48.
    EXPECT_EQ(VK_FromScancode(SDL_SCANCODE_0), '0');
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + i)), 112 + i) << "F" << i + 1;
    // F13 does not follow F12 among the scancodes, though the Windows codes run on from 123 to
    // 124, hence a second loop with its own start.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(SDL_SCANCODE_F13 + i)), 124 + i) << "F" << i + 13;
}

// Covers a value below the range, the first one past its end and one far beyond. Each must give 0,
// not a read outside the table.
TEST(ScancodeTable, OutOfRangeScancodesHaveNoCode) {
    EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(-1)), 0);
    EXPECT_EQ(VK_FromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(VK_FromScancode(static_cast<SDL_Scancode>(100000)), 0);
}

// Physical keys that Windows itself reports with one code; any other shared code is a fault.
const std::vector<std::set<int>> kSharedCodes = {
    {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER},
    {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH, SDL_SCANCODE_INTERNATIONAL3},
    {SDL_SCANCODE_NONUSBACKSLASH, SDL_SCANCODE_INTERNATIONAL1},
    {SDL_SCANCODE_APPLICATION, SDL_SCANCODE_MENU},
    {SDL_SCANCODE_CAPSLOCK, 130}, {SDL_SCANCODE_NUMLOCKCLEAR, 131}, {SDL_SCANCODE_SCROLLLOCK, 132},
    {SDL_SCANCODE_INTERNATIONAL2, SDL_SCANCODE_LANG4},
    {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
    {SDL_SCANCODE_STOP, SDL_SCANCODE_AC_STOP},
    {SDL_SCANCODE_CLEAR, SDL_SCANCODE_KP_CLEAR},
};

// Turns the table round, from code to the set of scancodes that give it, and then looks at the
// codes with more than one key.
TEST(ScancodeTable, NoTwoKeysShareACodeUnlessWindowsDoes) {
    std::map<int, std::set<int>> byCode;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        int vk = VK_FromScancode(static_cast<SDL_Scancode>(s));
        EXPECT_GE(vk, 0);
        EXPECT_LE(vk, 255);
        // Many scancodes have no code. Collected under 0, they would look like one large group of
        // keys sharing it.
        if (vk != 0) byCode[vk].insert(s);
    }
    for (const auto& [vk, scancodes] : byCode) {
        if (scancodes.size() < 2) continue;
        bool expected = false;
        // The set has to match a group exactly. RETURN and KP_ENTER under 13 pass; a third key
        // there would fail, and so would a group of three of which only two keys still share the
        // code.
        for (const std::set<int>& group : kSharedCodes) expected = expected || group == scancodes;
        EXPECT_TRUE(expected) << "code " << vk << " is shared by " << scancodes.size() << " scancodes";
    }
    // The generic modifier codes come only from VK_GenericOf, never straight from a key.
    EXPECT_EQ(byCode.count(16), 0u);
    EXPECT_EQ(byCode.count(17), 0u);
    EXPECT_EQ(byCode.count(18), 0u);
}

// Both sides of a modifier become one code, such as 160 and 161 to 16. The other values must come
// back unchanged: 159 and 166 lie just outside the range of modifiers, and 16 is generic already.
TEST(ScancodeTable, GenericModifierCodes) {
    const std::pair<int32_t, int32_t> cases[] = {
        {160, 16}, {161, 16}, {162, 17}, {163, 17}, {164, 18}, {165, 18},
        {16, 16}, {65, 65}, {159, 159}, {166, 166}, {0, 0},
    };
    for (const auto& [vk, generic] : cases) EXPECT_EQ(VK_GenericOf(vk), generic) << vk;
}

// A generic code is down when either side is: with only the right Shift held, 16 and 161 are down
// but 160 is not. Likewise 13 is down through the numpad's Enter alone. Codes outside 0 to 255 are
// simply not down.
TEST(ScancodeTable, IsDownReadsTheKeyboardStateThroughTheTable) {
    // Indexed by scancode as SDL's own keyboard state is, with 1 for a key that is held.
    uint8_t state[SDL_NUM_SCANCODES] = {};
    state[SDL_SCANCODE_RSHIFT] = 1;
    state[SDL_SCANCODE_KP_ENTER] = 1;
    state[SDL_SCANCODE_Q] = 1;
    struct Case {
        int32_t vk;
        bool down;
    } cases[] = {
        {16, true}, {161, true}, {160, false}, {17, false}, {13, true}, {'Q', true}, {'W', false},
        {0, false}, {256, false}, {-1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VK_IsDownIn(c.vk, state, SDL_NUM_SCANCODES, 0), c.down) << c.vk;
    // A state shorter than the table is read only as far as it goes.
    EXPECT_FALSE(VK_IsDownIn('Q', state, SDL_SCANCODE_Q, 0));
    // Without a keyboard state there is nothing to read, and the key counts as up.
    EXPECT_FALSE(VK_IsDownIn('Q', nullptr, 0, 0));
}

// Windows numbers the buttons left 1, right 2, middle 4, while SDL's order is left, middle, right,
// so the mask's bits cannot be used in their order. Code 3 lies between them but is no button, so
// it stays up even with the middle one held. The keyboard state is null throughout: mouse codes
// must not need it.
TEST(ScancodeTable, IsDownReadsMouseButtons) {
    struct Case {
        uint32_t buttons;
        int32_t vk;
        bool down;
    } cases[] = {
        {SDL_BUTTON_LMASK, 1, true}, {SDL_BUTTON_LMASK, 2, false}, {SDL_BUTTON_RMASK, 2, true},
        {SDL_BUTTON_MMASK, 4, true}, {SDL_BUTTON_MMASK, 3, false}, {SDL_BUTTON_X1MASK, 5, true},
        {SDL_BUTTON_X2MASK, 6, true}, {0, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(VK_IsDownIn(c.vk, nullptr, 0, c.buttons), c.down) << c.vk;
}

}  // namespace KW_LOCAL
}  // namespace
