/*
 * Translates between SDL scancodes and Windows virtual-key codes, and answers whether a virtual
 * key or mouse button is held. A list of scancode/code pairs is expanded once into an array
 * indexed by scancode; the forward lookup reads one entry of it, while the held-key test scans it
 * backwards, because several scancodes may give one code. VK_IsDown gathers SDL's live keyboard
 * and mouse state and hands it to VK_IsDownIn, which works only on the state passed in and so also
 * accepts a snapshot. Left and right modifiers are stored with their side's own code, and
 * VK_GenericOf folds them to the shared one.
 */
#include "platform/window/VirtualKeys.h"

#include <SDL2/SDL.h>

#include <array>

namespace {
namespace KW_LOCAL {

// One pair of the list below. The list is in no lookup order; Table() spreads it into an array, so
// a pair can be added anywhere, but if a scancode were listed twice the later pair would win.
struct ScancodeKey {
    SDL_Scancode scancode;
    // Must lie in 1-255: Table() narrows it to a byte, and 0 there means that the scancode has no
    // counterpart.
    int32_t vk;
};

// Every SDL scancode that has a Windows counterpart. Scancodes not listed have none (0).
// Some keys share a code on purpose, as they do under Windows: both Enter keys are 13, the
// ISO and ANSI backslash positions give the same OEM code, the locking lock keys and the
// media keys duplicated by the consumer page give the plain ones.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, VK::Return}, {SDL_SCANCODE_ESCAPE, VK::Escape},
    {SDL_SCANCODE_BACKSPACE, VK::Back}, {SDL_SCANCODE_TAB, VK::Tab},
    {SDL_SCANCODE_SPACE, VK::Space},
    {SDL_SCANCODE_MINUS, VK::OemMinus}, {SDL_SCANCODE_EQUALS, VK::OemPlus},
    {SDL_SCANCODE_LEFTBRACKET, VK::Oem4}, {SDL_SCANCODE_RIGHTBRACKET, VK::Oem6},
    {SDL_SCANCODE_BACKSLASH, VK::Oem5}, {SDL_SCANCODE_NONUSHASH, VK::Oem5},
    {SDL_SCANCODE_SEMICOLON, VK::Oem1}, {SDL_SCANCODE_APOSTROPHE, VK::Oem7},
    {SDL_SCANCODE_GRAVE, VK::Oem3}, {SDL_SCANCODE_COMMA, VK::OemComma},
    {SDL_SCANCODE_PERIOD, VK::OemPeriod}, {SDL_SCANCODE_SLASH, VK::Oem2},
    {SDL_SCANCODE_CAPSLOCK, VK::Capital},
    {SDL_SCANCODE_F1, VK::F1 + 0}, {SDL_SCANCODE_F2, VK::F1 + 1}, {SDL_SCANCODE_F3, VK::F1 + 2},
    {SDL_SCANCODE_F4, VK::F1 + 3}, {SDL_SCANCODE_F5, VK::F1 + 4}, {SDL_SCANCODE_F6, VK::F1 + 5},
    {SDL_SCANCODE_F7, VK::F1 + 6}, {SDL_SCANCODE_F8, VK::F1 + 7}, {SDL_SCANCODE_F9, VK::F1 + 8},
    {SDL_SCANCODE_F10, VK::F1 + 9}, {SDL_SCANCODE_F11, VK::F1 + 10},
    {SDL_SCANCODE_F12, VK::F1 + 11},
    {SDL_SCANCODE_PRINTSCREEN, VK::Snapshot}, {SDL_SCANCODE_SCROLLLOCK, VK::Scroll},
    {SDL_SCANCODE_PAUSE, VK::Pause}, {SDL_SCANCODE_INSERT, VK::Insert},
    {SDL_SCANCODE_HOME, VK::Home}, {SDL_SCANCODE_PAGEUP, VK::Prior},
    {SDL_SCANCODE_DELETE, VK::Delete}, {SDL_SCANCODE_END, VK::End},
    {SDL_SCANCODE_PAGEDOWN, VK::Next}, {SDL_SCANCODE_RIGHT, VK::Right},
    {SDL_SCANCODE_LEFT, VK::Left}, {SDL_SCANCODE_DOWN, VK::Down}, {SDL_SCANCODE_UP, VK::Up},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK::NumLock},
    {SDL_SCANCODE_KP_DIVIDE, VK::Divide}, {SDL_SCANCODE_KP_MULTIPLY, VK::Multiply},
    {SDL_SCANCODE_KP_MINUS, VK::Subtract}, {SDL_SCANCODE_KP_PLUS, VK::Add},
    {SDL_SCANCODE_KP_ENTER, VK::Return},
    {SDL_SCANCODE_KP_1, VK::Numpad0 + 1}, {SDL_SCANCODE_KP_2, VK::Numpad0 + 2},
    {SDL_SCANCODE_KP_3, VK::Numpad0 + 3}, {SDL_SCANCODE_KP_4, VK::Numpad0 + 4},
    {SDL_SCANCODE_KP_5, VK::Numpad0 + 5}, {SDL_SCANCODE_KP_6, VK::Numpad0 + 6},
    {SDL_SCANCODE_KP_7, VK::Numpad0 + 7}, {SDL_SCANCODE_KP_8, VK::Numpad0 + 8},
    {SDL_SCANCODE_KP_9, VK::Numpad0 + 9}, {SDL_SCANCODE_KP_0, VK::Numpad0},
    {SDL_SCANCODE_KP_PERIOD, VK::Decimal}, {SDL_SCANCODE_KP_COMMA, VK::Separator},
    {SDL_SCANCODE_KP_EQUALS, VK::OemNecEqual},
    {SDL_SCANCODE_NONUSBACKSLASH, VK::Oem102}, {SDL_SCANCODE_APPLICATION, VK::Apps},
    {SDL_SCANCODE_MENU, VK::Apps},
    {SDL_SCANCODE_F13, VK::F1 + 12}, {SDL_SCANCODE_F14, VK::F1 + 13},
    {SDL_SCANCODE_F15, VK::F1 + 14}, {SDL_SCANCODE_F16, VK::F1 + 15},
    {SDL_SCANCODE_F17, VK::F1 + 16}, {SDL_SCANCODE_F18, VK::F1 + 17},
    {SDL_SCANCODE_F19, VK::F1 + 18}, {SDL_SCANCODE_F20, VK::F1 + 19},
    {SDL_SCANCODE_F21, VK::F1 + 20}, {SDL_SCANCODE_F22, VK::F1 + 21},
    {SDL_SCANCODE_F23, VK::F1 + 22}, {SDL_SCANCODE_F24, VK::F1 + 23},
    {SDL_SCANCODE_EXECUTE, VK::Execute}, {SDL_SCANCODE_HELP, VK::Help},
    {SDL_SCANCODE_SELECT, VK::Select}, {SDL_SCANCODE_STOP, VK::BrowserStop},
    {SDL_SCANCODE_MUTE, VK::VolumeMute}, {SDL_SCANCODE_VOLUMEUP, VK::VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, VK::VolumeDown},
    {static_cast<SDL_Scancode>(130), VK::Capital},  // locking Caps Lock
    {static_cast<SDL_Scancode>(131), VK::NumLock},  // locking Num Lock
    {static_cast<SDL_Scancode>(132), VK::Scroll},   // locking Scroll Lock
    {SDL_SCANCODE_INTERNATIONAL1, VK::Oem102},       // Ro
    {SDL_SCANCODE_INTERNATIONAL2, VK::DbeHiragana},  // Katakana/Hiragana
    {SDL_SCANCODE_INTERNATIONAL3, VK::Oem5},         // Yen
    {SDL_SCANCODE_INTERNATIONAL4, VK::Convert},      // Henkan
    {SDL_SCANCODE_INTERNATIONAL5, VK::NonConvert},   // Muhenkan
    {SDL_SCANCODE_LANG1, VK::Kana},                  // Hangul / English
    {SDL_SCANCODE_LANG2, VK::Hanja},
    {SDL_SCANCODE_LANG3, VK::DbeKatakana}, {SDL_SCANCODE_LANG4, VK::DbeHiragana},
    {SDL_SCANCODE_LANG5, VK::DbeSbcsChar},
    {SDL_SCANCODE_CANCEL, VK::Cancel}, {SDL_SCANCODE_CLEAR, VK::Clear},
    {SDL_SCANCODE_KP_CLEAR, VK::Clear},
    {SDL_SCANCODE_CRSEL, VK::CrSel}, {SDL_SCANCODE_EXSEL, VK::ExSel},
    {SDL_SCANCODE_LCTRL, VK::LControl}, {SDL_SCANCODE_LSHIFT, VK::LShift},
    {SDL_SCANCODE_LALT, VK::LMenu}, {SDL_SCANCODE_LGUI, VK::LWin},
    {SDL_SCANCODE_RCTRL, VK::RControl}, {SDL_SCANCODE_RSHIFT, VK::RShift},
    {SDL_SCANCODE_RALT, VK::RMenu}, {SDL_SCANCODE_RGUI, VK::RWin},
    {SDL_SCANCODE_AUDIONEXT, VK::MediaNextTrack}, {SDL_SCANCODE_AUDIOPREV, VK::MediaPrevTrack},
    {SDL_SCANCODE_AUDIOSTOP, VK::MediaStop}, {SDL_SCANCODE_AUDIOPLAY, VK::MediaPlayPause},
    {SDL_SCANCODE_AUDIOMUTE, VK::VolumeMute}, {SDL_SCANCODE_MEDIASELECT, VK::LaunchMediaSelect},
    {SDL_SCANCODE_MAIL, VK::LaunchMail}, {SDL_SCANCODE_CALCULATOR, VK::LaunchApp2},
    {SDL_SCANCODE_COMPUTER, VK::LaunchApp1},
    {SDL_SCANCODE_AC_SEARCH, VK::BrowserSearch}, {SDL_SCANCODE_AC_HOME, VK::BrowserHome},
    {SDL_SCANCODE_AC_BACK, VK::BrowserBack}, {SDL_SCANCODE_AC_FORWARD, VK::BrowserForward},
    {SDL_SCANCODE_AC_STOP, VK::BrowserStop}, {SDL_SCANCODE_AC_REFRESH, VK::BrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, VK::BrowserFavorites},
    {SDL_SCANCODE_SLEEP, VK::Sleep},
};

using ScancodeTable = std::array<uint8_t, SDL_NUM_SCANCODES>;

// Builds the array on the first call and returns that same one afterwards. The initialisation of a
// function-local static runs once even if several threads arrive together, and nothing writes to
// the array later, so callers may keep the reference.
const ScancodeTable& Table() {
    static const ScancodeTable table = [] {
        // The empty braces zero every entry, which is what makes unlisted scancodes read as 0.
        ScancodeTable t{};
        for (const ScancodeKey& k : kScancodeKeys) t[k.scancode] = static_cast<uint8_t>(k.vk);
        return t;
    }();
    return table;
}

}  // namespace KW_LOCAL
}  // namespace

// Answers with the side's own code for Shift, Ctrl and Alt: the right Shift scancode gives 161,
// not 16. A caller that wants the generic code passes the result through VK_GenericOf.
int32_t VK_FromScancode(SDL_Scancode scancode) {
    int index = static_cast<int>(scancode);
    // The array has SDL_NUM_SCANCODES entries, so an index outside that range must be turned away
    // before the lookup.
    if (index < 0 || index >= SDL_NUM_SCANCODES) return VK::NoKey;
    return KW_LOCAL::Table()[index];
}

// Folds the six sided modifier codes into three, for example 160 and 161 both into 16. Other
// codes, including the generic ones themselves, come back unchanged, so applying it twice does no
// harm.
int32_t VK_GenericOf(int32_t vk) {
    switch (vk) {
        case VK::LShift: case VK::RShift: return VK::Shift;
        case VK::LControl: case VK::RControl: return VK::Control;
        case VK::LMenu: case VK::RMenu: return VK::Menu;
        default: return vk;
    }
}

// Mouse buttons are answered from the `mouseButtons` mask and other codes from `keyState`, an
// array indexed by scancode with `count` entries, nonzero meaning held. The result is true as soon
// as one held key matches, so with both Enter keys down, releasing one still leaves code 13 down.
bool VK_IsDownIn(int32_t vk, const uint8_t* keyState, int count, uint32_t mouseButtons) {
    // Table entries are bytes with 0 for "no key", so no code outside 1-255 can belong to a key.
    if (vk <= 0 || vk > 255) return false;
    switch (vk) {
        case VK::LButton: return (mouseButtons & SDL_BUTTON_LMASK) != 0;
        case VK::RButton: return (mouseButtons & SDL_BUTTON_RMASK) != 0;
        case VK::MButton: return (mouseButtons & SDL_BUTTON_MMASK) != 0;
        case VK::XButton1: return (mouseButtons & SDL_BUTTON_X1MASK) != 0;
        case VK::XButton2: return (mouseButtons & SDL_BUTTON_X2MASK) != 0;
        default: break;
    }
    // Checked after the mouse cases, so buttons can still be queried without a keyboard array.
    if (keyState == nullptr) return false;
    const KW_LOCAL::ScancodeTable& table = KW_LOCAL::Table();
    // Keeps the scan inside both arrays: the caller's may be shorter or longer than the table. A
    // count of 0 or less leaves nothing to scan, and the answer is false.
    int limit = count < SDL_NUM_SCANCODES ? count : SDL_NUM_SCANCODES;
    for (int s = 0; s < limit; ++s) {
        if (!keyState[s] || table[s] == 0) continue;
        // The first test matches exact codes, the second lets a generic code match either side.
        // With only right Shift held the entry is 161: asking for 161 matches directly, asking for
        // 16 matches through VK_GenericOf, and asking for 160 fails both tests.
        if (table[s] == vk || VK_GenericOf(table[s]) == vk) return true;
    }
    return false;
}

// The keyboard array belongs to SDL and changes as SDL processes events, so key answers are only
// as fresh as the last event pump. The mouse buttons are instead asked of the window system at the
// time of the call.
bool VK_IsDown(int32_t vk) {
    int count = 0;
    const uint8_t* state = SDL_GetKeyboardState(&count);
    uint32_t buttons = 0;
    // The global mouse query needs SDL's video part; while that is not running, the mask stays 0
    // and the buttons read as up. The range also takes in Cancel, which lies between the button
    // codes; VK_IsDownIn has no mouse case for it and looks it up among the keys.
    if (vk >= VK::LButton && vk <= VK::XButton2 && SDL_WasInit(SDL_INIT_VIDEO))
        buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    return VK_IsDownIn(vk, state, count, buttons);
}
