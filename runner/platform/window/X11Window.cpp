#include "platform/window/X11Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace {
namespace KW_LOCAL {

struct X11Target {
    Display* display = nullptr;
    Window window = 0;
};

bool TargetOf(SDL_Window* window, X11Target* target) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    target->display = info.info.x11.display;
    target->window = info.info.x11.window;
    return target->display != nullptr && target->window != 0;
}

// SDL numbers the buttons 1 left, 2 middle, 3 right, 4 and 5 the side buttons; X11 gives the
// side buttons 8 and 9 (4 to 7 are the wheel's).
constexpr unsigned int kXButtons[] = {Button1, Button2, Button3, 8, 9};
constexpr unsigned int kXButtonMasks[] = {Button1Mask, Button2Mask, Button3Mask, 0, 0};

}  // namespace KW_LOCAL
}  // namespace

bool X11Window_SendButtonRelease(SDL_Window* window, uint32_t sdlButtons) {
    using namespace KW_LOCAL;
    X11Target t;
    if (!TargetOf(window, &t)) return false;
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int held = 0;
    XQueryPointer(t.display, t.window, &root, &child, &rootX, &rootY, &x, &y, &held);
    unsigned int state = 0;
    for (int i = 0; i < 5; ++i)
        if ((sdlButtons & SDL_BUTTON(i + 1)) != 0) state |= kXButtonMasks[i];
    for (int i = 0; i < 5; ++i) {
        if ((sdlButtons & SDL_BUTTON(i + 1)) == 0) continue;
        XEvent event{};
        event.xbutton.type = ButtonRelease;
        event.xbutton.display = t.display;
        event.xbutton.window = t.window;
        event.xbutton.root = root;
        event.xbutton.subwindow = None;
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        event.xbutton.x_root = rootX;
        event.xbutton.y_root = rootY;
        event.xbutton.state = state;  // the buttons down before this one comes up
        event.xbutton.button = kXButtons[i];
        event.xbutton.same_screen = True;
        XSendEvent(t.display, t.window, False, ButtonReleaseMask, &event);
        state &= ~kXButtonMasks[i];
    }
    // The server hands the events back before it answers the round trip: they wait in the
    // connection's queue for SDL's next look.
    XSync(t.display, False);
    return true;
}

void X11Window_UngrabPointer(SDL_Window* window) {
    KW_LOCAL::X11Target t;
    if (!KW_LOCAL::TargetOf(window, &t)) return;
    XUngrabPointer(t.display, CurrentTime);
    XSync(t.display, False);
}

int X11Window_ConnectionFd(SDL_Window* window) {
    KW_LOCAL::X11Target t;
    return KW_LOCAL::TargetOf(window, &t) ? ConnectionNumber(t.display) : -1;
}

bool X11Window_EventsQueued(SDL_Window* window) {
    KW_LOCAL::X11Target t;
    return KW_LOCAL::TargetOf(window, &t) && XEventsQueued(t.display, QueuedAlready) > 0;
}
