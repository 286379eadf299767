// The texture array: slots, reuse, creation paths, ratios and freeing.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"
#include "graphics/TextureBitmap.h"

namespace {
namespace KW_LOCAL {

// Checks the array that turns integer texture indices into slots, which hold a record pointer, the
// image size and its reciprocals. Textures enter it from pixels, image files, bitmaps, blank
// targets, existing records or coverage maps, and tests follow the returned index back through the
// slot and record lookups. A slot can be in use without a record, so index validity and record
// presence are checked separately. The white texture already holds index 0, and the first one a
// test makes gets index 1. The counts are globals, which several tests compare before and after a
// call.
class TextureArrayTest : public Graphics2DTest {};

TEST_F(TextureArrayTest, TheWhiteTextureIsTheFirstIndex) {
    // Index 0 is a real texture, so "no texture" has to be -1 and never 0.
    EXPECT_EQ(g_Display.whiteTextureIndex, 0);
    EXPECT_TRUE(Texture_IsValid(0));
    EXPECT_EQ(Texture_GetRecord(0), g_Display.whiteTexture);
}

TEST_F(TextureArrayTest, AFreedIndexIsReusedWithoutGrowingTheArray) {
    std::vector<int32_t> made;
    for (int i = 0; i < 4; ++i) made.push_back(MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF000000u)));
    ASSERT_EQ(made, (std::vector<int32_t>{1, 2, 3, 4}));  // five textures with the white one
    TextureSlot* freed = Texture_Free(3);
    ASSERT_NE(freed, nullptr);
    EXPECT_FALSE(freed->inUse);
    EXPECT_EQ(freed->record, nullptr);
    EXPECT_FALSE(Texture_IsValid(3));
    // An index inside the array gives its slot even if already freed, while 5 and -1 below lie
    // outside and give null.
    EXPECT_EQ(Texture_Free(3), freed);  // not in use: returned unchanged
    EXPECT_EQ(MakeTexture(2, 2, std::vector<uint32_t>(4, 0xFF000000u)), 3);
    // The new texture filled the hole at index 3, so both numbers stay at the five reached before
    // the free.
    EXPECT_EQ(g_TextureCount, 5);
    EXPECT_EQ(g_TextureAllocated, 5);
    EXPECT_EQ(Texture_Free(5), nullptr);
    EXPECT_EQ(Texture_Free(-1), nullptr);
}

TEST_F(TextureArrayTest, RatiosAreTheImageShareOfItsTexture) {
    const int32_t index = MakeTexture(100, 50, std::vector<uint32_t>(5000, 0xFFFFFFFFu));
    EXPECT_FLOAT_EQ(Texture_GetWidthRatio(index), 0.78125f);  // 100 of 128
    EXPECT_FLOAT_EQ(Texture_GetHeightRatio(index), 50.0f / 64.0f);
    // The last value does not fit in 32 bits; cut down to them it would become 0, the valid white
    // texture. The range check therefore has to see the full 64-bit number. Bad indices give a
    // ratio of 1.
    for (int64_t bad : {int64_t{-1}, int64_t{99}, int64_t{1} << 40}) {
        EXPECT_FLOAT_EQ(Texture_GetWidthRatio(bad), 1.0f);
        EXPECT_FLOAT_EQ(Texture_GetHeightRatio(bad), 1.0f);
        EXPECT_EQ(Texture_GetRecord(bad), nullptr);
        // These two have no result to compare; they only have to return for a bad index.
        Texture_Preload(bad);
        Texture_SetPriority(bad, 1.0);
    }
}

TEST_F(TextureArrayTest, TheDataSizeChoosesBetweenPixelsAndAnImageFile) {
    uint32_t pixel = 0xFF112233u;
    // One pixel at 4 bytes matches the given size of 4, so the data is taken as pixels.
    const int32_t fromPixels = Texture_Create(1, 1, &pixel, 4);
    ASSERT_NE(Texture_GetRecord(fromPixels), nullptr);
    EXPECT_EQ(Texture_GetRecord(fromPixels)->m_Kind, TEXKIND_A8R8G8B8);
    // 100 bytes for one pixel: read as an image file, which these bytes are not.
    std::vector<uint8_t> junk(100, 0x42);
    const int32_t fromFile = Texture_Create(1, 1, junk.data(), 100);
    // The failed load still uses up a slot: the index is valid but has no record, so callers must
    // check both.
    EXPECT_TRUE(Texture_IsValid(fromFile));
    EXPECT_EQ(Texture_GetRecord(fromFile), nullptr);
    // A real image file keeps its own size.
    std::vector<uint8_t> png = EncodePNG(3, 5, std::vector<uint32_t>(15, 0xFF00FF00u));
    // Raw pixels for 3 x 5 would take 60 bytes; the PNG has a different length and is read as a
    // file.
    const int32_t image = Texture_Create(3, 5, png.data(), static_cast<uint32_t>(png.size()));
    ASSERT_NE(Texture_GetRecord(image), nullptr);
    EXPECT_FLOAT_EQ(Texture_GetWidthRatio(image), 1.0f);
    const int32_t loaded = Texture_CreateFromFile(png.data(), static_cast<uint32_t>(png.size()), 1);
    EXPECT_EQ(Texture_GetSlot(loaded)->width, 3);
    EXPECT_EQ(Texture_GetSlot(loaded)->height, 5);
    EXPECT_FLOAT_EQ(Texture_GetSlot(loaded)->reciprocalHeight, 0.2f);
}

TEST_F(TextureArrayTest, BitmapsBlanksRecordsAndAlphaMaps) {
    const int32_t count = g_TextureCount;
    EXPECT_EQ(Texture_FromBitmap(nullptr), -1);
    EXPECT_EQ(g_TextureCount, count);  // no slot taken
    CBitmap32 bitmap(4, 2, 0x0000FFu);
    const int32_t fromBitmap = Texture_FromBitmap(&bitmap);
    ASSERT_TRUE(Texture_IsValid(fromBitmap));
    EXPECT_EQ(Texture_GetSlot(fromBitmap)->width, 4);

    const int32_t blank = Texture_CreateBlank(20, 10, true);
    ASSERT_NE(Texture_GetRecord(blank), nullptr);
    EXPECT_TRUE(Texture_GetRecord(blank)->IsRenderTarget());
    // The reciprocal follows the record's real width, whatever the requested 20 became.
    EXPECT_FLOAT_EQ(Texture_GetSlot(blank)->reciprocalWidth, 1.0f / Texture_GetRecord(blank)->Width());

    GRTexture* record = GR_D3D_CreateTexture(8, 8, 0, TEXKIND_A8R8G8B8);
    const int32_t taken = Texture_FromRecord(record, 6, 4);
    EXPECT_EQ(Texture_GetRecord(taken), record);
    // Here it follows the 6 passed in, not the record's width of 8.
    EXPECT_FLOAT_EQ(Texture_GetSlot(taken)->reciprocalWidth, 1.0f / 6);

    const uint8_t coverage[4] = {0, 64, 128, 255};
    const int32_t alpha = Texture_FromAlphaMap(2, 2, CoverageMap{4, coverage});
    ASSERT_TRUE(Texture_IsValid(alpha));
    GfxTexture* t = Texture_GetRecord(alpha)->m_pTexture;
    ASSERT_NE(t, nullptr);
    uint32_t texels[2] = {};
    ASSERT_TRUE(g_pGfxDevice->ReadPixels(t, 0, 1, 2, 1, texels, 8));
    // Coverage becomes the alpha of a white texel. Row 1 holds 128 and 255, hence 0x80 and 0xFF in
    // the top byte.
    EXPECT_EQ(texels[0], 0x80FFFFFFu);
    EXPECT_EQ(texels[1], 0xFFFFFFFFu);
    // A map with fewer bytes than the size asks for makes nothing.
    const int32_t before = g_TextureCount;
    // 4 x 4 needs 16 bytes and only 4 are given; the map is refused before a slot is taken.
    EXPECT_EQ(Texture_FromAlphaMap(4, 4, CoverageMap{4, coverage}), -1);
    EXPECT_EQ(g_TextureCount, before);
}

TEST_F(TextureArrayTest, ReleasingAResourceIndexForgetsIt) {
    int32_t index = MakeTexture(1, 1, {0xFFFFFFFFu});
    // The index is passed by address so that it can be set to -1, which makes a second release
    // harmless.
    Texture_ReleaseIndex(&index);
    EXPECT_EQ(index, -1);
    Texture_ReleaseIndex(&index);  // nothing more to do
    EXPECT_EQ(index, -1);
}

TEST_F(TextureArrayTest, FreeAllFreesSurfacesFirstThenEmptiesTheArray) {
    // Static, so the lambda below can use both variables without capturing them.
    static int32_t s_Index = -1;
    static bool s_ValidWhenSurfacesWent = false;
    s_Index = MakeTexture(1, 1, {0xFFFFFFFFu});
    // The hook runs in the middle of Texture_FreeAll and notes whether the texture is still valid,
    // which shows that surfaces go while their textures exist.
    Graphics_Services().surfaceFreeAll = [] { s_ValidWhenSurfacesWent = Texture_IsValid(s_Index); };
    Texture_FreeAll();
    // Removed again so that no later free-all runs this hook.
    Graphics_Services().surfaceFreeAll = nullptr;
    EXPECT_TRUE(s_ValidWhenSurfacesWent);
    EXPECT_EQ(g_TextureCount, 0);
    EXPECT_EQ(g_TextureAllocated, 0);
    EXPECT_FALSE(Texture_IsValid(0));
    g_Display.whiteTexture = nullptr;  // freed with the array
}

}  // namespace KW_LOCAL
}  // namespace
