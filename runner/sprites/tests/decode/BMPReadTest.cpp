// BMP files written by Pillow, read into a TBitmap and taken into a 32-bit bitmap.
#include <gtest/gtest.h>

#include "DecodeTestImages.h"
#include "sprites/Bitmap.h"
#include "sprites/Bitmap32.h"

namespace {
namespace KW_LOCAL {

// Follows each file through both steps, the load into a TBitmap and the CBitmap32 made from it.
// The format is checked between them, so a wrong pixel can be traced to one step or the other.
TEST(BMPRead, PillowFilesGiveTheirPixelsTopRowFirst) {
    struct Case {
        const char* name;
        int32_t format;  // of the TBitmap after reading
        TBitmapRead read;
    };
    const Case cases[] = {
        {"bmp_rgb24", BITMAP_FORMAT_24BIT, TBitmapRead::Opaque},      // padded rows
        {"bmp_palette8", BITMAP_FORMAT_32BIT, TBitmapRead::KeepAlpha},  // colour table, padded rows
        {"bmp_grey8", BITMAP_FORMAT_32BIT, TBitmapRead::KeepAlpha},
        {"bmp_rgba32", BITMAP_FORMAT_32BIT, TBitmapRead::KeepAlpha},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> data = ReadTestFile(std::string(c.name) + ".bmp");
        TBitmap bitmap;
        ASSERT_TRUE(bitmap.LoadFromBytes(data.data(), data.size(), 0));
        EXPECT_EQ(bitmap.GetFormat(), c.format);
        CBitmap32 image(c.read, &bitmap, false, false);
        ASSERT_TRUE(image.IsValid());
        // The 32-bit pixels are viewed as bytes, to be compared with an expectation stored blue,
        // green, red, alpha.
        EXPECT_TRUE(PixelsMatch(ReadExpected(c.name), reinterpret_cast<const uint8_t*>(image.GetPixels()),
                                image.GetWidth(), image.GetHeight()));
    }
}

TEST(BMPRead, EveryCutOfAFileIsRefusedWithoutReadingPastIt) {
    std::vector<uint8_t> whole = ReadTestFile("bmp_rgb24.bmp");
    // A BMP file's two usual headers take 54 bytes, so a file longer than 60 has cuts falling
    // among the pixels as well as inside the headers.
    ASSERT_GT(whole.size(), 60u);
    for (size_t length = 0; length < whole.size(); ++length) {
        // The copy holds exactly `length` bytes, so a read past the cut leaves the vector's data
        // and can be seen by tools that watch the heap.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        TBitmap bitmap;
        EXPECT_FALSE(bitmap.LoadFromBytes(cut.data(), cut.size(), 0)) << "length " << length;
        // A refused load must also leave no block behind in the bitmap.
        EXPECT_EQ(bitmap.GetBlock(), nullptr);
    }
}

}  // namespace KW_LOCAL
}  // namespace
