// The size of a decoded image is bounded before any pixel memory is taken: by the area of the
// largest texture, and by what the file's data can hold where the format allows telling.
#include <gtest/gtest.h>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

using Decoder = uint8_t* (*)(const void*, int64_t, int32_t*, int32_t*);

struct Decoded {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    Decoded(Decoder decode, const std::vector<uint8_t>& data) {
        pixels = decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    }
    ~Decoded() { MEM_FREE(pixels); }
};

struct Case {
    const char* file;
    Decoder decode;
};

TEST(ImageSizeLimits, ImagesOfMorePixelsThanTheLargestTextureAreRefused) {
    const Case cases[] = {
        {"png_too_large.png", PNG_Decode},          // 9000 x 9000, one bit a pixel
        {"jpeg_too_large.jpg", JPEG_Decode},        // 8200 x 8200 grey
        {"gif_too_large_screen.gif", GIF_Decode},   // a 35-byte file with a 23170 x 23170 screen
        {"png_larger_than_its_data.png", PNG_Decode},    // 8192 x 8192 RGBA from 64 bytes
        {"jpeg_larger_than_its_data.jpg", JPEG_Decode},  // 8192 x 8192 from one block's data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> data = ReadTestFile(c.file);
        ASSERT_FALSE(data.empty());
        Decoded d(c.decode, data);
        EXPECT_EQ(d.pixels, nullptr);
        EXPECT_EQ(d.width, -1);
        EXPECT_EQ(d.height, -1);
    }
    const std::vector<uint8_t> png = ReadTestFile("png_too_large.png");
    int32_t width = 0, height = 0;
    EXPECT_FALSE(PNG_GetSize(png.data(), static_cast<int64_t>(png.size()), &width, &height));
}

TEST(ImageSizeLimits, ImagesAsCompressedAsTheFormatAllowsStillDecode) {
    const Case cases[] = {
        {"png_one_colour.png", PNG_Decode},    // 2048 x 2048 RGBA of one colour, deflated at its best
        {"jpeg_one_colour.jpg", JPEG_Decode},  // 2048 x 2048 grey with Huffman tables fitted to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d(c.decode, ReadTestFile(c.file));
        ASSERT_NE(d.pixels, nullptr);
        EXPECT_EQ(d.width, 2048);
        EXPECT_EQ(d.height, 2048);
    }
}

TEST(ImageSizeLimits, TheLimitIsOnTheAreaNotTheSides) {
    struct SizeCase {
        int64_t width, height;
        bool allowed;
    };
    const SizeCase cases[] = {
        {8192, 8192, true}, {9000, 100, true}, {65536, 1024, true}, {8193, 8192, false},
        {0, 5, false},      {5, -1, false},    {int64_t{1} << 40, 1, false},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(ImageDecode_SizeAllowed(c.width, c.height), c.allowed) << c.width << " x " << c.height;
}

}  // namespace KW_LOCAL
}  // namespace
