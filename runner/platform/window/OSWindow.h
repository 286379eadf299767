// The game window on SDL2: creation, the window operations the runner needs, and the queue
// of window messages (keys as Windows virtual-key codes, typed text, pointer, buttons, wheel,
// focus, size and close) that the runner's window procedure consumes.
#pragma once
#include <cstdint>
#include <string>

struct SDL_Window;
// The game window as the graphics device sees it: an opaque handle.
struct OSWindowHandle;

struct OSWindowDesc {
    int32_t width = 640;
    int32_t height = 480;
    int32_t x = -1;             // client-area position on the screen; below 0 centres that axis
    int32_t y = -1;
    std::string caption;        // UTF-8
    bool resizable = false;
    bool borderless = false;
    bool fullscreen = false;    // full-screen on the desktop's own mode
    bool opengl = false;        // create the window so that a GL context can be made on it
    bool hidden = false;        // create without showing; OSWindow_Show shows it
};

enum class WindowMessageKind : uint8_t {
    Empty,
    KeyDown,      // vk, sideVk, repeat, system, mods
    KeyUp,        // vk, sideVk, system, mods
    Text,         // text: UTF-8. Keys that Windows follows with a control character give it too:
                  // Backspace 8 (Ctrl: 127), Tab 9, Enter 13 (Ctrl: 10), Escape 27, Ctrl+letter 1-26
    MouseMove,    // x, y in client coordinates
    ButtonDown,   // button (1 left, 2 right, 3 middle, 4 and 5 the side buttons), x, y
    ButtonUp,     // button, x, y
    Wheel,        // wheel: +1 per notch up (away from the user), -1 per notch down
    FocusGained,
    FocusLost,
    Resized,      // x, y hold the new client width and height
    Minimized,
    Restored,
    Close,        // the window manager's close, and a quit request, arrive as this one message
    DeviceChanged,  // a joystick or game controller was plugged in or out
};

// Modifier mask carried by key messages: Shift 1, Alt 2, Ctrl 4.
constexpr uint8_t kModShift = 1, kModAlt = 2, kModCtrl = 4;

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::Empty;
    // Keys: the generic code (16 Shift, 17 Ctrl, 18 Alt for either side) and, for those three,
    // the side's own code (160-165; 0 for every other key).
    int32_t vk = 0;
    int32_t sideVk = 0;
    bool repeat = false;   // auto-repeat of a key already down
    bool system = false;   // a "system" key: Alt held or F10, as Windows reports WM_SYSKEYDOWN
    uint8_t mods = 0;
    int32_t button = 0;
    int32_t wheel = 0;
    int32_t x = 0;
    int32_t y = 0;
    char text[32] = {};    // NUL-terminated UTF-8
};

enum class OSCursor : uint8_t {
    Arrow, Cross, IBeam, SizeNESW, SizeNS, SizeNWSE, SizeWE, UpArrow, Wait, Hand, No,
    AppStarting, Help, SizeAll,
};

// Whether the environment names a window system to open windows on (DISPLAY or WAYLAND_DISPLAY).
bool OSWindow_WindowSystemNamed();
// Starts SDL's video part (once); false when no display can be opened. GL attributes that
// choose the window's visual (depth, stencil, multisampling) are set between this call and
// OSWindow_Create with `opengl` on.
bool OSWindow_InitVideo();
// Destroys the window and stops SDL's video part, so that the next OSWindow_InitVideo starts it
// again (on the display DISPLAY names then).
void OSWindow_QuitVideo();
// Creates the one game window; false (and a log line) on failure. Typed-text events are
// switched on.
bool OSWindow_Create(const OSWindowDesc& desc);
void OSWindow_Destroy();
bool OSWindow_Exists();
// The game window's handle (null when none), for the graphics device to make its context on.
OSWindowHandle* OSWindow_GetHandle();
// Inside the platform layer: the SDL window (null when none), and the handle of an SDL window.
SDL_Window* OSWindow_GetSDLWindow();
OSWindowHandle* OSWindow_HandleOf(SDL_Window* window);
SDL_Window* OSWindow_SDLWindowOf(OSWindowHandle* handle);
uint32_t OSWindow_GetID();

void OSWindow_Show();
// Shows the window, raises it and asks for the input focus.
void OSWindow_BringToFront();

void OSWindow_SetCaption(const char* utf8);
void OSWindow_SetFullscreen(bool on);
bool OSWindow_GetFullscreen();
void OSWindow_SetResizable(bool on);
void OSWindow_SetBordered(bool on);
// Client size; values below 1 are ignored.
void OSWindow_SetSize(int32_t width, int32_t height);
void OSWindow_GetSize(int32_t* width, int32_t* height);
// Position of the client area's top-left corner on the screen.
void OSWindow_SetPosition(int32_t x, int32_t y);
void OSWindow_GetPosition(int32_t* x, int32_t* y);
// Client-size limits; 0 or less means no limit on that side.
void OSWindow_SetSizeLimits(int32_t minWidth, int32_t maxWidth, int32_t minHeight, int32_t maxHeight);
// The size of the desktop the window is on (the primary one without a window).
void OSWindow_GetScreenSize(int32_t* width, int32_t* height);
// The window frame's thickness on each side (0 without a window or a window manager).
void OSWindow_GetFrameSize(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The display monitors in the window system's order: their count (0 before the video starts)
// and the desktop rectangle of one (false for an index out of range).
int32_t OSWindow_MonitorCount();
bool OSWindow_GetMonitorRect(int32_t index, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
bool OSWindow_HasFocus();
// The pixels per inch of the display the window is on (the first display without a window);
// false when no display has been opened or it cannot tell.
bool OSDisplay_GetDPI(float* horizontal, float* vertical);

void OSWindow_ShowCursor(bool show);
void OSWindow_SetCursor(OSCursor cursor);
// Moves the pointer to a client position.
void OSWindow_WarpMouse(int32_t x, int32_t y);
// Pointer position on the screen.
void OSWindow_GetGlobalMouse(int32_t* x, int32_t* y);

// Moves every pending SDL event into the message queue (also without a window once the game
// controllers have started, for their device changes).
void OSWindow_PumpEvents();
// Takes the oldest queued message; false when the queue is empty.
bool OSWindow_PollMessage(WindowMessage* message);
// Adds a message as if it came from the system (synthesised key presses).
void OSWindow_PostMessage(const WindowMessage& message);
size_t OSWindow_PendingMessages();
// Blocks until at least one SDL event arrives or the time runs out; pumps it.
void OSWindow_WaitEvents(int32_t timeoutMs);

// ---- While a modal dialog holds the game ------------------------------------------------------
// Lets go of every hold the game window has on the pointer, so that a window opened now (a
// modal dialog) gets the mouse: a grab, SDL's capture of the pointer while a button is down,
// and the window system's hold from a button pressed in the window. The buttons SDL counts as
// down come up as if released: the runner reads them released, and the next press in the
// window is a press again.
void OSWindow_ReleasePointer();
// The descriptor to wait on for the game window's events (-1 when there is none), and whether
// events already read from it wait in the library's queue.
int OSWindow_EventFd();
bool OSWindow_EventsWaiting();
// Takes the game window's events while the game waits on something else (they queue for the
// runner as usual); a part of the window uncovered meanwhile shows the last frame again.
void OSWindow_ServiceWhileWaiting();
// Keeps the frame the window shows now, for ServiceWhileWaiting to show again: a modal dialog
// calls it before it comes up.
void OSWindow_KeepShownFrame();
// How the last frame is kept and shown again: given by the graphics device that presents into
// the window, and dropped by it (with the same context) when it goes.
void OSWindow_SetRepaint(void (*repaint)(void* context), void (*keep)(void* context), void* context);
void OSWindow_DropRepaint(void* context);

// Num Lock as the keyboard state has it.
bool OSKeyboard_GetNumLock();
void OSKeyboard_SetNumLock(bool on);

// The system clipboard as UTF-8 text.
bool OSClipboard_HasText();
std::string OSClipboard_GetText();
bool OSClipboard_SetText(const char* utf8);

// Turns one SDL event into window messages (at most `capacity`); answers how many. A key press
// that Windows follows with a character (Backspace, Tab, Enter, Escape, Ctrl+letter) gives the
// key message and then that character as a Text message.
union SDL_Event;
int OSWindow_TranslateEvent(const SDL_Event& event, WindowMessage* out, int capacity);
