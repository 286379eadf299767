// A private display's screen as another program sees it, for tests that drive a program's
// windows and dialogs with xdotool: the program's shown windows and their places, whether the
// pointer is free to be grabbed, and the colours on the screen. There is no window manager:
// the top-level windows are the root's children, placed where the program put them.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

struct ShownWindow {
    unsigned long id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // Whether the screen point lies in the window grown by `margin` on every side.
    bool Contains(int px, int py, int margin = 0) const {
        return px >= x - margin && py >= y - margin && px < x + width + margin && py < y + height + margin;
    }
};

class ScreenWatch {
public:
    // Opens the display DISPLAY names.
    ScreenWatch();
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch&) = delete;
    ScreenWatch& operator=(const ScreenWatch&) = delete;
    bool Ok() const { return m_X != nullptr; }

    // The process's shown top-level windows, bottom first; GTK's one-pixel helpers left out.
    std::vector<ShownWindow> WindowsOf(pid_t pid);
    // Waits (two minutes at most) for a shown window of the process that `known` does not hold.
    bool WaitForNewWindow(pid_t pid, const std::vector<ShownWindow>& known, ShownWindow* found);
    // Gives the window the keyboard's focus, as a window manager gives it to a new window, and
    // waits (two minutes at most) until the server reports that the window has it.
    bool Focus(const ShownWindow& window);
    // Makes the program ready for a player's input and answers whether it is: waits for its first
    // shown window, gives that window the focus, then waits for `takesInput`, the program's own
    // word that what reaches its window from now on is taken. A game drops whatever its window
    // gathered before its first step, so a game gives that word from a step; a window that is
    // merely shown, or the start-up's log, comes too early.
    bool ReadyForInput(pid_t pid, const std::function<bool()>& takesInput, ShownWindow* window);
    // Waits (two minutes at most) until the window is no longer shown.
    bool WaitUntilGone(const ShownWindow& window);
    // The window's title ("" when it has none).
    std::string Title(const ShownWindow& window);
    // Whether another program may grab the pointer now: no window holds it.
    bool PointerFree();
    // The colour on the screen at a point, 0xRRGGBB.
    uint32_t Pixel(int x, int y);
    // Asks the window's program to close it, as a window manager does for the close button.
    bool RequestClose(const ShownWindow& window);

private:
    _XDisplay* m_X;
};

// Waits for the condition, checking it every 50 ms for two minutes at most; answers whether it
// came true.
template <typename Condition>
bool WaitUntil(Condition condition) {
    for (int i = 0; i < 2400; ++i) {
        if (condition()) return true;
        usleep(50000);
    }
    return condition();
}
