// Backgrounds with a device: data-file backgrounds drawn from their PNG pages and copied off
// them, backgrounds made from colours, pixels, image data and files, and the texture each
// one holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "../sprites/SpriteFile.h"
#include "Graphics2DFixture.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/DrawTPE.h"
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"
#include "core/MemoryManager.h"
#include "sprites/Background.h"
#include "core/DynValue.h"
#include "storage/DSFunctions.h"
#include "storage/DSHandles.h"
#include "storage/DSHashMap.h"
#include "storage/LoadSave.h"
#include "tools/datafile/PngEncode.h"

namespace {
namespace KW_LOCAL {

// A 128 × 64 page: the left half opaque red, the right half green with alpha 128.
std::vector<uint8_t> PagePng() {
    // Four bytes a pixel in R, G, B, A order, rows from the top, so the page takes 128 × 64 × 4 =
    // 32768 bytes. The half-transparent right side lets a copy with its alpha kept be told from
    // one made opaque.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool left = x < 64;
            // The casts are needed: a conditional on a run-time value is an int, and a braced list
            // of bytes refuses that narrowing.
            rgba.insert(rgba.end(), {uint8_t(left ? 255 : 0), uint8_t(left ? 0 : 255), 0, uint8_t(left ? 255 : 128)});
        }
    std::vector<uint8_t> png;
    EXPECT_TRUE(kwdata::EncodePngRGBA(128, 64, rgba, png));
    return png;
}

// The image data of a small PNG file: w × h pixels of one RGBA colour, the bottom-left one
// of another (so background removal can be seen).
std::vector<uint8_t> SmallPng(int w, int h, std::array<uint8_t, 4> colour, std::array<uint8_t, 4> corner) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows go in from the top, so the bottom-left pixel is column 0 of row h - 1: (0, 2)
            // in a 3 × 3 image.
            const auto& c = (x == 0 && y == h - 1) ? corner : colour;
            rgba.insert(rgba.end(), c.begin(), c.end());
        }
    std::vector<uint8_t> png;
    EXPECT_TRUE(kwdata::EncodePngRGBA(w, h, rgba, png));
    return png;
}

class BackgroundImageTest : public Graphics2DTest {
protected:
    // The background table is global. Emptying it here makes the first background of a test index
    // 0, which the tests count on.
    void SetUp() override {
        Graphics2DTest::SetUp();
        Background_DeleteAll();
    }
    void TearDown() override {
        // Backgrounds go before the base fixture is torn down, because releasing them releases
        // their textures too.
        Background_Shutdown();
        Graphics2DTest::TearDown();
    }
    // Loads the pages, the entry list and the backgrounds of the file, as the loader does.
    void LoadGame(BuiltFile& file) {
        // The page entries come first, then the pages, then the backgrounds that refer to both. A
        // failed ASSERT here returns from LoadGame only; the calling test carries on.
        const DataChunk tpag = file.Chunk("TPAG"), txtr = file.Chunk("TXTR");
        ASSERT_TRUE(TPE_LoadList(file.bytes.data(), file.bytes.size(), tpag.offset, tpag.length));
        ASSERT_TRUE(Texture_LoadPages(file.bytes.data(), file.bytes.size(), txtr.offset, txtr.length));
        ASSERT_TRUE(Background_Load(file.View(), file.Chunk("BGND")));
        Background_InitTextures();
    }
    // The pixel as 0xAARRGGBB, from rows stored one after another: (15, 15) of a 16-wide bitmap is
    // element 15 × 16 + 15 = 255. The background must have a bitmap and the position must lie
    // inside it, as neither is checked.
    static uint32_t BitmapPixel(const BackgroundResource* b, int32_t x, int32_t y) {
        return b->GetBitmap()->GetPixels()[y * b->GetBitmap()->GetWidth() + x];
    }
};

// Background 0 takes the red half of the page through entry 0, and background 1 a 16 × 16 piece of
// the green half, from x = 64, through entry 1. Indexes follow the order of the Add calls.
BuiltFile GameFile() {
    kwdata::DataFileWriter w;
    w.AddTexturePage(kwdata::TexturePage{0, PagePng()});
    w.AddPageEntry({0, 0, 64, 64, 0, 0, 64, 64, 64, 64, 0});
    w.AddPageEntry({64, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    kwdata::Background sky;
    sky.name = "bg_sky";
    sky.pageEntry = 0;
    w.AddBackground(sky);
    kwdata::Background tile;
    tile.name = "bg_tile";
    tile.pageEntry = 1;
    w.AddBackground(tile);
    return BuildFile(w);
}

TEST_F(BackgroundImageTest, DataFileBackgroundsDrawFromTheirPages) {
    BuiltFile file = GameFile();
    LoadGame(file);
    const BackgroundResource* sky = Background_Get(0);
    EXPECT_EQ(sky->GetTextureIndex(), -1);  // no texture of its own
    EXPECT_EQ(sky->GetWidth(), 64);
    BeginFrame(0xFF000000u);
    EXPECT_TRUE(sky->Draw(0.0f, 0.0f));
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    // Column 63 is the last of the 64-wide image, so the red must reach its right edge.
    EXPECT_EQ(Pixel(63, 47), 0xFFFF0000u);
}

TEST_F(BackgroundImageTest, DuplicatingCopiesThePagePixelsWithTheirAlpha) {
    BuiltFile file = GameFile();
    LoadGame(file);
    // Two backgrounds are loaded, so the copy is appended as index 2 and gets its default name
    // from that index.
    const int32_t copy = Background_Duplicate(1);
    ASSERT_EQ(copy, 2);
    EXPECT_STREQ(Background_GetName(2), "__newbackground2");
    const BackgroundResource* b = Background_Get(copy);
    // The copy no longer refers to the page: it has a bitmap and a texture of its own, with the
    // size taken from the entry.
    EXPECT_EQ(b->GetPageEntry(), nullptr);
    ASSERT_NE(b->GetBitmap(), nullptr);
    EXPECT_EQ(b->GetBitmap()->GetWidth(), 16);
    EXPECT_EQ(b->GetWidth(), 16);
    // Alpha 128 is 0x80 and green 255 is 0xFF, so the page's 0, 255, 0, 128 reads as 0x8000FF00.
    // An opaque copy would give 0xFF00FF00.
    EXPECT_EQ(BitmapPixel(b, 0, 0), 0x8000FF00u);
    EXPECT_EQ(BitmapPixel(b, 15, 15), 0x8000FF00u);
    EXPECT_TRUE(Texture_IsValid(b->GetTextureIndex()));
    // The original still draws from its page.
    EXPECT_NE(Background_Get(1)->GetPageEntry(), nullptr);
    // Only indexes 0 to 2 are in use, so 7 has no source to copy and the answer is -1.
    EXPECT_EQ(Background_Duplicate(7), -1);
}

TEST_F(BackgroundImageTest, ColoursAndGradientsHoldTheirOwnTexture) {
    const int32_t index = Background_AddEmpty();
    BackgroundResource* b = Background_Get(index);
    b->CreateColour(4, 3, 0x0000FFu, true);  // script colour red
    EXPECT_EQ(b->GetWidth(), 4);
    EXPECT_EQ(b->GetHeight(), 3);
    EXPECT_FALSE(b->GetTransparent());
    ASSERT_NE(b->GetBitmap(), nullptr);
    // Script colours hold red in the lowest byte and bitmap pixels in bits 16 to 23, so 0x0000FF
    // has to come out as 0xFFFF0000. Position (3, 2) is the last pixel of the 4 × 3 bitmap.
    EXPECT_EQ(BitmapPixel(b, 3, 2), 0xFFFF0000u);
    const int32_t texture = b->GetTextureIndex();
    EXPECT_TRUE(Texture_IsValid(texture));
    // Creating again on the same background replaces its size, bitmap and texture.
    b->CreateGradient(8, 2, 0x000000u, 0xFFFFFFu, GRADIENT_HORIZONTAL, false);
    EXPECT_EQ(b->GetWidth(), 8);
    EXPECT_EQ(BitmapPixel(b, 0, 0), 0xFF000000u);
    // Passing needs alpha 0xFF and red of at least 0xD0. The last column may therefore stop short
    // of full white, as the exact step of the gradient is not fixed here.
    EXPECT_GT(BitmapPixel(b, 7, 0), 0xFFD00000u);  // towards white
    EXPECT_TRUE(Texture_IsValid(b->GetTextureIndex()));
    // Shutdown releases the textures.
    const int32_t last = b->GetTextureIndex();
    // The texture index was read beforehand because b must not be used once the table is gone.
    // TearDown shuts down a second time, so Background_Shutdown has to cope with an empty table.
    Background_Shutdown();
    EXPECT_FALSE(Texture_IsValid(last));
    EXPECT_EQ(Background_Count(), 0);
}

TEST_F(BackgroundImageTest, ImageDataKeepsItsAlphaUnlessTheBackgroundIsRemoved) {
    // Blue with alpha 100 everywhere but the bottom-left pixel, which is opaque green. The two
    // colours differ, so removing the green must not touch the blue.
    const std::vector<uint8_t> png = SmallPng(3, 3, {0, 0, 255, 100}, {0, 255, 0, 255});
    BackgroundResource kept;
    ASSERT_TRUE(kept.Decode("mem", png.data(), png.size(), false, false, true, true));
    EXPECT_EQ(kept.GetWidth(), 3);
    // Alpha 100 is 0x64, so the blue pixel keeps its translucency as 0x640000FF.
    EXPECT_EQ(BitmapPixel(&kept, 1, 1), 0x640000FFu);
    EXPECT_EQ(BitmapPixel(&kept, 0, 2), 0xFF00FF00u);
    BackgroundResource removed;
    ASSERT_TRUE(removed.Decode("mem", png.data(), png.size(), true, false, true, false));
    EXPECT_TRUE(removed.GetTransparent());
    EXPECT_EQ(BitmapPixel(&removed, 1, 1) >> 24, 0xFFu);  // made opaque
    // Pixel (0, 2) is the one that names the colour to remove, so it is certain to match and its
    // alpha drops to 0.
    EXPECT_EQ(BitmapPixel(&removed, 0, 2) >> 24, 0u);     // the bottom-left colour is cleared
}

TEST_F(BackgroundImageTest, UndecodableDataIsLogged) {
    // The first four bytes agree with a PNG signature but the rest do not, and the JPEG below ends
    // right after its start marker. Both look like images at first sight and have nothing to
    // decode.
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    const uint8_t shortJpeg[] = {0xFF, 0xD8};
    BackgroundResource b;
    EXPECT_FALSE(b.Decode("junk.bin", junk, sizeof junk, false, false, true, true));
    // The log names the data by the first argument of Decode, which need not be a real file.
    EXPECT_NE(m_Log->Text().find("Failed to decode background data in junk.bin\n"), std::string::npos);
    EXPECT_FALSE(b.Decode("short.jpg", shortJpeg, sizeof shortJpeg, false, false, true, true));
    // The same object went through both failures and still holds no bitmap.
    EXPECT_EQ(b.GetBitmap(), nullptr);
}

TEST_F(BackgroundImageTest, ImagesBeyondTheTextureLimitBecomeARedPlaceholder) {
    const int32_t limit = GR_D3D_MaxTextureSize();
    ASSERT_EQ(limit, 8192);
    // Decoded pixels come in a memory-manager block, which the background takes.
    auto* pixels = static_cast<uint32_t*>(MEM_ALLOC(static_cast<size_t>(9000) * 2 * 4));
    // The source is all green, so any red pixel found later must come from the placeholder.
    std::fill_n(pixels, 9000 * 2, 0xFF00FF00u);
    BackgroundResource b;
    // Too large an image still counts as a success: the call answers true, logs the error and
    // leaves a usable background. The pixels are not freed here, since the background takes the
    // block.
    ASSERT_TRUE(b.CreateFromPixels(reinterpret_cast<uint8_t*>(pixels), 9000, 2, false, false, true, true));
    EXPECT_NE(m_Log->Text().find(
                  "Error creating background: image width or height exceeds maximum texture size of 8192\n"),
              std::string::npos);
    // Only the side over the limit is cut: 9000 becomes 8192 while the height stays 2.
    EXPECT_EQ(b.GetWidth(), 8192);
    EXPECT_EQ(b.GetHeight(), 2);
    ASSERT_NE(b.GetBitmap(), nullptr);
    EXPECT_EQ(b.GetBitmap()->GetWidth(), 8192);
    EXPECT_EQ(BitmapPixel(&b, 0, 0), 0xFFFF0000u);
    // (8191, 1) is the last pixel of the placeholder, so together with (0, 0) this checks both
    // ends of the fill.
    EXPECT_EQ(BitmapPixel(&b, 8191, 1), 0xFFFF0000u);
}

TEST_F(BackgroundImageTest, AlphaFromAnotherNeedsTwoBitmaps) {
    BackgroundResource a, b;
    // Neither background has a bitmap yet, so the call only logs the message.
    a.SetAlphaFrom(b);
    EXPECT_NE(m_Log->Text().find("Both bitmaps need to be duplicated first\n"), std::string::npos);
    a.CreateColour(2, 2, 0xFFFFFFu, false);
    b.CreateColour(2, 2, 0x000000u, false);
    a.SetAlphaFrom(b);
    // The bitmap of b is opaque black, yet the alpha of a becomes 0. The new alpha therefore
    // follows the colour of b, not its alpha.
    EXPECT_EQ(BitmapPixel(&a, 0, 0) >> 24, 0u);
}

TEST_F(BackgroundImageTest, AssignCopiesTheBitmap) {
    BuiltFile file = GameFile();
    LoadGame(file);
    // Background 1 now has a bitmap of its own, so the assignment has pixels to copy and not just
    // a page entry to share.
    Background_Get(1)->CreateColour(5, 5, 0x00FF00u, false);
    ASSERT_TRUE(Background_Assign(0, 1));
    const BackgroundResource* a = Background_Get(0);
    ASSERT_NE(a->GetBitmap(), nullptr);
    // The bitmap, and the texture checked below, must be separate objects. Sharing them would let
    // a change or deletion of one background reach the other.
    EXPECT_NE(a->GetBitmap(), Background_Get(1)->GetBitmap());
    EXPECT_EQ(a->GetWidth(), 5);
    EXPECT_EQ(BitmapPixel(a, 4, 4), 0xFF00FF00u);
    EXPECT_TRUE(Texture_IsValid(a->GetTextureIndex()));
    EXPECT_NE(a->GetTextureIndex(), Background_Get(1)->GetTextureIndex());
}

// Files in the save area of a game of our own, under a temporary XDG_DATA_HOME.
class BackgroundFileTest : public BackgroundImageTest {
protected:
    void SetUp() override {
        BackgroundImageTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        // The text is copied because the pointer from getenv may not outlast the setenv below. The
        // flag keeps an unset variable apart from an empty one, so that TearDown can restore
        // either.
        m_OldData = old != nullptr ? old : "";
        m_HadData = old != nullptr;
        setenv("XDG_DATA_HOME", m_Folder.Path().c_str(), 1);
        LoadSave_SetGameName("background_tests");
        // The areas are reset last, once both the folder and the game name they depend on are in
        // place.
        LoadSave_ResetAreas();
    }
    void TearDown() override {
        if (m_HadData)
            setenv("XDG_DATA_HOME", m_OldData.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // The variable is back to its old state by now, so later tests do not go on using the
        // temporary folder.
        LoadSave_ResetAreas();
        BackgroundImageTest::TearDown();
    }
    // As a member, the folder exists before SetUp reads its path and lasts until after TearDown.
    kwtest::TempFolder m_Folder{"kw_bgfiles_"};
    std::string m_OldData;
    bool m_HadData = false;
};

TEST_F(BackgroundFileTest, AddAndReplaceReadTheSaveArea) {
    const std::vector<uint8_t> png = SmallPng(6, 4, {255, 0, 0, 255}, {255, 0, 0, 255});
    const std::vector<uint8_t> other = SmallPng(2, 2, {0, 0, 255, 255}, {0, 0, 255, 255});
    ASSERT_TRUE(LoadSave_WriteFile("pictures/one.png", png.data(), static_cast<int64_t>(png.size())));
    ASSERT_TRUE(LoadSave_WriteFile("two.png", other.data(), static_cast<int64_t>(other.size())));
    const int32_t index = Background_Add("pictures/one.png", false, false, true);
    ASSERT_EQ(index, 0);
    EXPECT_STREQ(Background_GetName(0), "__newbackground0");
    EXPECT_EQ(Background_Get(0)->GetWidth(), 6);
    EXPECT_EQ(Background_Get(0)->GetHeight(), 4);
    EXPECT_TRUE(Texture_IsValid(Background_Get(0)->GetTextureIndex()));
    // The new image goes into the same slot: the index stays 0 and the size changes from 6 × 4 to
    // 2 × 2.
    EXPECT_TRUE(Background_Replace(0, "two.png", false, false, true));
    EXPECT_EQ(Background_Get(0)->GetWidth(), 2);
    EXPECT_EQ(BitmapPixel(Background_Get(0), 1, 1), 0xFF0000FFu);
    // A file that does not decode takes its slot back.
    const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    ASSERT_TRUE(LoadSave_WriteFile("junk.png", junk, sizeof junk));
    EXPECT_EQ(Background_Add("junk.png", false, false, true), -1);
    // The failed addition leaves no empty slot behind, unlike Background_Delete, which keeps the
    // slot and the count.
    EXPECT_EQ(Background_Count(), 1);
}

TEST_F(BackgroundFileTest, AnImageArrivingFromAUrlFillsItsSlot) {
    const std::vector<uint8_t> png = SmallPng(3, 2, {0, 255, 0, 255}, {0, 255, 0, 255});
    // A URL gets its slot at once, with width 0 until the data arrives.
    const int32_t index = Background_Add("http://example.test/x.png", false, false, true);
    ASSERT_EQ(index, 0);
    EXPECT_EQ(Background_Get(0)->GetWidth(), 0);
    // The test plays the part of the download: it builds the request for the slot by hand and
    // delivers the bytes itself.
    const BackgroundRequest request{index, BACKGROUND_REQUEST_PRELOAD};
    EXPECT_EQ(Background_ImageArrived("http://example.test/x.png", request, 200, png.data(), png.size()), 0);
    EXPECT_EQ(Background_Get(0)->GetWidth(), 3);
    EXPECT_EQ(BitmapPixel(Background_Get(0), 2, 1), 0xFF00FF00u);
    // A slot deleted meanwhile is left alone.
    Background_Delete(0);
    EXPECT_EQ(Background_ImageArrived("http://example.test/x.png", request, 200, png.data(), png.size()), 0);
    // The late answer still returns 0, as data did come, but it must not bring the deleted slot
    // back.
    EXPECT_FALSE(Background_Exists(0));
}

// A value of the map under a text key (a real, or the text when it holds one).
std::string MapValue(int32_t map, const char* key) {
    CDS_HashMap* m = DSMap_Get(map);
    // The bracketed texts keep a lost map and a missing key apart in the output of a failed
    // comparison.
    if (m == nullptr) return "<no map>";
    DynValue k{};
    // The key holds a string value of its own, so it is freed right after the lookup, before any
    // return.
    DynValue_SetString(&k, key);
    const MapEntry* e = m->Find(&k);
    DynValue_Free(&k);
    if (e == nullptr) return "<missing>";
    // A value without text is taken as a number and cut to an integer, so a status of -1.0 reads
    // as "-1" and 200.0 as "200".
    const char* text = DynValue_GetText(&e->value);
    return text != nullptr ? std::string(text) : std::to_string(static_cast<int64_t>(DynValue_ToReal(&e->value)));
}

TEST_F(BackgroundFileTest, TheImageLoadedEventCarriesItsMap) {
    const std::vector<uint8_t> png = SmallPng(3, 2, {0, 255, 0, 255}, {0, 255, 0, 255});
    const int32_t index = Background_Add("https://example.test/y.png", false, false, true);
    const BackgroundRequest request{index, 0};
    // Starting at -1 shows whether the call wrote a map handle at all.
    int32_t map = -1;
    EXPECT_EQ(Background_OnImageLoaded("https://example.test/y.png", request, 200, png.data(), png.size(), &map),
              60);
    ASSERT_GE(map, 0);
    EXPECT_EQ(MapValue(map, "filename"), "https://example.test/y.png");
    EXPECT_EQ(MapValue(map, "id"), std::to_string(index));
    EXPECT_EQ(MapValue(map, "http_status"), "200");
    EXPECT_EQ(MapValue(map, "status"), "0");
    EXPECT_EQ(Background_Get(index)->GetWidth(), 3);
    // The map belongs to the caller once the call returns, so each of the two is destroyed here.
    DSMap_Destroy(map);
    int32_t failed = -1;
    // A failed download gives the same return value, 60, as a good one. Only the map tells them
    // apart: status is -1 and http_status 404.
    EXPECT_EQ(Background_OnImageLoaded("https://example.test/y.png", request, 404, nullptr, 0, &failed), 60);
    EXPECT_EQ(MapValue(failed, "status"), "-1");
    EXPECT_EQ(MapValue(failed, "http_status"), "404");
    DSMap_Destroy(failed);
}

}  // namespace KW_LOCAL
}  // namespace
