/*
 * Covers TBitmap itself: its size, format and stride, and the single memory block that holds a
 * 52-byte header and the pixels. Setters only record values; the block comes into being on the
 * first GetScanLine, is copied by Assign, or is handed over ready-made through AttachImage.
 * Because a later size change does not resize the block, several tests check that rows beyond it
 * have no address. Memory totals show who frees an attached block.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/BitmapBytes.h"

namespace {
namespace KW_LOCAL {

TEST(TBitmap, NewBitmapIsEmpty32Bit) {
    TBitmap* bitmap = TBitmap_Create();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 0);
    EXPECT_EQ(bitmap->GetHeight(), 0);
    EXPECT_EQ(bitmap->GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(bitmap->GetSpareWord(), 0);
    EXPECT_EQ(bitmap->GetChangeCount(), -1);
    EXPECT_EQ(bitmap->GetBlock(), nullptr);
    delete bitmap;
}

TEST(TBitmap, StrideFollowsFormatAndWidth) {
    struct Case {
        int32_t format, width, stride;
    };
    // The stride is width times bits per pixel, divided by 8 and rounded down, with no padding: 10
    // pixels at 1 bit give 1 byte and 7 give 0. The 15-bit format takes two bytes a pixel, unknown
    // format 99 counts as 32-bit, and a negative width gives 0.
    const Case cases[] = {
        {BITMAP_FORMAT_1BIT, 10, 1}, {BITMAP_FORMAT_4BIT, 10, 5},   {BITMAP_FORMAT_8BIT, 10, 10},
        {BITMAP_FORMAT_15BIT, 10, 20}, {BITMAP_FORMAT_16BIT, 10, 20}, {BITMAP_FORMAT_24BIT, 10, 30},
        {BITMAP_FORMAT_32BIT, 10, 40}, {99, 10, 40},                  {BITMAP_FORMAT_1BIT, 7, 0},
        {BITMAP_FORMAT_24BIT, 0, 0},   {BITMAP_FORMAT_32BIT, -3, 0},
    };
    for (const Case& c : cases) {
        TBitmap bitmap;
        bitmap.SetWidth(c.width);
        bitmap.SetFormat(c.format);
        EXPECT_EQ(bitmap.GetStride(), c.stride) << "format " << c.format << " width " << c.width;
    }
}

TEST(TBitmap, EveryChangeAdvancesTheCounter) {
    TBitmap bitmap;
    TBitmap other;
    int32_t before = bitmap.GetChangeCount();
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    bitmap.SetFormat(BITMAP_FORMAT_24BIT);
    bitmap.FreePixels();
    bitmap.Assign(&other);
    // Assign frees the old pixels (one change) and then takes the new ones (another).
    EXPECT_EQ(bitmap.GetChangeCount(), before + 6);
}

TEST(TBitmap, FirstScanLineMakesAZeroedBlockWithTheHeader) {
    TBitmap bitmap;
    bitmap.SetWidth(10);
    bitmap.SetHeight(2);
    bitmap.SetFormat(BITMAP_FORMAT_32BIT);
    EXPECT_EQ(bitmap.GetStride(), 40);
    uint8_t* row1 = nullptr;
    int32_t stride = 0;
    // The return value is the address of the first row whichever row is asked for; the requested
    // row comes back through the second argument.
    uint8_t* first = bitmap.GetScanLine(1, &row1, &stride);
    ASSERT_NE(first, nullptr);
    // 52 bytes of header plus 2 rows of 40 bytes.
    EXPECT_EQ(bitmap.GetBlockSize(), 132u);
    EXPECT_EQ(stride, 40);
    EXPECT_EQ(row1, first + 40);
    EXPECT_EQ(first, bitmap.GetBlock() + 52);
    EXPECT_EQ(Bytes_LE32(bitmap.GetBlock() + BITMAP_HDR_PIXEL_OFFSET), 52u);
    for (int i = 0; i < 80; ++i) EXPECT_EQ(first[i], 0);
    // The same block serves later calls; rows outside it have no address.
    uint8_t* row = nullptr;
    EXPECT_EQ(bitmap.GetScanLine(0, &row, nullptr), first);
    EXPECT_EQ(row, first);
    bitmap.GetScanLine(2, &row, nullptr);
    EXPECT_EQ(row, nullptr);
    bitmap.GetScanLine(-1, &row, nullptr);
    EXPECT_EQ(row, nullptr);
}

TEST(TBitmap, GrowingAfterTheBlockExistsGivesNoRowsPastIt) {
    TBitmap bitmap;
    bitmap.SetWidth(2);
    bitmap.SetHeight(2);
    bitmap.GetScanLine(0, nullptr, nullptr);
    // The block keeps its two rows of 8 bytes although the height is now 50. Row 1 still has an
    // address, row 2 has none, and HasRowsForSize reports the mismatch.
    bitmap.SetHeight(50);
    uint8_t* row = nullptr;
    bitmap.GetScanLine(1, &row, nullptr);
    EXPECT_NE(row, nullptr);
    bitmap.GetScanLine(2, &row, nullptr);
    EXPECT_EQ(row, nullptr);
    EXPECT_FALSE(bitmap.HasRowsForSize());
}

TEST(TBitmap, AssignCopiesPixelsFormatAndStride) {
    TBitmap source;
    source.SetWidth(3);
    source.SetHeight(2);
    source.SetFormat(BITMAP_FORMAT_24BIT);
    uint8_t* row = nullptr;
    for (int32_t y = 0; y < 2; ++y) {
        source.GetScanLine(y, &row, nullptr);
        // Row 0 holds 1 to 9 and row 1 holds 17 to 25, so swapped, shifted or uncleared rows would
        // all show up in the comparison.
        for (int i = 0; i < 9; ++i) row[i] = static_cast<uint8_t>(y * 16 + i + 1);
    }
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.GetWidth(), 3);
    EXPECT_EQ(copy.GetHeight(), 2);
    EXPECT_EQ(copy.GetFormat(), BITMAP_FORMAT_24BIT);
    EXPECT_EQ(copy.GetStride(), 9);
    EXPECT_NE(copy.GetBlock(), source.GetBlock());
    for (int32_t y = 0; y < 2; ++y) {
        uint8_t* a = nullptr;
        uint8_t* b = nullptr;
        source.GetScanLine(y, &a, nullptr);
        copy.GetScanLine(y, &b, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::memcmp(a, b, 9), 0) << "row " << y;
    }
}

TEST(TBitmap, AssignOfABitmapWithoutPixelsTakesTheSizeOnly) {
    TBitmap source;
    source.SetWidth(4);
    source.SetHeight(5);
    TBitmap copy;
    copy.SetWidth(1);
    copy.GetScanLine(0, nullptr, nullptr);
    copy.Assign(&source);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetHeight(), 5);
    // The copy ends without a block, as its source has none, so old pixels cannot be read with the
    // new size.
    EXPECT_EQ(copy.GetBlock(), nullptr);
    copy.Assign(&copy);  // itself: nothing changes
    EXPECT_EQ(copy.GetWidth(), 4);
}

TEST(TBitmap, AttachImageTakesABlockWhosePixelsFit) {
    // Makes a block with a valid header for the stated size, which may be too small for the width
    // and height it names. Ownership passes to AttachImage, so the test never frees it.
    auto makeBlock = [](int32_t width, int32_t height, size_t size) {
        auto* block = static_cast<uint8_t*>(MEM_ALLOC(size));
        Bitmap_WriteBlockHeader(block, size, width, height, 32);
        return block;
    };
    struct Case {
        int32_t width, height;
        size_t size;
        bool taken;
    };
    // 2 x 3 pixels need 24 bytes after the header. Spare bytes are accepted, but one byte too few
    // is not, nor is a zero or negative dimension.
    const Case cases[] = {
        {2, 3, 52 + 24, true},
        {2, 3, 52 + 30, true},
        {2, 3, 52 + 23, false},  // pixels run past the block
        {0, 3, 52 + 24, false},
        {2, -1, 52 + 24, false},
        {1, 1, 52, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.size);
        int64_t before = MemoryManager_Total();
        {
            TBitmap bitmap;
            EXPECT_EQ(bitmap.AttachImage(makeBlock(c.width, c.height, c.size), c.size), c.taken);
            if (c.taken) {
                EXPECT_EQ(bitmap.GetWidth(), c.width);
                EXPECT_EQ(bitmap.GetHeight(), c.height);
                EXPECT_EQ(bitmap.GetStride(), c.width * 4);
                EXPECT_EQ(bitmap.GetFormat(), BITMAP_FORMAT_32BIT);
                EXPECT_EQ(bitmap.GetPixelAddress(), bitmap.GetBlock() + 52);
            } else {
                EXPECT_EQ(bitmap.GetBlock(), nullptr);
            }
        }
        // The bitmap's scope has closed by now, so the total must match whether the block was
        // taken or refused. A caller must therefore not free a block after a failed attach.
        EXPECT_EQ(MemoryManager_Total(), before) << "the block was not freed";
    }
    TBitmap bitmap;
    EXPECT_FALSE(bitmap.AttachImage(nullptr, 100));
}

}  // namespace KW_LOCAL
}  // namespace
