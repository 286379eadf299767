// The displays (monitors) and their modes as SDL's video part reports them, the display the
// game window is on, and switches of a display's mode (through the X server's RandR).
#pragma once
#include <cstdint>
#include <string>

struct OSDisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;   // a 24-bit mode counts as 32
    int32_t refreshRate = 0;    // Hz; 0 when unknown
};

// The number of displays; 0 before the video part starts.
int32_t OSDisplay_Count();
std::string OSDisplay_Name(int32_t display);
// The desktop's own mode and the display's place on the virtual screen; false when unknown.
bool OSDisplay_DesktopMode(int32_t display, OSDisplayMode* mode);
bool OSDisplay_Bounds(int32_t display, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
// The modes the display offers, by index.
int32_t OSDisplay_ModeCount(int32_t display);
bool OSDisplay_Mode(int32_t display, int32_t index, OSDisplayMode* mode);
// The display the game window is on (0 without a window).
int32_t OSDisplay_OfWindow();
// Moves the pointer to a position on the virtual screen.
void OSDisplay_WarpMouse(int32_t x, int32_t y);

// The mode the display shows now: the one switched to, else the desktop's own.
bool OSDisplay_CurrentMode(int32_t display, OSDisplayMode* mode);
// The mode a switch would go to: the current one when it has each value asked for (0 or less:
// any), else the listed mode that has them and keeps most of the current size, colour depth
// and refresh rate. False when no mode has them.
bool OSDisplay_ChooseMode(int32_t display, int32_t width, int32_t height, int32_t refreshRate, int32_t bitsPerPixel,
                          OSDisplayMode* chosen);
// Switches the display to a listed mode; true when it shows that mode afterwards. The first
// switch remembers the desktop's own mode.
bool OSDisplay_SwitchMode(int32_t display, const OSDisplayMode& mode);
// Whether the display shows a mode it was switched to (and which).
bool OSDisplay_ModeSwitched(int32_t display, OSDisplayMode* mode);
// Shows the switched mode again (after SDL put the desktop's back on leaving full screen).
void OSDisplay_ReapplyMode(int32_t display);
// Puts every switched display back in the desktop's own mode (also done at exit).
void OSDisplay_RestoreModes();
