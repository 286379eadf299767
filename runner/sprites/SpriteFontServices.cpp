// The sprite table behind sprite fonts: existence, frames, size, each frame's horizontal
// extent and the two drawers.
#include <cstddef>

#include "graphics/FontSprites.h"
#include "graphics/Texture.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Gives the font code its access to sprites through a table of plain functions, each of which
// looks the sprite up by index again on every call, so no sprite pointer is kept here. An index
// without a sprite is harmless: the queries answer false or zeros and the drawers do nothing.
// Sprite_InstallFontServices puts the functions in place and has to run before font code calls
// through the table.
bool Exists(int32_t sprite) { return Sprite_Exists(sprite); }

int32_t FrameCount(int32_t sprite) {
    const CSprite* s = Sprite_Get(sprite);
    return s != nullptr ? s->m_FrameCount : 0;
}

void Size(int32_t sprite, int32_t* width, int32_t* height) {
    *width = *height = 0;
    // The result can be ignored: for a missing sprite the outputs are left alone, so the zeros set
    // above stand.
    Sprite_GetSize(sprite, width, height);
}

// With page entries the cropped image's offset and width; otherwise the frame's bounds.
void FrameBounds(int32_t sprite, int32_t frame, int32_t* left, int32_t* right) {
    *left = *right = 0;
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr || frame < 0 || frame >= s->m_FrameCount) return;
    if (s->m_HasPageEntries) {
        // The entry list may be shorter than the frame count, so the frame is checked against it
        // as well. An offset of 3 with a crop width of 10 gives left 3 and right 13, one past the
        // last column.
        const TexturePageEntry* entry =
            static_cast<size_t>(frame) < s->m_PageEntries.size() ? s->m_PageEntries[static_cast<size_t>(frame)] : nullptr;
        if (entry == nullptr) return;
        *left = entry->xOffset;
        *right = entry->xOffset + entry->cropWidth;
        return;
    }
    const SpriteRect rect = s->GetFrameRect(frame);
    *left = rect.left;
    *right = rect.right;
}

void Draw(int32_t sprite, int32_t frame, float x, float y, float xScale, float yScale, float angle, uint32_t colour,
          float alpha) {
    if (const CSprite* s = Sprite_Get(sprite)) s->Draw(frame, x, y, xScale, yScale, angle, colour, alpha);
}

void DrawGeneral(int32_t sprite, int32_t frame, float left, float top, float width, float height, float x, float y,
                 float xScale, float yScale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                 float alpha) {
    if (const CSprite* s = Sprite_Get(sprite))
        s->DrawGeneral(frame, left, top, width, height, x, y, xScale, yScale, angle, c1, c2, c3, c4, alpha);
}

}  // namespace KW_LOCAL
}  // namespace

void Sprite_InstallFontServices() {
    using namespace KW_LOCAL;
    // The functions are matched to the fields by position, so their order here must follow the
    // struct's declaration.
    Font_SpriteServices() = FontSpriteServices{Exists, FrameCount, Size, FrameBounds, Draw, DrawGeneral};
}
