#include <gtest/gtest.h>

#include "BitmapTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t MAGENTA = 0xffff00ff;
constexpr uint32_t RED = 0xffff0000;
constexpr uint32_t GREEN = 0xff00ff00;

TEST(Bitmap32Edges, RemoveBackgroundClearsTheBottomLeftColour) {
    // 3 x 2: red, magenta, green / magenta, magenta, magenta (key: bottom left).
    CBitmap32 bitmap = MakeBitmap32(3, 2, {RED, MAGENTA, GREEN, MAGENTA, MAGENTA, MAGENTA});
    bitmap.RemoveBackground();
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{
                                      RED, 0x00ff0000,  // coloured from its left neighbour
                                      GREEN,
                                      0x00ff0000,  // from above
                                      0x00ff00ff,  // no opaque neighbour: keeps its colour
                                      0x0000ff00,  // from above
                                  }));
}

TEST(Bitmap32Edges, RemoveBackgroundComparesColourOnly) {
    // The key pixel's alpha plays no part; a pixel of the key colour with other alpha clears too.
    CBitmap32 bitmap = MakeBitmap32(2, 1, {0x10123456, 0x80123456});
    bitmap.RemoveBackground();
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{0x00123456, 0x00123456}));
}

TEST(Bitmap32Edges, FillClearColoursPrefersLeftRightAboveBelow) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;  // 3 x 3, centre transparent
        uint32_t centre;
    };
    const uint32_t T = 0x00000000;
    const Case cases[] = {
        {"left first", {T, 0xff000001, T, 0xff000002, T, 0xff000003, T, 0xff000004, T}, 0x00000002},
        {"then right", {T, 0xff000001, T, T, T, 0xff000003, T, 0xff000004, T}, 0x00000003},
        {"then above", {T, 0xff000001, T, T, T, T, T, 0xff000004, T}, 0x00000001},
        {"then below", {T, T, T, T, T, T, T, 0xff000004, T}, 0x00000004},
        {"diagonals do not count", {0xff000009, T, 0xff000009, T, 0x00000007, T, 0xff000009, T, 0xff000009}, 0x00000007},
        {"alpha 1 counts", {T, T, T, T, T, 0x01abcdef, T, T, T}, 0x00abcdef},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CBitmap32 bitmap = MakeBitmap32(3, 3, c.words);
        bitmap.FillClearColours();
        EXPECT_EQ(PixelWords(bitmap)[4], c.centre);
    }
}

TEST(Bitmap32Edges, FilledPixelsDoNotColourTheirNeighbours) {
    CBitmap32 bitmap = MakeBitmap32(3, 1, {RED, 0, 0});
    bitmap.FillClearColours();
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{RED, 0x00ff0000, 0}));
}

TEST(Bitmap32Edges, SmoothEdgesTakes32AlphaPerTransparentNeighbour) {
    const uint32_t O = 0xff102030;
    // 4 x 3 with transparent pixels at (1, 1) and (2, 1).
    CBitmap32 bitmap = MakeBitmap32(4, 3, {O, O, O, O, O, 0, 0, O, O, O, O, O});
    bitmap.SmoothEdges();
    const uint32_t one = 0xdf102030;  // next to one transparent pixel
    const uint32_t two = 0xbf102030;  // next to both
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{one, two, two, one, one, 0, 0, one, one, two, two, one}));
}

TEST(Bitmap32Edges, SmoothingCanMakeAPixelTransparentForTheRestOfThePass) {
    // (1, 0) has alpha 32: the transparent (0, 0) brings it to 0, and then it takes 32 from (2, 0).
    CBitmap32 bitmap = MakeBitmap32(3, 1, {0x00000000, 0x20aabbcc, 0x50aabbcc});
    bitmap.SmoothEdges();
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{0x00000000, 0x00aabbcc, 0x30aabbcc}));
}

TEST(Bitmap32Edges, AlphaBelow32IsLeftAlone) {
    CBitmap32 bitmap = MakeBitmap32(2, 1, {0x00000000, 0x1f000000});
    bitmap.SmoothEdges();
    EXPECT_EQ(PixelWords(bitmap), (std::vector<uint32_t>{0x00000000, 0x1f000000}));
}

}  // namespace KW_LOCAL
}  // namespace
