// Small sprites for the collision tests: frames drawn from text pictures ('#' opaque,
// '.' clear), and masks written the same way.
#pragma once
#include <string>
#include <vector>

#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"

// Rows of '#' (solid) and '.' (clear), all the same width.
using Picture = std::vector<std::string>;

inline SpriteMask MaskOf(const Picture& picture) {
    SpriteMask mask;
    for (const std::string& row : picture)
        for (char c : row) mask.push_back(c == '#' ? 1 : 0);
    return mask;
}

inline CBitmap32* FrameOf(const Picture& picture) {
    const int32_t width = static_cast<int32_t>(picture[0].size()), height = static_cast<int32_t>(picture.size());
    auto* bitmap = new CBitmap32(width, height, 0x00ffffffu);
    BitmapPixel* pixels = bitmap->GetPixels();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[y * width + x] = picture[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#' ? 0xffffffffu : 0x00ffffffu;
    return bitmap;
}

// A run-time sprite holding one frame image per picture.
inline void GiveFrames(CSprite& sprite, const std::vector<Picture>& frames) {
    sprite.m_Width = static_cast<int32_t>(frames[0][0].size());
    sprite.m_Height = static_cast<int32_t>(frames[0].size());
    sprite.m_FrameCount = static_cast<int32_t>(frames.size());
    for (const Picture& p : frames) sprite.m_Bitmaps.push_back(FrameOf(p));
}

// A sprite with the given masks (no frame images), frame count as given.
inline void GiveMasks(CSprite& sprite, const std::vector<Picture>& masks, int32_t frames, int32_t xorigin = 0,
                      int32_t yorigin = 0) {
    sprite.m_Width = static_cast<int32_t>(masks[0][0].size());
    sprite.m_Height = static_cast<int32_t>(masks[0].size());
    sprite.m_FrameCount = frames;
    sprite.m_XOrigin = xorigin;
    sprite.m_YOrigin = yorigin;
    for (const Picture& p : masks) sprite.m_Masks.push_back(MaskOf(p));
    sprite.m_HasMasks = true;
}

// The room box of a sprite at (x, y) unscaled: its frame rectangle.
inline SpriteRect FrameBox(const CSprite& sprite, int32_t x, int32_t y) {
    return {x - sprite.m_XOrigin, y - sprite.m_YOrigin, x - sprite.m_XOrigin + sprite.m_Width - 1,
            y - sprite.m_YOrigin + sprite.m_Height - 1};
}

// A sprite of the sprite table whose one mask is the picture and whose box covers the frame;
// its index. The table owns it (Sprite_DeleteAll frees it).
inline int32_t TableSprite(const Picture& mask, bool precise, int32_t xorigin = 0, int32_t yorigin = 0) {
    auto* sprite = new CSprite();
    GiveMasks(*sprite, {mask}, 1, xorigin, yorigin);
    sprite->m_Precise = precise;
    sprite->m_BBoxLeft = 0;
    sprite->m_BBoxTop = 0;
    sprite->m_BBoxRight = sprite->m_Width - 1;
    sprite->m_BBoxBottom = sprite->m_Height - 1;
    return Sprite_Add(sprite, "spr_test");
}

// A solid square of the given size.
inline Picture SolidPicture(int32_t size) { return Picture(static_cast<size_t>(size), std::string(size, '#')); }
