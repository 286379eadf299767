// Reading vector data: the two header forms, colour bytes, gradient colours, bitmap fills that
// point forward, and damaged data of every kind refused as a whole.
#include <gtest/gtest.h>

#include <zlib.h>

#include "sprites/tests/vector/VectorFile.h"
#include "sprites/vector/VectorData.h"

namespace {
namespace KW_LOCAL {
using namespace vector_test;

bool Read(const std::vector<uint8_t>& bytes, VectorData* out) { return VectorData_Read(bytes.data(), bytes.size(), out); }

// Baseline for the tests: one red square, shown by a single frame whose object names item 0 at
// depth 1. It is returned by value, so each test can change one field of its own copy.
VectorFile OneSquare() {
    VectorFile f;
    f.squares = {{0, 0, 10, 10, 255, 0, 0}};
    f.frames = {{{0, 1}}};
    return f;
}

TEST(VectorData, HeaderFormsGiveTablesAndVersion) {
    // A positive word is the table length (version 4: meshes without fringe words).
    Words positive;
    positive.U(100);
    // 25 words of 4 bytes make up exactly the 100 bytes announced by the word before; with any
    // other number the item count after the tables would be read from the wrong place.
    for (int i = 0; i < 25; ++i) positive.U(0xFFD8FFE0u);
    std::vector<uint8_t> square = OneSquare().Bytes();
    VectorFile four = OneSquare();
    four.version = 4;
    std::vector<uint8_t> rest = four.Bytes();
    std::vector<uint8_t> bytes = positive.Bytes();
    bytes.insert(bytes.end(), rest.begin() + 4, rest.end());  // the version-4 file after its header word
    VectorData d;
    ASSERT_TRUE(Read(bytes, &d));
    EXPECT_EQ(d.version, 4);
    EXPECT_EQ(d.jpegTablesLength, 100u);
    ASSERT_EQ(d.items.size(), 1u);
    EXPECT_EQ(d.items[0].subshapes[0].meshes[0].fillTriangles.size(), 6u);
    EXPECT_EQ(d.frameCount, 1);

    VectorData six;
    ASSERT_TRUE(Read(square, &six));
    EXPECT_EQ(six.version, 6);
    EXPECT_EQ(six.jpegTablesLength, 0u);
    // The bounds are written in twentieths of a pixel (20 × 20 = 400) and come back in pixels.
    EXPECT_FLOAT_EQ(six.right, 20.0f);
    EXPECT_EQ(six.items[0].subshapes[0].meshes[0].fillVertices.size(), 8u);
}

TEST(VectorData, ColourBytesBecomeADeviceColour) {
    // The word holds red in its lowest byte, the device colour holds blue there: red 10, green 20,
    // blue 30, alpha 40 become 28 0A 14 1E from the top byte down.
    EXPECT_EQ(VectorColour_FromWord(10u | (20u << 8) | (30u << 16) | (40u << 24)), 0x280A141Eu);
    VectorData d;
    ASSERT_TRUE(Read(OneSquare().Bytes(), &d));
    EXPECT_EQ(d.items[0].subshapes[0].fills[0].colour, 0xFFFF0000u);
}

TEST(VectorData, GradientColoursBetweenStops) {
    VectorGradient g;
    g.stops = {{0, 0xFF000000u}, {255, 0xFFFFFFFFu}};
    // The expected value is exact, rounding included: alpha comes out as 0xFE although both stops
    // have 0xFF.
    EXPECT_EQ(VectorGradient_ColourAt(g, 128), 0xFE7F7F7Fu);
    EXPECT_EQ(VectorGradient_ColourAt(g, 0), 0xFF000000u);
    EXPECT_EQ(VectorGradient_ColourAt(g, 255), 0xFFFFFFFFu);
    EXPECT_EQ(VectorGradient_ColourAt(g, -7), 0xFF000000u);
    // Before the first stop and after the last: their colours.
    VectorGradient inner;
    inner.stops = {{100, 0xFF0000FFu}, {200, 0xFFFF0000u}};
    EXPECT_EQ(VectorGradient_ColourAt(inner, 50), 0xFF0000FFu);
    EXPECT_EQ(VectorGradient_ColourAt(inner, 250), 0xFFFF0000u);
    int32_t w = 0, h = 0;
    EXPECT_EQ(VectorGradient_Texels(g, &w, &h).size(), 256u * 4);
    g.type = 1;
    const std::vector<uint8_t> radial = VectorGradient_Texels(g, &w, &h);
    EXPECT_EQ(w, 64);
    // Texel (31, 31) touches the middle of the 64 × 64 texture, and + 2 picks its red byte.
    EXPECT_EQ(radial[(31 * 64 + 31) * 4 + 2], 0);  // the centre has ratio 0: black
}

// A file of one bitmap item of a raw type followed by a shape filled from item id `fillId`.
std::vector<uint8_t> BitmapFile(uint32_t type, int32_t width, int32_t height, std::vector<uint8_t> data,
                                std::vector<uint8_t> alpha, std::vector<uint8_t> table, int32_t fillId = 7) {
    // The words must follow the reader's order: header, item count, bitmap item (id 7), shape item
    // (id 8), timeline. The bitmap comes first so that a fill naming id 7 points back to it.
    Words o;
    o.U(0x80000000u), o.U(6);
    o.U(2);
    o.U(2), o.U(7), o.U(type), o.I(width), o.I(height);
    // The three lengths count bytes without padding. The parts follow one another directly, and
    // only the whole block is filled up to a word boundary.
    o.U(static_cast<uint32_t>(data.size())), o.U(static_cast<uint32_t>(alpha.size())), o.U(static_cast<uint32_t>(table.size()));
    std::vector<uint8_t> block = data;
    block.insert(block.end(), alpha.begin(), alpha.end());
    block.insert(block.end(), table.begin(), table.end());
    while (block.size() % 4) block.push_back(0);
    // Packs the bytes lowest first. The top byte is widened to unsigned before the shift, since
    // 128 or more shifted by 24 does not fit a signed int.
    for (size_t i = 0; i < block.size(); i += 4) o.U(block[i] | (block[i + 1] << 8) | (block[i + 2] << 16) | (uint32_t(block[i + 3]) << 24));
    // A shape with one bitmap fill and no meshes.
    o.U(1), o.U(8);
    for (int i = 0; i < 4; ++i) o.F(0);
    // One subshape with one fill style, no line colours and no meshes.
    o.U(1), o.U(1), o.U(0), o.U(0);
    o.U(3), o.U(0), o.I(fillId);
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) o.F(f);
    o.U(0), o.U(0), o.U(0);
    o.U(0), o.U(0);  // an empty timeline
    for (int i = 0; i < 4; ++i) o.F(0);
    o.U(0), o.U(0), o.U(0);
    return o.Bytes();
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& raw) {
    // compress takes the buffer's capacity in size and replaces it with the length written, so the
    // buffer starts at the worst case and is cut down afterwards.
    uLongf size = compressBound(raw.size());
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, raw.data(), raw.size());
    out.resize(size);
    return out;
}

TEST(VectorData, BitmapItemsDecodeAndFillsFindEarlierItemsOnly) {
    VectorData d;
    // Palette: indices 0 and 1 of a 2 × 1 image (rows padded to 4 bytes).
    ASSERT_TRUE(Read(BitmapFile(5, 2, 1, {0, 1, 0, 0}, {}, {255, 0, 0, 255, 0, 0, 255, 128}), &d));
    ASSERT_EQ(d.images[0].pixels.size(), 8u);
    EXPECT_EQ(d.images[0].pixels[2], 255);  // red of pixel 0 (bytes blue, green, red, alpha)
    EXPECT_EQ(d.images[0].pixels[4], 255);  // blue of pixel 1
    EXPECT_EQ(d.images[0].pixels[7], 128);
    // The fill names id 7, but what is kept is the bitmap's position in the item list, 0.
    EXPECT_EQ(d.items[1].subshapes[0].fills[0].bitmapItem, 0);

    VectorData forward;
    ASSERT_TRUE(Read(BitmapFile(6, 1, 1, {1, 2, 3, 4}, {}, {}, 8), &forward));  // id 8 is the shape itself
    // A fill whose bitmap is not found among the earlier items does not fail the read; it is left
    // with no bitmap.
    EXPECT_EQ(forward.items[1].subshapes[0].fills[0].bitmapItem, -1);
}

TEST(VectorData, DamagedDataIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    VectorFile badTriangle = OneSquare();
    // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
    badTriangle.triangleIndex = 4;
    VectorFile badStyle = OneSquare();
    badStyle.fillStyle = 1;
    VectorFile tooManyVertices = OneSquare();
    tooManyVertices.vertexCount = 65537;
    VectorFile badItem = OneSquare();
    // Objects name items by position, not id: the only square has id 1 but position 0, so 1 names
    // nothing.
    badItem.frames = {{{1, 1}}};
    std::vector<uint8_t> cut = OneSquare().Bytes();
    cut.resize(cut.size() - 4);
    Words hugeCount;
    // 0x40000000 items of even one word each would take 2^32 bytes, a product that wraps to 0 in
    // 32 bits.
    hugeCount.U(0x80000000u), hugeCount.U(6), hugeCount.U(0x40000000u);
    Words hugeTables;
    hugeTables.U(0x7FFFFFF0u);
    // The bitmap cases each miss by a small amount. The colour index 2 meets a table of two 4-byte
    // entries; rows of 5 indices pad to 8 bytes, so two rows need 16 where 4 are given; 2 × 2 raw
    // pixels need 16 bytes where 8 are given; and 2 × 2 alpha needs 4 bytes where the stream
    // inflates to 3.
    const Case cases[] = {
        {"triangle index past the vertices", badTriangle.Bytes()},
        {"fill style past the styles", badStyle.Bytes()},
        {"more vertices than a mesh holds", tooManyVertices.Bytes()},
        {"object naming a missing item", badItem.Bytes()},
        {"data cut short", cut},
        {"item count beyond the data", hugeCount.Bytes()},
        {"table length beyond the data", hugeTables.Bytes()},
        {"colour index past the table", BitmapFile(5, 2, 1, {0, 2, 0, 0}, {}, {1, 2, 3, 4, 5, 6, 7, 8})},
        {"palette rows beyond the data", BitmapFile(5, 5, 2, {0, 0, 0, 0}, {}, {1, 2, 3, 4})},
        {"raw pixels fewer than the size", BitmapFile(6, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {})},
        {"alpha inflating short", BitmapFile(2, 2, 2, {0xFF, 0xD8, 0xFF, 0}, Deflated({1, 2, 3}), {})},
        {"alpha not a zlib stream", BitmapFile(2, 1, 1, {0xFF, 0xD8, 0xFF, 0}, {9, 9, 9, 9}, {})},
    };
    for (const Case& c : cases) {
        // A refused read may leave its output partly filled, so every case starts with a fresh
        // one.
        VectorData d;
        EXPECT_FALSE(Read(c.bytes, &d)) << c.what;
    }
    VectorData none;
    EXPECT_FALSE(VectorData_Read(nullptr, 0, &none));
}

}  // namespace KW_LOCAL
}  // namespace
