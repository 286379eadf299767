// Placing the window on the monitors: centring it on the first monitor, and the parts of a
// rectangle that each monitor shows.
#include <algorithm>

#include "game/WindowProc.h"
#include "platform/window/OSWindow.h"

void Window_Center() {
    if (!g_WindowState.created) return;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (!OSWindow_GetMonitorRect(0, &left, &top, &right, &bottom)) return;
    int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    OSWindow_GetFrameSize(&frameLeft, &frameTop, &frameRight, &frameBottom);
    int32_t clientWidth = 0, clientHeight = 0;
    OSWindow_GetSize(&clientWidth, &clientHeight);
    // The frame counts towards the size being centred. With a monitor from 0 to 1920, a client
    // width of 800 and 8 of frame on each side, outerWidth is 816 and x is 552; the position set
    // is 552 + 8 = 560, the client area's left edge.
    const int32_t outerWidth = clientWidth + frameLeft + frameRight;
    const int32_t outerHeight = clientHeight + frameTop + frameBottom;
    // Integer halves truncate toward zero, as the window system's own arithmetic does.
    const int32_t x = (right - left - outerWidth) / 2;
    const int32_t y = (bottom - top - outerHeight) / 2;
    OSWindow_SetPosition(x + frameLeft, y + frameTop);
}

// Each listed monitor adds eight numbers, the visible part and then the monitor's own rectangle,
// so rects holds 8 times the returned count. A monitor whose rectangle cannot be read is left out,
// so a group's place may differ from the monitor's index.
int32_t Window_GetVisibleRects(double x1, double y1, double x2, double y2, std::vector<double>* rects) {
    rects->clear();
    const int32_t count = OSWindow_MonitorCount();
    int32_t listed = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        if (!OSWindow_GetMonitorRect(i, &left, &top, &right, &bottom)) continue;
        // Merely touching an edge is no overlap; such a monitor gets four zeros, which keeps the
        // groups equally long.
        const bool overlaps = x2 > left && x1 < right && y2 > top && y1 < bottom;
        if (overlaps) {
            rects->push_back(std::max<double>(x1, left));
            rects->push_back(std::max<double>(y1, top));
            rects->push_back(std::min<double>(x2, right));
            rects->push_back(std::min<double>(y2, bottom));
        } else {
            rects->insert(rects->end(), 4, 0.0);
        }
        rects->push_back(left);
        rects->push_back(top);
        rects->push_back(right);
        rects->push_back(bottom);
        ++listed;
    }
    return listed;
}
