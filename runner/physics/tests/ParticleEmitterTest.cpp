// Particle emitters: their ids, clearing and destroying them, bursts into each region shape,
// the distributions of the places, streams in the system's step, and the messages for a missing
// system or type.
#include <cmath>
#include <functional>

#include "ParticleTestSupport.h"
#include "physics/ParticleEmitter.h"

namespace {
namespace KW_LOCAL {

using ParticleEmitters = ParticleTest;

// Ids are slot numbers, and a freed slot is filled again before the table grows. With 0, 1 and 2
// in use, destroying 1 leaves the other two ids valid; the next two emitters get 1 and 3, and the
// table then has 4 slots. Destroying all emitters or clearing the system makes the ids start from
// 0 again.
TEST_F(ParticleEmitters, IdsTakeTheLowestFreeSlotAndEndWithTheirSystem) {
    const int32_t s = ParticleSystem_Create();
    EXPECT_EQ(ParticleEmitter_Create(s), 0);
    EXPECT_EQ(ParticleEmitter_Create(s), 1);
    EXPECT_EQ(ParticleEmitter_Create(s), 2);
    ParticleEmitter_Destroy(s, 1);
    EXPECT_FALSE(ParticleEmitter_Exists(s, 1));
    EXPECT_TRUE(ParticleEmitter_Exists(s, 2));
    // A stream set on the free slot does not reach the emitter created there next.
    ParticleEmitter_Stream(s, 1, ParticleType_Create(), 5);
    EXPECT_EQ(ParticleEmitter_Create(s), 1);
    EXPECT_EQ(ParticleSystem_Get(s)->emitters[1]->streamNumber, 0);
    EXPECT_EQ(ParticleEmitter_Create(s), 3);
    EXPECT_EQ(ParticleSystem_Get(s)->emitterSlotCount, 4);

    ParticleEmitter_DestroyAll(s);
    EXPECT_FALSE(ParticleEmitter_Exists(s, 0));
    EXPECT_EQ(ParticleEmitter_Create(s), 0);
    ParticleEmitter_Create(s);
    ParticleSystem_Clear(s);
    EXPECT_FALSE(ParticleEmitter_Exists(s, 0));
    EXPECT_FALSE(ParticleEmitter_Exists(s, 1));
    EXPECT_EQ(ParticleEmitter_Create(s), 0);

    ParticleSystem_Destroy(s);
    // A system that is gone yields -1 for a new emitter, and asking about its old ones is answered
    // with false.
    EXPECT_EQ(ParticleEmitter_Create(s), -1);
    EXPECT_FALSE(ParticleEmitter_Exists(s, 0));
    EXPECT_FALSE(ParticleEmitter_Exists(-1, 0));
}

TEST_F(ParticleEmitters, ClearingForgetsTheRegionAndTheStream) {
    const int32_t s = ParticleSystem_Create(), e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 1, 2, 3, 4, PS_SHAPE_LINE, PS_DISTR_GAUSSIAN);
    // The type id 7 names no type and the number is negative, but both are stored as given. The
    // type isn't looked up when the stream is set.
    ParticleEmitter_Stream(s, e, 7, -3);
    // The reference is held across the clearing below, which therefore has to reset the fields of
    // the same object and not put a new one in the slot.
    const ParticleEmitter& r = *ParticleSystem_Get(s)->emitters[e];
    EXPECT_EQ(r.xMin, 1.0f);
    EXPECT_EQ(r.yMax, 4.0f);
    EXPECT_EQ(r.shape, PS_SHAPE_LINE);
    EXPECT_EQ(r.distribution, PS_DISTR_GAUSSIAN);
    EXPECT_EQ(r.particleType, 7);
    EXPECT_EQ(r.streamNumber, -3);
    ParticleEmitter_Clear(s, e);
    EXPECT_TRUE(ParticleEmitter_Exists(s, e));
    EXPECT_EQ(r.xMin, 0.0f);
    EXPECT_EQ(r.xMax, 0.0f);
    EXPECT_EQ(r.yMin, 0.0f);
    EXPECT_EQ(r.yMax, 0.0f);
    EXPECT_EQ(r.shape, 0);
    EXPECT_EQ(r.distribution, 0);
    EXPECT_EQ(r.particleType, 0);
    EXPECT_EQ(r.streamNumber, 0);
}

TEST_F(ParticleEmitters, BurstsStayInsideTheirShape) {
    struct Case {
        const char* shape;
        int32_t value;
        float xMin, xMax, yMin, yMax;
        std::function<bool(float x, float y)> inside;
    };
    // Allows for float rounding in places computed on a curved or slanted border.
    const float eps = 1e-3f;
    // Each test follows from its box. The 40 x 20 ellipse and diamond have their centre at (20,
    // 10) with half-axes 20 and 10, hence the divisors 400 and 100. The line runs from (0, 0) to
    // (100, 50), so y is x / 2. In the reversed box the minimum exceeds the maximum, and the
    // places must still fall between the two.
    const Case cases[] = {
        {"rectangle", PS_SHAPE_RECTANGLE, 10, 30, 50, 60,
         [=](float x, float y) { return x >= 10 && x <= 30 && y >= 50 && y <= 60; }},
        {"ellipse", PS_SHAPE_ELLIPSE, 0, 40, 0, 20,
         [=](float x, float y) { return (x - 20) * (x - 20) / 400 + (y - 10) * (y - 10) / 100 <= 1 + eps; }},
        {"diamond", PS_SHAPE_DIAMOND, 0, 40, 0, 20,
         [=](float x, float y) { return std::fabs(x - 20) / 20 + std::fabs(y - 10) / 10 <= 1 + eps; }},
        {"line", PS_SHAPE_LINE, 0, 100, 0, 50, [=](float x, float y) { return std::fabs(y - x / 2) <= eps; }},
        {"an unknown shape acts as a rectangle", 9, 0, 10, 0, 10,
         [=](float x, float y) { return x >= 0 && x <= 10 && y >= 0 && y <= 10; }},
        {"a reversed box mirrors it", PS_SHAPE_RECTANGLE, 30, 10, 60, 50,
         [=](float x, float y) { return x >= 10 && x <= 30 && y >= 50 && y <= 60; }},
    };
    for (const Case& c : cases) {
        // Every shape is tried with every distribution, since the distribution may only move
        // places about inside the shape.
        for (int32_t distribution : {PS_DISTR_LINEAR, PS_DISTR_GAUSSIAN, PS_DISTR_INVGAUSSIAN}) {
            SCOPED_TRACE(std::string(c.shape) + ", distribution " + std::to_string(distribution));
            Particle_Reset();
            const int32_t s = ParticleSystem_Create(), t = ParticleType_Create(), e = ParticleEmitter_Create(s);
            ParticleEmitter_SetRegion(s, e, c.xMin, c.xMax, c.yMin, c.yMax, c.value, distribution);
            ParticleSystem_EmitterBurst(s, e, t, 5);
            ASSERT_EQ(ParticleSystem_ParticleCount(s), 5);
            // The second burst adds to the first, 5 + 300 = 305, and gives enough places to catch
            // one outside the shape.
            ParticleSystem_EmitterBurst(s, e, t, 300);
            ASSERT_EQ(ParticleSystem_ParticleCount(s), 305);
            for (int64_t i = 0; i < 305; ++i) {
                const Particle& p = At(s, i);
                ASSERT_TRUE(c.inside(p.x, p.y)) << p.x << ", " << p.y;
                ASSERT_EQ(p.type, t);
            }
        }
    }
}

TEST_F(ParticleEmitters, GaussianClustersAtTheCentreAndInverseGaussianAlongTheBorder) {
    // Fractions over 4000 places in a 100 x 100 box: x in the middle third, x in the outer
    // sixths, and both coordinates in the outer sixths.
    struct Fractions {
        double middleX = 0, edgeX = 0, edgeBoth = 0;
    };
    // Starts from empty tables each time, so that the 40 bursts of 100 are the only 4000 particles
    // and the fractions belong to one distribution.
    const auto measure = [&](int32_t distribution) {
        Particle_Reset();
        const int32_t s = ParticleSystem_Create(), t = ParticleType_Create(), e = ParticleEmitter_Create(s);
        ParticleEmitter_SetRegion(s, e, 0, 100, 0, 100, PS_SHAPE_RECTANGLE, distribution);
        for (int i = 0; i < 40; ++i) ParticleSystem_EmitterBurst(s, e, t, 100);
        Fractions f;
        // The outer sixths are below 16.7 and from 83.3 up. Together they are as wide as the
        // middle third, so an even spread puts 1/3 of the places in each.
        const auto edge = [](float v) { return v < 100.0f / 6 || v >= 500.0f / 6; };
        for (int64_t i = 0; i < 4000; ++i) {
            const Particle& p = At(s, i);
            f.middleX += (p.x >= 100.0f / 3 && p.x < 200.0f / 3) / 4000.0;
            f.edgeX += edge(p.x) / 4000.0;
            f.edgeBoth += (edge(p.x) && edge(p.y)) / 4000.0;
        }
        return f;
    };
    const Fractions linear = measure(PS_DISTR_LINEAR);
    EXPECT_NEAR(linear.middleX, 1.0 / 3, 0.04);
    EXPECT_NEAR(linear.edgeX, 1.0 / 3, 0.04);
    const Fractions gaussian = measure(PS_DISTR_GAUSSIAN);
    // The middle third reaches one sixth of the box to either side of the centre. A share of 68 %
    // there means that this distance is one standard deviation.
    EXPECT_NEAR(gaussian.middleX, 0.68, 0.04);
    // One coordinate inverse gaussian (68 % in the outer sixths), the other even (33 %).
    const Fractions inverse = measure(PS_DISTR_INVGAUSSIAN);
    // Either coordinate may be the inverse gaussian one, with equal chance, so x averages (0.68 +
    // 0.33) / 2 = 0.51. Both lie at the edge in 0.68 * 0.33 = 0.23 of the places. With 4000
    // samples the tolerance of 0.04 is about five standard deviations.
    EXPECT_NEAR(inverse.edgeX, (0.68 + 1.0 / 3) / 2, 0.04);
    EXPECT_NEAR(inverse.edgeBoth, 0.68 / 3, 0.04);
}

TEST_F(ParticleEmitters, ANegativeStreamMakesOneParticleWithAChanceOfOneIn) {
    // The life is far longer than the 4000 steps, so no particle dies and the growth of the count
    // is the number made.
    const int32_t s = ParticleSystem_Create(), t = TypeWithLife(100000, 100000), e = ParticleEmitter_Create(s);
    ParticleEmitter_SetRegion(s, e, 0, 10, 0, 10, PS_SHAPE_RECTANGLE, PS_DISTR_LINEAR);
    ParticleEmitter_Stream(s, e, t, -4);
    int32_t before = 0;
    for (int step = 0; step < 4000; ++step) {
        ParticleSystem_UpdateAll();
        const int32_t now = ParticleSystem_ParticleCount(s);
        ASSERT_LE(now - before, 1) << "step " << step;
        before = now;
    }
    // One step in four makes a particle: 4000 / 4 = 1000. The standard deviation is about 27, so
    // 100 leaves ample room for chance.
    EXPECT_NEAR(before, 1000, 100);

    // A positive stream makes its number every step, after the particles already there moved.
    ParticleSystem_ClearParticles(s);
    ParticleEmitter_Stream(s, e, t, 3);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 3);
    // Age 0 shows that the new particles were not aged in the step that made them.
    EXPECT_EQ(At(s, 0).age, 0);
    ParticleEmitter_Destroy(s, e);
    ParticleSystem_Update(s);
    // The particles outlive their emitter; only the supply ends.
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 3);
}

TEST_F(ParticleEmitters, MissingSystemsAndTypesAreLogged) {
    const int32_t s = ParticleSystem_Create(), e = ParticleEmitter_Create(s);
    ParticleSystem_EmitterBurst(s, e, 4, 3);
    // Type 4 was never created. The message comes once for each of the three particles asked for,
    // with nothing between the copies.
    EXPECT_EQ(Log(), "part_particles_create :: particle type does not exist!"
                     "part_particles_create :: particle type does not exist!"
                     "part_particles_create :: particle type does not exist!");
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 0);
    ClearLog();
    ParticleEmitter_Stream(s + 1, 0, 0, 1);
    EXPECT_EQ(Log(), "part_emitter_stream :: particle system does not exist!");
    ClearLog();
    // Bursts of a missing system or emitter, or of 0, say nothing.
    ParticleSystem_EmitterBurst(s + 1, 0, 4, 3);
    ParticleSystem_EmitterBurst(s, e + 1, 4, 3);
    ParticleSystem_EmitterBurst(s, e, 4, 0);
    EXPECT_EQ(Log(), "");
}

TEST_F(ParticleEmitters, HugeBurstsStopAtTheLimit) {
    const int32_t t = TypeWithLife(100, 100);
    struct Case {
        int64_t number;
        int64_t most;
    };
    // The first two numbers fill the system up to its limit. A negative number makes at most one
    // particle, by chance, so the ten already there can become 11. The smallest integers are
    // included because negating them overflows.
    for (const Case& c : {Case{2147483647, kParticleSystemLimit}, Case{INT64_MAX, kParticleSystemLimit},
                          Case{INT64_MIN, 11}, Case{INT32_MIN, 11}}) {
        SCOPED_TRACE(c.number);
        ClearLog();
        const int32_t s = ParticleSystem_Create(), e = ParticleEmitter_Create(s);
        // With ten particles present, adding 2147483647 to the count would overflow 32 bits, so
        // the number must be limited before it is added.
        ParticleSystem_CreateParticles(s, 0, 0, t, 10);
        ParticleSystem_EmitterBurst(s, e, t, c.number);
        EXPECT_LE(ParticleSystem_ParticleCount(s), c.most);
        if (c.most == kParticleSystemLimit) {
            EXPECT_EQ(ParticleSystem_ParticleCount(s), kParticleSystemLimit);
            EXPECT_NE(Log().find("is full"), std::string::npos);
        }
        ParticleSystem_Destroy(s);
    }
}

}  // namespace KW_LOCAL
}  // namespace
