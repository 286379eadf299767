/*
 * Checks the loader that keeps one 32-bit image and makes a new TBitmap from it on request.
 * BitmapLoader_Create builds the loader from raw pixel words or returns null when it refuses them.
 * CreateBitmap then gives a separate bitmap that the caller owns, and the memory total shows that
 * nothing outlives them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"

namespace {
namespace KW_LOCAL {

TEST(BitmapLoader, HoldsOneImageAndHandsOutIndependentCopies) {
    const std::vector<uint32_t> pixels = {0x11223344, 0x55667788, 0x99aabbcc, 0xddeeff00, 1, 2};
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), 3, 2));
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->IsAnimated());
    EXPECT_EQ(loader->GetCount(), 1);

    std::unique_ptr<TBitmap> a(loader->CreateBitmap(0));
    std::unique_ptr<TBitmap> b(loader->CreateBitmap(0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetWidth(), 3);
    EXPECT_EQ(a->GetHeight(), 2);
    EXPECT_EQ(a->GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(a->GetStride(), 12);
    // The block is a 52-byte header followed by 3 * 2 * 4 = 24 bytes of pixels.
    EXPECT_EQ(a->GetBlockSize(), 52u + 24u);
    EXPECT_NE(a->GetBlock(), b->GetBlock());
    EXPECT_EQ(std::memcmp(a->GetPixelAddress(), pixels.data(), 24), 0);
    uint8_t* row = nullptr;
    a->GetScanLine(1, &row, nullptr);
    ASSERT_NE(row, nullptr);
    // Rows keep the order of the input, top row first, so row 1 starts at word 3.
    EXPECT_EQ(std::memcmp(row, pixels.data() + 3, 12), 0);
}

TEST(BitmapLoader, IndexesOutsideTheCountGiveNothing) {
    const uint32_t pixel = 0xff00ff00;
    std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(&pixel, 1, 1));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->CreateBitmap(1), nullptr);
    EXPECT_EQ(loader->CreateBitmap(-1), nullptr);
}

TEST(BitmapLoader, RefusesImagesItCannotHold) {
    const uint32_t pixel = 0;
    EXPECT_EQ(BitmapLoader_Create(nullptr, 1, 1), nullptr);
    EXPECT_EQ(BitmapLoader_Create(&pixel, 0, 1), nullptr);
    EXPECT_EQ(BitmapLoader_Create(&pixel, 1, -1), nullptr);
    // Only one pixel stands behind the pointer, so the size has to be refused before any pixels
    // are copied.
    EXPECT_EQ(BitmapLoader_Create(&pixel, 100000, 100000), nullptr);
}

TEST(BitmapLoader, FreesItsBlockAndTheCopies) {
    // The total is taken before the inner scope and compared after it, when both owners have been
    // destroyed.
    const int64_t before = MemoryManager_Total();
    {
        const std::vector<uint32_t> pixels(16, 7);
        std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels.data(), 4, 4));
        std::unique_ptr<TBitmap> copy(loader->CreateBitmap(0));
        EXPECT_GT(MemoryManager_Total(), before);
    }
    EXPECT_EQ(MemoryManager_Total(), before);
}

}  // namespace KW_LOCAL
}  // namespace
