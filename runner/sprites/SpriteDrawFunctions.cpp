// The sprite drawing built-ins and draw_self, with their typed entries. The sprite is argument
// 0 and the sub-image argument 1; a negative sub-image stands for the calling instance's
// image_index rounded down, and the sprite wraps the frame into its frame count. A missing
// sprite is reported and nothing is drawn; the part, general and four-point forms refuse the
// vector and skeleton kinds.
#include "core/Instance.h"
#include "core/RuntimeError.h"
#include "graphics/Primitives2D.h"
#include "graphics/RoomDraw.h"
#include "sprites/GraphicsArgs.h"
#include "sprites/GraphicsFunctions.h"
#include "sprites/GraphicsHandlers.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kWhite = 0xFFFFFFu;
constexpr const char* kMissingSprite = "Trying to draw non-existing sprite.";

float CurrentAlpha() { return static_cast<float>(GR_GetAlpha()); }

const CSprite* Existing(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) ReportRuntimeError(kMissingSprite, false);
    return sprite;
}

// The sprite and frame of arguments 0 and 1; null (reported) for a missing sprite.
const CSprite* SpriteOf(CInstance* self, DynValue* args, int32_t* frame) {
    const int32_t index = ReadArg<int32_t>(args, 0);
    *frame = GraphicsArg_SubImage(self, args, 1);
    return Existing(index);
}

// As SpriteOf for the forms that draw bitmaps only: a vector or skeleton sprite is refused with
// "<name>: not supported for ..." and answers null.
const CSprite* BitmapSpriteOf(const CSprite* sprite, const char* name) {
    if (sprite == nullptr) return nullptr;
    if (sprite->m_Kind == SPRITE_KIND_BITMAP) return sprite;
    Runtime_NonFatalError("%s: not supported for %s", name,
                          sprite->m_Kind == SPRITE_KIND_VECTOR ? "vector sprites" : "skeleton based sprites");
    return nullptr;
}

// Tiled in both directions over the current room.
void DrawTiled(const CSprite* sprite, int32_t frame, float x, float y, float xScale, float yScale, uint32_t colour,
               float alpha) {
    float roomWidth = 0.0f, roomHeight = 0.0f;
    Graphics_RoomSize(&roomWidth, &roomHeight);
    sprite->DrawTiled(frame, x, y, xScale, yScale, true, true, 0.0f, 0.0f, roomWidth, roomHeight, colour, alpha);
}

// The instance's sprite at its place, frame, scale, angle, blend and alpha; the skeleton
// drawing reads the instance being drawn while it draws.
void DrawInstanceSprite(CInstance* self) {
    const CSprite* sprite = self != nullptr ? Existing(self->m_SpriteIndex) : Existing(-1);
    if (sprite == nullptr) return;
    g_pRoomDrawInstance = self;
    sprite->Draw(Graphics_FloorFrame(self->m_ImageIndex), self->m_X, self->m_Y, self->m_ImageXScale,
                 self->m_ImageYScale, self->m_ImageAngle, self->m_ImageBlend, self->m_ImageAlpha);
    g_pRoomDrawInstance = nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void Instance_DrawSelf_Direct(CInstance* self) { KW_LOCAL::DrawInstanceSprite(self); }

void Sprite_DrawExt_Direct(CInstance* self, int32_t spriteIndex, int32_t subImage, float x, float y, float xScale,
                           float yScale, float angle, uint32_t colour, float alpha) {
    if (subImage < 0 && self != nullptr) subImage = Graphics_TruncFrame(self->m_ImageIndex);
    const CSprite* sprite = KW_LOCAL::Existing(spriteIndex);
    if (sprite != nullptr) sprite->Draw(subImage, x, y, xScale, yScale, angle, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSelf) { KW_LOCAL::DrawInstanceSprite(self); }

KW_GRAPHICS_HANDLER(F_DrawSprite) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y] = ReadArgs<float, float>(args, 2);
    sprite->DrawSimple(frame, x, y);
}

KW_GRAPHICS_HANDLER(F_DrawSpriteExt) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y, xScale, yScale, angle, colour, alpha] =
        ReadArgs<float, float, float, float, float, uint32_t, float>(args, 2);
    sprite->Draw(frame, x, y, xScale, yScale, angle, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSpriteStretched) {
    using namespace KW_LOCAL;
    int32_t frame = 0;
    const CSprite* sprite = SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y, width, height] = ReadArgs<float, float, float, float>(args, 2);
    sprite->DrawStretched(frame, x, y, width, height, kWhite, CurrentAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSpriteStretchedExt) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y, width, height, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 2);
    sprite->DrawStretched(frame, x, y, width, height, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSpritePart) {
    using namespace KW_LOCAL;
    int32_t frame = 0;
    const CSprite* sprite = BitmapSpriteOf(SpriteOf(self, args, &frame), "draw_sprite_part");
    if (sprite == nullptr) return;
    const auto [left, top, width, height, x, y] = ReadArgs<float, float, float, float, float, float>(args, 2);
    sprite->DrawPart(frame, left, top, width, height, x, y, 1.0f, 1.0f, kWhite, CurrentAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSpritePartExt) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::BitmapSpriteOf(KW_LOCAL::SpriteOf(self, args, &frame), "draw_sprite_part_ext");
    if (sprite == nullptr) return;
    const auto [left, top, width, height, x, y, xScale, yScale, colour, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, uint32_t, float>(args, 2);
    sprite->DrawPart(frame, left, top, width, height, x, y, xScale, yScale, colour, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSpriteGeneral) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::BitmapSpriteOf(KW_LOCAL::SpriteOf(self, args, &frame), "draw_sprite_general");
    if (sprite == nullptr) return;
    const auto [left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, float, uint32_t, uint32_t, uint32_t,
                 uint32_t, float>(args, 2);
    sprite->DrawGeneral(frame, left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha);
}

KW_GRAPHICS_HANDLER(F_DrawSpriteTiled) {
    using namespace KW_LOCAL;
    int32_t frame = 0;
    const CSprite* sprite = SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y] = ReadArgs<float, float>(args, 2);
    DrawTiled(sprite, frame, x, y, 1.0f, 1.0f, kWhite, CurrentAlpha());
}

KW_GRAPHICS_HANDLER(F_DrawSpriteTiledExt) {
    int32_t frame = 0;
    const CSprite* sprite = KW_LOCAL::SpriteOf(self, args, &frame);
    if (sprite == nullptr) return;
    const auto [x, y, xScale, yScale, colour, alpha] = ReadArgs<float, float, float, float, uint32_t, float>(args, 2);
    KW_LOCAL::DrawTiled(sprite, frame, x, y, xScale, yScale, colour, alpha);
}

// The frame stretched onto four corners; the sub-image is passed as given (the sprite wraps a
// negative one), and the colour is all bits set.
KW_GRAPHICS_HANDLER(F_DrawSpritePos) {
    const auto [index, frame] = ReadArgs<int32_t, int32_t>(args);
    const CSprite* sprite = KW_LOCAL::BitmapSpriteOf(KW_LOCAL::Existing(index), "draw_sprite_pos");
    if (sprite == nullptr) return;
    const auto [x1, y1, x2, y2, x3, y3, x4, y4, alpha] =
        ReadArgs<float, float, float, float, float, float, float, float, float>(args, 2);
    sprite->DrawPos(frame, x1, y1, x2, y2, x3, y3, x4, y4, 0xFFFFFFFFu, alpha);
}
