/*
 * Owns the game's single SDL window and turns SDL events into a queue of window messages for the
 * runner. Pumping drains SDL, translates each event and appends the results; polling then hands
 * messages out one at a time, in order. Window, cursor cache, queue and repaint callbacks live in
 * one shared state object. Video starts on demand, from window creation or clipboard use, and must
 * be running before most calls have an effect; without it or a window they do nothing or give
 * zeros. Quitting video destroys the window first.
 */
#include "platform/window/OSWindow.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "core/Console.h"
#include "platform/window/OSControllers.h"
#include "platform/window/OSDisplay.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/X11Text.h"
#include "platform/window/X11Window.h"

namespace {
namespace KW_LOCAL {

// Bounds the memory used when messages arrive but nobody polls them.
constexpr size_t kMaxQueuedMessages = 8192;
// SizeAll has to stay the highest enumerator: the cursor cache is sized by it and
// OSWindow_SetCursor refuses values beyond it.
constexpr int kCursorCount = static_cast<int>(OSCursor::SizeAll) + 1;

// The module's whole mutable state. It owns the window and the cached cursors, while
// repaintContext belongs to whoever registered it.
struct WindowState {
    SDL_Window* window = nullptr;
    bool videoStarted = false;
    // The last full-screen setting that took effect, not one that SDL refused.
    bool fullscreen = false;
    bool fullscreenWithMode = false;  // full screen in a display mode switched to by the game
    // True while one extra load of the GL library is held, to be paired with one unload in
    // OSWindow_QuitVideo.
    bool glLibraryHeld = false;
    // Limits the overflow notice to one per overflow; it is cleared when the queue has been
    // emptied.
    bool queueFullLogged = false;
    // Set once SDL itself reports text beyond ASCII (an input method that works in our
    // locale); the keysym fallback then stands down.
    bool sdlGivesWideText = false;
    // An expose of the window has been pumped and not answered yet.
    bool exposed = false;
    // Both callbacks may be null and receive repaintContext; they are set and dropped together.
    void (*repaint)(void*) = nullptr;
    void (*keepShown)(void*) = nullptr;
    void* repaintContext = nullptr;
    std::deque<WindowMessage> queue;
    SDL_Cursor* cursors[kCursorCount] = {};
};

// Created on first use, so it does not depend on the order in which other globals are initialised.
WindowState& State() {
    static WindowState state;
    return state;
}

// Each KMOD mask covers the left and the right key, so the sides are merged here.
uint8_t ModsOf(uint16_t sdlMods) {
    uint8_t mods = 0;
    if (sdlMods & KMOD_SHIFT) mods |= kModShift;
    if (sdlMods & KMOD_ALT) mods |= kModAlt;
    if (sdlMods & KMOD_CTRL) mods |= kModCtrl;
    return mods;
}

// Cuts text that does not fit the message's buffer and ends it with a NUL in either case.
void SetText(WindowMessage* message, const char* text) {
    std::snprintf(message->text, sizeof(message->text), "%s", text);
}

// The character Windows' message loop adds after a key press that SDL reports no text for.
int ControlCharacterOf(int32_t vk, uint8_t mods) {
    bool ctrl = (mods & kModCtrl) != 0;
    bool alt = (mods & kModAlt) != 0;
    switch (vk) {
        case VK::Back: return ctrl ? 127 : 8;
        // Tab with Ctrl or Alt gives no character, only the key message.
        case VK::Tab: return ctrl || alt ? 0 : 9;
        case VK::Return: return ctrl ? 10 : 13;
        case VK::Escape: return 27;
        default: break;
    }
    // Ctrl with a letter gives its place in the alphabet: Ctrl+A is 1 and Ctrl+Z is 26. With Alt
    // held too, no control character is made.
    if (ctrl && !alt && vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    return 0;
}

// SDL numbers the middle button 2 and the right one 3; the runner has them the other way round, so
// the numbers cannot be passed through. An unknown button gives 0, which the caller drops.
int ButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 3;
        case SDL_BUTTON_X1: return 4;
        case SDL_BUTTON_X2: return 5;
        default: return 0;
    }
}

SDL_SystemCursor SystemCursorOf(OSCursor cursor) {
    switch (cursor) {
        case OSCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
        case OSCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case OSCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
        case OSCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case OSCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
        case OSCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case OSCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case OSCursor::UpArrow: return SDL_SYSTEM_CURSOR_ARROW;  // no up arrow on X11
        case OSCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
        case OSCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
        case OSCursor::No: return SDL_SYSTEM_CURSOR_NO;
        case OSCursor::AppStarting: return SDL_SYSTEM_CURSOR_WAITARROW;
        case OSCursor::Help: return SDL_SYSTEM_CURSOR_ARROW;     // no help cursor either
        case OSCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    }
    // Reached only by a value that is not one of the enumerators above.
    return SDL_SYSTEM_CURSOR_ARROW;
}

// Adds a message for pumped events and posted messages alike, so merging and the size limit apply
// to both.
void Enqueue(const WindowMessage& message) {
    WindowState& s = State();
    // Only the latest pointer position matters between two reads of the queue.
    if (message.kind == WindowMessageKind::MouseMove && !s.queue.empty() &&
        s.queue.back().kind == WindowMessageKind::MouseMove) {
        // Only a move directly at the end is replaced. A move, a button press and another move
        // stay three messages, so the press keeps its place between the positions.
        s.queue.back() = message;
        return;
    }
    // A close request is accepted even when the queue is full, so the user can still end a game
    // that has stopped reading its input.
    if (s.queue.size() >= kMaxQueuedMessages && message.kind != WindowMessageKind::Close) {
        if (!s.queueFullLogged) {
            g_pMainConsole->Output("Window message queue full, input dropped\n");
            s.queueFullLogged = true;
        }
        return;
    }
    s.queue.push_back(message);
}

}  // namespace KW_LOCAL
}  // namespace

// Translates one SDL event into zero, one or two messages and returns how many were written. It
// touches neither the queue nor the window state, and an event without a counterpart gives 0.
int OSWindow_TranslateEvent(const SDL_Event& event, WindowMessage* out, int capacity) {
    using namespace KW_LOCAL;
    // At least one place is guaranteed from here on, which is why the first add() of each case is
    // used without a null check.
    if (out == nullptr || capacity < 1) return 0;
    int count = 0;
    // Hands out the next output place, reset to defaults, or null when the array is full.
    auto add = [&]() -> WindowMessage* {
        if (count >= capacity) return nullptr;
        out[count] = WindowMessage{};
        return &out[count++];
    };
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            int32_t vk = VK_FromScancode(event.key.keysym.scancode);
            if (vk == VK::NoKey) return 0;
            WindowMessage* m = add();
            m->kind = event.type == SDL_KEYDOWN ? WindowMessageKind::KeyDown : WindowMessageKind::KeyUp;
            m->vk = VK_GenericOf(vk);
            // The side-specific code is kept only where it differs from the generic one; otherwise
            // this is 0.
            m->sideVk = m->vk != vk ? vk : 0;
            m->repeat = event.type == SDL_KEYDOWN && event.key.repeat != 0;
            m->mods = ModsOf(event.key.keysym.mod);
            // Windows treats keys pressed with Alt, Alt itself and F10 (nine codes after F1) as
            // system keys. Alt is tested by its own code as well, because its release may no
            // longer carry the Alt modifier.
            m->system = (m->mods & kModAlt) != 0 || m->vk == VK::Menu || vk == VK::F1 + 9;
            if (event.type == SDL_KEYDOWN) {
                // One press can yield two messages: Return gives its key message and then the text
                // character 13. Releases add no text.
                int c = ControlCharacterOf(m->vk, m->mods);
                if (c != 0) {
                    WindowMessage* t = add();
                    // This is the second message of the event, so a capacity of 1 leaves it out.
                    if (t != nullptr) {
                        t->kind = WindowMessageKind::Text;
                        t->text[0] = static_cast<char>(c);
                    }
                }
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // Input methods can send empty text; it carries no character to pass on.
            if (event.text.text[0] == '\0') return 0;
            WindowMessage* m = add();
            m->kind = WindowMessageKind::Text;
            SetText(m, event.text.text);
            break;
        }
        case SDL_MOUSEMOTION: {
            WindowMessage* m = add();
            m->kind = WindowMessageKind::MouseMove;
            m->x = event.motion.x;
            m->y = event.motion.y;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = ButtonOf(event.button.button);
            if (button == 0) return 0;
            WindowMessage* m = add();
            m->kind = event.type == SDL_MOUSEBUTTONDOWN ? WindowMessageKind::ButtonDown
                                                        : WindowMessageKind::ButtonUp;
            m->button = button;
            m->x = event.button.x;
            m->y = event.button.y;
            break;
        }
        case SDL_MOUSEWHEEL: {
            int32_t delta = event.wheel.y;
            // With the flipped direction SDL negates the values; turning them back makes the same
            // sign mean the same wheel movement on every setup.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
            // A purely horizontal scroll has no vertical part and gives no message.
            if (delta == 0) return 0;
            WindowMessage* m = add();
            m->kind = WindowMessageKind::Wheel;
            m->wheel = delta;
            break;
        }
        case SDL_WINDOWEVENT: {
            // The place is taken before the kind is known; the default case below gives it back by
            // lowering the count.
            WindowMessage* m = add();
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: m->kind = WindowMessageKind::FocusGained; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: m->kind = WindowMessageKind::FocusLost; break;
                // SDL sends this for size changes made by the program as well as by the user,
                // whereas SDL_WINDOWEVENT_RESIZED covers only outside ones. For this kind x and y
                // carry the new width and height.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    m->kind = WindowMessageKind::Resized;
                    m->x = event.window.data1;
                    m->y = event.window.data2;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: m->kind = WindowMessageKind::Minimized; break;
                case SDL_WINDOWEVENT_RESTORED: m->kind = WindowMessageKind::Restored; break;
                case SDL_WINDOWEVENT_CLOSE: m->kind = WindowMessageKind::Close; break;
                default: --count; break;
            }
            break;
        }
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED: {
            // Every game controller is a joystick too: one message per device plugged or pulled.
            WindowMessage* m = add();
            // The message does not say which device changed or whether it came or went.
            m->kind = WindowMessageKind::DeviceChanged;
            break;
        }
        // A quit request and a click on the window's close button reach the runner as the same
        // message.
        case SDL_QUIT: {
            WindowMessage* m = add();
            m->kind = WindowMessageKind::Close;
            break;
        }
        default: break;
    }
    return count;
}

// Looks only at the environment: a variable that is set but empty counts as absent, and no
// connection is tried.
bool OSWindow_WindowSystemNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Starts video once and returns true at once on later calls. After a failure the flag stays false,
// so the next call tries again. The hints come before the start because SDL reads several of them
// while it initialises.
bool OSWindow_InitVideo() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (s.videoStarted) return true;
    // Keeps SDL from catching SIGINT and SIGTERM and turning them into quit events.
    // OSControllers_Start sets the same hint, as either part may be the first to start SDL.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's close arrives as a window event; no separate quit event follows it.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that gives the window the focus is then delivered as a button press too, instead
    // of being swallowed.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A full-screen window in a mode of the game's stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The display modes are the X server's RandR modes, the ones a mode switch can show.
    SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_pMainConsole->Output("Unable to start the video system: %s\n", SDL_GetError());
        return false;
    }
    // Key presses as the window system reports them, for the characters SDL gives no text for.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    s.videoStarted = true;
    return true;
}

void OSWindow_QuitVideo() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (!s.videoStarted) return;
    // The window and cursors go first, while the video part they depend on still runs; the GL
    // library follows once no window uses it.
    OSWindow_Destroy();
    if (s.glLibraryHeld) SDL_GL_UnloadLibrary();
    s.glLibraryHeld = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s.videoStarted = false;
}

// Makes the window and prepares the queue for it. When a window exists already, the description is
// ignored and the call succeeds.
bool OSWindow_Create(const OSWindowDesc& desc) {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (s.window != nullptr) return true;
    if (!OSWindow_InitVideo()) return false;
    uint32_t flags = 0;
    if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
    // Full screen at creation uses the desktop's present mode and changes no display mode.
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (desc.opengl) flags |= SDL_WINDOW_OPENGL;
    flags |= desc.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // SDL windows need a positive size, so a missing or negative one becomes 1.
    int width = desc.width > 0 ? desc.width : 1;
    int height = desc.height > 0 ? desc.height : 1;
    // A negative coordinate asks for centring on that axis alone: x = -1 with y = 40 centres the
    // window across and puts it 40 down.
    int x = desc.x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.x;
    int y = desc.y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : desc.y;
    // The GL library stays loaded for the process: SDL unloads it with the last GL window, and the
    // next run of a game (a restart, a change of game) makes its window again.
    if (desc.opengl && !s.glLibraryHeld) s.glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;
    // A failure returns with video still running, so a later call can try again with another
    // description.
    s.window = SDL_CreateWindow(desc.caption.c_str(), x, y, width, height, flags);
    if (s.window == nullptr) {
        g_pMainConsole->Output("Failed to create mainwindow: %s\n", SDL_GetError());
        return false;
    }
    s.fullscreen = desc.fullscreen;
    // Messages left from before this window, including posted ones, are not meant for it.
    s.queue.clear();
    s.queueFullLogged = false;
    // Without text input switched on, SDL sends no SDL_TEXTINPUT events and typed characters would
    // be missing.
    SDL_StartTextInput();
    return true;
}

// Frees the cursors and the window and drops unread messages. Video stays up and the repaint
// callbacks stay registered, so a new window can follow. Calling it without a window is allowed.
void OSWindow_Destroy() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    for (SDL_Cursor*& c : s.cursors) {
        if (c != nullptr) SDL_FreeCursor(c);
        // Cleared so that OSWindow_SetCursor makes the cursor anew rather than using a freed one.
        c = nullptr;
    }
    if (s.window != nullptr) {
        SDL_StopTextInput();
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    s.fullscreen = s.fullscreenWithMode = false;
    s.queue.clear();
}

bool OSWindow_Exists() { return KW_LOCAL::State().window != nullptr; }
SDL_Window* OSWindow_GetSDLWindow() { return KW_LOCAL::State().window; }
OSWindowHandle* OSWindow_GetHandle() { return OSWindow_HandleOf(KW_LOCAL::State().window); }
// The handle is the SDL window pointer under an opaque type; OSWindow_SDLWindowOf reverses the
// cast, and null stays null.
OSWindowHandle* OSWindow_HandleOf(SDL_Window* window) { return reinterpret_cast<OSWindowHandle*>(window); }
SDL_Window* OSWindow_SDLWindowOf(OSWindowHandle* handle) { return reinterpret_cast<SDL_Window*>(handle); }
// SDL numbers its windows from 1, so 0 can stand for no window.
uint32_t OSWindow_GetID() { return KW_LOCAL::State().window ? SDL_GetWindowID(KW_LOCAL::State().window) : 0; }

void OSWindow_Show() {
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_ShowWindow(w);
}

void OSWindow_BringToFront() {
    SDL_Window* w = KW_LOCAL::State().window;
    if (w == nullptr) return;
    // The window is shown first, since raising or focusing a hidden one would not bring it up.
    SDL_ShowWindow(w);
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
}

void OSWindow_SetCaption(const char* utf8) {
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_SetWindowTitle(w, utf8 != nullptr ? utf8 : "");
}

// Full screen covers the display in the mode it shows. On a display switched to a mode of the
// game's, the window takes that mode as SDL's full-screen mode (SDL sizes the window by the modes
// it knows of); leaving full screen SDL puts its desktop mode back, and the game's is shown again.
void OSWindow_SetFullscreen(bool on) {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (s.window == nullptr || s.fullscreen == on) return;
    const int32_t display = OSDisplay_OfWindow();
    OSDisplayMode switched;
    // Set only when entering full screen; leaving relies on the remembered fullscreenWithMode
    // instead.
    const bool withMode = on && OSDisplay_ModeSwitched(display, &switched);
    if (withMode) {
        // Finds SDL's own record of the switched mode, since the window takes an SDL_DisplayMode.
        // The first entry of the same size and refresh rate is used; an unknown rate (0 or less)
        // accepts any.
        for (int i = 0; i < SDL_GetNumDisplayModes(display); ++i) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(display, i, &mode) == 0 && mode.w == switched.width && mode.h == switched.height &&
                (switched.refreshRate <= 0 || mode.refresh_rate == switched.refreshRate)) {
                SDL_SetWindowDisplayMode(s.window, &mode);
                break;
            }
        }
    }
    const uint32_t flags = on ? (withMode ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP) : 0;
    if (SDL_SetWindowFullscreen(s.window, flags) != 0) {
        g_pMainConsole->Output("Unable to change full screen mode: %s\n", SDL_GetError());
        // Both flags keep their old values, so they still describe the window and the same request
        // can be made again.
        return;
    }
    // This must follow SDL_SetWindowFullscreen, because SDL restores its desktop mode during that
    // call and would undo an earlier reapply.
    if (!on && s.fullscreenWithMode) OSDisplay_ReapplyMode(display);
    s.fullscreen = on;
    s.fullscreenWithMode = withMode;
}

bool OSWindow_GetFullscreen() { return KW_LOCAL::State().fullscreen; }

void OSWindow_SetResizable(bool on) {
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_SetWindowResizable(w, on ? SDL_TRUE : SDL_FALSE);
}

void OSWindow_SetBordered(bool on) {
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_SetWindowBordered(w, on ? SDL_TRUE : SDL_FALSE);
}

void OSWindow_SetSize(int32_t width, int32_t height) {
    // A size below 1 is ignored, not clamped as it is at creation.
    if (width < 1 || height < 1) return;
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_SetWindowSize(w, width, height);
}

void OSWindow_GetSize(int32_t* width, int32_t* height) {
    // Both sizes read as 0 without a window, and either output pointer may be null.
    int w = 0, h = 0;
    if (KW_LOCAL::State().window != nullptr) SDL_GetWindowSize(KW_LOCAL::State().window, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void OSWindow_SetPosition(int32_t x, int32_t y) {
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_SetWindowPosition(w, x, y);
}

void OSWindow_GetPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    if (KW_LOCAL::State().window != nullptr) SDL_GetWindowPosition(KW_LOCAL::State().window, &px, &py);
    if (x) *x = px;
    if (y) *y = py;
}

void OSWindow_SetSizeLimits(int32_t minWidth, int32_t maxWidth, int32_t minHeight, int32_t maxHeight) {
    SDL_Window* w = KW_LOCAL::State().window;
    if (w == nullptr) return;
    // SDL takes only positive limits: "no limit" is 1 below and a size no screen reaches above.
    constexpr int32_t kNoMaximum = 16384;
    int32_t minW = minWidth > 0 ? minWidth : 1;
    int32_t minH = minHeight > 0 ? minHeight : 1;
    int32_t maxW = maxWidth > 0 ? maxWidth : kNoMaximum;
    int32_t maxH = maxHeight > 0 ? maxHeight : kNoMaximum;
    // The minimum wins when the limits contradict each other: minimum 800 with maximum 640 gives
    // 800 for both, which fixes that dimension.
    if (maxW < minW) maxW = minW;
    if (maxH < minH) maxH = minH;
    SDL_SetWindowMinimumSize(w, minW, minH);
    SDL_SetWindowMaximumSize(w, maxW, maxH);
}

// Gives the size of the desktop's own mode on the window's display, or on display 0 without a
// window. A mode set through OSDisplay_SwitchMode is not looked at here. Both values are 0 when
// the mode cannot be read.
void OSWindow_GetScreenSize(int32_t* width, int32_t* height) {
    using namespace KW_LOCAL;
    int display = 0;
    if (State().window != nullptr) display = SDL_GetWindowDisplayIndex(State().window);
    // SDL answers a failed lookup with a negative index; the first display stands in for it.
    if (display < 0) display = 0;
    SDL_DisplayMode mode{};
    if (!State().videoStarted || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        mode.w = 0;
        mode.h = 0;
    }
    if (width) *width = mode.w;
    if (height) *height = mode.h;
}

bool OSDisplay_GetDPI(float* horizontal, float* vertical) {
    using namespace KW_LOCAL;
    if (!State().videoStarted) return false;
    int display = 0;
    if (State().window != nullptr) display = SDL_GetWindowDisplayIndex(State().window);
    if (display < 0) display = 0;
    float h = 0.0f, v = 0.0f;
    // Some displays report no physical size, so a density that is not above zero counts as
    // unknown. Writing the test as !(h > 0) rejects NaN as well.
    if (SDL_GetDisplayDPI(display, nullptr, &h, &v) != 0 || !(h > 0.0f) || !(v > 0.0f)) return false;
    if (horizontal) *horizontal = h;
    if (vertical) *vertical = v;
    return true;
}

void OSWindow_GetFrameSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    int t = 0, l = 0, b = 0, r = 0;
    // SDL lists the borders as top, left, bottom, right, unlike this function's parameters, so the
    // argument order matters. A failed query counts as no frame.
    if (KW_LOCAL::State().window == nullptr || SDL_GetWindowBordersSize(KW_LOCAL::State().window, &t, &l, &b, &r) != 0) t = l = b = r = 0;
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = r;
    if (bottom) *bottom = b;
}

int32_t OSWindow_MonitorCount() {
    if (!KW_LOCAL::State().videoStarted) return 0;
    const int count = SDL_GetNumVideoDisplays();
    return count > 0 ? count : 0;
}

// Converts SDL's position and size to edges, with right and bottom just outside the monitor: one
// at x 1920 that is 1280 wide gives left 1920 and right 3200. On failure the outputs are
// untouched; on success all four pointers must be valid.
bool OSWindow_GetMonitorRect(int32_t index, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    SDL_Rect r{};
    if (index < 0 || index >= OSWindow_MonitorCount() || SDL_GetDisplayBounds(index, &r) != 0) return false;
    *left = r.x;
    *top = r.y;
    *right = r.x + r.w;
    *bottom = r.y + r.h;
    return true;
}

bool OSWindow_HasFocus() {
    SDL_Window* w = KW_LOCAL::State().window;
    // Asks SDL for the window's present flags instead of following the focus messages, which may
    // still be waiting in the queue.
    return w != nullptr && (SDL_GetWindowFlags(w) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void OSWindow_ShowCursor(bool show) {
    if (KW_LOCAL::State().videoStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void OSWindow_SetCursor(OSCursor cursor) {
    using namespace KW_LOCAL;
    WindowState& s = State();
    int index = static_cast<int>(cursor);
    // The range check protects the array index, as the enum value may come from a cast number.
    if (!s.videoStarted || index < 0 || index >= kCursorCount) return;
    // Each system cursor is made on first use and kept until OSWindow_Destroy. If SDL cannot make
    // it, the cursor shown stays and the next call tries again.
    if (s.cursors[index] == nullptr) s.cursors[index] = SDL_CreateSystemCursor(SystemCursorOf(cursor));
    if (s.cursors[index] != nullptr) SDL_SetCursor(s.cursors[index]);
}

void OSWindow_WarpMouse(int32_t x, int32_t y) {
    // The position is relative to the window, unlike that of OSDisplay_WarpMouse.
    if (SDL_Window* w = KW_LOCAL::State().window) SDL_WarpMouseInWindow(w, x, y);
}

void OSWindow_GetGlobalMouse(int32_t* x, int32_t* y) {
    int gx = 0, gy = 0;
    if (KW_LOCAL::State().videoStarted) SDL_GetGlobalMouseState(&gx, &gy);
    if (x) *x = gx;
    if (y) *y = gy;
}

// Empties SDL's event queue into the message queue. Its main work beyond translation is merging
// two sources of text: SDL's own text events and the characters derived from raw key presses. Each
// character should arrive once, and after the key message of its press.
void OSWindow_PumpEvents() {
    using namespace KW_LOCAL;
    WindowState& s = State();
    // Controllers can run without video, and their plug events come through the same SDL queue.
    if (!s.videoStarted && !OSControllers_Started()) return;
    SDL_Event event;
    // OSWindow_TranslateEvent writes at most two messages for one event, so four places are
    // enough.
    WindowMessage messages[4];
    // Text taken from a window-system key press waits for SDL's key message of the same press,
    // so that the key comes before its character as the runner expects.
    WindowMessage pendingText;
    bool pending = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_SYSWMEVENT) {
            // Fits the longest UTF-8 character, four bytes, and its terminator.
            char text[5];
            if (!s.sdlGivesWideText && X11Text_FromSystemEvent(event, text)) {
                // A second raw press arrived before the first one's key message, so the first
                // character is released now to keep the typing order.
                if (pending) Enqueue(pendingText);
                pendingText = WindowMessage{};
                pendingText.kind = WindowMessageKind::Text;
                SetText(&pendingText, text);
                pending = true;
            }
            // Raw system events have no message of their own.
            continue;
        }
        // Only noted here; OSWindow_ServiceWhileWaiting answers it.
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) s.exposed = true;
        if (event.type == SDL_TEXTINPUT) {
            // Bytes from 0x80 up occur in UTF-8 only outside ASCII: "é" is the bytes C3 A9. One
            // such text switches the raw-key route off for the rest of the process, since the flag
            // is not cleared again.
            for (const char* p = event.text.text; *p; ++p)
                if (static_cast<unsigned char>(*p) >= 0x80) s.sdlGivesWideText = true;
            // SDL's own text of the press whose keysym text waits stands in its place: SDL can
            // give a press its text without a key message before it.
            if (pending && std::strcmp(pendingText.text, event.text.text) == 0) pending = false;
        }
        // Another kind of event means that no key message is about to follow, so the waiting text
        // goes in ahead of this event's messages.
        if (pending && event.type != SDL_KEYDOWN) {
            Enqueue(pendingText);
            pending = false;
        }
        int n = OSWindow_TranslateEvent(event, messages, 4);
        for (int i = 0; i < n; ++i) Enqueue(messages[i]);
        // Text still waiting here means that this event was the key press, whose message has just
        // been queued, so the character can follow it.
        if (pending) {
            // An input method that does give this character leaves its text right behind.
            SDL_Event next;
            // Peeking leaves the event in SDL's queue. If text comes next, the waiting character
            // is dropped and the next turn of the loop delivers SDL's version instead, which
            // avoids a double character.
            bool sdlHasIt = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                            next.type == SDL_TEXTINPUT;
            if (!sdlHasIt) Enqueue(pendingText);
            pending = false;
        }
    }
    // The events ran out before a key message came; the character is delivered now, as pendingText
    // does not outlive this call.
    if (pending) Enqueue(pendingText);
}

// Takes the oldest message. It does not pump, so OSWindow_PumpEvents has to run for new input to
// appear. A null pointer gives false and removes nothing.
bool OSWindow_PollMessage(WindowMessage* message) {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (s.queue.empty() || message == nullptr) return false;
    *message = s.queue.front();
    s.queue.pop_front();
    // Emptying the queue ends the overflow, so the next one is reported again.
    if (s.queue.empty()) s.queueFullLogged = false;
    return true;
}

void OSWindow_PostMessage(const WindowMessage& message) { KW_LOCAL::Enqueue(message); }

size_t OSWindow_PendingMessages() { return KW_LOCAL::State().queue.size(); }

void OSWindow_WaitEvents(int32_t timeoutMs) {
    if (!KW_LOCAL::State().videoStarted) return;
    // SDL takes a timeout of -1 as waiting without end, so negative values become an immediate
    // check.
    if (timeoutMs < 0) timeoutMs = 0;
    // With a null event SDL only waits and leaves what arrived in its queue, where the pump below
    // finds it.
    SDL_WaitEventTimeout(nullptr, timeoutMs);
    OSWindow_PumpEvents();
}

// Gives up the hold on the pointer in steps before another window, such as a dialog, needs it:
// first the window grab, then SDL's capture, then the grab at the X server.
void OSWindow_ReleasePointer() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    if (s.window == nullptr) return;
    // The runner never confines the pointer to the window; a grab is let go of all the same.
    if (SDL_GetWindowGrab(s.window)) SDL_SetWindowGrab(s.window, SDL_FALSE);
    SDL_CaptureMouse(SDL_FALSE);
    // SDL captures the pointer while it counts a button down and lets go only when it reads that
    // button's release, which the dialog's own loop would keep from it.
    const uint32_t held = SDL_GetMouseState(nullptr, nullptr);
    // The pump makes SDL read the release that was just sent. It also queues whatever else was
    // waiting, so messages can appear during this call.
    if (held != 0 && X11Window_SendButtonRelease(s.window, held)) OSWindow_PumpEvents();
    X11Window_UngrabPointer(s.window);
}

// Lets a caller wait on the window system's connection together with other descriptors. Xlib may
// have read events from the socket already, so OSWindow_EventsWaiting should be asked before
// sleeping on it.
int OSWindow_EventFd() { return X11Window_ConnectionFd(KW_LOCAL::State().window); }

bool OSWindow_EventsWaiting() { return X11Window_EventsQueued(KW_LOCAL::State().window); }

// Keeps the window alive while another loop has control: it pumps events, which stay queued for
// the runner, and repaints only if an expose was seen.
void OSWindow_ServiceWhileWaiting() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    OSWindow_PumpEvents();
    // An expose pumped before (a dialog that closed just now) counts too: the frame shown again
    // is the one the window shows anyway where nothing covered it.
    if (!s.exposed) return;
    // Cleared before the callback runs, so an expose pumped during the repaint is kept for the
    // next call.
    s.exposed = false;
    if (s.repaint != nullptr) s.repaint(s.repaintContext);
}

void OSWindow_KeepShownFrame() {
    KW_LOCAL::WindowState& s = KW_LOCAL::State();
    // Shares its context pointer with the repaint callback.
    if (s.keepShown != nullptr) s.keepShown(s.repaintContext);
}

// Replaces callbacks and context as one set. The context must stay valid until it is replaced or
// dropped.
void OSWindow_SetRepaint(void (*repaint)(void* context), void (*keep)(void* context), void* context) {
    using namespace KW_LOCAL;
    State().repaint = repaint;
    State().keepShown = keep;
    State().repaintContext = context;
}

void OSWindow_DropRepaint(void* context) {
    // The context identifies the owner: if another one has registered since, a late drop by the
    // earlier owner leaves the newer callbacks in place.
    if (KW_LOCAL::State().repaintContext == context) OSWindow_SetRepaint(nullptr, nullptr, nullptr);
}

bool OSKeyboard_GetNumLock() { return (SDL_GetModState() & KMOD_NUM) != 0; }

// Changes only SDL's record of the modifiers, which OSKeyboard_GetNumLock reads back; the
// keyboard's own lock and light are not switched. The other modifier bits are kept.
void OSKeyboard_SetNumLock(bool on) {
    SDL_Keymod mods = SDL_GetModState();
    int changed = on ? (mods | KMOD_NUM) : (mods & ~KMOD_NUM);
    SDL_SetModState(static_cast<SDL_Keymod>(changed));
}

bool OSClipboard_HasText() {
    // SDL's clipboard belongs to its video part, so each clipboard call starts video if needed. No
    // game window is required.
    if (!OSWindow_InitVideo()) return false;
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::string OSClipboard_GetText() {
    std::string result;
    if (!OSWindow_InitVideo()) return result;
    char* text = SDL_GetClipboardText();
    if (text != nullptr) {
        result = text;
        // SDL allocates the returned text, so it is copied and then freed with SDL's own function.
        SDL_free(text);
    }
    return result;
}

bool OSClipboard_SetText(const char* utf8) {
    if (!OSWindow_InitVideo()) return false;
    // A null pointer is treated as empty text.
    return SDL_SetClipboardText(utf8 != nullptr ? utf8 : "") == 0;
}
