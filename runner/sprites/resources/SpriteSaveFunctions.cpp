// The sprite built-ins that save frames as PNG files and ask for textures ahead of use.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/Console.h"
#include "graphics/PNGWrite.h"
#include "sprites/Bitmap.h"
#include "sprites/Bitmap32.h"
#include "sprites/Sprite.h"
#include "sprites/resources/ResourceHandlers.h"
#include "sprites/resources/ResourcePrefetch.h"

namespace {
namespace KW_LOCAL {

void WritePng(const char* name, const TBitmap& bitmap) {
    write_png_file(name, bitmap.GetPixelAddress(), bitmap.GetWidth(), bitmap.GetHeight());
}

void PrefetchFrames(const CSprite& sprite) {
    for (int32_t f = 0; f < sprite.m_FrameCount; ++f) Resource_PrefetchTexture(sprite.GetTexture(f));
}

// One entry of sprite_prefetch_multi; false ends the walk.
bool PrefetchEntry(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        g_pMainConsole->Output("sprite_prefetch_multi: Sprite id %d not found\n", index);
        return true;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        g_pMainConsole->Output("sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n", index);
        return false;
    }
    PrefetchFrames(*sprite);
    return true;
}

// Frame images side by side on opaque black; each frame copies what overlaps its place, so a
// frame image of another size can neither spill into its neighbour nor be read past its end.
std::unique_ptr<CBitmap32> StripOf(const CSprite& sprite) {
    const int64_t width = static_cast<int64_t>(sprite.m_Width) * sprite.m_FrameCount;
    if (Bitmap_PixelBytes32(width, sprite.m_Height) < 0) {
        g_pMainConsole->Output("sprite_save_strip() failed - the strip is too large for one image\n");
        return nullptr;
    }
    auto strip = std::make_unique<CBitmap32>(static_cast<int32_t>(width), sprite.m_Height, 0);
    BitmapPixel* out = strip->GetPixels();
    if (out == nullptr) return nullptr;
    for (int32_t f = 0; f < sprite.m_FrameCount; ++f) {
        const CBitmap32* frame =
            static_cast<size_t>(f) < sprite.m_Bitmaps.size() ? sprite.m_Bitmaps[static_cast<size_t>(f)] : nullptr;
        const BitmapPixel* in = frame != nullptr ? frame->GetPixels() : nullptr;
        if (in == nullptr) {
            g_pMainConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return nullptr;
        }
        const int32_t columns = std::min(frame->GetWidth(), sprite.m_Width);
        const int32_t rows = std::min(frame->GetHeight(), sprite.m_Height);
        for (int32_t y = 0; y < rows; ++y)
            std::memcpy(out + y * width + static_cast<int64_t>(f) * sprite.m_Width,
                        in + static_cast<int64_t>(y) * frame->GetWidth(), static_cast<size_t>(columns) * 4);
    }
    return strip;
}

}  // namespace KW_LOCAL
}  // namespace

// sprite_save(sprite, frame, file name): the frame's image as a PNG file in the save area.
KW_RESOURCE_HANDLER(F_SpriteSave) {
    GameArgs<3> a(argc, args);
    const CSprite* sprite = Sprite_Get(a.Int(0));
    if (sprite == nullptr) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        ResourceError("sprite_save: not supported for vector sprites");
        return;
    }
    const int32_t frame = a.Int(1);
    const char* name = a.String(2);
    const std::unique_ptr<TBitmap> bitmap(sprite->GetFrameBitmap(frame));
    if (!bitmap) {
        g_pMainConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    if (name != nullptr) KW_LOCAL::WritePng(name, *bitmap);
}

// sprite_save_strip(sprite, file name): every frame side by side in one PNG file.
KW_RESOURCE_HANDLER(F_SpriteSaveStrip) {
    GameArgs<2> a(argc, args);
    const CSprite* sprite = Sprite_Get(a.Int(0));
    if (sprite == nullptr || argc < 2 || args[1].Kind() != VALUE_STRING) return;
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        ResourceError("sprite_save_strip: not supported for vector sprites");
        return;
    }
    if (sprite->m_FrameCount < 1) return;
    const std::unique_ptr<CBitmap32> strip = KW_LOCAL::StripOf(*sprite);
    if (!strip) return;
    const std::unique_ptr<TBitmap> bitmap(strip->ToTBitmap());
    if (bitmap) KW_LOCAL::WritePng(a.String(1), *bitmap);
}

// sprite_prefetch(sprite): 0, or -1 for a vector or skeleton sprite.
KW_RESOURCE_HANDLER(F_SpritePrefetch) {
    const int32_t index = GameArgs<1>(argc, args).Int(0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        g_pMainConsole->Output("sprite_prefetch: Sprite id %d not found\n", index);
        GameResult(result, 0.0);
        return;
    }
    if (sprite->m_Kind != SPRITE_KIND_BITMAP) {
        g_pMainConsole->Output("sprite_prefetch: not supported for vector sprites (sprite id %d)\n", index);
        GameResult(result, -1.0);
        return;
    }
    KW_LOCAL::PrefetchFrames(*sprite);
    GameResult(result, 0.0);
}

// sprite_prefetch_multi(array of sprites): 0, or -1 when the array is refused or holds a
// vector or skeleton sprite (the entries after it are not prefetched).
KW_RESOURCE_HANDLER(F_SpritePrefetchMulti) {
    const PrefetchWalk walk = Resource_PrefetchEach("sprite_prefetch_multi", "sprite", argc, args, KW_LOCAL::PrefetchEntry);
    GameResult(result, walk == PrefetchWalk::Done ? 0.0 : -1.0);
}
