// The game window: its creation on the window layer, the window procedure that turns window
// messages into the incoming input tables and into size, focus and full-screen state for the
// display code, the message pump, and the window operations behind the window built-ins.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WindowMessage;

// One of the 32 window ports: a view drawn into a rectangle of the window.
struct PortSlot {
    bool used = false;
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    float portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float viewAngle = 0;       // degrees
    int32_t surfaceId = -1;    // -1 for the screen
};
constexpr int WINDOW_PORT_COUNT = 32;

struct WindowStateRecord {
    bool created = false;
    bool borderless = false;
    bool resizable = false;
    int32_t screenWidth = 0, screenHeight = 0;   // client size
    int32_t windowWidth = 0, windowHeight = 0;   // outer size
    int32_t gameWidth = 0, gameHeight = 0;       // the header's window size
    int32_t savedWidth = 0, savedHeight = 0;     // back buffer remembered on going full screen
    bool fullscreen = false;
    bool minimised = false;                      // between the window layer's minimise and restore
    bool inSizeMove = false;
    bool skipNextSize = true;
    bool sized = false;                          // the user or a script changed the size
    // The size the display should adopt (-1 keeps the current one). The frames until it does
    // are the main loop's resize countdown (g_FrameTiming); the device takes the pending size,
    // the sized flag and the mode from here when the loop applies them, and a reset clears the
    // pending size and the sized flag.
    int32_t pendingWidth = -1, pendingHeight = -1;
    int32_t heldButtons = 0;
    int32_t minWidth = -1, maxWidth = -1, minHeight = -1, maxHeight = -1;
    uint32_t colour = 0xFF000000u;
    std::string caption;
    int32_t cursorConstant = -1;
    bool cursorShown = false;
    PortSlot ports[WINDOW_PORT_COUNT];
    int32_t portCount = 0;
    bool quitPosted = false;     // a quit message waits for the pump
    bool quitReceived = false;   // the pump took a quit message (the run stops)
    bool sysKeyPending = false;  // the last key down was a system key (its character is a system one)
    int32_t reportedWidth = 0, reportedHeight = 0;  // the client size the window layer last reported
};
extern WindowStateRecord g_WindowState;

// The game window has the keyboard focus (one flag per process, initially on).
extern bool g_WindowHasFocus;

// What the window reads but does not own. Every hook may be null; the program's start-up
// installs them, except the pause event of the platform services, which are not built (no
// event queue: losing the focus registers nothing).
struct WindowHooks {
    bool (*showCursorOption)() = nullptr;        // the options chunk's show-cursor flag (default on)
    bool (*altEnterOption)() = nullptr;          // Alt+Enter toggles full screen (default on)
    void (*registerPauseEvent)() = nullptr;      // the window lost the focus to another application
    void (*deviceChanged)() = nullptr;           // a joystick or game controller came or went
    void (*getBackBufferSize)(int32_t* width, int32_t* height) = nullptr;
    // Fills the application surface's size; answers true when the surface is enabled and keeps
    // its aspect ratio.
    bool (*getApplicationSurface)(int32_t* width, int32_t* height) = nullptr;
    // The view scale factors of room drawing (1 each without a hook).
    void (*getViewScale)(float* x, float* y) = nullptr;
    // True and the size of the current room when there is one.
    bool (*getRoomSize)(int32_t* width, int32_t* height) = nullptr;
    // True when view 0-7 of the current room is visible.
    bool (*isViewVisible)(int32_t view) = nullptr;
};
extern WindowHooks g_WindowHooks;

// What creation reads from the game header.
struct WindowCreateOptions {
    bool borderless = false;     // info flag 0x4000
    bool resizable = false;      // info flag 0x40
    bool fullscreen = false;     // info flag 0x1
    bool showCursor = false;     // info flag 0x20
    bool opengl = true;          // the graphics device draws on it
    bool hidden = false;
    const char* caption = nullptr;  // the header's display name
};

// Creates the window ("Create Window" start-up step); on failure logs and leaves no window.
bool Window_Create(int32_t width, int32_t height, const WindowCreateOptions& options);
void Window_Destroy();
void Window_BringToFront();
// Forgets all window state (the early initialisers): no window, no ports, focus on.
void Window_ResetState();

// The window procedure: one message; answers what the Windows procedure would (0 handled).
int Window_Proc(const WindowMessage& message);
// Takes every queued message through Window_Proc; false once a quit message was taken.
bool Window_ProcessMessages();
void Window_PostQuit();
bool Window_QuitReceived();
void Window_ClearQuit();

// Operations behind the window built-ins.
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
void Window_SetPosition(int32_t x, int32_t y);
int32_t Window_GetX();
int32_t Window_GetY();
int32_t Window_GetWidth();
int32_t Window_GetHeight();
void Window_SetSize(int32_t width, int32_t height);
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height);
void Window_SetMinWidth(int32_t value);
void Window_SetMaxWidth(int32_t value);
void Window_SetMinHeight(int32_t value);
void Window_SetMaxHeight(int32_t value);
// Moves the window, keeping its outer size, to the middle of the first monitor (negative
// coordinates when it is the larger).
void Window_Center();
// For each monitor in the window system's order, 8 reals: the part of the rectangle x1, y1,
// x2, y2 that lies on the monitor (all 0 when it does not overlap it), then the monitor's own
// rectangle (left, top, right, bottom). Answers the number of monitors.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* rects);
int32_t Window_GetGameWidth();
int32_t Window_GetGameHeight();
void Window_SetColour(uint32_t colour);
uint32_t Window_GetColour();
void Window_SetCaption(const char* utf8);
const char* Window_GetCaption();
void Window_SetCursor(int32_t constant);
int32_t Window_GetCursor();
void Window_MouseSet(int32_t x, int32_t y);
int32_t Window_MouseGetX();
int32_t Window_MouseGetY();

// Ports, filled by the view update.
void Window_ClearPorts();
void Window_SetPort(int32_t slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId);
void Window_ClearPort(int32_t slot);

// Mapping between window (client) points and room points through the ports.
struct WindowRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// Where the application surface lands in the back buffer.
WindowRect Window_GetApplicationSurfaceRect();
// A window point (already relative to the application-surface rectangle) to a room point
// through one port; false (and the point untouched) for a slot out of range, free, or with a
// port of no width or height.
bool Window_MapWindowToRoom(int32_t slot, int32_t* x, int32_t* y);
// A room point to a window point through one port.
void Window_MapPointThroughPort(int32_t slot, float x, float y, int32_t* outX, int32_t* outY);
// A window point to a room point through the topmost port that holds it.
void Window_MouseToRoom(int32_t* x, int32_t* y);
int32_t Window_ViewMouseGetX(int32_t slot);
int32_t Window_ViewMouseGetY(int32_t slot);
// A mouse device's pointer in room coordinates ((0, 0) for a device outside 0-9).
void Device_MouseToRoom(int32_t device, int32_t* x, int32_t* y);
int32_t Device_MouseX(int32_t device);
int32_t Device_MouseY(int32_t device);
