// Windows virtual-key codes for the keys SDL reports, and "is this key down now".
// Inside the runner every key is a Windows virtual-key code (0-255); this is the one place
// where SDL scancodes are translated.
#pragma once
#include <SDL2/SDL_scancode.h>
#include <cstdint>

namespace VK {
constexpr int32_t NoKey = 0;
constexpr int32_t LButton = 1, RButton = 2, Cancel = 3, MButton = 4, XButton1 = 5, XButton2 = 6;
constexpr int32_t Back = 8, Tab = 9, Clear = 12, Return = 13;
constexpr int32_t Shift = 16, Control = 17, Menu = 18, Pause = 19, Capital = 20;
constexpr int32_t Kana = 21, Hanja = 25, Convert = 28, NonConvert = 29;
constexpr int32_t Escape = 27, Space = 32;
constexpr int32_t Prior = 33, Next = 34, End = 35, Home = 36;
constexpr int32_t Left = 37, Up = 38, Right = 39, Down = 40;
constexpr int32_t Select = 41, Execute = 43, Snapshot = 44, Insert = 45, Delete = 46, Help = 47;
constexpr int32_t Key0 = 48, KeyA = 65;
constexpr int32_t LWin = 91, RWin = 92, Apps = 93, Sleep = 95;
constexpr int32_t Numpad0 = 96, Multiply = 106, Add = 107, Separator = 108, Subtract = 109,
                  Decimal = 110, Divide = 111;
constexpr int32_t F1 = 112, F24 = 135;
constexpr int32_t NumLock = 144, OemNecEqual = 146, Scroll = 145;
constexpr int32_t LShift = 160, RShift = 161, LControl = 162, RControl = 163, LMenu = 164, RMenu = 165;
constexpr int32_t BrowserBack = 166, BrowserForward = 167, BrowserRefresh = 168, BrowserStop = 169,
                  BrowserSearch = 170, BrowserFavorites = 171, BrowserHome = 172;
constexpr int32_t VolumeMute = 173, VolumeDown = 174, VolumeUp = 175;
constexpr int32_t MediaNextTrack = 176, MediaPrevTrack = 177, MediaStop = 178, MediaPlayPause = 179;
constexpr int32_t LaunchMail = 180, LaunchMediaSelect = 181, LaunchApp1 = 182, LaunchApp2 = 183;
constexpr int32_t Oem1 = 186, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190,
                  Oem2 = 191, Oem3 = 192, Oem4 = 219, Oem5 = 220, Oem6 = 221, Oem7 = 222,
                  Oem102 = 226;
constexpr int32_t DbeKatakana = 241, DbeHiragana = 242, DbeSbcsChar = 243;
constexpr int32_t CrSel = 247, ExSel = 248;
}  // namespace VK

// The virtual-key code of a scancode, 0 when Windows has no code for that key. Modifier keys
// give their left/right forms (160-165); VK_GenericOf turns those into 16, 17 and 18.
int32_t VK_FromScancode(SDL_Scancode scancode);

// 16 for 160/161, 17 for 162/163, 18 for 164/165; any other code unchanged.
int32_t VK_GenericOf(int32_t vk);

// True when the key (or mouse button 1, 2, 4, 5, 6) is held right now, read from SDL's
// keyboard state through the same table; the generic modifier codes 16, 17 and 18 are down
// when either side is. Codes outside 0-255 are never down.
bool VK_IsDown(int32_t vk);

// The same test on a given keyboard state (indexed by scancode, `count` entries) and SDL mouse
// button mask; VK_IsDown passes SDL's own.
bool VK_IsDownIn(int32_t vk, const uint8_t* keyState, int count, uint32_t mouseButtons);
