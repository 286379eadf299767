/*
 * Exercises CBitmap32 from construction to export: solid colours, copies, sub-rectangles and
 * readings of a TBitmap, then resizing, alpha masks, opaque bounds and conversion back. Sources
 * are built from literal pixel words or stored bytes, and results are read back as words in
 * 0xAARRGGBB order. An invalid bitmap is an ordinary state here, made by passing a null TBitmap,
 * and PixelWords turns it into an empty list. Many case tables therefore use an empty list to mean
 * that construction must fail.
 */
#include <gtest/gtest.h>

#include <memory>

#include "BitmapTestSupport.h"
#include "core/MemoryManager.h"
#include "sprites/Bitmap32.h"

namespace {
namespace KW_LOCAL {

TEST(Bitmap32, SolidColourSwapsRedAndBlueAndIsOpaque) {
    CBitmap32 bitmap(3, 2, 0x00332211);  // script colour: red 0x11, green 0x22, blue 0x33
    ASSERT_TRUE(bitmap.IsValid());
    int32_t size = 0;
    ASSERT_NE(bitmap.GetPixels(&size), nullptr);
    // The size is in bytes: 3 * 2 pixels of 4 bytes each.
    EXPECT_EQ(size, 24);
    EXPECT_EQ(PixelWords(bitmap), std::vector<uint32_t>(6, 0xff112233u));
    EXPECT_TRUE(MemoryManager_IsAllocated(bitmap.GetPixels()));
}

TEST(Bitmap32, SolidColourSizesBelowOneBecomeOne) {
    CBitmap32 bitmap(0, -4, 0xff);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    EXPECT_EQ(PixelWords(bitmap), std::vector<uint32_t>{0xffff0000u});
}

TEST(Bitmap32, TooLargeAnImageIsInvalid) {
    // 70000 * 70000 is 4.9e9 pixels, more than 32 bits can count, so a size worked out in 32 bits
    // would wrap to a smaller number.
    CBitmap32 bitmap(70000, 70000, 0);
    EXPECT_FALSE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetPixels(), nullptr);
}

TEST(Bitmap32, CopyAndAssignHoldTheirOwnPixels) {
    CBitmap32 source = MakeBitmap32(2, 1, {1, 2});
    CBitmap32 copy(source);
    EXPECT_EQ(PixelWords(copy), (std::vector<uint32_t>{1, 2}));
    EXPECT_NE(copy.GetPixels(), source.GetPixels());

    // The target starts larger and with other contents, so Assign has to replace the dimensions as
    // well as the pixels.
    CBitmap32 target(5, 5, 0);
    target.Assign(source);
    EXPECT_EQ(target.GetWidth(), 2);
    EXPECT_EQ(target.GetHeight(), 1);
    EXPECT_EQ(PixelWords(target), (std::vector<uint32_t>{1, 2}));

    CBitmap32 invalid(TBitmapRead::Opaque, nullptr, false, false);
    EXPECT_FALSE(invalid.IsValid());
    CBitmap32 invalidCopy(invalid);
    EXPECT_FALSE(invalidCopy.IsValid());
    EXPECT_EQ(invalidCopy.GetPixels(), nullptr);
    // Assigning an invalid bitmap makes a valid target invalid too; the old 2 x 1 image is not
    // kept.
    target.Assign(invalid);
    EXPECT_FALSE(target.IsValid());
}

TEST(Bitmap32, SubRectangleMustLieInsideTheSource) {
    CBitmap32 source = MakeBitmap32(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    struct Case {
        int32_t x, y, w, h;
        std::vector<uint32_t> words;  // empty: invalid
    };
    // A rectangle that sticks out is refused whole, not clipped. In the last case x + w passes the
    // int32 maximum, so a bounds check that simply adds the two could wrap to a negative number
    // and accept it.
    const Case cases[] = {
        {1, 1, 2, 2, {5, 6, 8, 9}},
        {0, 0, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, 0, 1, 3, {3, 6, 9}},
        {2, 0, 2, 1, {}},  // past the right edge
        {0, 2, 1, 2, {}},  // past the bottom edge
        {-1, 0, 1, 1, {}},
        {0, -1, 1, 1, {}},
        {0, 0, 0, 1, {}},
        {0, 0, 1, -1, {}},
        {0x7fffffff, 0, 2, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        CBitmap32 part(source, c.x, c.y, c.w, c.h);
        EXPECT_EQ(part.IsValid(), !c.words.empty());
        EXPECT_EQ(PixelWords(part), c.words);
    }
}

// A TBitmap of the format with one row per entry of `rows` (bytes as stored).
std::unique_ptr<TBitmap> MakeTBitmap(int32_t format, int32_t width, const std::vector<std::vector<uint8_t>>& rows) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetWidth(width);
    bitmap->SetHeight(static_cast<int32_t>(rows.size()));
    bitmap->SetFormat(format);
    for (size_t y = 0; y < rows.size(); ++y) {
        // Width, height and format must be set before this call, because the first GetScanLine
        // creates the block from them.
        uint8_t* row = nullptr;
        bitmap->GetScanLine(static_cast<int32_t>(y), &row, nullptr);
        for (size_t i = 0; i < rows[y].size(); ++i) row[i] = rows[y][i];
    }
    return bitmap;
}

TEST(Bitmap32, FromTBitmapByFormatAndReading) {
    auto bgr = MakeTBitmap(BITMAP_FORMAT_24BIT, 2, {{1, 2, 3, 4, 5, 6}});
    auto bgra = MakeTBitmap(BITMAP_FORMAT_32BIT, 2, {{1, 2, 3, 40, 5, 6, 7, 0}});
    auto grey = MakeTBitmap(BITMAP_FORMAT_8BIT, 2, {{1, 2}});
    struct Case {
        const char* what;
        TBitmap* bitmap;
        int form;  // 0 opaque, 1 alpha-keeping, 2 any, 3 keep-alpha choice on, 4 keep-alpha choice off
        std::vector<uint32_t> words;
    };
    // Stored bytes run blue, green, red, so {1, 2, 3} becomes 0xff030201. In the 32-bit source the
    // fourth byte is alpha: 40 gives 0x28 when it is kept and 0xff when it is not. The reading
    // that takes either format drops alpha unless the extra choice is on.
    const Case cases[] = {
        {"24-bit opaque", bgr.get(), 0, {0xff030201, 0xff060504}},
        {"32-bit opaque ignores alpha", bgra.get(), 0, {0xff030201, 0xff070605}},
        {"32-bit keeps alpha", bgra.get(), 1, {0x28030201, 0x00070605}},
        {"24-bit cannot keep alpha", bgr.get(), 1, {}},
        {"8-bit is not read opaque", grey.get(), 0, {}},
        {"any: 24-bit", bgr.get(), 2, {0xff030201, 0xff060504}},
        {"any: 32-bit", bgra.get(), 2, {0xff030201, 0xff070605}},
        {"any: 8-bit", grey.get(), 2, {}},
        {"choice on", bgra.get(), 3, {0x28030201, 0x00070605}},
        {"choice off", bgra.get(), 4, {0xff030201, 0xff070605}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CBitmap32> bitmap;
        // Background removal and smoothing stay off in every form, so the words depend on the
        // format and the reading alone.
        switch (c.form) {
            case 0: bitmap = std::make_unique<CBitmap32>(TBitmapRead::Opaque, c.bitmap, false, false); break;
            case 1: bitmap = std::make_unique<CBitmap32>(TBitmapRead::KeepAlpha, c.bitmap, false, false); break;
            case 2: bitmap = std::make_unique<CBitmap32>(c.bitmap, false, false); break;
            case 3: bitmap = std::make_unique<CBitmap32>(c.bitmap, false, false, true); break;
            default: bitmap = std::make_unique<CBitmap32>(c.bitmap, false, false, false); break;
        }
        EXPECT_EQ(bitmap->IsValid(), !c.words.empty());
        EXPECT_EQ(PixelWords(*bitmap), c.words);
    }
}

TEST(Bitmap32, FromTBitmapWithoutTheRowsItsSizePromisesIsInvalid) {
    TBitmap bitmap;
    bitmap.SetWidth(2);
    bitmap.SetHeight(1);
    // Creates the block while the height is still 1, which leaves room for a single row of 8
    // bytes.
    bitmap.GetScanLine(0, nullptr, nullptr);
    bitmap.SetHeight(3);  // the block still holds one row
    CBitmap32 image(TBitmapRead::KeepAlpha, &bitmap, false, false);
    EXPECT_FALSE(image.IsValid());
}

TEST(Bitmap32, BackgroundRemovalAndSmoothingFollowTheFlags) {
    // Bottom-left pixel blue (the key); one red pixel.
    auto source = MakeTBitmap(BITMAP_FORMAT_24BIT, 2, {{0, 0, 255, 255, 0, 0}, {255, 0, 0, 255, 0, 0}});
    struct Case {
        bool remove, smooth;
        std::vector<uint32_t> words;
    };
    // Smoothing alone changes nothing because no pixel is transparent yet; it has an effect only
    // after removal. The red pixel then loses 32 for each of its three transparent neighbours, the
    // diagonal one included: 255 - 96 = 159, or 0x9f. The last pixel stays blue, since it had no
    // opaque neighbour to take a colour from.
    const Case cases[] = {
        {false, false, {0xffff0000, 0xff0000ff, 0xff0000ff, 0xff0000ff}},
        {false, true, {0xffff0000, 0xff0000ff, 0xff0000ff, 0xff0000ff}},
        {true, false, {0xffff0000, 0x00ff0000, 0x00ff0000, 0x000000ff}},
        {true, true, {0x9fff0000, 0x00ff0000, 0x00ff0000, 0x000000ff}},  // three transparent neighbours
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "remove " << c.remove << " smooth " << c.smooth);
        CBitmap32 bitmap(source.get(), c.remove, c.smooth);
        EXPECT_EQ(PixelWords(bitmap), c.words);
    }
}

TEST(Bitmap32, ToTBitmapGivesRedGreenBlueAlphaBytes) {
    CBitmap32 bitmap = MakeBitmap32(2, 1, {0x80112233, 0xff445566});
    // The caller owns the returned TBitmap, hence the unique_ptr.
    std::unique_ptr<TBitmap> out(bitmap.ToTBitmap());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(out->GetWidth(), 2);
    uint8_t* row = nullptr;
    out->GetScanLine(0, &row, nullptr);
    ASSERT_NE(row, nullptr);
    // Red comes first here, the reverse of the blue-first order read from a TBitmap, so passing
    // this result back through a CBitmap32 constructor would swap red and blue.
    EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xff}));

    CBitmap32 invalid(TBitmapRead::Opaque, nullptr, false, false);
    EXPECT_EQ(invalid.ToTBitmap(), nullptr);
}

TEST(Bitmap32, ResizePicksNearestSourcePixels) {
    struct Case {
        int32_t w, h;
        std::vector<uint32_t> words;
    };
    // Source 4 x 2: 1 2 3 4 / 5 6 7 8
    const Case cases[] = {
        {2, 1, {1, 3}},
        {8, 2, {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}},
        {3, 4, {1, 2, 3, 1, 2, 3, 5, 6, 7, 5, 6, 7}},
        {4, 2, {1, 2, 3, 4, 5, 6, 7, 8}},  // unchanged
        {0, 2, {1, 2, 3, 4, 5, 6, 7, 8}},  // refused
        {4, -1, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // The source column is x * 4 / w rounded down, and rows work the same way: at width 3 the
    // columns are 0, 1.33 and 2.67, which pick 0, 1 and 2. At height 4 each of the two source rows
    // is used twice. A width or height below one leaves the image as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        CBitmap32 bitmap = MakeBitmap32(4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
        bitmap.Resize(c.w, c.h);
        EXPECT_EQ(PixelWords(bitmap), c.words);
        int32_t size = 0;
        bitmap.GetPixels(&size);
        // The byte size must follow the new dimensions, and stay at 32 when the resize is refused.
        EXPECT_EQ(size, bitmap.GetWidth() * bitmap.GetHeight() * 4);
    }
}

TEST(Bitmap32, SetAlphaFromLimitsAlphaByGreyOverTheOverlap) {
    CBitmap32 bitmap = MakeBitmap32(3, 1, {0xff102030, 0x40102030, 0xff102030});
    // Grey levels: (30 + 60 + 90) / 3 = 60 and (255 + 255 + 254) / 3 = 254 (rounded down).
    CBitmap32 mask = MakeBitmap32(2, 2, {0x001e3c5a, 0xfffffffe, 0, 0});
    // The lower of the old alpha and the grey level wins: 255 drops to 60 (0x3c), while 64 stays
    // because 254 is higher. The third pixel lies beyond the two-wide mask and keeps its alpha.
    // The mask's own alpha plays no part, as its first word has none and still counts as grey 60.
    bitmap.SetAlphaFrom(mask);
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{0x3c102030, 0x40102030, 0xff102030}));
}

TEST(Bitmap32, OpaqueBoundsCoverPixelsWithAlpha) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;  // 4 x 3
        std::vector<int32_t> bounds;
    };
    // Bounds are left, top, right, bottom, with the last two inclusive, so a single pixel at (2,
    // 1) gives 2, 1, 2, 1. With no visible pixel they come out inverted as width - 1, height - 1,
    // 0, 0. Alpha 1 is enough to count.
    const Case cases[] = {
        {"none", std::vector<uint32_t>(12, 0x00ffffff), {3, 2, 0, 0}},
        {"one", {0, 0, 0, 0, 0, 0, 0x01000000, 0, 0, 0, 0, 0}, {2, 1, 2, 1}},
        {"two", {0, 0x80000000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff000000}, {1, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap32 bitmap = MakeBitmap32(4, 3, c.words);
        int32_t* bounds = bitmap.GetOpaqueBounds();
        ASSERT_NE(bounds, nullptr);
        EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), c.bounds);
        // The array is allocated for the caller, who must release it with MEM_FREE.
        MEM_FREE(bounds);
    }
    CBitmap32 transparent = MakeBitmap32(10, 10, std::vector<uint32_t>(100, 0));
    int32_t* bounds = transparent.GetOpaqueBounds();
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{9, 9, 0, 0}));
    MEM_FREE(bounds);
    CBitmap32 invalid(TBitmapRead::Opaque, nullptr, false, false);
    // An invalid bitmap still returns an array to free. Its four zeros look the same as one opaque
    // pixel at the origin, so callers have to check IsValid to tell them apart.
    bounds = invalid.GetOpaqueBounds();
    EXPECT_EQ(std::vector<int32_t>(bounds, bounds + 4), (std::vector<int32_t>{0, 0, 0, 0}));
    MEM_FREE(bounds);
}

TEST(Bitmap32, OperationsOnAnInvalidBitmapDoNothing) {
    CBitmap32 invalid(TBitmapRead::Opaque, nullptr, false, false);
    CBitmap32 other(2, 2, 0);
    // Resize must not bring the bitmap to life: the width is still 0 at the end, not 3.
    invalid.Resize(3, 3);
    invalid.SetAlphaFrom(other);
    invalid.RemoveBackground();
    invalid.SmoothEdges();
    invalid.FillClearColours();
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid.GetPixels(), nullptr);
    EXPECT_EQ(invalid.GetWidth(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
