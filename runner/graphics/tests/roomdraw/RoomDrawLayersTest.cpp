// Instances, tiles and particle systems merged by depth, the pass chosen for a room, and
// the tile culling against the visible rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"

namespace {
namespace KW_LOCAL {

// Sequences of depths (decreasing); each draw is logged as "i<index>", "t<index>", "p<depth>",
// with the frame rule and the depth set just before it.
struct Layers {
    // Instances and tiles are addressed by index, particles by depth alone.
    std::vector<float> instances, tiles, particles;
    std::vector<std::string> log;
    // Gets an entry for every logged draw, so it lines up with the log by position.
    std::vector<float> depths;
    // Gets an entry for instances only, so its positions do not match the log's when tiles or
    // particles are drawn too.
    std::vector<bool> floorFrames;
};

// Connects the layer callbacks to the sequences. The result holds a pointer to l, which must
// outlive it; the lambdas capture nothing and reach the data through the context argument.
RoomDrawLayers Make(Layers& l) {
    RoomDrawLayers r;
    r.context = &l;
    r.instanceCount = static_cast<int32_t>(l.instances.size());
    r.instanceDepth = [](void* c, int32_t i) { return static_cast<Layers*>(c)->instances[static_cast<size_t>(i)]; };
    r.drawInstance = [](void* c, int32_t i, bool floorFrame) {
        auto* l = static_cast<Layers*>(c);
        l->log.push_back("i" + std::to_string(i));
        l->depths.push_back(g_DrawState.currentDepth);
        l->floorFrames.push_back(floorFrame);
    };
    r.tileCount = static_cast<int32_t>(l.tiles.size());
    r.tileDepth = [](void* c, int32_t i) { return static_cast<Layers*>(c)->tiles[static_cast<size_t>(i)]; };
    r.drawTile = [](void* c, int32_t i) {
        auto* l = static_cast<Layers*>(c);
        l->log.push_back("t" + std::to_string(i));
        l->depths.push_back(g_DrawState.currentDepth);
    };
    // Without particles the callbacks keep their initial values; front() on an empty vector would
    // be undefined.
    if (!l.particles.empty()) {
        r.particleDeepest = [](void* c) { return static_cast<Layers*>(c)->particles.front(); };
        r.particleNext = [](void* c, float d) {
            for (float p : static_cast<Layers*>(c)->particles) {
                // The comparison is strict so that a depth already drawn is not returned again:
                // with {100, 50}, asking below 100 gives 50 and asking below 50 falls through to
                // the end value.
                if (p < d) return p;
            }
            // Lies far below any depth used in these tests, so it stands for no further particles.
            return -1e9f;
        };
        r.drawParticles = [](void* c, float d) {
            auto* l = static_cast<Layers*>(c);
            // The cast drops the fraction, so whole-number depths keep the log entries
            // unambiguous.
            l->log.push_back("p" + std::to_string(static_cast<int>(d)));
            l->depths.push_back(g_DrawState.currentDepth);
        };
    }
    return r;
}

// Saves and restores the global drawing state, because the tests change its 3-D mode and depth and
// the passes write the depth as well.
class RoomDrawLayersTest : public ::testing::Test {
protected:
    void SetUp() override { m_Saved = g_DrawState; }
    void TearDown() override { g_DrawState = m_Saved; }
    DrawingState m_Saved;
};

TEST_F(RoomDrawLayersTest, MergesInDecreasingDepthWithTiesResolved) {
    struct Case {
        const char* name;
        std::vector<float> instances, tiles, particles;
        std::vector<std::string> expect;
    };
    // In the interleaved case the depths 20, 10, 5, 0, -5 alternate between tiles and instances,
    // which gives t0, i0, t1, i1, t2.
    const Case cases[] = {
        // At one depth: the instance, then the particles, then the tile.
        {"equal depths", {5}, {5}, {5}, {"i0", "p5", "t0"}},
        {"interleaved", {10, 0}, {20, 5, -5}, {}, {"t0", "i0", "t1", "i1", "t2"}},
        {"particles only", {}, {}, {100, 50}, {"p100", "p50"}},
        {"instances and particles", {10, 0}, {}, {5}, {"i0", "p5", "i1"}},
        {"instances only", {3, 2, 1}, {}, {}, {"i0", "i1", "i2"}},
        {"nothing", {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        Layers l{c.instances, c.tiles, c.particles, {}, {}, {}};
        DrawRoom_Layers(Make(l));
        EXPECT_EQ(l.log, c.expect) << c.name;
    }
}

TEST_F(RoomDrawLayersTest, TheFrameRuleAndDepthsFollowThePass) {
    // The instance pass truncates frames and sets depths in 3-D mode only.
    g_DrawState.mode3D = false;
    // A marker value: if the pass leaves the depth alone outside 3-D mode, both draws still see 7.
    g_DrawState.currentDepth = 7.0f;
    Layers plain{{20000, 10}, {}, {}, {}, {}, {}};
    DrawRoom_Layers(Make(plain));
    EXPECT_EQ(plain.floorFrames, (std::vector<bool>{false, false}));
    EXPECT_EQ(plain.depths, (std::vector<float>{7.0f, 7.0f}));

    g_DrawState.mode3D = true;
    Layers in3D{{20000, 10}, {}, {}, {}, {}, {}};
    DrawRoom_Layers(Make(in3D));
    // The depth of 20000 is capped at 11000, while 10 passes unchanged.
    EXPECT_EQ(in3D.depths, (std::vector<float>{11000.0f, 10.0f}));

    // The interleaved pass rounds frames down and caps depths at 11000.
    Layers tiled{{12000}, {30000}, {}, {}, {}, {}};
    DrawRoom_Layers(Make(tiled));
    // The order comes from the uncapped depths, 30000 before 12000, although both draws then see
    // 11000.
    EXPECT_EQ(tiled.log, (std::vector<std::string>{"t0", "i0"}));
    EXPECT_EQ(tiled.depths, (std::vector<float>{11000.0f, 11000.0f}));
    // One entry for two draws, since only the instance records a frame rule.
    EXPECT_EQ(tiled.floorFrames, (std::vector<bool>{true}));
}

TEST(RoomDrawTiles, OverlapTheRectangleWhenTouching) {
    const RoomDrawRect rect{100, 100, 200, 200};
    struct Case {
        const char* name;
        float x, y;
        int32_t w, h;
        float xs, ys;
        bool expect;
    };
    // A tile spans from its position to position + size * scale, and shared edges count. At x 84
    // it reaches 84 + 16 = 100 and touches the left edge. Mirrored at 110 it covers 94 to 110 and
    // overlaps; at 99 it covers 83 to 99 and misses. Scaled by 3 from 60 it reaches 108.
    const Case cases[] = {
        {"inside", 120, 120, 16, 16, 1, 1, true},
        {"entirely left", 50, 120, 16, 16, 1, 1, false},
        {"touching the left edge", 84, 120, 16, 16, 1, 1, true},
        {"touching the bottom edge", 120, 200, 16, 16, 1, 1, true},
        {"below", 120, 201, 16, 16, 1, 1, false},
        {"mirrored into the rectangle", 110, 120, 16, 16, -1, 1, true},
        {"mirrored away from it", 99, 120, 16, 16, -1, 1, false},
        {"scaled into it", 60, 120, 16, 16, 3, 1, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoomDraw_TileOverlaps(c.x, c.y, c.w, c.h, c.xs, c.ys, rect), c.expect) << c.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
