// Creating, raising and destroying the game window.
#include <algorithm>

#include "core/Console.h"
#include "game/MainLoop.h"
#include "game/WindowProc.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {
// Height taken by a title bar and the frame when a framed window is fitted onto the screen.
constexpr int32_t FRAME_ALLOWANCE = 31;
}  // namespace KW_LOCAL
}  // namespace

void Window_ResetState() {
    g_WindowState = WindowStateRecord();
    g_WindowHasFocus = true;
    g_FrameTiming.resizeCountdown = 0;  // a request of the last window is not this one's
}

bool Window_Create(int32_t width, int32_t height, const WindowCreateOptions& options) {
    WindowStateRecord& s = g_WindowState;
    if (!OSWindow_InitVideo()) {
        g_pMainConsole->Output("Failed to create mainwindow\n");
        return false;
    }
    int32_t screenWidth = 0, screenHeight = 0;
    OSWindow_GetScreenSize(&screenWidth, &screenHeight);
    int32_t allowance = options.borderless ? 0 : KW_LOCAL::FRAME_ALLOWANCE;
    // Without a known screen the header's size is taken as it is.
    int32_t clientWidth = screenWidth > 0 ? std::min(screenWidth, width) : width;
    int32_t clientHeight = screenHeight > 0 ? std::min(screenHeight - allowance, height) : height;
    if (clientWidth < 1) clientWidth = 1;
    if (clientHeight < 1) clientHeight = 1;
    s.borderless = options.borderless;
    s.resizable = options.resizable;
    s.screenWidth = clientWidth;
    s.screenHeight = clientHeight;
    s.windowWidth = clientWidth;
    s.windowHeight = clientHeight;
    s.gameWidth = width;
    s.gameHeight = height;
    s.fullscreen = false;

    g_pMainConsole->Output("AdjustWindowRectEx\n");
    g_pMainConsole->Output("RegisterClassEx\n");
    g_pMainConsole->Output("CreateWindowEx\n");
    OSWindowDesc desc;
    desc.width = clientWidth;
    desc.height = clientHeight;
    desc.resizable = options.resizable;
    desc.borderless = options.borderless;
    desc.fullscreen = options.fullscreen;
    desc.opengl = options.opengl;
    desc.hidden = options.hidden;
    // The window layer logs "Failed to create mainwindow" with the reason.
    if (!OSWindow_Create(desc)) return false;
    s.created = true;
    s.fullscreen = options.fullscreen;
    // The window layer reports sizes only when they change, so the size message that showing
    // the window causes on Windows never comes: nothing is left to skip.
    s.skipNextSize = false;
    OSWindow_GetSize(&s.reportedWidth, &s.reportedHeight);
    Window_SetCaption(options.caption);

    bool showCursor = g_WindowHooks.showCursorOption == nullptr || g_WindowHooks.showCursorOption();
    if (options.showCursor && showCursor) {
        s.cursorConstant = 0;
        s.cursorShown = true;
        OSWindow_SetCursor(OSCursor::Arrow);
        OSWindow_ShowCursor(true);
    } else {
        s.cursorConstant = -1;
        s.cursorShown = false;
        OSWindow_ShowCursor(false);
    }
    return true;
}

void Window_Destroy() {
    if (!g_WindowState.created) return;
    OSWindow_Destroy();
    g_WindowState.created = false;
}

void Window_BringToFront() {
    if (!g_WindowState.created) return;
    OSWindow_BringToFront();
}
