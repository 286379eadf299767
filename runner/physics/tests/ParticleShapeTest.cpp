// The shape textures' blocks: "RAW " 64 x 64, every pixel white, and in the alpha channel a
// figure that shows its name (a few telling points of each).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "physics/ParticleTextures.h"
#include "physics/ParticleType.h"

namespace {
namespace KW_LOCAL {

// Draws each built-in shape texture into a memory block and checks its bytes, with no graphics
// device involved. Draw fills a fresh Block for a slot, and Alpha reads one pixel back from it.
// The first test covers what every slot shares, the header and the white colour, and the second
// probes single points of the shapes' alpha. No state is shared, so the tests can run in either
// order.
struct Block {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kParticleRawBlockSize);
    // Skips the 16 header bytes, then takes the fourth byte of a 4-byte pixel: (1, 1) is pixel 65,
    // so byte 16 + 260 + 3 = 279. The coordinates are not checked and must stay within 0 to 63.
    uint8_t Alpha(int x, int y) const { return bytes[16 + (static_cast<size_t>(y) * 64 + x) * 4 + 3]; }
};

Block Draw(int32_t slot) {
    Block b;
    Particle_DrawShapeBlock(slot, b.bytes.data());
    return b;
}

TEST(ParticleShapes, EveryBlockIsAWhite64By64RawImage) {
    for (int32_t slot = 0; slot < kParticleTextureCount; ++slot) {
        const Block b = Draw(slot);
        // Compared by length because the header holds zero bytes, at which a string comparison
        // would stop.
        EXPECT_EQ(std::memcmp(b.bytes.data(), "RAW \x40\0\0\0\x40\0\0\0\0\0\0\0", 16), 0) << slot;
        for (size_t i = 16; i < b.bytes.size(); i += 4) {
            // The AND of the three colour bytes is 0xFF only when each of them is 0xFF.
            ASSERT_EQ(b.bytes[i] & b.bytes[i + 1] & b.bytes[i + 2], 0xFF) << "slot " << slot << " byte " << i;
        }
    }
    const Block white = Draw(kParticleWhiteSlot);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(white.Alpha(x, y), 0xFF) << x << "," << y;
}

TEST(ParticleShapes, EachFigureShowsItsName) {
    struct Point {
        int x, y;
    };
    struct Case {
        int32_t shape;
        std::vector<Point> solid;  // alpha 128 or more
        std::vector<Point> clear;  // alpha 0
    };
    // Points are chosen to tell similar figures apart: the star is solid at the top (32, 5) but
    // clear at the bottom (32, 58), and the circle and the ring are both clear in the centre. An
    // alpha from 1 to 127 fails either list, so soft edges are no use as points.
    const Case cases[] = {
        {PT_SHAPE_PIXEL, {{31, 31}, {32, 32}}, {{28, 31}, {31, 35}, {0, 0}}},
        {PT_SHAPE_DISK, {{32, 32}, {5, 32}, {32, 58}}, {{0, 0}, {63, 63}, {10, 10}}},
        {PT_SHAPE_SQUARE, {{32, 32}, {6, 6}, {57, 57}}, {{2, 2}, {32, 1}, {62, 32}}},
        {PT_SHAPE_LINE, {{32, 31}, {10, 32}}, {{32, 27}, {32, 36}, {32, 0}}},
        {PT_SHAPE_STAR, {{32, 32}, {32, 5}}, {{10, 5}, {54, 5}, {32, 58}}},
        {PT_SHAPE_CIRCLE, {{32, 5}, {59, 32}}, {{32, 32}, {32, 15}, {0, 0}}},
        {PT_SHAPE_RING, {{32, 11}, {53, 32}}, {{32, 32}, {0, 0}}},
        {PT_SHAPE_SPHERE, {{32, 32}, {20, 32}}, {{0, 0}, {63, 32}}},
        {PT_SHAPE_FLARE, {{32, 32}}, {{0, 0}, {63, 63}}},
        {PT_SHAPE_SPARK, {{32, 32}, {32, 20}, {20, 32}}, {{20, 20}, {0, 0}}},
        {PT_SHAPE_EXPLOSION, {{32, 32}}, {{0, 0}, {63, 63}}},
        {PT_SHAPE_CLOUD, {{32, 32}, {22, 34}}, {{0, 0}, {63, 63}}},
        {PT_SHAPE_SMOKE, {{32, 32}}, {{0, 0}, {63, 0}}},
        {PT_SHAPE_SNOW, {{32, 32}, {59, 32}}, {{32, 59}, {0, 0}, {45, 26}}},
    };
    for (const Case& c : cases) {
        // The shape constant serves directly as the texture slot.
        const Block b = Draw(c.shape);
        for (const Point& p : c.solid) EXPECT_GE(b.Alpha(p.x, p.y), 128) << "shape " << c.shape << " at " << p.x << "," << p.y;
        for (const Point& p : c.clear) EXPECT_EQ(b.Alpha(p.x, p.y), 0) << "shape " << c.shape << " at " << p.x << "," << p.y;
    }
}

}  // namespace KW_LOCAL
}  // namespace
