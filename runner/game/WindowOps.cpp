// The window operations behind the window built-ins, and the port slots.
#include <string>

#include "game/Input.h"
#include "game/MainLoop.h"
#include "game/WindowProc.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {
// A cursor constant (0 down to -22) and what it shows; `hidden` for none.
struct CursorEntry {
    bool hidden;
    OSCursor cursor;
};
// Window_SetCursor uses the negated constant as index, so the order of the rows matters and none
// may be left out: -22 reads row 22. The cursor of a hidden row is not used.
const CursorEntry kCursorTable[23] = {
    {false, OSCursor::Arrow},      // 0 cr_default
    {true, OSCursor::Arrow},       // -1 cr_none
    {false, OSCursor::Arrow},      // -2 cr_arrow
    {false, OSCursor::Cross},      // -3 cr_cross
    {false, OSCursor::IBeam},      // -4 cr_beam
    {true, OSCursor::Arrow},       // -5 (no constant)
    {false, OSCursor::SizeNESW},   // -6 cr_size_nesw
    {false, OSCursor::SizeNS},     // -7 cr_size_ns
    {false, OSCursor::SizeNWSE},   // -8 cr_size_nwse
    {false, OSCursor::SizeWE},     // -9 cr_size_we
    {false, OSCursor::UpArrow},    // -10 cr_uparrow
    {false, OSCursor::Wait},       // -11 cr_hourglass
    {false, OSCursor::Hand},       // -12 cr_drag
    {false, OSCursor::No},         // -13 cr_nodrop
    {false, OSCursor::No},         // -14 cr_hsplit
    {false, OSCursor::No},         // -15 cr_vsplit
    {false, OSCursor::No},         // -16 cr_multidrag
    {false, OSCursor::No},         // -17 cr_sqlwait
    {false, OSCursor::No},         // -18 cr_no
    {false, OSCursor::AppStarting},  // -19 cr_appstart
    {false, OSCursor::Help},       // -20 cr_help
    {false, OSCursor::Hand},       // -21 cr_handpoint
    {false, OSCursor::SizeAll},    // -22 cr_size_all
};

// Passes all four limits together, so each setter must store its value before calling this. Until
// the window is created the values just stay in the state record.
void ApplySizeLimits() {
    const WindowStateRecord& s = g_WindowState;
    if (s.created) OSWindow_SetSizeLimits(s.minWidth, s.maxWidth, s.minHeight, s.maxHeight);
}
}  // namespace KW_LOCAL
}  // namespace

// Does not touch the window itself: it records the wanted mode and sets the resize countdown to 1.
// Asking for the current mode returns early, so a repeated call neither overwrites the saved size
// nor restarts the countdown.
void Window_SetFullscreen(bool on) {
    WindowStateRecord& s = g_WindowState;
    if (on == s.fullscreen) return;
    // The size is saved only on the way into full screen, before the flag changes; leaving it
    // keeps the saved pair.
    if (on && g_WindowHooks.getBackBufferSize != nullptr) {
        g_WindowHooks.getBackBufferSize(&s.savedWidth, &s.savedHeight);
    }
    s.fullscreen = on;
    g_FrameTiming.resizeCountdown = 1;
}

bool Window_GetFullscreen() { return g_WindowState.fullscreen; }

void Window_SetPosition(int32_t x, int32_t y) {
    if (g_WindowState.created) OSWindow_SetPosition(x, y);
}

// Reads 0 while no window is created, as does Window_GetY.
int32_t Window_GetX() {
    int32_t x = 0;
    if (g_WindowState.created) OSWindow_GetPosition(&x, nullptr);
    return x;
}

int32_t Window_GetY() {
    int32_t y = 0;
    if (g_WindowState.created) OSWindow_GetPosition(nullptr, &y);
    return y;
}

// A minimised window has no client area: its size reads 0 × 0 until it is restored.
int32_t Window_GetWidth() {
    int32_t width = 0;
    if (g_WindowState.created && !g_WindowState.minimised) OSWindow_GetSize(&width, nullptr);
    return width;
}

int32_t Window_GetHeight() {
    int32_t height = 0;
    if (g_WindowState.created && !g_WindowState.minimised) OSWindow_GetSize(nullptr, &height);
    return height;
}

void Window_SetSize(int32_t width, int32_t height) {
    WindowStateRecord& s = g_WindowState;
    // One bad dimension rejects the whole request, leaving the earlier pending size in place.
    if (width < 1 || height < 1) return;
    s.pendingWidth = width;
    s.pendingHeight = height;
    // While the window is minimised the getters read 0, so a valid size then always counts as
    // different.
    bool same = width == Window_GetWidth() && height == Window_GetHeight();
    int32_t& countdown = g_FrameTiming.resizeCountdown;
    // Each further request sets the countdown back to 10, so 4 becomes 10. A value of 1 is kept so
    // that a switch asked for by Window_SetFullscreen is not put off, and a value above 10 is kept
    // as well.
    if (!same && !s.fullscreen && countdown <= 10 && countdown != 1) countdown = 10;
}

// The position goes to the window at once, while the size only waits in the pending fields.
void Window_SetRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
    g_WindowState.sized = true;
}

void Window_SetMinWidth(int32_t value) {
    g_WindowState.minWidth = value;
    KW_LOCAL::ApplySizeLimits();
}
void Window_SetMaxWidth(int32_t value) {
    g_WindowState.maxWidth = value;
    KW_LOCAL::ApplySizeLimits();
}
void Window_SetMinHeight(int32_t value) {
    g_WindowState.minHeight = value;
    KW_LOCAL::ApplySizeLimits();
}
void Window_SetMaxHeight(int32_t value) {
    g_WindowState.maxHeight = value;
    KW_LOCAL::ApplySizeLimits();
}

int32_t Window_GetGameWidth() { return g_WindowState.gameWidth; }
int32_t Window_GetGameHeight() { return g_WindowState.gameHeight; }

// The top byte is forced to 0xFF when stored and masked off when read: 0x0000FF is held as
// 0xFF0000FF and Window_GetColour gives 0x0000FF again.
void Window_SetColour(uint32_t colour) { g_WindowState.colour = colour | 0xFF000000u; }
uint32_t Window_GetColour() { return g_WindowState.colour & 0xFFFFFFu; }

// Null becomes an empty caption. The text is stored even when there is no window yet.
void Window_SetCaption(const char* utf8) {
    g_WindowState.caption = utf8 != nullptr ? utf8 : "";
    if (g_WindowState.created) OSWindow_SetCaption(g_WindowState.caption.c_str());
}

// Points into the stored caption, so do not hold on to it across a call of Window_SetCaption.
const char* Window_GetCaption() { return g_WindowState.caption.c_str(); }

void Window_SetCursor(int32_t constant) {
    WindowStateRecord& s = g_WindowState;
    // Stored before the checks, so Window_GetCursor returns the value even if it is out of range
    // or the option keeps the cursor from changing.
    s.cursorConstant = constant;
    if (constant > 0 || constant < -22) return;  // stored; the shown cursor stays
    // A missing hook counts as the option being on.
    bool showCursor = g_WindowHooks.showCursorOption == nullptr || g_WindowHooks.showCursorOption();
    if (!showCursor) return;
    const KW_LOCAL::CursorEntry& entry = KW_LOCAL::kCursorTable[-constant];
    s.cursorShown = !entry.hidden;
    if (!entry.hidden) OSWindow_SetCursor(entry.cursor);
    OSWindow_ShowCursor(!entry.hidden);
}

int32_t Window_GetCursor() { return g_WindowState.cursorConstant; }

void Window_MouseSet(int32_t x, int32_t y) {
    // Without focus the pointer is left alone, so it is not pulled away while the user works in
    // another window.
    if (g_WindowHasFocus && g_WindowState.created) OSWindow_WarpMouse(x, y);
}

int32_t Window_MouseGetX() { return g_InputFrame.deviceX[0]; }
int32_t Window_MouseGetY() { return g_InputFrame.deviceY[0]; }

void Window_ClearPorts() {
    // Only the flags are cleared; the old numbers stay in the slots, so a reader must test used
    // first.
    for (PortSlot& p : g_WindowState.ports) p.used = false;
    g_WindowState.portCount = 0;
}

void Window_SetPort(int32_t slot, float portX, float portY, float portWidth, float portHeight, float viewX,
                    float viewY, float viewWidth, float viewHeight, float angle, int32_t surfaceId) {
    if (slot < 0 || slot >= WINDOW_PORT_COUNT) return;
    PortSlot& p = g_WindowState.ports[slot];
    // Counted only when the slot was free. Setting a used slot again overwrites its numbers, and
    // portCount stays equal to the number of used slots.
    if (!p.used) ++g_WindowState.portCount;
    p.portX = portX;
    p.portY = portY;
    p.portWidth = portWidth;
    p.portHeight = portHeight;
    p.viewX = viewX;
    p.viewY = viewY;
    p.viewWidth = viewWidth;
    p.viewHeight = viewHeight;
    p.viewAngle = angle;
    p.surfaceId = surfaceId;
    p.used = true;
}

void Window_ClearPort(int32_t slot) {
    if (slot < 0 || slot >= WINDOW_PORT_COUNT) return;
    PortSlot& p = g_WindowState.ports[slot];
    // Clearing a free slot must not lower the count, or it would drift from the used flags.
    if (p.used) --g_WindowState.portCount;
    p.used = false;
}
