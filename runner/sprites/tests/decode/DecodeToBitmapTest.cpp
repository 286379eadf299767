// Decoded images on their way to a run-time bitmap, as sprites and backgrounds take them:
// decoder, loader, TBitmap, CBitmap32.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "sprites/Bitmap.h"
#include "sprites/Bitmap32.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

TEST(DecodeToBitmap, PixelsArriveUnchangedWithAlphaKeptOrMadeOpaque) {
    // Each decoder has this same signature, so one loop can serve all three formats.
    struct Case {
        const char* file;
        uint8_t* (*decode)(const void*, int64_t, int32_t*, int32_t*);
    };
    const Case cases[] = {
        {"png_palette_trns.png", PNG_Decode},
        {"jpeg_rgb.jpg", JPEG_Decode},
        {"gif_transparent3.gif", GIF_Decode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> data = ReadTestFile(c.file);
        int32_t width = 0, height = 0;
        uint8_t* pixels = c.decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
        ASSERT_NE(pixels, nullptr);
        // The decoded block stays with the test, which compares against it below and frees it only
        // after the last comparison.
        std::unique_ptr<BitmapLoader> loader(BitmapLoader_Create(pixels, width, height));
        ASSERT_NE(loader, nullptr);
        std::unique_ptr<TBitmap> bitmap(loader->CreateBitmap(0));
        ASSERT_NE(bitmap, nullptr);

        // The last argument chooses what happens to alpha: true keeps the decoded value, false
        // makes each pixel opaque.
        CBitmap32 kept(bitmap.get(), false, false, true);
        ASSERT_TRUE(kept.IsValid());
        EXPECT_EQ(kept.GetWidth(), width);
        EXPECT_EQ(kept.GetHeight(), height);
        // One comparison over the whole block also requires rows without padding: 30 x 20 pixels
        // are exactly 2400 bytes.
        EXPECT_EQ(std::memcmp(kept.GetPixels(), pixels, static_cast<size_t>(width) * height * 4), 0);

        CBitmap32 opaque(bitmap.get(), false, false, false);
        ASSERT_TRUE(opaque.IsValid());
        const uint32_t* words = opaque.GetPixels();
        const uint32_t* decoded = reinterpret_cast<const uint32_t*>(pixels);
        // Alpha is the fourth byte in memory, so on a little-endian machine it is the top byte of
        // the word. A decoded 0x00102030 must become 0xff102030, its colour untouched.
        for (int32_t i = 0; i < width * height; ++i) EXPECT_EQ(words[i], decoded[i] | 0xff000000u) << "pixel " << i;
        MEM_FREE(pixels);
    }
}

}  // namespace KW_LOCAL
}  // namespace
