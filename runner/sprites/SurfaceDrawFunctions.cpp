// Drawing surfaces. The surface is argument 0; a missing one is reported once and nothing is
// drawn. The plain forms draw in white with the current draw alpha; angles are in degrees.
#include "core/RuntimeError.h"
#include "graphics/Primitives2D.h"
#include "graphics/Surface.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// Unpacks the arguments of the surface drawing built-ins and hands them to the Surface_ functions.
// Each handler calls SurfaceOf first and returns when it fails, so the remaining arguments are
// read only for a surface that exists. Those start at index 1 and are read by position, which
// makes the order of types and names in each ReadArgs call the built-in's argument order. The two
// tiled forms share DrawTiled.
constexpr uint32_t kWhite = 0xFFFFFFu;

// The surface id of argument 0; false (reported) when it names no surface.
bool SurfaceOf(DynValue* args, int32_t* id) {
    *id = ReadArg<int32_t>(args, 0);
    // The id is written even when the check fails, so callers must go by the result and not by the
    // id.
    if (Surface_Exists(*id)) return true;
    ReportRuntimeError(kSurfaceMissing, false);
    return false;
}

// Tiled in both directions over the current room.
void DrawTiled(int32_t id, float x, float y, float xScale, float yScale, uint32_t colour, double alpha) {
    // The room size is asked for on every call, so the tiled area, from 0,0 to that size, follows
    // a change of room.
    float roomWidth = 0.0f, roomHeight = 0.0f;
    Graphics_RoomSize(&roomWidth, &roomHeight);
    Surface_DrawTiled(id, x, y, xScale, yScale, true, true, 0.0f, 0.0f, roomWidth, roomHeight, colour, alpha);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_DrawSurface) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // The second parameter is the first index to read: x is argument 1 and y argument 2.
    const auto [x, y] = ReadArgs<float, float>(args, 1);
    Surface_Draw(id, x, y);
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceExt) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // The colour is read as an integer while its neighbours are floats; moving a name without its
    // type would convert the wrong argument.
    const auto [x, y, xScale, yScale, angle, colour, alpha] =
        ReadArgs<float, float, float, float, float, uint32_t, float>(args, 1);
    Surface_DrawExt(id, x, y, xScale, yScale, angle, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceStretched) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // Width and height give the size to draw at, not scale factors.
    const auto [x, y, width, height] = ReadArgs<float, float, float, float>(args, 1);
    Surface_DrawStretched(id, x, y, width, height, KW_LOCAL::kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceStretchedExt) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    const auto [x, y, width, height, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 1);
    Surface_DrawStretched(id, x, y, width, height, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSurfacePart) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // The first four values choose the part of the surface; x and y say where it is drawn.
    const auto [left, top, width, height, x, y] = ReadArgs<float, float, float, float, float, float>(args, 1);
    Surface_DrawPart(id, left, top, width, height, x, y, 1.0f, 1.0f, KW_LOCAL::kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSurfacePartExt) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    const auto [left, top, width, height, x, y, xScale, yScale, colour, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, uint32_t, float>(args, 1);
    Surface_DrawPart(id, left, top, width, height, x, y, xScale, yScale, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceGeneral) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // Fourteen values, arguments 1 to 14: nine floats, the four colours as integers, then alpha.
    const auto [left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t,
                 uint32_t, float>(args, 1);
    Surface_DrawGeneral(id, left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceTiled) {
    using namespace KW_LOCAL;
    int32_t id = 0;
    if (!SurfaceOf(args, &id)) return;
    const auto [x, y] = ReadArgs<float, float>(args, 1);
    // Scales of 1 keep the tiles at the surface's own size.
    DrawTiled(id, x, y, 1.0f, 1.0f, kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSurfaceTiledExt) {
    int32_t id = 0;
    if (!KW_LOCAL::SurfaceOf(args, &id)) return;
    // There is no angle in this form, so the colour is argument 5 and alpha argument 6.
    const auto [x, y, xScale, yScale, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 1);
    KW_LOCAL::DrawTiled(id, x, y, xScale, yScale, colour, alpha);
}
