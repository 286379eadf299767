// A private Xvfb server for one test program, so that pointer and keyboard events sent with
// xdotool reach our window and nobody else's.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <utility>
#include <vector>

struct SDL_Window;
struct _XDisplay;

// Sends the window manager's close request (WM_DELETE_WINDOW) to the window.
bool SendWindowManagerClose(SDL_Window* window);
// The same for a window of any program, by its X id on that connection.
bool SendWindowManagerClose(_XDisplay* display, unsigned long window);
// A round trip to the window's X server: every event the server sent the program before it is
// then queued for SDL's next pump.
bool SyncWithXServer(SDL_Window* window);

class PrivateDisplay {
public:
    // Starts Xvfb with one screen of the given size and depth and points DISPLAY at it until
    // the object goes; Ok() tells whether that worked.
    explicit PrivateDisplay(const char* screen = "1024x768x24");
    // Stops the server and points DISPLAY (and WAYLAND_DISPLAY) back where they were, so that
    // the tests after this one in the process do not talk to a display number that is free
    // again and may be someone else's.
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    bool Ok() const { return m_Pid > 0 && !m_Name.empty(); }
    const std::string& Name() const { return m_Name; }
    // Runs xdotool with the arguments on this display; true when it exited with 0.
    bool Xdotool(const std::vector<std::string>& args) const;
    // Presses and releases the key that carries the keysym, straight through XTEST. xdotool
    // replaces right-hand modifiers by the first key of their modifier, so those go this way.
    bool TapKey(const char* keysymName) const;
    bool HoldKey(const char* keysymName, bool down) const;
    // Adds modes of these sizes at 60 Hz to the screen's first output through RandR.
    bool AddModes(const std::vector<std::pair<int, int>>& sizes);
    // The size of the mode the screen's first CRTC shows ("1024x768").
    std::string ShownMode() const;

private:
    pid_t m_Pid = -1;
    std::string m_Name;
    void* m_ModeOwner = nullptr;  // the connection that made the added modes (an X Display)
    _XDisplay* m_Connection = nullptr;  // holds the server's settings (see the constructor)
    std::vector<std::pair<std::string, std::optional<std::string>>> m_SavedEnvironment;
};
