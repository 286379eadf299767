// The background drawing built-ins. The background is argument 0; a missing one is reported
// and nothing is drawn. The plain forms draw in white with the current draw alpha; angles are
// in degrees.
#include "core/RuntimeError.h"
#include "graphics/Primitives2D.h"
#include "sprites/Background.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsHandlers.h"

namespace {
namespace KW_LOCAL {

// Turns script calls into draws on a background from the table. Each handler looks up argument 0
// through BackgroundOf, leaves if there is none, unpacks the remaining arguments by type and
// passes them to the matching draw method. Nothing is kept between calls, and the results of the
// draw methods are ignored, so a refused draw is silent.
constexpr uint32_t kWhite = 0xFFFFFFu;

// Background_Get gives null both for an index out of range and for a deleted slot, so one test
// covers both. The handlers must still check the result, as this returns null after reporting.
const BackgroundResource* BackgroundOf(DynValue* args) {
    const BackgroundResource* background = Background_Get(ReadArg<int32_t>(args, 0));
    if (background == nullptr) ReportRuntimeError("Trying to draw non-existing background.", false);
    return background;
}

// Tiled in both directions over the current room.
void DrawTiled(const BackgroundResource* background, float x, float y, float xScale, float yScale, uint32_t colour,
               double alpha) {
    float roomWidth = 0.0f, roomHeight = 0.0f;
    // The room size is asked for on each call, so the tiling follows a change of room.
    Graphics_RoomSize(&roomWidth, &roomHeight);
    background->DrawTiled(x, y, xScale, yScale, true, true, 0.0f, 0.0f, roomWidth, roomHeight, colour, alpha);
}

}  // namespace KW_LOCAL
}  // namespace

KW_GRAPHICS_HANDLER(F_DrawBackground) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    // Reading starts at 1 because argument 0 is the background. The order of types and names in
    // each handler is the order of the script's arguments, so the two lists must be changed
    // together.
    const auto [x, y] = ReadArgs<float, float>(args, 1);
    b->Draw(x, y);
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundExt) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [x, y, xScale, yScale, angle, colour, alpha] =
        ReadArgs<float, float, float, float, float, uint32_t, float>(args, 1);
    b->DrawExt(x, y, xScale, yScale, angle, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundStretched) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [x, y, width, height] = ReadArgs<float, float, float, float>(args, 1);
    // A width or height of zero or less draws nothing, as DrawStretched refuses it.
    b->DrawStretched(x, y, width, height, KW_LOCAL::kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundStretchedExt) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [x, y, width, height, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 1);
    // Colour and alpha come from the script here, and the current draw alpha is not mixed in.
    b->DrawStretched(x, y, width, height, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundPart) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [left, top, width, height, x, y] = ReadArgs<float, float, float, float, float, float>(args, 1);
    // Scale 1 draws the part at its own size.
    b->DrawPart(left, top, width, height, x, y, 1.0f, 1.0f, KW_LOCAL::kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundPartExt) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [left, top, width, height, x, y, xScale, yScale, colour, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, uint32_t, float>(args, 1);
    b->DrawPart(left, top, width, height, x, y, xScale, yScale, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundGeneral) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    // Four colours take the place of the single one in the other forms. The angle is passed on in
    // degrees, and DrawGeneral converts it.
    const auto [left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t,
                 uint32_t, float>(args, 1);
    b->DrawGeneral(left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundTiled) {
    using namespace KW_LOCAL;
    const BackgroundResource* b = BackgroundOf(args);
    if (b == nullptr) return;
    const auto [x, y] = ReadArgs<float, float>(args, 1);
    // Calls the helper above, which adds the room's size, not the method of the same name.
    DrawTiled(b, x, y, 1.0f, 1.0f, kWhite, GR_GetAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawBackgroundTiledExt) {
    const BackgroundResource* b = KW_LOCAL::BackgroundOf(args);
    if (b == nullptr) return;
    const auto [x, y, xScale, yScale, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 1);
    // The scales change the size of the tiles, while the area covered stays the room.
    KW_LOCAL::DrawTiled(b, x, y, xScale, yScale, colour, alpha);
}
