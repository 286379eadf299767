// Every decoder given cut and scrambled files: it answers an image of the file's size or
// nothing, never reads past the data, and never ends the process.
#include <gtest/gtest.h>

#include <random>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

using Decoder = uint8_t* (*)(const void*, int64_t, int32_t*, int32_t*);

struct Case {
    const char* file;
    Decoder decode;
    int32_t width, height;
};

const Case CASES[] = {
    {"png_rgba.png", PNG_Decode, 7, 5},
    {"png_interlaced_grey2.png", PNG_Decode, 3, 9},
    {"png_palette_trns.png", PNG_Decode, 5, 4},
    {"jpeg_rgb.jpg", JPEG_Decode, 30, 20},
    {"jpeg_progressive.jpg", JPEG_Decode, 30, 20},
    {"gif_interlaced.gif", GIF_Decode, 19, 37},
    {"gif_past_screen.gif", GIF_Decode, 5, 3},
};

// Decodes a copy of exactly the given bytes, so that reading past them is caught by tools that
// watch the heap.
// A scrambled header may give another size, so `sameSize` is only asked of cut files.
void DecodeOnce(const Case& c, const std::vector<uint8_t>& bytes, bool sameSize) {
    std::vector<uint8_t> data(bytes);
    int32_t width = 0, height = 0;
    uint8_t* pixels = c.decode(data.empty() ? nullptr : data.data(), static_cast<int64_t>(data.size()), &width, &height);
    if (pixels && sameSize) {
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    } else if (pixels) {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        EXPECT_TRUE(MemoryManager_IsAllocated(pixels));
    } else {
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
    }
    MEM_FREE(pixels);
}

TEST(DamagedFiles, EveryCutOfAFileIsDecodedSafely) {
    TestExitGuard guard;
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> whole = ReadTestFile(c.file);
        ASSERT_FALSE(whole.empty());
        int exitCode = CatchExit([&] {
            for (size_t length = 0; length <= whole.size(); ++length)
                DecodeOnce(c, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)), true);
        });
        EXPECT_EQ(exitCode, -12345);
    }
}

TEST(DamagedFiles, ScrambledBytesAreDecodedSafely) {
    TestExitGuard guard;
    std::mt19937 random(12345);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> whole = ReadTestFile(c.file);
        ASSERT_FALSE(whole.empty());
        int exitCode = CatchExit([&] {
            for (int round = 0; round < 300; ++round) {
                std::vector<uint8_t> data = whole;
                const int changes = 1 + static_cast<int>(random() % 4);
                for (int i = 0; i < changes; ++i) data[random() % data.size()] = static_cast<uint8_t>(random());
                DecodeOnce(c, data, false);
            }
        });
        EXPECT_EQ(exitCode, -12345);
    }
}

}  // namespace KW_LOCAL
}  // namespace
