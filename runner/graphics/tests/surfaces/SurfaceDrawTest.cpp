// Drawing surfaces (onto the screen and into themselves) and copying a surface rectangle
// into a bitmap.
#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceFixture.h"
#include "graphics/GraphicsDevice.h"
#include "sprites/Bitmap.h"

namespace {
namespace KW_LOCAL {

using SurfaceDrawTest = SurfaceTest;

// Distinct opaque 0xAARRGGBB pixels.
std::vector<uint32_t> Pattern(int32_t w, int32_t h) {
    // Pixels are pushed row after row, so pixel (x, y) is at y * w + x. Red is x * 40 and green y
    // * 50: (3, 2) gives 120 and 100, which is 0xFF786411. Each product stays inside its byte only
    // up to x = 6 and y = 5, so a larger pattern needs smaller steps.
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) pixels.push_back(0xFF000000u | (static_cast<uint32_t>(x * 40) << 16) |
                                                         (static_cast<uint32_t>(y * 50) << 8) | 0x11u);
    }
    return pixels;
}

TEST_F(SurfaceDrawTest, ASurfaceDrawnOneToOneShowsItsPixels) {
    const int32_t id = Surface_Create(4, 3, -1);
    const std::vector<uint32_t> pattern = Pattern(4, 3);
    FillSurface(id, pattern);
    // Black cannot be mistaken for a pattern pixel, because those all have 0x11 in blue.
    GR_D3D_Clear(0xFF000000u, 1.0f, 1);
    ASSERT_TRUE(Surface_DrawExt(id, 10.0f, 5.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0));
    for (int32_t y = 0; y < 3; ++y) {
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(10 + x, 5 + y), pattern[y * 4 + x]) << x << "," << y;
    }
    // The surface covers columns 10 to 13. Columns 9 and 14 touch it on either side, so a draw
    // that is shifted or one pixel too wide shows here.
    EXPECT_EQ(Pixel(9, 5), 0xFF000000u);
    EXPECT_EQ(Pixel(14, 5), 0xFF000000u);
}

TEST_F(SurfaceDrawTest, ASurfaceDrawnIntoItselfDrawsFromACopy) {
    // Every column distinct; drawn over itself one column to the right, each column must
    // show its left neighbour as it was before the draw.
    const int32_t w = 32, h = 4;
    const int32_t id = Surface_Create(w, h, -1);
    std::vector<uint32_t> columns(static_cast<size_t>(w * h));
    // Only green varies, by 7 a column; the last one, column 31, gives 217 and still fits the
    // byte.
    for (int32_t i = 0; i < w * h; ++i) columns[i] = 0xFF000000u | (static_cast<uint32_t>((i % w) * 7) << 8);
    FillSurface(id, columns);
    // Counted once the surface exists, so a copy that the self-draw left behind would raise the
    // number checked at the end.
    const int32_t textures = TexturesInUse();

    // With the surface as target, the next draw has the same surface as its source and its
    // destination.
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_DrawExt(id, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0));
    ASSERT_TRUE(Surface_ResetTarget());

    const std::vector<uint32_t> after = SurfacePixels(id);
    for (int32_t y = 0; y < h; ++y) {
        // The draw starts at column 1, so column 0 has nothing drawn over it and keeps its own
        // value.
        EXPECT_EQ(after[y * w], columns[y * w]);
        for (int32_t x = 1; x < w; ++x) ASSERT_EQ(after[y * w + x], columns[y * w + x - 1]) << x << "," << y;
    }
    EXPECT_EQ(TexturesInUse(), textures);
}

// Id 77 is never created. Most of these calls just return false; Surface_DrawPart also reports an
// error, so it comes last, after the check that the list is still empty. The single error found
// then must be its own.
TEST_F(SurfaceDrawTest, AbsentSurfacesAndEmptySizesDrawNothing) {
    const int32_t id = Surface_Create(4, 4, -1);
    EXPECT_FALSE(Surface_Draw(77, 0.0f, 0.0f));
    EXPECT_FALSE(Surface_DrawExt(77, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0xFFFFFFu, 1.0));
    EXPECT_FALSE(Surface_DrawGeneral(77, 0, 0, 4, 4, 0, 0, 1, 1, 0, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 0xFFFFFFu, 1.0));
    EXPECT_FALSE(Surface_DrawTiled(77, 0, 0, 1, 1, true, true, 0, 0, 64, 48, 0xFFFFFFu, 1.0));
    struct Case {
        float w, h;
    };
    // One side is zero in each of the first two cases, and a negative width counts as empty too.
    for (const Case& c : {Case{0.0f, 4.0f}, Case{4.0f, 0.0f}, Case{-2.0f, 4.0f}}) {
        EXPECT_FALSE(Surface_DrawStretched(id, 0.0f, 0.0f, c.w, c.h, 0xFFFFFFu, 1.0)) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(SurfaceErrors().empty());
    EXPECT_FALSE(Surface_DrawPart(77, 0, 0, 4, 4, 0, 0, 1, 1, 0xFFFFFFu, 1.0));
    ASSERT_EQ(SurfaceErrors().size(), 1u);
    EXPECT_EQ(SurfaceErrors()[0], "Trying to use non-existing surface.");
}

TEST_F(SurfaceDrawTest, ASurfaceOfZeroSizeIsNotStretched) {
    const int32_t id = Surface_Create(4, 4, -1);
    // Only the width in the surface's record changes, so the refusal has to come from that field
    // and not from the size asked for, which is a valid 8 x 8.
    Surface_Get(id)->width = 0;  // as while the surface is being re-created
    EXPECT_FALSE(Surface_DrawStretched(id, 0.0f, 0.0f, 8.0f, 8.0f, 0xFFFFFFu, 1.0));
}

TEST_F(SurfaceDrawTest, ARectangleGoesIntoABitmapZeroOutsideTheSurface) {
    // Surface_ToBitmap gets its bitmap object through this service; the fixture's TearDown puts
    // the default services back.
    Surface_Services().newBitmap = []() -> IBitmap* { return new TBitmap(); };
    const int32_t id = Surface_Create(4, 3, -1);
    const std::vector<uint32_t> pattern = Pattern(4, 3);
    FillSurface(id, pattern);

    // The rectangle starts at (2, 1) and is 3 wide on a surface 4 wide: its columns 0 and 1 are
    // surface columns 2 and 3, and its column 2 falls outside and must be zero. Both rows, 1 and
    // 2, are inside.
    IBitmap* bitmap = Surface_ToBitmap(id, 2, 1, 3, 2);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetFormat(), BITMAP_FORMAT_32BIT);
    EXPECT_EQ(bitmap->GetWidth(), 3);
    EXPECT_EQ(bitmap->GetHeight(), 2);
    for (int32_t row = 0; row < 2; ++row) {
        uint8_t* address = nullptr;
        int32_t stride = 0;
        bitmap->GetScanLine(row, &address, &stride);
        ASSERT_NE(address, nullptr);
        for (int32_t x = 0; x < 3; ++x) {
            uint32_t pixel = 0;
            // The row is a byte pointer, so the four bytes are copied out instead of being read
            // through a cast pointer.
            std::memcpy(&pixel, address + x * 4, 4);
            const uint32_t expected = 2 + x < 4 ? pattern[(1 + row) * 4 + 2 + x] : 0u;
            EXPECT_EQ(pixel, expected) << x << "," << row;
        }
    }
    // The bitmap belongs to the caller, who deletes it.
    delete bitmap;

    EXPECT_EQ(Surface_ToBitmap(99, 0, 0, 2, 2), nullptr);
    EXPECT_EQ(Surface_ToBitmap(id, 0, 0, 0, 2), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
