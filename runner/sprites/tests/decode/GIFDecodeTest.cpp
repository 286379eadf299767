// GIF decoding checked against Pillow's reading, and against hand-made files for screens the
// first image does not fill.
#include <gtest/gtest.h>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

struct DecodedGIF {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    explicit DecodedGIF(const std::vector<uint8_t>& data) {
        pixels = GIF_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    }
    ~DecodedGIF() { MEM_FREE(pixels); }
};

TEST(GIFDecode, ImagesGiveTheirExpectedPixels) {
    const char* cases[] = {
        "gif_transparent3",       // Pillow: transparency from the graphics control block
        "gif_interlaced",         // Pillow: rows stored in four passes
        "gif_small_local_table",  // image inside the screen with only a local colour table
        "gif_past_screen",        // image clipped at the screen's right and bottom edges
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        DecodedGIF gif(ReadTestFile(std::string(name) + ".gif"));
        EXPECT_TRUE(PixelsMatch(ReadExpected(name), gif.pixels, gif.width, gif.height));
    }
}

TEST(GIFDecode, AlphaIsZeroExactlyWhereTheTransparentIndexStands) {
    DecodedGIF gif(ReadTestFile("gif_transparent3.gif"));
    std::vector<uint8_t> indexes = ReadTestFile("gif_transparent3.index");
    ASSERT_NE(gif.pixels, nullptr);
    ASSERT_EQ(indexes.size(), static_cast<size_t>(gif.width) * gif.height);
    for (size_t i = 0; i < indexes.size(); ++i)
        EXPECT_EQ(gif.pixels[i * 4 + 3], indexes[i] == 3 ? 0 : 255) << "pixel " << i;
}

TEST(GIFDecode, UncoveredScreenPixelsAreTransparent) {
    DecodedGIF gif(ReadTestFile("gif_small_local_table.gif"));
    ASSERT_NE(gif.pixels, nullptr);
    ASSERT_EQ(gif.width, 6);
    ASSERT_EQ(gif.height, 5);
    // The image covers columns 2..4 of rows 1..2.
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            bool covered = x >= 2 && x <= 4 && y >= 1 && y <= 2;
            const uint8_t* p = gif.pixels + (y * 6 + x) * 4;
            EXPECT_EQ(p[3], covered ? 255 : 0) << x << "," << y;
        }
}

TEST(GIFDecode, UnreadableFilesGiveNull) {
    const char* cases[] = {"gif_no_table.gif", "gif_truncated.gif", "gif_no_image.gif"};
    for (const char* file : cases) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> data = ReadTestFile(file);
        ASSERT_FALSE(data.empty());
        int32_t width = 0, height = 0;
        uint8_t* pixels = GIF_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
        EXPECT_EQ(pixels, nullptr);
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        MEM_FREE(pixels);
    }
    const uint8_t header[6] = {'G', 'I', 'F', '8', '9', 'a'};
    int32_t width = 0, height = 0;
    EXPECT_EQ(GIF_Decode(header, 6, &width, &height), nullptr);
    EXPECT_EQ(GIF_Decode(nullptr, 6, &width, &height), nullptr);
    EXPECT_EQ(GIF_Decode(header, 0, &width, &height), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
