// Known DXT blocks decoded to their pixels. Every expected value is worked out from the formats:
// 5:6:5 end points widened by repeating their top bits (16 of 31 becomes 132, 32 of 63 becomes
// 130), the colours and alphas between the end points as weighted means rounded to the nearest,
// DXT1's three-colour mode (first end point not above the second) with its transparent black,
// DXT3's 4-bit alphas times 17, and DXT5's seven or five steps between two alphas.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/GfxBlockDecode.h"
#include "platform/gfx/GfxTypes.h"

namespace {
namespace KW_LOCAL {

struct BlockCase {
    const char* what;
    uint32_t format;
    std::vector<uint8_t> block;
    std::array<uint32_t, 16> pixels;  // 0xAARRGGBB, row by row
};

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

const BlockCase kCases[] = {
    {"DXT1 with four colours: red, blue and the two thirds between them",
     GFX_FMT_DXT1,
     {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00},
     {kRed, kBlue, 0xFFAA0055, 0xFF5500AA, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed}},
    {"DXT1 with three colours: blue, the middle of blue and red, transparent black",
     GFX_FMT_DXT1,
     {0x1F, 0x00, 0x00, 0xF8, 0x02, 0x00, 0x00, 0xC0},
     {0xFF800080, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
      0x00000000}},
    {"DXT1 grey 16:32:16 widened, and a third of the way to black",
     GFX_FMT_DXT1,
     {0x10, 0x84, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00},
     {0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFF585758, 0xFF848284, 0xFF848284, 0xFF848284,
      0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284, 0xFF848284}},
    {"DXT3: alphas 0, 15 and 8 of 15; four colours although the first end point is the lower",
     GFX_FMT_DXT3,
     {0xF0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0x03, 0x00, 0x00, 0x00},
     {0x00AA0055, kBlue, 0x880000FF, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
      kBlue}},
    {"DXT2 reads as DXT3",
     GFX_FMT_DXT2,
     {0xF0, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x00, 0x00, 0xF8, 0x03, 0x00, 0x00, 0x00},
     {0x00AA0055, kBlue, 0x880000FF, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue,
      kBlue}},
    {"DXT5 with eight alphas from 255 to 0: 255, 0, six sevenths (219) and one seventh (36)",
     GFX_FMT_DXT5,
     {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {kGreen, 0x0000FF00, 0xDB00FF00, 0x2400FF00, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen,
      kGreen, kGreen, kGreen, kGreen}},
    {"DXT5 with six alphas from 0 to 200: a fifth (40), four fifths (160), then 0 and 255",
     GFX_FMT_DXT5,
     {0x00, 0xC8, 0xAA, 0x9F, 0x24, 0x49, 0x92, 0x24, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {0x28FFFFFF, 0xA0FFFFFF, 0x00FFFFFF, kWhite, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF,
      0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF}},
    {"DXT4 reads as DXT5",
     GFX_FMT_DXT4,
     {0xFF, 0x00, 0x88, 0x0E, 0x00, 0x00, 0x00, 0x00, 0xE0, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
     {kGreen, 0x0000FF00, 0xDB00FF00, 0x2400FF00, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen, kGreen,
      kGreen, kGreen, kGreen, kGreen}},
};

TEST(GfxBlockDecode, KnownBlocksGiveTheirPixels) {
    for (const BlockCase& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.block.size(), GfxBlock_Bytes(c.format));
        std::array<uint32_t, 16> pixels{};
        ASSERT_TRUE(GfxBlock_Decode(c.format, c.block.data(), pixels.data()));
        EXPECT_EQ(pixels, c.pixels);
    }
}

TEST(GfxBlockDecode, OtherFormatsAreNotBlocks) {
    const uint8_t block[16] = {};
    uint32_t pixels[16];
    for (uint32_t format : {uint32_t{GFX_FMT_A8R8G8B8}, uint32_t{GFX_FMT_A4R4G4B4}, uint32_t{GFX_FMT_R32F}}) {
        EXPECT_EQ(GfxBlock_Bytes(format), 0u);
        EXPECT_FALSE(GfxBlock_Decode(format, block, pixels));
    }
}

// A DXT1 block of one opaque colour: both end points that colour, every index 0.
std::vector<uint8_t> SolidBlock(uint16_t colour) {
    return {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), static_cast<uint8_t>(colour),
            static_cast<uint8_t>(colour >> 8), 0, 0, 0, 0};
}

// A 6 x 6 image is two rows of two blocks (red, green / blue, white), the second of each reaching
// past the image. The rectangle (3, 3, 3 x 3) takes one pixel from the first block, two from each
// neighbour and four from the last, into rows of blue-green-red-alpha bytes with room to spare.
TEST(GfxBlockDecode, ARectangleIsDecodedFromTheBlocksItCrosses) {
    std::vector<uint8_t> blocks;
    for (uint16_t colour : {uint16_t{0xF800}, uint16_t{0x07E0}, uint16_t{0x001F}, uint16_t{0xFFFF}}) {
        const std::vector<uint8_t> block = SolidBlock(colour);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    constexpr uint32_t kPitch = 5 * 4;
    std::vector<uint32_t> out(3 * 5, 0xDEADBEEF);
    ASSERT_TRUE(GfxBlock_DecodeRect(GFX_FMT_DXT1, blocks.data(), 6, 6, 3, 3, 3, 3,
                                    reinterpret_cast<uint8_t*>(out.data()), kPitch));
    const uint32_t x = 0xDEADBEEF;  // past the rectangle's rows: left alone
    EXPECT_EQ(out, (std::vector<uint32_t>{kRed, kGreen, kGreen, x, x,  //
                                          kBlue, kWhite, kWhite, x, x,  //
                                          kBlue, kWhite, kWhite, x, x}));
    EXPECT_FALSE(GfxBlock_DecodeRect(GFX_FMT_DXT1, blocks.data(), 6, 6, 4, 0, 3, 1,
                                     reinterpret_cast<uint8_t*>(out.data()), kPitch));
    EXPECT_FALSE(GfxBlock_DecodeRect(GFX_FMT_A8R8G8B8, blocks.data(), 6, 6, 0, 0, 1, 1,
                                     reinterpret_cast<uint8_t*>(out.data()), kPitch));
}

}  // namespace KW_LOCAL
}  // namespace
