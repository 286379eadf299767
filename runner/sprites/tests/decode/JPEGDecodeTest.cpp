// JPEG decoding checked against Pillow's reading of the same files.
#include <gtest/gtest.h>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

// Owns the block of one decode and frees it at the end of the scope, also when a failed ASSERT
// leaves the test early.
struct DecodedJPEG {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    explicit DecodedJPEG(const std::vector<uint8_t>& data) {
        pixels = JPEG_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    }
    ~DecodedJPEG() { MEM_FREE(pixels); }
};

TEST(JPEGDecode, GreyAndColourImagesGivePillowsPixels) {
    const char* cases[] = {"jpeg_grey_level100", "jpeg_grey", "jpeg_rgb", "jpeg_progressive"};
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        DecodedJPEG jpeg(ReadTestFile(std::string(name) + ".jpg"));
        // No tolerance is given, so each byte must be equal. A failed decode shows up here too, as
        // a size that differs from the expected one.
        EXPECT_TRUE(PixelsMatch(ReadExpected(name), jpeg.pixels, jpeg.width, jpeg.height));
        // The block must come from the memory manager, because its owner releases it with
        // MEM_FREE. A null result has already been reported by the line above.
        EXPECT_TRUE(jpeg.pixels == nullptr || MemoryManager_IsAllocated(jpeg.pixels));
    }
}

TEST(JPEGDecode, FourComponentsGiveRedGreenBlueAndAlphaUnconverted) {
    DecodedJPEG jpeg(ReadTestFile("jpeg_cmyk.jpg"));
    // The expectation holds the four components as stored, so a conversion from CMYK to RGB inside
    // the decoder would show as differing bytes.
    EXPECT_TRUE(PixelsMatch(ReadExpected("jpeg_cmyk"), jpeg.pixels, jpeg.width, jpeg.height));
}

TEST(JPEGDecode, GreyLevelGoesToRedGreenAndBlueWithFullAlpha) {
    DecodedJPEG jpeg(ReadTestFile("jpeg_grey_level100.jpg"));
    ASSERT_NE(jpeg.pixels, nullptr);
    ASSERT_EQ(jpeg.width, 8);
    ASSERT_EQ(jpeg.height, 8);
    // 8 x 8 gives 64 pixels, and each is checked directly, without relying on an expectation file.
    for (int32_t i = 0; i < 64; ++i) {
        const uint8_t* p = jpeg.pixels + i * 4;
        EXPECT_EQ(p[0], 100);
        EXPECT_EQ(p[1], 100);
        EXPECT_EQ(p[2], 100);
        EXPECT_EQ(p[3], 255);
    }
}

TEST(JPEGDecode, DamagedFilesFailWithoutEndingTheProcess) {
    const char* cases[] = {"jpeg_truncated.jpg", "jpeg_rgb_truncated.jpg", "jpeg_header_cut.jpg", "jpeg_long_segment.jpg"};
    for (const char* file : cases) {
        SCOPED_TRACE(file);
        TestExitGuard guard;
        std::vector<uint8_t> data = ReadTestFile(file);
        ASSERT_FALSE(data.empty());
        int32_t width = 0, height = 0;
        // CatchExit answers the exit code if the code inside tries to end the process, and -12345
        // if it simply returns. Inside the lambda an ASSERT would leave only the lambda, not the
        // test.
        int exitCode = CatchExit([&] {
            uint8_t* pixels = JPEG_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
            EXPECT_EQ(pixels, nullptr);
            MEM_FREE(pixels);
        });
        EXPECT_EQ(exitCode, -12345);
        // Both start at 0, so -1 shows that the failing decoder wrote them.
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
}

TEST(JPEGDecode, NoiseInTheScanDataNeverEndsTheProcess) {
    std::vector<uint8_t> data = ReadTestFile("jpeg_corrupt.jpg");
    ASSERT_FALSE(data.empty());
    int32_t width = 0, height = 0;
    uint8_t* pixels = JPEG_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    // Noise may still form readable codes, so both outcomes are accepted. A picture must have the
    // size of 30 x 20, and a refusal must set the width to -1.
    if (pixels) {
        EXPECT_EQ(width, 30);
        EXPECT_EQ(height, 20);
    } else {
        EXPECT_EQ(width, -1);
    }
    MEM_FREE(pixels);
    // And the decoder still works.
    DecodedJPEG good(ReadTestFile("jpeg_rgb.jpg"));
    // An exact match shows that the damaged file left nothing behind that spoils the next decode.
    EXPECT_TRUE(PixelsMatch(ReadExpected("jpeg_rgb"), good.pixels, good.width, good.height));
}

TEST(JPEGDecode, MissingOrEmptyDataGivesNull) {
    const uint8_t start[3] = {0xFF, 0xD8, 0xFF};
    int32_t width = 0, height = 0;
    EXPECT_EQ(JPEG_Decode(nullptr, 10, &width, &height), nullptr);
    EXPECT_EQ(JPEG_Decode(start, 0, &width, &height), nullptr);
    EXPECT_EQ(JPEG_Decode(start, 3, &width, &height), nullptr);
    // The three calls share these variables, so this sees the sizes as they stand after the last
    // one, where the data stops right after the start marker.
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

TEST(JPEGDecode, MissingEndMarkerStillGivesTheWholeImage) {
    std::vector<uint8_t> data = ReadTestFile("jpeg_rgb.jpg");
    ASSERT_GE(data.size(), 2u);
    // Makes sure the last two bytes are the end marker FF D9, so that cutting them takes away no
    // picture data and the full expectation still applies.
    ASSERT_EQ(data[data.size() - 2], 0xFF);
    ASSERT_EQ(data[data.size() - 1], 0xD9);
    data.resize(data.size() - 2);
    DecodedJPEG jpeg(data);
    EXPECT_TRUE(PixelsMatch(ReadExpected("jpeg_rgb"), jpeg.pixels, jpeg.width, jpeg.height));
}

}  // namespace KW_LOCAL
}  // namespace
