/*
 * Answers questions about displays by asking SDL afresh on each call, so no result is cached here.
 * Before SDL's video part runs, counts are 0, names empty and the bool queries false with the
 * caller's outputs untouched. Desktop and listed modes pass through one conversion, so the
 * mode-switching code can compare them field by field. Bounds take a switched mode into account;
 * the desktop mode does not.
 */
#include "platform/window/OSDisplay.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

bool VideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

OSDisplayMode ModeOf(const SDL_DisplayMode& sdl) {
    OSDisplayMode mode;
    mode.width = sdl.w;
    mode.height = sdl.h;
    const int32_t bits = static_cast<int32_t>(SDL_BITSPERPIXEL(sdl.format));
    // SDL's common RGB888 format counts 24 colour bits though each pixel occupies 32, so it
    // becomes 32; a 16-bit mode stays 16.
    mode.bitsPerPixel = bits == 24 ? 32 : bits;
    mode.refreshRate = sdl.refresh_rate;
    return mode;
}

}  // namespace KW_LOCAL
}  // namespace

// SDL reports an error as a negative count, which becomes 0.
int32_t OSDisplay_Count() { return KW_LOCAL::VideoStarted() ? std::max(SDL_GetNumVideoDisplays(), 0) : 0; }

std::string OSDisplay_Name(int32_t display) {
    const char* name = KW_LOCAL::VideoStarted() ? SDL_GetDisplayName(display) : nullptr;
    return name != nullptr ? name : "";
}

bool OSDisplay_DesktopMode(int32_t display, OSDisplayMode* mode) {
    SDL_DisplayMode sdl{};
    if (!KW_LOCAL::VideoStarted() || SDL_GetDesktopDisplayMode(display, &sdl) != 0) return false;
    *mode = KW_LOCAL::ModeOf(sdl);
    return true;
}

bool OSDisplay_Bounds(int32_t display, int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    SDL_Rect bounds{};
    if (!KW_LOCAL::VideoStarted() || SDL_GetDisplayBounds(display, &bounds) != 0) return false;
    *x = bounds.x;
    *y = bounds.y;
    *width = bounds.w;
    *height = bounds.h;
    // A switched display is as large as its mode (SDL keeps the size it found at start).
    OSDisplayMode switched;
    // Only the size is replaced: the origin stays SDL's, and SetCrtcMode finds the CRTC by it.
    if (OSDisplay_ModeSwitched(display, &switched)) {
        *width = switched.width;
        *height = switched.height;
    }
    return true;
}

int32_t OSDisplay_ModeCount(int32_t display) {
    return KW_LOCAL::VideoStarted() ? std::max(SDL_GetNumDisplayModes(display), 0) : 0;
}

bool OSDisplay_Mode(int32_t display, int32_t index, OSDisplayMode* mode) {
    SDL_DisplayMode sdl{};
    if (!KW_LOCAL::VideoStarted() || SDL_GetDisplayMode(display, index, &sdl) != 0) return false;
    *mode = KW_LOCAL::ModeOf(sdl);
    return true;
}

int32_t OSDisplay_OfWindow() {
    SDL_Window* window = OSWindow_GetSDLWindow();
    // A failed lookup is negative and falls back to display 0.
    return window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
}

void OSDisplay_WarpMouse(int32_t x, int32_t y) {
    if (KW_LOCAL::VideoStarted()) SDL_WarpMouseGlobal(x, y);
}
