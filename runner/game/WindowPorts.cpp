// Mapping points between the window and the room through the 32 ports.
#include <cmath>

#include "game/Input.h"
#include "game/WindowProc.h"

namespace {
namespace KW_LOCAL {
constexpr double kPi = 3.14159265358979323846;

// Casting a double outside the integer's range is undefined, so such values are clamped and
// non-finite ones give 0. Halves go away from zero: -2.5 gives -3 here but -2 in TruncToInt.
int32_t RoundToInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

int32_t TruncToInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void BackBufferSize(int32_t* width, int32_t* height) {
    *width = g_WindowState.screenWidth;
    *height = g_WindowState.screenHeight;
    if (g_WindowHooks.getBackBufferSize != nullptr) g_WindowHooks.getBackBufferSize(width, height);
}

// The application surface's size (the back buffer's when there is no hook).
void SurfaceSize(int32_t* width, int32_t* height) {
    BackBufferSize(width, height);
    int32_t w = 0, h = 0;
    if (g_WindowHooks.getApplicationSurface != nullptr) {
        g_WindowHooks.getApplicationSurface(&w, &h);
        // The surface replaces the back buffer's size only if both sides are positive, so callers
        // never get a mix of the two.
        if (w > 0 && h > 0) {
            *width = w;
            *height = h;
        }
    }
}

bool RoomSize(int32_t* width, int32_t* height) {
    return g_WindowHooks.getRoomSize != nullptr && g_WindowHooks.getRoomSize(width, height);
}

// The slots whose view shows on the screen: views 0-7, visible, drawn to the screen.
bool CountsForMouse(int32_t slot) {
    const PortSlot& p = g_WindowState.ports[slot];
    if (!p.used || slot > 7 || p.surfaceId != -1) return false;
    // With no visibility hook no slot counts, and Window_MouseToRoom falls back to scaling by the
    // room's size.
    return g_WindowHooks.isViewVisible != nullptr && g_WindowHooks.isViewVisible(slot);
}
}  // namespace KW_LOCAL
}  // namespace

WindowRect Window_GetApplicationSurfaceRect() {
    using namespace KW_LOCAL;
    WindowRect r;
    int32_t W = 0, H = 0;
    BackBufferSize(&W, &H);
    r.right = W;
    r.bottom = H;
    int32_t sw = 0, sh = 0;
    bool keep = g_WindowHooks.getApplicationSurface != nullptr && g_WindowHooks.getApplicationSurface(&sw, &sh);
    // With no usable surface the rectangle's right and bottom are those of the whole back buffer.
    if (!keep || sw <= 0 || sh <= 0 || W <= 0 || H <= 0) return r;
    double aspect = static_cast<double>(sw) / sh;
    // True when the back buffer is taller than the surface's shape, so the bars go above and
    // below. A 320 × 180 surface in 1280 × 1024 uses 720 of the height: top is 152 and bottom 872.
    if (H > W / aspect) {
        double used = static_cast<double>(sh) / sw * W;
        r.top = TruncToInt((H - used) * 0.5);
        r.right = W;
        r.bottom = TruncToInt(r.top + used);
    } else {
        // Here the bars are at the sides: a 640 × 480 surface in 1920 × 1080 uses a width of 1440,
        // from 240 to 1680.
        double used = H * aspect;
        r.left = TruncToInt((W - used) * 0.5);
        r.right = TruncToInt(r.left + used);
        r.bottom = H;
    }
    return r;
}

// The point must already be relative to the surface rectangle's corner, as the callers here make
// it. On false, x and y are unchanged.
bool Window_MapWindowToRoom(int32_t slot, int32_t* x, int32_t* y) {
    using namespace KW_LOCAL;
    if (slot < 0 || slot >= WINDOW_PORT_COUNT) return false;
    const PortSlot& p = g_WindowState.ports[slot];
    if (!p.used || p.portWidth == 0 || p.portHeight == 0) return false;
    WindowRect surface = Window_GetApplicationSurfaceRect();
    int32_t sw = 0, sh = 0;
    SurfaceSize(&sw, &sh);
    float scaleX = 1.0f, scaleY = 1.0f;
    if (g_WindowHooks.getViewScale != nullptr) g_WindowHooks.getViewScale(&scaleX, &scaleY);
    // The bars on both sides are taken as equal, so twice the left one is removed. With a screen
    // width of 1600 and left at 160 the span is 1280; on a surface 640 wide, x = 700 becomes 350
    // at scale 1.
    double spanX = g_WindowState.screenWidth - 2.0 * surface.left;
    double spanY = g_WindowState.screenHeight - 2.0 * surface.top;
    double px = spanX != 0 && scaleX != 0 ? TruncToInt(*x * (sw / spanX) / scaleX) : *x;
    double py = spanY != 0 && scaleY != 0 ? TruncToInt(*y * (sh / spanY) / scaleY) : *y;
    px -= TruncToInt(p.portX);
    py -= TruncToInt(p.portY);
    // A view 320 wide shown in a port 640 wide halves the offset: 350 becomes 175.
    double sx = px * p.viewWidth / p.portWidth;
    double sy = py * p.viewHeight / p.portHeight;
    if (std::fabs(p.viewAngle) < 0.01f) {
        *x = RoundToInt(p.viewX + sx);
        *y = RoundToInt(p.viewY + sy);
        return true;
    }
    // Turns about the view's centre, with the opposite sign to Window_MapPointThroughPort. For a
    // 200 × 200 view at the origin and an angle of 90, the point (200, 100) has dx = 100 and dy =
    // 0 and lands on (100, 200).
    double a = -p.viewAngle * kPi / 180.0;
    double hw = p.viewWidth / 2.0, hh = p.viewHeight / 2.0;
    double dx = sx - hw, dy = sy - hh;
    *x = RoundToInt(std::cos(a) * dx + p.viewX + hw + std::sin(a) * dy);
    *y = RoundToInt(p.viewY + hh - std::sin(a) * dx + std::cos(a) * dy);
    return true;
}

void Window_MapPointThroughPort(int32_t slot, float x, float y, int32_t* outX, int32_t* outY) {
    using namespace KW_LOCAL;
    *outX = RoundToInt(x);
    *outY = RoundToInt(y);
    if (slot < 0 || slot >= WINDOW_PORT_COUNT) return;
    const PortSlot& p = g_WindowState.ports[slot];
    // An unusable slot leaves the rounded input as the result; the zero test also guards the
    // divisions below.
    if (!p.used || p.viewWidth == 0 || p.viewHeight == 0) return;
    double sx = (x - p.viewX) * p.portWidth / p.viewWidth;
    double sy = (y - p.viewY) * p.portHeight / p.viewHeight;
    if (std::fabs(p.viewAngle) < 0.01f) {
        *outX = RoundToInt(p.portX + sx);
        *outY = RoundToInt(p.portY + sy);
        return;
    }
    double a = p.viewAngle * kPi / 180.0;
    double hw = p.portWidth / 2.0, hh = p.portHeight / 2.0;
    double dx = sx - hw, dy = sy - hh;
    *outX = RoundToInt(p.portX + hw + std::cos(a) * dx + std::sin(a) * dy);
    *outY = RoundToInt(p.portY + hh - std::sin(a) * dx + std::cos(a) * dy);
}

// Tries three ways in turn: through a visible view's port, by scaling the surface to the room, or,
// when no room size is known, by just taking off the bars.
void Window_MouseToRoom(int32_t* x, int32_t* y) {
    using namespace KW_LOCAL;
    WindowRect surface = Window_GetApplicationSurfaceRect();
    int32_t wx = *x - surface.left;
    int32_t wy = *y - surface.top;
    int32_t roomWidth = 0, roomHeight = 0;
    bool haveRoom = RoomSize(&roomWidth, &roomHeight);
    int count = 0;
    if (haveRoom) {
        for (int32_t slot = WINDOW_PORT_COUNT - 1; slot >= 0; --slot) count += CountsForMouse(slot) ? 1 : 0;
    }
    if (count > 0) {
        int32_t rx = wx, ry = wy;
        // Higher slots are tried first, so they win where views overlap. If no view contains the
        // point, the loop runs out and the last slot that could be mapped, the lowest, supplies
        // the result.
        for (int32_t slot = WINDOW_PORT_COUNT - 1; slot >= 0; --slot) {
            if (!CountsForMouse(slot)) continue;
            int32_t mx = wx, my = wy;
            if (!Window_MapWindowToRoom(slot, &mx, &my)) continue;
            rx = mx;
            ry = my;
            const PortSlot& p = g_WindowState.ports[slot];
            // The right and bottom edges are outside, so views side by side do not both claim a
            // point: a view from 0 to 320 holds 319 but not 320.
            if (p.viewX <= mx && mx < p.viewX + p.viewWidth && p.viewY <= my && my < p.viewY + p.viewHeight) break;
        }
        *x = rx;
        *y = ry;
        return;
    }
    if (haveRoom) {
        // With a span of 1280 and a room 320 wide, wx = 640 gives 160.
        double spanX = g_WindowState.screenWidth - 2.0 * surface.left;
        double spanY = g_WindowState.screenHeight - 2.0 * surface.top;
        *x = spanX != 0 ? TruncToInt(static_cast<double>(wx) * roomWidth / spanX) : wx;
        *y = spanY != 0 ? TruncToInt(static_cast<double>(wy) * roomHeight / spanY) : wy;
        return;
    }
    *x = wx;
    *y = wy;
}

int32_t Window_ViewMouseGetX(int32_t slot) {
    WindowRect surface = Window_GetApplicationSurfaceRect();
    int32_t x = g_InputFrame.deviceX[0] - surface.left, y = g_InputFrame.deviceY[0] - surface.top;
    // The result is not checked: for a slot that cannot be mapped, the pointer's position less the
    // bars is returned.
    Window_MapWindowToRoom(slot, &x, &y);
    return x;
}

int32_t Window_ViewMouseGetY(int32_t slot) {
    WindowRect surface = Window_GetApplicationSurfaceRect();
    int32_t x = g_InputFrame.deviceX[0] - surface.left, y = g_InputFrame.deviceY[0] - surface.top;
    Window_MapWindowToRoom(slot, &x, &y);
    return y;
}

void Device_MouseToRoom(int32_t device, int32_t* x, int32_t* y) {
    if (device < 0 || device >= IO_MOUSE_DEVICES) {
        *x = 0;
        *y = 0;
        return;
    }
    IO_GetDevicePointer(device, x, y);
    int32_t w = 0, h = 0;
    // When no room size is available, the device's own position is returned as it is.
    if (KW_LOCAL::RoomSize(&w, &h)) Window_MouseToRoom(x, y);
}

int32_t Device_MouseX(int32_t device) {
    int32_t x = 0, y = 0;
    Device_MouseToRoom(device, &x, &y);
    return x;
}

int32_t Device_MouseY(int32_t device) {
    int32_t x = 0, y = 0;
    Device_MouseToRoom(device, &x, &y);
    return y;
}
