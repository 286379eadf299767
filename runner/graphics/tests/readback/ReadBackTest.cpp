// Reading pixels back from textures and the screen, writing them into textures, copying
// rectangles between textures, and the single-pixel reads of surfaces.
#include <gtest/gtest.h>

#include <cstring>

#include "SurfaceFixture.h"
#include "core/MemoryManager.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/ReadBack.h"

namespace {
namespace KW_LOCAL {

using ReadBackTest = SurfaceTest;

// Pixel (x, y) of the pattern surfaces.
uint32_t PatternPixel(int32_t x, int32_t y) {
    // Column goes to bits 16 to 23 and row to bits 8 to 15, so a pixel that lands in the wrong
    // place shows where it came from: (3, 2) gives 0xFF03025A. Both coordinates must stay below
    // 256 to fit their byte, and the fixed low byte and alpha keep a pattern pixel from equalling
    // the zero that marks untouched or outside areas.
    return 0xFF000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y) << 8) | 0x5Au;
}

// Takes over the block: the pixels are copied out and the block is freed here, so callers must not
// use it afterwards. The copy reads w * h * 4 bytes, so w and h must be the size the block really
// has, and callers assert that the block is not null first.
std::vector<uint32_t> BlockPixels(void* block, int32_t w, int32_t h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    std::memcpy(pixels.data(), block, pixels.size() * 4);
    MEM_FREE(block);
    return pixels;
}

class PatternReadBackTest : public ReadBackTest {
protected:
    // Pixels are pushed row by row from the top, so pixel (x, y) sits at index y * w + x, the same
    // indexing the tests use on what they read back.
    int32_t MakePattern(int32_t w, int32_t h) {
        const int32_t id = Surface_Create(w, h, -1);
        std::vector<uint32_t> pixels;
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) pixels.push_back(PatternPixel(x, y));
        }
        FillSurface(id, pixels);
        return id;
    }
};

TEST_F(PatternReadBackTest, ARectangleComesBackAsABlockZeroOutsideTheTexture) {
    struct Case {
        int32_t x, y, w, h;
        int32_t fromX, fromY;  // where the block's first pixel comes from
    };
    // In the second case block column 0 is texture column 0, not -5, and all 100 columns are
    // filled; trimming the width to 95 would fail here.
    const Case cases[] = {
        {95, 95, 10, 10, 95, 95},  // the corner: 5 x 5 of texture, the rest zero
        {-5, 0, 100, 2, 0, 0},     // a negative x reads from 0 with the full width
        {0, -3, 3, 3, 0, 0},
        {40, 60, 7, 1, 40, 60},
    };
    const int32_t id = MakePattern(100, 100);
    GRTexture* record = Surface_GetRecord(id);
    for (const Case& c : cases) {
        void* block = GR_TextureReadPixels(record, c.x, c.y, c.w, c.h);
        ASSERT_NE(block, nullptr) << c.x << "," << c.y;
        const std::vector<uint32_t> pixels = BlockPixels(block, c.w, c.h);
        for (int32_t y = 0; y < c.h; ++y) {
            for (int32_t x = 0; x < c.w; ++x) {
                const int32_t tx = c.fromX + x, ty = c.fromY + y;
                // Block pixels beyond the texture must be zero. For the corner case block column 5
                // maps to tx = 100, the first column outside, while column 4 maps to 99 and still
                // holds the pattern.
                const uint32_t expected = tx < 100 && ty < 100 ? PatternPixel(tx, ty) : 0u;
                ASSERT_EQ(pixels[y * c.w + x], expected) << c.x << "," << c.y << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(PatternReadBackTest, EmptyOutsideAndOversizedRectanglesGiveNothing) {
    const int32_t id = MakePattern(16, 16);
    GRTexture* record = Surface_GetRecord(id);
    struct Case {
        int32_t x, y, w, h;
    };
    // The rectangles fail in three ways: no area, a start at 16 (the first column or row outside a
    // 16-wide texture), or a size whose byte count does not fit 32 bits. 100000 x 100000 pixels of
    // 4 bytes is 40,000,000,000 bytes, so a wrapped product could pass for a small block.
    const Case cases[] = {{0, 0, 0, 4},   {0, 0, 4, 0},          {0, 0, -1, 4},          {16, 0, 4, 4},
                          {0, 16, 4, 4},  {0, 0, 100000, 100000}, {0, 0, 2147483647, 2}, {0, 0, 2, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(GR_TextureReadPixels(record, c.x, c.y, c.w, c.h), nullptr) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_EQ(GR_TextureReadPixels(nullptr, 0, 0, 4, 4), nullptr);
}

TEST_F(PatternReadBackTest, WrittenPixelsLandInTheClippedRectangle) {
    const int32_t id = MakePattern(8, 8);
    GRTexture* record = Surface_GetRecord(id);
    // A 4 x 3 block at (6, -1): y moves to 0, and only the block's first two columns fit.
    std::vector<uint32_t> block(12);
    // Each block pixel carries its own index in the low byte, so the check can tell which row and
    // column of the block was written.
    for (int32_t i = 0; i < 12; ++i) block[i] = 0xFF0000F0u + static_cast<uint32_t>(i);
    GR_TextureWritePixels(block.data(), record, 6, -1, 4, 3);
    const std::vector<uint32_t> pixels = SurfacePixels(id);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            // The block keeps its row length of 4 although only two columns fit, and moving y from
            // -1 to 0 skips no block row. Pixel (7, 2) therefore takes block[2 * 4 + 1], which is
            // 0xFF0000F9. Pixels outside the rectangle must keep the pattern.
            const uint32_t expected = x >= 6 && y < 3 ? block[y * 4 + (x - 6)] : PatternPixel(x, y);
            ASSERT_EQ(pixels[y * 8 + x], expected) << x << "," << y;
        }
    }
    EXPECT_NE(record->m_Flags & GRTEX_RENDER_TARGET_WRITTEN, 0u);
}

TEST_F(PatternReadBackTest, CopiesAreClippedAgainstBothTextures) {
    struct Case {
        int32_t dx, dy, sx, sy, w, h;
        // The destination rectangle written and where its first pixel comes from.
        int32_t left, top, right, bottom, fromX, fromY;
    };
    // Unlike a read or a write, a copy trims both sides together, so pixels keep their relative
    // position. A source start of (-2, -1) moves the destination start to (2, 1) and shrinks 6 x 6
    // to 4 x 5, ending at (6, 6). A source start of 8 in a 10-wide texture leaves two columns, 5
    // and 6 of the destination.
    const Case cases[] = {
        {-3, 0, 0, 0, 10, 10, 0, 0, 7, 10, 3, 0},   // source column 3 lands in destination column 0
        {2, 2, 0, 0, 10, 10, 2, 2, 10, 10, 0, 0},
        {0, 0, -2, -1, 6, 6, 2, 1, 6, 6, 0, 0},
        {5, 5, 8, 8, 10, 10, 5, 5, 7, 7, 8, 8},
        {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0},       // nothing
    };
    const int32_t source = MakePattern(10, 10);
    for (const Case& c : cases) {
        // Each case gets a new destination, since everything outside the written rectangle is
        // expected to be zero and an earlier copy would spoil that.
        const int32_t dest = Surface_Create(10, 10, -1);
        GR_TextureCopyRect(Surface_GetRecord(dest), c.dx, c.dy, Surface_GetRecord(source), c.sx, c.sy, c.w, c.h);
        const std::vector<uint32_t> pixels = SurfacePixels(dest);
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 10; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                const uint32_t expected = inside ? PatternPixel(c.fromX + x - c.left, c.fromY + y - c.top) : 0u;
                ASSERT_EQ(pixels[y * 10 + x], expected) << "case " << c.dx << "," << c.dy << " at " << x << "," << y;
            }
        }
        Surface_Free(dest, false);
    }
}

TEST_F(PatternReadBackTest, ACopyWithinOneSurfaceReadsThePixelsAsTheyWere) {
    const int32_t id = MakePattern(10, 4);
    // Source columns 0 to 8 overlap destination columns 1 to 9. Copying in place from left to
    // right would spread column 0 over the whole row, so the source has to be read as it was
    // before the copy.
    ASSERT_TRUE(Surface_CopyPart(id, 1, 0, id, 0, 0, 9, 4));
    const std::vector<uint32_t> pixels = SurfacePixels(id);
    for (int32_t y = 0; y < 4; ++y) {
        // Column 0 lies outside the destination and keeps its pixel.
        EXPECT_EQ(pixels[y * 10], PatternPixel(0, y));
        for (int32_t x = 1; x < 10; ++x) ASSERT_EQ(pixels[y * 10 + x], PatternPixel(x - 1, y)) << x << "," << y;
    }
}

TEST_F(PatternReadBackTest, SurfaceCopiesNeedBothSurfaces) {
    const int32_t a = MakePattern(4, 4);
    const int32_t b = Surface_Create(4, 4, -1);
    ASSERT_TRUE(Surface_Copy(b, 0, 0, a));
    EXPECT_EQ(SurfacePixels(b), SurfacePixels(a));
    // Surface 50 is tried once as the source and once as the destination; either one missing fails
    // the call and adds one error, hence two messages.
    EXPECT_FALSE(Surface_Copy(b, 0, 0, 50));
    EXPECT_FALSE(Surface_CopyPart(50, 0, 0, a, 0, 0, 2, 2));
    EXPECT_EQ(SurfaceErrors(),
              (std::vector<std::string>{"Trying to use non-existing surface.", "Trying to use non-existing surface."}));
}

TEST_F(ReadBackTest, AClearedSurfaceReadsItsColourInScriptOrder) {
    const int32_t id = Surface_Create(8, 8, -1);
    // Green sits in the same byte in both channel orders, so this clear only shows that
    // Surface_GetPixel drops the alpha and Surface_GetPixelExt keeps it. The next clear, with four
    // different bytes, checks the order.
    ClearSurface(id, 0xFF00FF00u);
    EXPECT_EQ(Surface_GetPixel(id, 3, 3), 65280u);
    EXPECT_EQ(Surface_GetPixelExt(id, 3, 3), 4278255360u);

    ClearSurface(id, 0x80332211u);  // red 0x11, green 0x22, blue 0x33, alpha 0x80
    EXPECT_EQ(Surface_GetPixelExt(id, 0, 0), 0x80332211u);
    EXPECT_EQ(Surface_GetPixel(id, 0, 0), 0x332211u);
    EXPECT_EQ(Surface_GetPixelExt(id, -5, -5), 0x80332211u);  // moved to column and row 0
    EXPECT_EQ(Surface_GetPixelExt(id, 8, 0), 0u);             // past the texture
    EXPECT_TRUE(SurfaceErrors().empty());
    // An absent surface gives 0 just like a position past the texture; only the reported error
    // tells the two apart.
    EXPECT_EQ(Surface_GetPixelExt(99, 0, 0), 0u);
    EXPECT_EQ(SurfaceErrors(), std::vector<std::string>{"Trying to use non-existing surface."});
}

TEST_F(ReadBackTest, TheScreenReadTakesTheBoundSurfaceAndClips) {
    GR_D3D_Clear(0xFF0000FFu, 1.0f, 1);  // the back buffer red
    const int32_t id = Surface_Create(6, 5, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    GR_D3D_Clear(0xFFFF0000u, 1.0f, 1);  // the surface blue

    // w and h go in as the wanted size and come back as the clipped one. The bound surface is 6 x
    // 5, so x = -2 moves to 0 and leaves 6 columns, and y = 1 leaves 4 rows, whatever screen size
    // is passed.
    int32_t w = 64, h = 48;
    void* block = GR_ScreenReadPixels(64, 48, -2, 1, &w, &h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 4);
    // Block pixels have blue in the low byte, the reverse of the clear colour. This 0xFF0000FF is
    // therefore the surface's blue; the red back buffer would read as 0xFFFF0000, as it does
    // below.
    for (uint32_t p : BlockPixels(block, w, h)) ASSERT_EQ(p, 0xFF0000FFu);
    // The target is reset so that the next read comes from the back buffer, where 64 - 60 leaves 4
    // columns and 48 - 45 leaves 3 rows.
    ASSERT_TRUE(Surface_ResetTarget());

    w = 10;
    h = 10;
    block = GR_ScreenReadPixels(64, 48, 60, 45, &w, &h);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 3);
    for (uint32_t p : BlockPixels(block, w, h)) ASSERT_EQ(p, 0xFFFF0000u);

    w = 10;
    h = 10;
    // Column 64 is the first one past the screen, so nothing is returned and w keeps the value it
    // came in with.
    EXPECT_EQ(GR_ScreenReadPixels(64, 48, 64, 0, &w, &h), nullptr);
    EXPECT_EQ(w, 10);
}

}  // namespace KW_LOCAL
}  // namespace
