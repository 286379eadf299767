/*
 * Checks gradient-filled CBitmap32 images and the colour mixing beneath them. The rounding of
 * single mixed colours is pinned first, then whole images are compared with hand-worked values.
 * The ellipse is compared with a slow reference painter that shares the mixing and pixel
 * conversion with the code under test, so that test checks the geometry alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BitmapTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t WHITE = 0xffffff;

// Between black and white the three channels are equal, so red alone shows the blend weight of
// each pixel.
std::vector<int> RedChannel(const CBitmap32& bitmap) {
    std::vector<int> out;
    for (uint32_t w : PixelWords(bitmap)) out.push_back(static_cast<int>((w >> 16) & 0xff));
    return out;
}

TEST(Gradient, LerpRoundsEachChannelTiesToEven) {
    struct Case {
        uint32_t a, b;
        double t;
        uint32_t result;
    };
    const Case cases[] = {
        {0x000000, 0xffffff, 0.0, 0x000000},
        {0x000000, 0xffffff, 1.0, 0xffffff},
        {0x000000, 0xffffff, 0.75, 0xbfbfbf},  // 191.25
        {0x000000, 0x010101, 0.5, 0x000000},   // 0.5 rounds to 0
        {0x000000, 0x030303, 0.5, 0x020202},   // 1.5 rounds to 2
        {0xff0000ff, 0x00ff00, 0.5, 0x008080}, // the top byte is dropped; 127.5 -> 128
        {0x102030, 0x102030, 0.3, 0x102030},
    };
    for (const Case& c : cases) EXPECT_EQ(Gradient_LerpColour(c.a, c.b, c.t), c.result) << std::hex << c.a << " " << c.b;
}

TEST(Gradient, StraightKindsBlendAcrossTheImage) {
    struct Case {
        GradientKind kind;
        int32_t w, h;
        std::vector<int> red;
    };
    // The straight kinds weigh a pixel by x / w or y / h, so the last one stops short of the
    // second colour: at width 4, x = 3 gives 0.75 * 255 = 191.25, stored as 191. Kind 6 paints the
    // first colour everywhere.
    const Case cases[] = {
        {GRADIENT_HORIZONTAL, 4, 1, {0, 64, 128, 191}},
        {GRADIENT_VERTICAL, 1, 4, {0, 64, 128, 191}},
        {GRADIENT_DOUBLE_HORIZONTAL, 5, 1, {0, 102, 204, 102, 0}},  // min(x, 4 - x) / 2.5
        {GRADIENT_DOUBLE_VERTICAL, 1, 4, {0, 128, 128, 0}},
        {GRADIENT_RECTANGLE, 3, 3, {0, 0, 0, 0, 170, 0, 0, 0, 0}},  // centre 1 / 1.5
        {static_cast<GradientKind>(6), 2, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        CBitmap32 bitmap(c.w, c.h, BLACK, WHITE, c.kind);
        ASSERT_TRUE(bitmap.IsValid());
        EXPECT_EQ(RedChannel(bitmap), c.red);
        for (uint32_t w : PixelWords(bitmap)) EXPECT_EQ(w >> 24, 0xffu);
    }
}

TEST(Gradient, ColoursArePlacedAsPixelsWithRedAndBlueSwapped) {
    CBitmap32 bitmap(2, 1, 0x0000ff, 0xff0000, GRADIENT_HORIZONTAL);  // script red to script blue
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{0xffff0000, 0xff800080}));
}

// The ellipse gradient painted ring by ring, each over the last.
std::vector<uint32_t> EllipseByRings(int32_t w, int32_t h, uint32_t a, uint32_t b) {
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, Bitmap32_PixelFromColour(a));
    const double f = std::min(w, h) * 0.5;
    // A 7 x 5 image has f = 2.5, so rings 0, 1 and 2 are painted with weights 0, 0.4 and 0.8.
    for (int32_t i = 0; i < f; ++i) {
        const double rw = w - 2.0 * i, rh = h - 2.0 * i;
        const uint32_t colour = Bitmap32_PixelFromColour(Gradient_LerpColour(a, b, i / f));
        for (int32_t y = i; y < h - i; ++y)
            for (int32_t x = i; x < w - i; ++x) {
                // Offsets are taken from the whole x and y, not from pixel centres, so the shape
                // is slightly lopsided: at w = 4, ring 0 has dx from -1 at x = 0 to 0.5 at x = 3.
                const double dx = (x - w * 0.5) / (rw * 0.5), dy = (y - h * 0.5) / (rh * 0.5);
                if (dx * dx + dy * dy <= 1.0) out[static_cast<size_t>(y) * w + x] = colour;
            }
    }
    return out;
}

TEST(Gradient, EllipseMatchesPaintingEveryRing) {
    const int32_t sizes[][2] = {{1, 1}, {2, 2}, {7, 5}, {16, 16}, {31, 9}, {4, 40}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        CBitmap32 bitmap(s[0], s[1], 0x102030, 0xf0e0d0, GRADIENT_ELLIPSE);
        EXPECT_EQ(PixelWords(bitmap), EllipseByRings(s[0], s[1], 0x102030, 0xf0e0d0));
    }
}

TEST(Gradient, SizesBelowOneBecomeOne) {
    CBitmap32 bitmap(0, 0, 0x0000ff, WHITE, GRADIENT_VERTICAL);
    ASSERT_TRUE(bitmap.IsValid());
    EXPECT_EQ(bitmap.GetWidth(), 1);
    EXPECT_EQ(bitmap.GetHeight(), 1);
    EXPECT_EQ(PixelWords(bitmap), std::vector<uint32_t>{0xffff0000});
}

}  // namespace KW_LOCAL
}  // namespace
