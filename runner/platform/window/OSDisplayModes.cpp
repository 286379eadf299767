// Display-mode switches through the X server's RandR extension, on the modes SDL lists for a
// display. SDL changes a display's mode only for a full-screen window of its own and keeps the
// mode it found at start as the desktop's; the switches here change the desktop itself, as the
// game asks, and are remembered so that every query answers the mode now shown and the
// desktop's own mode can be put back.
#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/window/OSDisplay.h"

namespace {
namespace KW_LOCAL {

struct Switched {
    OSDisplayMode desktop;  // the desktop's own mode, put back by OSDisplay_RestoreModes
    OSDisplayMode now;      // the mode switched to
};

std::map<int32_t, Switched>& SwitchedDisplays() {
    static std::map<int32_t, Switched> displays;
    return displays;
}

int32_t RefreshOf(const XRRModeInfo& mode) {
    if (mode.hTotal == 0 || mode.vTotal == 0) return 0;
    return static_cast<int32_t>(std::lround(static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * mode.vTotal)));
}

// Puts the display's CRTC (the one placed at the display's origin) into the X mode of that size
// and refresh rate. False when the server has no such CRTC or mode or refuses.
bool SetCrtcMode(int32_t display, const OSDisplayMode& mode) {
    int32_t originX = 0, originY = 0, width = 0, height = 0;
    if (!OSDisplay_Bounds(display, &originX, &originY, &width, &height)) return false;
    Display* x = XOpenDisplay(nullptr);
    if (x == nullptr) return false;
    bool done = false;
    int eventBase = 0, errorBase = 0;
    const Window root = DefaultRootWindow(x);
    XRRScreenResources* resources = XRRQueryExtension(x, &eventBase, &errorBase) ? XRRGetScreenResourcesCurrent(x, root)
                                                                                   : nullptr;
    for (int c = 0; resources != nullptr && c < resources->ncrtc && !done; ++c) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[c]);
        if (crtc == nullptr) continue;
        if (crtc->mode != None && crtc->noutput > 0 && crtc->x == originX && crtc->y == originY) {
            XRROutputInfo* output = XRRGetOutputInfo(x, resources, crtc->outputs[0]);
            RRMode chosen = None;
            for (int m = 0; output != nullptr && m < output->nmode && chosen == None; ++m) {
                for (int i = 0; i < resources->nmode; ++i) {
                    const XRRModeInfo& info = resources->modes[i];
                    if (info.id != output->modes[m]) continue;
                    if (static_cast<int32_t>(info.width) == mode.width && static_cast<int32_t>(info.height) == mode.height &&
                        (mode.refreshRate <= 0 || std::abs(RefreshOf(info) - mode.refreshRate) <= 1)) {
                        chosen = info.id;
                    }
                }
            }
            if (chosen != None) {
                // The screen grows first when the mode is larger than it.
                const int screenWidth = std::max(DisplayWidth(x, DefaultScreen(x)), static_cast<int>(crtc->x) + mode.width);
                const int screenHeight = std::max(DisplayHeight(x, DefaultScreen(x)), static_cast<int>(crtc->y) + mode.height);
                if (screenWidth != DisplayWidth(x, DefaultScreen(x)) || screenHeight != DisplayHeight(x, DefaultScreen(x))) {
                    XRRSetScreenSize(x, root, screenWidth, screenHeight, DisplayWidthMM(x, DefaultScreen(x)),
                                     DisplayHeightMM(x, DefaultScreen(x)));
                }
                done = XRRSetCrtcConfig(x, resources, resources->crtcs[c], CurrentTime, crtc->x, crtc->y, chosen,
                                        crtc->rotation, crtc->outputs, crtc->noutput) == RRSetConfigSuccess;
            }
            if (output != nullptr) XRRFreeOutputInfo(output);
        }
        XRRFreeCrtcInfo(crtc);
    }
    if (resources != nullptr) XRRFreeScreenResources(resources);
    XSync(x, False);
    XCloseDisplay(x);
    return done;
}

bool Same(const OSDisplayMode& a, const OSDisplayMode& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel &&
           a.refreshRate == b.refreshRate;
}

}  // namespace KW_LOCAL
}  // namespace

bool OSDisplay_CurrentMode(int32_t display, OSDisplayMode* mode) {
    const auto found = KW_LOCAL::SwitchedDisplays().find(display);
    if (found != KW_LOCAL::SwitchedDisplays().end()) {
        *mode = found->second.now;
        return true;
    }
    return OSDisplay_DesktopMode(display, mode);
}

bool OSDisplay_ChooseMode(int32_t display, int32_t width, int32_t height, int32_t refreshRate, int32_t bitsPerPixel,
                          OSDisplayMode* chosen) {
    OSDisplayMode current;
    if (!OSDisplay_CurrentMode(display, &current)) return false;
    const auto fits = [&](const OSDisplayMode& m) {
        return (width <= 0 || m.width == width) && (height <= 0 || m.height == height) &&
               (refreshRate <= 0 || m.refreshRate == refreshRate) && (bitsPerPixel <= 0 || m.bitsPerPixel == bitsPerPixel);
    };
    // The mode shown already answers when it fits; otherwise the listed mode that fits and keeps
    // most of what is not asked for.
    if (fits(current)) {
        *chosen = current;
        return true;
    }
    int32_t best = -1, bestScore = -1;
    const int32_t count = OSDisplay_ModeCount(display);
    for (int32_t i = 0; i < count; ++i) {
        OSDisplayMode m;
        if (!OSDisplay_Mode(display, i, &m) || !fits(m)) continue;
        const int32_t score = (m.width == current.width && m.height == current.height ? 4 : 0) +
                              (m.bitsPerPixel == current.bitsPerPixel ? 2 : 0) + (m.refreshRate == current.refreshRate ? 1 : 0);
        if (score > bestScore) {
            best = i;
            bestScore = score;
            *chosen = m;
        }
    }
    return best >= 0;
}

bool OSDisplay_SwitchMode(int32_t display, const OSDisplayMode& mode) {
    using namespace KW_LOCAL;
    OSDisplayMode current;
    if (!OSDisplay_CurrentMode(display, &current)) return false;
    if (Same(current, mode)) return true;
    OSDisplayMode desktop = current;
    const auto found = SwitchedDisplays().find(display);
    if (found != SwitchedDisplays().end()) desktop = found->second.desktop;
    if (!SetCrtcMode(display, mode)) return false;
    if (Same(mode, desktop)) {
        SwitchedDisplays().erase(display);
    } else {
        if (SwitchedDisplays().empty()) std::atexit(OSDisplay_RestoreModes);
        SwitchedDisplays()[display] = Switched{desktop, mode};
    }
    return true;
}

bool OSDisplay_ModeSwitched(int32_t display, OSDisplayMode* mode) {
    const auto found = KW_LOCAL::SwitchedDisplays().find(display);
    if (found == KW_LOCAL::SwitchedDisplays().end()) return false;
    if (mode != nullptr) *mode = found->second.now;
    return true;
}

void OSDisplay_ReapplyMode(int32_t display) {
    using namespace KW_LOCAL;
    const auto found = SwitchedDisplays().find(display);
    if (found != SwitchedDisplays().end()) SetCrtcMode(display, found->second.now);
}

void OSDisplay_RestoreModes() {
    using namespace KW_LOCAL;
    for (const auto& [display, switched] : SwitchedDisplays()) SetCrtcMode(display, switched.desktop);
    SwitchedDisplays().clear();
}
