// The shape built-ins (points, lines, rectangles, rounded rectangles, triangles, circles,
// ellipses, arrows, buttons, health bars, paths), clearing the render target and reading one
// pixel of it back. Coordinates, sizes and widths are read as floats and colours as integers;
// each shape goes to one drawing operation of the graphics core.
#include "core/RuntimeError.h"
#include "game/WindowProc.h"
#include "graphics/Colour.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives2D.h"
#include "graphics/RoomDraw.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"
#include "sprites/Path.h"

namespace {
namespace KW_LOCAL {

// The rounded rectangles without radii use 10 and 10, whatever their size.
constexpr float kRoundRectRadius = 10.0f;

// draw_triangle and draw_roundrect_ext take any outline value above 0 as true.
bool AboveZero(double outline) { return outline > 0.0; }

// The pixel under a room point (mapped through the port of the view being drawn, view 0
// outside the room drawing) as a script colour with alpha on top; 0 when it cannot be read.
uint32_t PixelAt(DynValue* args) {
    const auto [roomX, roomY] = ReadArgs<float, float>(args);
    int32_t x = 0, y = 0;
    Window_MapPointThroughPort(g_RoomDraw.viewCurrent, roomX, roomY, &x, &y);
    return GR_GetPixel(x, y);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_DrawGetPixelExt) { DynValue_SetReal(result, KW_LOCAL::PixelAt(args)); }
KW_GRAPHICS_HANDLER(F_DrawGetPixel) { DynValue_SetReal(result, KW_LOCAL::PixelAt(args) & 0xFFFFFFu); }

KW_GRAPHICS_HANDLER(F_DrawClear) { GR_Draw_Clear((ReadArg<uint32_t>(args, 0) & 0xFFFFFFu) | 0xFF000000u); }

KW_GRAPHICS_HANDLER(F_DrawClearAlpha) {
    const auto [colour, alpha] = ReadArgs<uint32_t, float>(args);
    GR_Draw_Clear_Alpha(colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawPoint) {
    const auto [x, y] = ReadArgs<float, float>(args);
    GR_Draw_Point(x, y);
}

KW_GRAPHICS_HANDLER(F_DrawPointColour) {
    const auto [x, y, colour] = ReadArgs<float, float, uint32_t>(args);
    GR_Draw_Point_Colour(x, y, colour);
}

KW_GRAPHICS_HANDLER(F_DrawLine) {
    const auto [x1, y1, x2, y2] = ReadArgs<float, float, float, float>(args);
    GR_Draw_Line(x1, y1, x2, y2);
}

KW_GRAPHICS_HANDLER(F_DrawLineWidth) {
    const auto [x1, y1, x2, y2, width] = ReadArgs<float, float, float, float, float>(args);
    GR_Draw_Line_Width(x1, y1, x2, y2, width);
}

KW_GRAPHICS_HANDLER(F_DrawLineColour) {
    const auto [x1, y1, x2, y2, c1, c2] = ReadArgs<float, float, float, float, uint32_t, uint32_t>(args);
    GR_Draw_Line_Colour(x1, y1, x2, y2, c1, c2);
}

KW_GRAPHICS_HANDLER(F_DrawLineWidthColour) {
    const auto [x1, y1, x2, y2, width, c1, c2] =
        ReadArgs<float, float, float, float, float, uint32_t, uint32_t>(args);
    GR_Draw_Line_Width_Colour(x1, y1, x2, y2, width, c1, c2);
}

KW_GRAPHICS_HANDLER(F_DrawRectangle) {
    const auto [x1, y1, x2, y2, outline] = ReadArgs<float, float, float, float, bool>(args);
    GR_Draw_Rectangle(x1, y1, x2, y2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawRectangleColour) {
    const auto [x1, y1, x2, y2, c1, c2, c3, c4, outline] =
        ReadArgs<float, float, float, float, uint32_t, uint32_t, uint32_t, uint32_t, bool>(args);
    GR_Draw_Rectangle_Colour(x1, y1, x2, y2, c1, c2, c3, c4, outline);
}

KW_GRAPHICS_HANDLER(F_DrawRoundRect) {
    const auto [x1, y1, x2, y2, outline] = ReadArgs<float, float, float, float, bool>(args);
    GR_Draw_RoundRect(x1, y1, x2, y2, KW_LOCAL::kRoundRectRadius, KW_LOCAL::kRoundRectRadius, outline);
}

KW_GRAPHICS_HANDLER(F_DrawRoundRectExt) {
    const auto [x1, y1, x2, y2, rx, ry, outline] = ReadArgs<float, float, float, float, float, float, double>(args);
    GR_Draw_RoundRect(x1, y1, x2, y2, rx, ry, KW_LOCAL::AboveZero(outline));
}

KW_GRAPHICS_HANDLER(F_DrawRoundRectColour) {
    const auto [x1, y1, x2, y2, c1, c2, outline] =
        ReadArgs<float, float, float, float, uint32_t, uint32_t, bool>(args);
    GR_Draw_RoundRect_Colour(x1, y1, x2, y2, KW_LOCAL::kRoundRectRadius, KW_LOCAL::kRoundRectRadius, c1, c2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawRoundRectColourExt) {
    const auto [x1, y1, x2, y2, rx, ry, c1, c2, outline] =
        ReadArgs<float, float, float, float, float, float, uint32_t, uint32_t, bool>(args);
    GR_Draw_RoundRect_Colour(x1, y1, x2, y2, rx, ry, c1, c2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawTriangle) {
    const auto [x1, y1, x2, y2, x3, y3, outline] = ReadArgs<float, float, float, float, float, float, double>(args);
    GR_Draw_Triangle(x1, y1, x2, y2, x3, y3, KW_LOCAL::AboveZero(outline));
}

KW_GRAPHICS_HANDLER(F_DrawTriangleColour) {
    const auto [x1, y1, x2, y2, x3, y3, c1, c2, c3, outline] =
        ReadArgs<float, float, float, float, float, float, uint32_t, uint32_t, uint32_t, bool>(args);
    GR_Draw_Triangle_Colour(x1, y1, x2, y2, x3, y3, c1, c2, c3, outline);
}

KW_GRAPHICS_HANDLER(F_DrawCircle) {
    const auto [x, y, radius, outline] = ReadArgs<float, float, float, bool>(args);
    GR_Draw_Circle(x, y, radius, outline);
}

KW_GRAPHICS_HANDLER(F_DrawCircleColour) {
    const auto [x, y, radius, c1, c2, outline] = ReadArgs<float, float, float, uint32_t, uint32_t, bool>(args);
    GR_Draw_Circle_Colour(x, y, radius, c1, c2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawEllipse) {
    const auto [x1, y1, x2, y2, outline] = ReadArgs<float, float, float, float, bool>(args);
    GR_Draw_Ellipse(x1, y1, x2, y2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawEllipseColour) {
    const auto [x1, y1, x2, y2, c1, c2, outline] =
        ReadArgs<float, float, float, float, uint32_t, uint32_t, bool>(args);
    GR_Draw_Ellipse_Colour(x1, y1, x2, y2, c1, c2, outline);
}

KW_GRAPHICS_HANDLER(F_DrawArrow) {
    const auto [x1, y1, x2, y2, size] = ReadArgs<float, float, float, float, float>(args);
    GR_Draw_Arrow(x1, y1, x2, y2, size);
}

KW_GRAPHICS_HANDLER(F_DrawButton) {
    const auto [x1, y1, x2, y2, up] = ReadArgs<float, float, float, float, bool>(args);
    GR_Draw_Button(x1, y1, x2, y2, up);
}

// The health bar blends min → middle → max by the amount; the middle is min and max blended at
// one half, each channel rounded to nearest.
KW_GRAPHICS_HANDLER(F_DrawHealthbar) {
    const auto [x1, y1, x2, y2, amount, back, minColour, maxColour, direction, showBack, showBorder] =
        ReadArgs<float, float, float, float, float, uint32_t, uint32_t, uint32_t, int32_t, bool, bool>(args);
    GR_Draw_Healthbar(x1, y1, x2, y2, amount, back, minColour, Colour_Lerp(minColour, maxColour, 0.5), maxColour,
                      direction, showBack, showBorder);
}

// A path drawn where its points lie (absolute), or moved so that it starts at (x, y).
KW_GRAPHICS_HANDLER(F_DrawPath) {
    const auto [index, x, y, absolute] = ReadArgs<int32_t, float, float, bool>(args);
    const PathResource* path = Path_Get(index);
    if (path == nullptr) {
        Runtime_NonFatalError("Trying to drawn non-existing path.");
        return;
    }
    if (absolute) {
        path->Draw(0.0f, 0.0f, true);
    } else {
        path->Draw(x, y, false);
    }
}
