// BitmapLoader: one decoded 32-bit image handed out as TBitmap copies.
#include <cstring>
#include <new>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"

// Holds one image block, header and 32-bit pixels together, and hands out TBitmaps that are each
// attached to a fresh copy of it. BitmapLoader_Create packs raw pixels into such a block and
// passes it to the constructor; from then on the loader owns it, and the destructor frees it. The
// count is 1 with a block and 0 without, so 0 is the only index that can yield a bitmap.
BitmapLoader::BitmapLoader(uint8_t* block, size_t blockSize)
    : m_pBlock(block), m_BlockSize(blockSize), m_Count(block ? 1 : 0), m_Flags(1) {}

BitmapLoader::~BitmapLoader() {
    MEM_FREE(m_pBlock);
    m_pBlock = nullptr;
}

TBitmap* BitmapLoader::CreateBitmap(int32_t index) {
    if (index < 0 || index >= m_Count || !m_pBlock) return nullptr;
    auto* copy = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(m_BlockSize));
    std::memcpy(copy, m_pBlock, m_BlockSize);
    TBitmap* bitmap = new (std::nothrow) TBitmap();
    if (!bitmap) {
        MEM_FREE(copy);
        return nullptr;
    }
    if (!bitmap->AttachImage(copy, m_BlockSize)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

BitmapLoader* BitmapLoader_Create(const void* pixels, int32_t width, int32_t height) {
    if (!pixels) return nullptr;
    const int64_t bytes = Bitmap_PixelBytes32(width, height);
    if (bytes < 0) return nullptr;
    const size_t blockSize = static_cast<size_t>(bytes) + BITMAP_BLOCK_HEADER_SIZE;
    auto* block = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(blockSize));
    Bitmap_WriteBlockHeader(block, blockSize, width, height, 32);
    std::memcpy(block + BITMAP_BLOCK_HEADER_SIZE, pixels, static_cast<size_t>(bytes));
    BitmapLoader* loader = new (std::nothrow) BitmapLoader(block, blockSize);
    // No loader exists to own the block, so it has to be freed here before null is returned.
    if (!loader) MEM_FREE(block);
    return loader;
}
