// The window procedure and the message pump.
#include "game/WindowProc.h"

#include "core/RuntimeError.h"
#include "game/Input.h"
#include "game/MainLoop.h"
#include "platform/window/OSWindow.h"
#include "platform/window/VirtualKeys.h"

WindowStateRecord g_WindowState;
bool g_WindowHasFocus = true;
WindowHooks g_WindowHooks;

namespace {
namespace KW_LOCAL {
bool IsModifier(int32_t vk) { return vk == VK::Shift || vk == VK::Control || vk == VK::Menu; }

void KeyDown(const WindowMessage& m) {
    g_WindowState.sysKeyPending = m.system;
    if (IsModifier(m.vk)) {
        // The generic code, then the side's own (160-165).
        IO_OnKeyDown(m.vk, m.repeat);
        if (m.sideVk != 0) IO_OnKeyDown(m.sideVk, m.repeat);
        return;
    }
    if (m.system && m.vk == VK::F1 + 3 && g_GameExitPathSet) RoomChangeCode = -100;
    if (m.system && m.vk == VK::Return && (m.mods & kModAlt) != 0) {
        // Alt+Enter: the system menu's keyboard command with the Enter character.
        bool allowed = g_WindowHooks.altEnterOption == nullptr || g_WindowHooks.altEnterOption();
        if (allowed) Window_SetFullscreen(!g_WindowState.fullscreen);
    }
    IO_OnKeyDown(m.vk, m.repeat);
}

void KeyUp(const WindowMessage& m) {
    g_WindowState.sysKeyPending = false;
    IO_OnKeyUp(m.vk);
    if (IsModifier(m.vk) && m.sideVk != 0) IO_OnKeyUp(m.sideVk);
}

// Typed text arrives as UTF-8; the tables keep UTF-16 units.
void Text(const WindowMessage& m) {
    const auto* p = reinterpret_cast<const unsigned char*>(m.text);
    size_t n = 0;
    while (n < sizeof(m.text) && p[n] != 0) ++n;
    // A control character that follows a system key is a system character: it never reaches the
    // typed text or the last character (Alt+Enter, Alt+Escape).
    if (g_WindowState.sysKeyPending && n == 1 && p[0] < 32) {
        g_WindowState.sysKeyPending = false;
        return;
    }
    size_t i = 0;
    while (i < n) {
        uint32_t c = p[i];
        size_t length = 1;
        if (c >= 0xF0 && c < 0xF8) {
            c &= 0x07;
            length = 4;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            length = 3;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            length = 2;
        } else if (c >= 0x80) {
            ++i;  // a stray continuation byte
            continue;
        }
        if (i + length > n) break;
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        i += valid ? length : 1;
        if (!valid || c > 0x10FFFF) continue;
        if (c >= 0x10000) {
            c -= 0x10000;
            IO_OnChar(static_cast<uint16_t>(0xD800 + (c >> 10)));
            IO_OnChar(static_cast<uint16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            IO_OnChar(static_cast<uint16_t>(c));
        }
    }
}

void ButtonDown(const WindowMessage& m) {
    if (m.button < 1 || m.button > 3) return;
    ++g_WindowState.heldButtons;
    IO_OnMouseDown(m.button, m.x, m.y);
}

void ButtonUp(const WindowMessage& m) {
    if (m.button < 1 || m.button > 3) return;
    if (--g_WindowState.heldButtons <= 0) g_WindowState.heldButtons = 0;
    IO_OnMouseUp(m.button, m.x, m.y);
}

void Resized(const WindowMessage& m) {
    WindowStateRecord& s = g_WindowState;
    // The window layer reports a change after the display made it; while the window is still
    // full screen (the game may already have asked to leave it), the size is the mode's, not
    // the user's.
    if (s.inSizeMove || s.fullscreen || OSWindow_GetFullscreen()) return;
    // The window layer reports every change of the client size; a report of the size it last
    // reported is no change.
    if (m.x == s.reportedWidth && m.y == s.reportedHeight) return;
    s.reportedWidth = m.x;
    s.reportedHeight = m.y;
    if (s.skipNextSize) {
        s.skipNextSize = false;
        return;
    }
    s.sized = true;
    if (m.x == 0) {
        s.pendingWidth = -1;
        s.pendingHeight = -1;
    } else {
        s.pendingWidth = m.x;
        s.pendingHeight = m.y;
    }
    g_FrameTiming.resizeCountdown = 10;
}
}  // namespace KW_LOCAL
}  // namespace

int Window_Proc(const WindowMessage& m) {
    using namespace KW_LOCAL;
    switch (m.kind) {
        case WindowMessageKind::KeyDown: KeyDown(m); return 0;
        case WindowMessageKind::KeyUp: KeyUp(m); return 0;
        case WindowMessageKind::Text: Text(m); return 0;
        case WindowMessageKind::MouseMove: IO_OnMouseMove(m.x, m.y); return 0;
        case WindowMessageKind::ButtonDown: ButtonDown(m); return 0;
        case WindowMessageKind::ButtonUp: ButtonUp(m); return 0;
        case WindowMessageKind::Wheel:
            if (m.wheel > 0) IO_OnWheelUp();
            if (m.wheel < 0) IO_OnWheelDown();
            return m.wheel != 0 ? 0 : 1;
        case WindowMessageKind::FocusGained: g_WindowHasFocus = true; return 0;
        case WindowMessageKind::FocusLost:
            g_WindowHasFocus = false;
            if (g_WindowHooks.registerPauseEvent != nullptr) g_WindowHooks.registerPauseEvent();
            return 0;
        case WindowMessageKind::Resized: Resized(m); return 0;
        case WindowMessageKind::Close:
            // The close button and the window manager's close end the main loop like the
            // window's own close: the game then ends through its usual path (game-end events
            // included). The window itself stays until shutdown destroys it.
            Window_PostQuit();
            return 0;
        case WindowMessageKind::DeviceChanged:
            if (g_WindowHooks.deviceChanged != nullptr) g_WindowHooks.deviceChanged();
            return 0;
        case WindowMessageKind::Minimized: g_WindowState.minimised = true; return 0;
        case WindowMessageKind::Restored: g_WindowState.minimised = false; return 0;
        case WindowMessageKind::Empty:
        default: return 0;
    }
}

bool Window_ProcessMessages() {
    OSWindow_PumpEvents();
    WindowMessage message;
    while (OSWindow_PollMessage(&message)) Window_Proc(message);
    if (g_WindowState.quitPosted) {
        g_WindowState.quitPosted = false;
        g_WindowState.quitReceived = true;
    }
    return !g_WindowState.quitReceived;
}

void Window_PostQuit() { g_WindowState.quitPosted = true; }
bool Window_QuitReceived() { return g_WindowState.quitReceived || g_WindowState.quitPosted; }

void Window_ClearQuit() {
    g_WindowState.quitPosted = false;
    g_WindowState.quitReceived = false;
}
