// Textures and entries drawn 1:1 read back exactly, with and without interpolation.
#include <gtest/gtest.h>

#include <random>

#include "Graphics2DFixture.h"
#include "graphics/DrawTPE.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

class DrawTexturePixelsTest : public Graphics2DTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        BeginFrame(0xFF000000u);
        GR_SetInterpolation(GetParam());
    }
    static std::vector<uint32_t> Noise(int32_t count, uint32_t seed) {
        std::mt19937 random(seed);
        std::vector<uint32_t> pixels(static_cast<size_t>(count));
        for (uint32_t& p : pixels) p = 0xFF000000u | (random() & 0xFFFFFFu);
        return pixels;
    }
    // The screen rectangle (x, y, w, h) against the source rectangle of a w-wide image.
    void ExpectScreenEquals(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint32_t>& source,
                            int32_t sourceWidth, int32_t sourceX, int32_t sourceY) {
        const std::vector<uint32_t> screen = ReadBackBuffer();
        int mismatches = 0;
        for (int32_t row = 0; row < h; ++row) {
            for (int32_t col = 0; col < w; ++col) {
                const uint32_t want = source[static_cast<size_t>(sourceY + row) * sourceWidth + sourceX + col];
                const uint32_t got = screen[static_cast<size_t>(y + row) * kWidth + x + col];
                if (want != got && ++mismatches <= 5) {
                    ADD_FAILURE() << "pixel (" << col << ", " << row << "): " << std::hex << got << " not " << want;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
};

TEST_P(DrawTexturePixelsTest, ANoiseTextureDrawnOneToOneReadsBackExactly) {
    const std::vector<uint32_t> noise = Noise(32 * 32, 7);
    const int32_t index = MakeTexture(32, 32, noise);
    ASSERT_TRUE(Texture_Draw(index, 5, 3));
    ExpectScreenEquals(5, 3, 32, 32, noise, 32, 0, 0);
    // Nothing outside the quad.
    EXPECT_EQ(Pixel(4, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(37, 3), 0xFF000000u);
    EXPECT_EQ(Pixel(5, 35), 0xFF000000u);
}

TEST_P(DrawTexturePixelsTest, AnEntryOfAPageDrawsItsSourceRectangleExactly) {
    const std::vector<uint32_t> page = Noise(64 * 64, 11);
    const int32_t index = MakeTexture(64, 64, page);
    // 20 x 16 pixels at (9, 13) of the page, cropped at offset (3, 2) of a 30 x 30 frame.
    TexturePageEntry entry{9, 13, 20, 16, 3, 2, 20, 16, 30, 30, static_cast<int16_t>(index)};
    ASSERT_TRUE(TPE_Draw(&entry, 10, 10));
    ExpectScreenEquals(13, 12, 20, 16, page, 64, 9, 13);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u);
    EXPECT_EQ(Pixel(33, 12), 0xFF000000u);
}

TEST_P(DrawTexturePixelsTest, TheDrawAlphaBlendsATexture) {
    GR_Draw_Clear(0xFFFF0000u);  // blue
    const int32_t index = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFF0000u));  // red
    GR_SetAlpha(0.5);
    ASSERT_TRUE(Texture_Draw(index, 0, 0));
    const uint32_t p = Pixel(1, 1);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 127, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 1);
    GR_SetAlpha(1.0);
}

// Thousands of small textures drawn over each other, in runs of one texture and then the other
// of every length (a lone quad, a few, more than a held draw takes, many), land as a painter
// would put them down one after another: each opaque texel over what is there, each
// transparent one leaving it.
TEST_P(DrawTexturePixelsTest, ManyOverlappingDrawsLandInTheOrderTheyWereMade) {
    std::mt19937 random(5);
    std::vector<uint32_t> texels[2];
    int32_t textures[2];
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 16; ++i) texels[t].push_back(random() % 3 == 0 ? 0u : 0xFF000000u | (random() & 0xFFFFFFu));
        textures[t] = MakeTexture(4, 4, texels[t]);
    }
    std::vector<uint32_t> model(static_cast<size_t>(kWidth * kHeight), 0xFF000000u);
    const int32_t runs[] = {1, 1, 2, 5, 40, 1, 700, 3, 1200, 1, 170, 171, 9};
    int t = 0;
    for (const int32_t run : runs) {
        for (int32_t n = 0; n < run; ++n) {
            const int32_t x = static_cast<int32_t>(random() % (kWidth + 4)) - 4;
            const int32_t y = static_cast<int32_t>(random() % (kHeight + 4)) - 4;
            ASSERT_TRUE(Texture_Draw(textures[t], static_cast<float>(x), static_cast<float>(y)));
            for (int32_t row = 0; row < 4; ++row) {
                for (int32_t col = 0; col < 4; ++col) {
                    const uint32_t texel = texels[t][static_cast<size_t>(row * 4 + col)];
                    if (texel == 0 || x + col < 0 || x + col >= kWidth || y + row < 0 || y + row >= kHeight) continue;
                    model[static_cast<size_t>((y + row) * kWidth + x + col)] = texel;
                }
            }
        }
        t = 1 - t;
    }
    ExpectScreenEquals(0, 0, kWidth, kHeight, model, kWidth, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Interpolation, DrawTexturePixelsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Linear" : "Point"; });

}  // namespace KW_LOCAL
}  // namespace
