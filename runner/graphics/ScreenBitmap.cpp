// Read-back pixels handed out as 32-bit bitmaps, made by the surface services' bitmap maker
// (the bitmap class lives in the sprite library): a surface's rectangle and the screen's.
#include <algorithm>
#include <cstring>

#include "core/MemoryManager.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"
#include "graphics/Surface.h"
#include "graphics/View.h"
#include "sprites/Bitmap.h"

// Copies read-back pixels into a new 32-bit bitmap that is left to the caller, or returns null.
// The block is taken over: once it is non-null, every exit frees it, the refusals included.
// GR_ScreenToBitmap reads from the visible screen area and passes what it gets here, so a null
// block ends as a null bitmap.
IBitmap* ReadBack_BlockToBitmap(void* pixels, int32_t width, int32_t height) {
    auto* block = static_cast<uint8_t*>(pixels);
    if (block == nullptr) return nullptr;
    IBitmap* bitmap = Surface_Services().newBitmap != nullptr ? Surface_Services().newBitmap() : nullptr;
    if (bitmap == nullptr || width < 1 || height < 1) {
        // The bitmap may itself be null here, and deleting null does nothing.
        delete bitmap;
        MEM_FREE(block);
        return nullptr;
    }
    bitmap->SetFormat(BITMAP_FORMAT_32BIT);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    uint8_t* first = nullptr;
    int32_t stride = 0;
    uint8_t* token = bitmap->GetScanLine(0, &first, &stride);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A width of 100 needs 400 bytes a row; with a smaller or negative stride the copy below would
    // overrun its rows.
    if (first == nullptr || stride < 0 || static_cast<size_t>(stride) < rowBytes) {
        bitmap->Unlock(token);
        delete bitmap;
        MEM_FREE(block);
        return nullptr;
    }
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(first + static_cast<size_t>(row) * static_cast<size_t>(stride), block + row * rowBytes, rowBytes);
    bitmap->Unlock(token);
    MEM_FREE(block);
    return bitmap;
}

IBitmap* GR_ScreenToBitmap(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (g_pGfxDevice == nullptr || Surface_Services().newBitmap == nullptr) return nullptr;
    // Subtracted in 64 bits because two far-apart 32-bit edges could overflow; the clamp below
    // brings the result back into range.
    const int64_t visibleWidth = static_cast<int64_t>(g_View.visibleRight) - g_View.visibleLeft;
    const int64_t visibleHeight = static_cast<int64_t>(g_View.visibleBottom) - g_View.visibleTop;
    int32_t readWidth = width, readHeight = height;
    void* block = GR_ScreenReadPixels(static_cast<int32_t>(std::clamp<int64_t>(visibleWidth, 0, INT32_MAX)),
                                      static_cast<int32_t>(std::clamp<int64_t>(visibleHeight, 0, INT32_MAX)),
                                      std::max(x, 0), std::max(y, 0), &readWidth, &readHeight);
    return ReadBack_BlockToBitmap(block, readWidth, readHeight);
}
