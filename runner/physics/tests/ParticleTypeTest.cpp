// Particle types and the making of one particle: ids, defaults and setters, the random values
// of the three distributions, the order of a particle's random draws, lives and colours.
#include <cmath>

#include "ParticleTestSupport.h"

namespace {
namespace KW_LOCAL {

using ParticleTypes = ParticleTest;

// Checks the particle type table, the setters, the random value helper and the making of single
// particles. Types are set up through their setters, Particle_Create turns one into a Particle,
// and the fields are compared with values worked out in the test. Several tests rely on the seeded
// generator: seeding again with kSeed replays the same numbers, which shows both how many values
// were drawn and in which order.
TEST_F(ParticleTypes, IdsTakeTheLowestFreeSlotAndTheTableGrowsByOne) {
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 2);
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 3);
    // Ids 0 to 3 are in use here, so these lie below the table, just past its end and far beyond
    // it.
    for (int32_t id : {-1, 4, 1000}) {
        ParticleType_Destroy(id);  // names nothing: nothing happens
        EXPECT_FALSE(ParticleType_Exists(id)) << id;
    }
    ParticleType_FreeAll();
    EXPECT_FALSE(ParticleType_Exists(0));
    EXPECT_EQ(ParticleType_Create(), 0);
}

TEST_F(ParticleTypes, DefaultsAndSettersStoreWhatTheyAreGiven) {
    const int32_t id = ParticleType_Create();
    // A reference to the live record, so each setter's effect can be read through t without
    // fetching the type again.
    const ParticleType& t = *ParticleType_Get(id);
    EXPECT_EQ(t.sprite, -1);
    EXPECT_EQ(t.animate, 1);
    EXPECT_EQ(t.shape, PT_SHAPE_PIXEL);
    EXPECT_EQ(t.lifeMin, 100);
    EXPECT_EQ(t.lifeMax, 100);
    EXPECT_EQ(t.gravityDirection, 270.0f);
    EXPECT_EQ(t.colour[0], 0xFFFFFFu);
    EXPECT_EQ(t.alphaMiddle, 1.0f);

    // With only two alphas given, the middle becomes their mean: (0 + 1) / 2 = 0.5.
    ParticleType_SetAlpha2(id, 0.0f, 1.0f);
    EXPECT_EQ(t.alphaStart, 0.0f);
    EXPECT_EQ(t.alphaMiddle, 0.5f);
    EXPECT_EQ(t.alphaEnd, 1.0f);

    ParticleType_SetSprite(id, 3, false, true, true);
    EXPECT_EQ(t.sprite, 3);
    // Choosing a shape drops the sprite set just before, so a type shows one or the other.
    ParticleType_SetShape(id, PT_SHAPE_STAR);
    EXPECT_EQ(t.sprite, -1);
    EXPECT_EQ(t.shape, PT_SHAPE_STAR);

    // A minimum above its maximum stays as given; a colour mode keeps the parameters it does
    // not name.
    ParticleType_SetSpeed(id, 5, 2, -1, 0.5f);
    EXPECT_EQ(t.speedMin, 5.0f);
    EXPECT_EQ(t.speedMax, 2.0f);
    ParticleType_SetColour3(id, 1, 2, 3);
    ParticleType_SetColour1(id, 9);
    EXPECT_EQ(t.colourMode, 0);
    EXPECT_EQ(t.colour[0], 9u);
    EXPECT_EQ(t.colour[1], 2u);
    EXPECT_EQ(t.colour[2], 3u);

    // Clearing sets the first three colours white and leaves the last three.
    ParticleType_SetColourRGB(id, 1, 2, 3, 4, 5, 6);
    ParticleType_Clear(id);
    EXPECT_EQ(t.colourMode, 0);
    EXPECT_EQ(t.colour[2], 0xFFFFFFu);
    EXPECT_EQ(t.colour[3], 4u);
    EXPECT_EQ(t.speedMin, 0.0f);

    // A setter given an unknown id is ignored and does not create the type.
    ParticleType_SetAlpha1(id + 1, 0.25f);  // no such type
    EXPECT_FALSE(ParticleType_Exists(id + 1));
}

TEST_F(ParticleTypes, AnEmptyOrReversedRangeAnswersTheMinimumWithoutDrawing) {
    struct Case {
        float minimum, maximum;
        int32_t kind;
    };
    for (const Case& c : {Case{5, 5, 0}, Case{5, 5, 1}, Case{5, 5, 2}, Case{5, 5, 9}, Case{5, 2, 1}, Case{5, 2, 0}}) {
        Random_Seed(kSeed);
        EXPECT_EQ(Particle_RandomValue(c.minimum, c.maximum, c.kind), c.minimum) << c.maximum << " kind " << c.kind;
        // If the call had drawn a number, this would be the second of the seeded sequence and
        // differ from the first one, which the reseeding below brings back.
        const uint32_t next = Random_Next();
        Random_Seed(kSeed);
        EXPECT_EQ(next, Random_Next()) << "drew from the generator: " << c.maximum << " kind " << c.kind;
    }
}

TEST_F(ParticleTypes, TheDistributionsClusterInTheMiddleOrAtTheEnds) {
    struct Case {
        int32_t kind;
        int lowMiddle, highMiddle;  // share of values in the middle fifth, per thousand
    };
    // An even spread puts about 200 of 1000 values in the middle fifth, hence 170 to 230 for the
    // linear kind. With 1000 draws, the plain count is already the share per thousand.
    for (const Case& c : {Case{PS_DISTR_LINEAR, 170, 230}, Case{PS_DISTR_GAUSSIAN, 300, 1000},
                          Case{PS_DISTR_INVGAUSSIAN, 0, 40}}) {
        int middle = 0;
        for (int i = 0; i < 1000; ++i) {
            const float v = Particle_RandomValue(10.0f, 20.0f, c.kind);
            ASSERT_GE(v, 10.0f);
            ASSERT_LE(v, 20.0f);
            // The middle fifth of 10 to 20 is 14 to 16.
            if (v >= 14.0f && v < 16.0f) ++middle;
        }
        EXPECT_GE(middle, c.lowMiddle) << "kind " << c.kind;
        EXPECT_LE(middle, c.highMiddle) << "kind " << c.kind;
    }
}

TEST_F(ParticleTypes, CreationDrawsItsRandomValuesInItsFixedOrder) {
    const int32_t id = ParticleType_Create();
    // Speed, direction, orientation, life and size get real ranges because an empty range draws
    // nothing, and its place in the order would go untested.
    ParticleType_SetSpeed(id, 1, 3, 0, 0);
    ParticleType_SetDirection(id, 10, 20, 0, 0);
    ParticleType_SetOrientation(id, 0, 90, 0, 0, false);
    ParticleType_SetLife(id, 10, 40);
    ParticleType_SetColourMix(id, 0x000000, 0x0000FF);
    ParticleType_SetAlpha3(id, 0.75f, 0.5f, 0.25f);
    ParticleType_SetSize(id, 0.5f, 1.5f, 0, 0);
    ParticleType_SetSprite(id, -1, true, false, true);

    Random_Seed(kSeed);
    Particle p{};
    Particle_Create(7.5f, -2.0f, id, &p);

    // Seeding again replays the numbers that Particle_Create used. Each line below takes the next
    // one, so the order of these lines is the order being tested: swapping two of them, or adding
    // a draw, shifts every value after it.
    Random_Seed(kSeed);
    const auto next = [] { return Random_Real(1.0); };
    const float speed = static_cast<float>(next() * 2 + 1);
    const float direction = static_cast<float>(next() * 10 + 10);
    const float orientation = static_cast<float>(next() * 90);
    // The life is made as a float and then cut down to a whole number: a draw of 0.5 gives 0.5 *
    // 30 + 10 = 25.
    const auto life = static_cast<int32_t>(static_cast<float>(next() * 30 + 10));
    // One draw mixes the whole colour, not one for each channel.
    const double mix = next();
    const float size = static_cast<float>(next() * 1 + 0.5);
    const auto frame = static_cast<int32_t>(Random_Int(10000));
    const auto wiggle = static_cast<int32_t>(Random_Int(100000));

    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.type, id);
    EXPECT_EQ(p.x, 7.5f);
    EXPECT_EQ(p.previousY, -2.0f);
    EXPECT_EQ(p.speed, speed);
    EXPECT_EQ(p.direction, direction);
    EXPECT_EQ(p.orientation, orientation);
    EXPECT_EQ(p.life, life);
    EXPECT_EQ(p.age, 0);
    // Only the low byte differs between the two mix colours, so the colour is that byte alone,
    // rounded: a mix of 0.25 gives 63.75, so 64.
    EXPECT_EQ(p.colour, static_cast<uint32_t>(std::lround(255 * mix)));
    // The starting alpha is copied from the type and takes no draw, so it has no line in the
    // sequence above.
    EXPECT_EQ(p.alpha, 0.75f);
    EXPECT_EQ(p.size, size);
    EXPECT_EQ(p.frameOffset, frame);
    EXPECT_EQ(p.wiggleOffset, wiggle);
}

TEST_F(ParticleTypes, LivesStayBelowTheirMaximum) {
    // The range 10 to 12 gives 10 plus up to 2, cut to a whole number: 10 or 11, with 12 left out.
    // Equal bounds give exactly that life.
    const int32_t ranged = TypeWithLife(10, 12), fixed = TypeWithLife(10, 10);
    bool seen[2] = {false, false};
    for (int i = 0; i < 200; ++i) {
        Particle p{};
        Particle_Create(0, 0, ranged, &p);
        ASSERT_TRUE(p.life == 10 || p.life == 11) << p.life;
        // The assertion before this line keeps the index at 0 or 1.
        seen[p.life - 10] = true;
        Particle_Create(0, 0, fixed, &p);
        ASSERT_EQ(p.life, 10);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ParticleTypes, ColoursFollowTheModeAndTheAge) {
    const int32_t rgb = ParticleType_Create();
    ParticleType_SetColourRGB(rgb, 255, 255, 0, 0, 0, 0);
    Particle p{};
    Particle_Create(0, 0, rgb, &p);
    // Full red alone is 0x0000FF: red sits in the lowest byte.
    EXPECT_EQ(p.colour, 0x0000FFu);

    struct Case {
        int32_t mode;
        int32_t age, life;
        uint32_t colour;
    };
    const uint32_t c1 = 0x102030, c2 = 0x80A0C0, c3 = 0xFFFFFF;
    const int32_t id = ParticleType_Create();
    // Three colours reach the middle one at half the life (5 of 10) and the last at the end; two
    // colours reach the second at the end. An age past the life stays on the last colour, and a
    // life of 0 gives the first. In mode 0 the update leaves the particle's colour alone.
    for (const Case& c : {Case{2, 5, 10, c2}, Case{2, 0, 10, c1}, Case{2, 10, 10, c3}, Case{2, 20, 10, c3},
                          Case{1, 10, 10, c2}, Case{1, 30, 10, c2}, Case{1, 0, 0, c1}, Case{0, 4, 10, 0x123456}}) {
        if (c.mode == 2) ParticleType_SetColour3(id, c1, c2, c3);
        if (c.mode == 1) ParticleType_SetColour2(id, c1, c2);
        if (c.mode == 0) ParticleType_SetColour1(id, c1);
        Particle q{};
        Particle_Create(0, 0, id, &q);
        // A colour that is not the type's own shows that mode 0 keeps what the particle has; with
        // c1 left in place, a rewrite from the type would go unseen.
        q.colour = c.mode == 0 ? 0x123456 : q.colour;
        q.age = c.age;
        q.life = c.life;
        Particle_UpdateColour(&q);
        EXPECT_EQ(q.colour, c.colour) << "mode " << c.mode << " age " << c.age << " life " << c.life;
    }

    // Hue, saturation and value: a full value without saturation is white.
    const int32_t hsv = ParticleType_Create();
    // The hue is free to be anything from 0 to 255, but at saturation 0 it has no effect, so the
    // result is the same for every draw.
    ParticleType_SetColourHSV(hsv, 0, 255, 0, 0, 255, 255);
    Particle_Create(0, 0, hsv, &p);
    EXPECT_EQ(p.colour, 0xFFFFFFu);
}

}  // namespace KW_LOCAL
}  // namespace
