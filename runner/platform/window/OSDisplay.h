// The displays (monitors) and their modes as SDL's video part reports them, and the display
// the game window is on. Nothing here changes a display's mode: the runner never does.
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
