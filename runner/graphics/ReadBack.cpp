/*
 * Moves pixels between device textures and memory blocks, and builds the pixel getters, PNG savers
 * and texture copies on top. The screen and texture readers flush the vertex batch, clip the
 * rectangle, find the device surface and read it into a new block; a null result means there is
 * nothing to free. The savers swap red and blue in that block, hand it to the PNG writer and free
 * it. Copies go from texture to texture on the device and use no block. The functions that take
 * surface ids check that the surface exists before asking for its record.
 */
#include "graphics/ReadBack.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/MemoryManager.h"
#include "core/RuntimeError.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PNGWrite.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surface.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// A new zeroed block of width × height pixels; null when the size is empty or beyond the
// largest read-back (checked before anything is allocated).
uint8_t* NewBlock(int64_t width, int64_t height) {
    // Each side is tested by itself first, so the product cannot overflow: two sides of at most
    // 67,108,864 multiply to at most 2^52. A block of 8192 × 8192 passes and takes 268,435,456
    // bytes, while 8193 × 8192 is refused.
    if (width < 1 || height < 1 || width > kMaxReadBackPixels || height > kMaxReadBackPixels ||
        width * height > kMaxReadBackPixels) {
        return nullptr;
    }
    return static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(width * height * 4)));
}

// Makes sure the record has its device texture (on-demand creation).
GfxTexture* DeviceSurface(GRTexture* record) {
    if (record == nullptr) return nullptr;
    if (record->m_pTexture == nullptr) GR_D3D_EnsureTexture(record);
    // A separate surface wins over the texture when the record has both. The result can still be
    // null after the creation attempt, so callers test it.
    return record->m_pSurface != nullptr ? record->m_pSurface : record->m_pTexture;
}

// Overwrites the alpha of each pixel, so a saved screen has no see-through parts whatever alpha
// the target held. The count is in pixels, not bytes.
void SetAlphaOpaque(uint8_t* pixels, int64_t count) {
    for (int64_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 255;
}

}  // namespace KW_LOCAL
}  // namespace

// Turns the block's blue-first order into the red-first order used for PNG files: bytes 10 20 30
// FF become 30 20 10 FF. A second call undoes the first.
void ReadBack_SwapRedBlue(void* pixels, int32_t width, int32_t height) {
    if (pixels == nullptr || width < 1 || height < 1) return;
    auto* p = static_cast<uint8_t*>(pixels);
    const int64_t count = static_cast<int64_t>(width) * height;
    for (int64_t i = 0; i < count; ++i) std::swap(p[i * 4], p[i * 4 + 2]);
}

// The size is clipped twice, to the given screen and then to the real target, which may be
// smaller. With x = 600 and width 100, a 640-wide screen leaves 40 and a 620-wide target leaves
// 20. The width and height variables are changed only on success, so after a null return they
// still hold the request.
void* GR_ScreenReadPixels(int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t* width,
                          int32_t* height) {
    if (width == nullptr || height == nullptr || g_pGfxDevice == nullptr) return nullptr;
    // Shapes still waiting in the batch must be drawn before the read, or they would be absent
    // from the pixels.
    GraphicsFlush();
    // A negative corner moves to 0 without shortening the size: x = -10 with width 50 reads
    // columns 0 to 49.
    y = std::max(y, 0);
    x = std::max(x, 0);
    int64_t w = std::min<int64_t>(*width, static_cast<int64_t>(screenWidth) - x);
    int64_t h = std::min<int64_t>(*height, static_cast<int64_t>(screenHeight) - y);
    if (w <= 0 || h <= 0) return nullptr;

    GfxTexture* source = nullptr;
    int64_t sourceWidth = 0, sourceHeight = 0;
    // A negative target id means that no surface is bound, so the back buffer is read instead.
    if (GR_TargetSurface() >= 0) {
        GRTexture* record = Surface_GetRecord(GR_TargetSurface());
        source = KW_LOCAL::DeviceSurface(record);
        if (source == nullptr) return nullptr;
        sourceWidth = record->Width();
        sourceHeight = record->Height();
    } else {
        source = g_pGfxDevice->BackBuffer();
        if (source == nullptr) return nullptr;
        sourceWidth = source->Width();
        sourceHeight = source->Height();
    }
    w = std::min(w, sourceWidth - x);
    h = std::min(h, sourceHeight - y);
    if (w <= 0 || h <= 0) return nullptr;
    uint8_t* block = KW_LOCAL::NewBlock(w, h);
    if (block == nullptr) return nullptr;
    // Rows are packed to the clipped width, so a caller must step by the width handed back, not by
    // the one it asked for.
    if (!g_pGfxDevice->ReadPixels(source, x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h), block,
                                  static_cast<uint32_t>(w * 4))) {
        MEM_FREE(block);
        return nullptr;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return block;
}

// The current target is read, not the back buffer alone: while a surface is the target (the
// application surface during the room drawing) the pixel comes from what is being drawn there.
uint32_t GR_GetPixel(int32_t x, int32_t y) {
    int32_t width = 1, height = 1;
    // Clipped to the target only: any size passes the screen clip.
    auto* block = static_cast<uint8_t*>(GR_ScreenReadPixels(INT32_MAX, INT32_MAX, x, y, &width, &height));
    // A point past the right or bottom edge ends here with 0, which looks the same as a pixel
    // whose four bytes are zero.
    if (block == nullptr) return 0;
    uint32_t pixel = 0;
    std::memcpy(&pixel, block, 4);
    MEM_FREE(block);
    return GR_SwapRedBlue(pixel);
}

// Unlike the screen reader, this keeps the block at the size asked for and fills just the overlap.
// On a 100-wide texture, x = 90 with width 20 fills the first 10 pixels of each row and leaves the
// other 10 at zero.
void* GR_TextureReadPixels(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (record == nullptr || g_pGfxDevice == nullptr) return nullptr;
    GraphicsFlush();
    x = std::max(x, 0);
    y = std::max(y, 0);
    if (width <= 0 || height <= 0) return nullptr;
    const int64_t cw = std::min<int64_t>(width, static_cast<int64_t>(record->Width()) - x);
    const int64_t ch = std::min<int64_t>(height, static_cast<int64_t>(record->Height()) - y);
    if (cw <= 0 || ch <= 0) return nullptr;
    // The device texture is looked up after the clipping, so a rectangle wholly outside does not
    // cause one to be created.
    GfxTexture* source = KW_LOCAL::DeviceSurface(record);
    if (source == nullptr) return nullptr;
    uint8_t* block = KW_LOCAL::NewBlock(width, height);
    if (block == nullptr) return nullptr;
    // The rows of the texture land at the start of the block's rows; the rest stays zero.
    if (!g_pGfxDevice->ReadPixels(source, x, y, static_cast<uint32_t>(cw), static_cast<uint32_t>(ch), block,
                                  static_cast<uint32_t>(width) * 4)) {
        MEM_FREE(block);
        return nullptr;
    }
    return block;
}

void* GR_TextureReadPixelsAlias(GRTexture* record, int32_t x, int32_t y, int32_t width, int32_t height) {
    return GR_TextureReadPixels(record, x, y, width, height);
}

void GR_TextureWritePixels(const void* block, GRTexture* record, int32_t x, int32_t y, int32_t width,
                           int32_t height) {
    if (block == nullptr || record == nullptr || g_pGfxDevice == nullptr) return;
    GraphicsFlush();
    y = std::max(y, 0);
    if (width < 1 || height < 1) return;
    x = std::max(x, 0);
    // Clipping shortens what is taken from each block row, but the step between rows stays at the
    // full width. A corner moved to 0 does not skip any of the block: its first pixel lands at
    // column 0.
    const int64_t cw = std::min<int64_t>(width, static_cast<int64_t>(record->Width()) - x);
    const int64_t ch = std::min<int64_t>(height, static_cast<int64_t>(record->Height()) - y);
    if (cw <= 0 || ch <= 0) return;
    GfxTexture* target = KW_LOCAL::DeviceSurface(record);
    if (target == nullptr) return;
    const size_t pitch = static_cast<size_t>(width) * 4;
    // When the device refuses the update, the function leaves before the kept copy and the flags
    // change, so they still match the texture.
    if (!g_pGfxDevice->UpdateTexture(target, x, y, static_cast<uint32_t>(cw), static_cast<uint32_t>(ch), block,
                                     static_cast<uint32_t>(pitch))) {
        return;
    }
    // A plain texture keeps a copy of its pixels to be made again from: keep it in step.
    if (!record->IsRenderTarget() && record->m_pPixels != nullptr && record->m_Kind == TEXKIND_A8R8G8B8) {
        auto* copy = static_cast<uint8_t*>(record->m_pPixels);
        // The two row steps differ: for a 256-wide texture and a 32-wide block they are 1024 and
        // 128 bytes. The arithmetic relies on 4 bytes per pixel, hence the test of the kind above.
        const size_t copyPitch = static_cast<size_t>(record->Width()) * 4;
        for (int64_t row = 0; row < ch; ++row) {
            std::memcpy(copy + static_cast<size_t>(y + row) * copyPitch + static_cast<size_t>(x) * 4,
                        static_cast<const uint8_t*>(block) + static_cast<size_t>(row) * pitch,
                        static_cast<size_t>(cw) * 4);
        }
    }
    if (record->IsRenderTarget()) record->m_Flags |= GRTEX_RENDER_TARGET_WRITTEN;
}

void GR_TextureCopyRect(GRTexture* dest, int32_t dx, int32_t dy, GRTexture* source, int32_t sx, int32_t sy,
                        int32_t width, int32_t height) {
    if (dest == nullptr || source == nullptr || g_pGfxDevice == nullptr) return;
    GraphicsFlush();
    int64_t w = width, h = height, dX = dx, dY = dy, sX = sx, sY = sy;
    // A part that sticks out on the left or top is cut from the size, and the other rectangle's
    // corner moves by the same amount, so the pixels stay paired. With sx = -5, dx = 10 and width
    // 20, the copy becomes sX = 0, dX = 15 and w = 15. The 64-bit copies keep these sums from
    // overflowing.
    if (sX < 0) { w += sX; dX -= sX; sX = 0; }
    if (sY < 0) { h += sY; dY -= sY; sY = 0; }
    if (dX < 0) { w += dX; sX -= dX; dX = 0; }
    if (dY < 0) { h += dY; sY -= dY; dY = 0; }
    w = std::min(w, dest->Width() - dX);
    h = std::min(h, dest->Height() - dY);
    w = std::min(w, source->Width() - sX);
    h = std::min(h, source->Height() - sY);
    if (w < 1 || h < 1) return;
    GfxTexture* from = KW_LOCAL::DeviceSurface(source);
    GfxTexture* to = KW_LOCAL::DeviceSurface(dest);
    if (from == nullptr || to == nullptr) return;
    // Right and bottom are one past the last pixel: a corner at 15 with width 15 gives a right
    // edge of 30.
    const GfxRect sourceRect{static_cast<int32_t>(sX), static_cast<int32_t>(sY), static_cast<int32_t>(sX + w),
                             static_cast<int32_t>(sY + h)};
    const GfxRect destRect{static_cast<int32_t>(dX), static_cast<int32_t>(dY), static_cast<int32_t>(dX + w),
                           static_cast<int32_t>(dY + h)};
    // Device textures are compared, not records, so two records that share one texture also take
    // the staging path.
    if (from != to) {
        g_pGfxDevice->StretchRect(from, &sourceRect, to, &destRect, true);
    } else {
        // A copy within one texture goes through a staging copy of the rectangle, so that
        // overlapping rectangles read the pixels as they were.
        GfxTexture* staging = g_pGfxDevice->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                                          GFX_FMT_A8R8G8B8, true);
        if (staging == nullptr) return;
        // The second copy depends on the first, since otherwise the staging texture would not hold
        // the wanted pixels. It is destroyed in both cases.
        if (g_pGfxDevice->StretchRect(from, &sourceRect, staging, nullptr, false)) {
            g_pGfxDevice->StretchRect(staging, nullptr, to, &destRect, false);
        }
        g_pGfxDevice->DestroyTexture(staging);
    }
    dest->m_Flags |= GRTEX_RENDER_TARGET_WRITTEN;
}

// ---- Built-in back ends ----------------------------------------------------------------------------

uint32_t Surface_GetPixelExt(int32_t id, int32_t x, int32_t y) {
    if (!Surface_Exists(id)) {
        ReportRuntimeError(kSurfaceMissing, false);
        return 0;
    }
    auto* block = static_cast<uint8_t*>(GR_TextureReadPixels(Surface_GetRecord(id), x, y, 1, 1));
    if (block == nullptr) return 0;
    // Block bytes 10 20 30 FF (blue, green, red, alpha) give 0xFF102030, with red in the lowest
    // byte.
    const uint32_t pixel = static_cast<uint32_t>(block[2]) | (static_cast<uint32_t>(block[1]) << 8) |
                           (static_cast<uint32_t>(block[0]) << 16) | (static_cast<uint32_t>(block[3]) << 24);
    MEM_FREE(block);
    return pixel;
}

uint32_t Surface_GetPixel(int32_t id, int32_t x, int32_t y) { return Surface_GetPixelExt(id, x, y) & 0xFFFFFFu; }

bool Surface_SavePart(int32_t id, const char* name, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!Surface_Exists(id)) {
        ReportRuntimeError(kSurfaceMissing, false);
        return false;
    }
    // A rectangle that reaches past the surface is saved at the full size asked for, with zero
    // pixels outside. Screen_SavePart writes a smaller picture instead.
    void* block = GR_TextureReadPixels(Surface_GetRecord(id), x, y, width, height);
    if (block == nullptr) return false;
    ReadBack_SwapRedBlue(block, width, height);
    const bool written = write_png_file(name, block, width, height);
    MEM_FREE(block);
    return written;
}

bool Surface_Save(int32_t id, const char* name) {
    const SurfaceRecord* surface = Surface_Get(id);
    if (surface == nullptr) {
        ReportRuntimeError(kSurfaceMissing, false);
        return false;
    }
    return Surface_SavePart(id, name, 0, 0, surface->width, surface->height);
}

bool Screen_SavePart(const char* name, int32_t screenWidth, int32_t screenHeight, int32_t x, int32_t y, int32_t width,
                     int32_t height) {
    int64_t w = width, h = height, left = x, top = y;
    // The size shrinks along with the moved corner, so the picture keeps its place: x = -10 with
    // width 100 becomes left = 0 and w = 90. The screen reader alone would keep the width at 100.
    if (left < 0) { w += left; left = 0; }
    if (top < 0) { h += top; top = 0; }
    w = std::min<int64_t>(w, screenWidth - left);
    h = std::min<int64_t>(h, screenHeight - top);
    if (w < 1 || h < 1) return false;
    int32_t readWidth = static_cast<int32_t>(w), readHeight = static_cast<int32_t>(h);
    auto* block = static_cast<uint8_t*>(GR_ScreenReadPixels(screenWidth, screenHeight, static_cast<int32_t>(left),
                                                            static_cast<int32_t>(top), &readWidth, &readHeight));
    if (block == nullptr) return false;
    // The read may have clipped further to the target, so from here on the size it handed back is
    // used.
    ReadBack_SwapRedBlue(block, readWidth, readHeight);
    KW_LOCAL::SetAlphaOpaque(block, static_cast<int64_t>(readWidth) * readHeight);
    const bool written = write_png_file(name, block, readWidth, readHeight);
    MEM_FREE(block);
    return written;
}

bool Screen_Save(const char* name, int32_t screenWidth, int32_t screenHeight) {
    return Screen_SavePart(name, screenWidth, screenHeight, 0, 0, screenWidth, screenHeight);
}

bool Surface_CopyPart(int32_t dest, int32_t x, int32_t y, int32_t source, int32_t left, int32_t top, int32_t width,
                      int32_t height) {
    if (!Surface_Exists(dest) || !Surface_Exists(source)) {
        ReportRuntimeError(kSurfaceMissing, false);
        return false;
    }
    // True tells that both surfaces exist, not that pixels moved: a rectangle clipped away to
    // nothing also returns true.
    GR_TextureCopyRect(Surface_GetRecord(dest), x, y, Surface_GetRecord(source), left, top, width, height);
    return true;
}

bool Surface_Copy(int32_t dest, int32_t x, int32_t y, int32_t source) {
    const SurfaceRecord* from = Surface_Get(source);
    if (!Surface_Exists(dest) || from == nullptr) {
        ReportRuntimeError(kSurfaceMissing, false);
        return false;
    }
    return Surface_CopyPart(dest, x, y, source, 0, 0, from->width, from->height);
}
