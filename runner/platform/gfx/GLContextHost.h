// Where the device's OpenGL 3.3 core context lives: on a window (through SDL), or off-screen,
// with no window and no display at all (through Mesa's EGL on its surfaceless platform). The
// device draws into storage of its own either way; only a window has a framebuffer of its own,
// to show frames in and to keep the back buffer in.
#pragma once
#include <memory>
#include <string>

struct SDL_Window;

class GLContextHost {
public:
    virtual ~GLContextHost() = default;
    // Makes the context current on this thread; false when it cannot be.
    virtual bool MakeCurrent() = 0;
    // The size of the window's framebuffer; 0 x 0 without a window.
    virtual void FramebufferSize(int* width, int* height) const = 0;
    // Shows the window's back buffer; nothing without a window.
    virtual void Swap() = 0;
    // Waits for that many vertical blanks at each swap (0 none); nothing without a window.
    virtual void SetSwapInterval(int interval) = 0;
    // A function of the library by name; null when it has none.
    virtual void* ProcAddress(const char* name) const = 0;
    // The window the context draws on; null off-screen.
    virtual SDL_Window* Window() const = 0;
};

// A context on a window made for OpenGL, made current; null with the reason in *error.
std::unique_ptr<GLContextHost> GLContextHost_OnWindow(SDL_Window* window, std::string* error);
// A context with no window that needs no display, made current; null with the reason in *error.
std::unique_ptr<GLContextHost> GLContextHost_Offscreen(std::string* error);
