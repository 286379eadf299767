// Effects: the size factor from the room speed and the measured frame rate, what each kind
// makes at each size, the two systems and the 35 types they run on, and clearing them.
#include <cmath>
#include <set>

#include "ParticleTestSupport.h"
#include "game/GameStart.h"
#include "game/MainLoop.h"
#include "game/Room.h"
#include "game/SubsystemHooks.h"
#include "physics/ParticleEffect.h"
#include "physics/ParticleHooks.h"

namespace {
namespace KW_LOCAL {

// Makes effects under a chosen room speed and measured frame rate, then reads back the particles
// they left in the below or above system. Each test starts with a 200 x 100 room at speed 30 and
// 30 frames counted, where the size factor is 1; a test that needs other figures calls UseRoom
// again. The room list and the frame count are global state, so the set-up saves the count and the
// tear-down removes the room and puts the count back.
class ParticleEffects : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        m_Fps = g_FrameTiming.fps;
        UseRoom(30, 30, 200, 100);
    }
    void TearDown() override {
        Run_ReplaceRooms(nullptr, 0, -1);
        g_FrameTiming.fps = m_Fps;
        ParticleTest::TearDown();
    }
    // The current room with its speed and size, and the frames counted over the last second.
    static void UseRoom(int32_t speed, int32_t fps, int32_t width, int32_t height) {
        auto* room = new CGameRoom;
        room->m_Speed = speed;
        room->m_Width = width;
        room->m_Height = height;
        CGameRoom* rooms[] = {room};
        Run_ReplaceRooms(rooms, 1, 0);
        g_FrameTiming.fps = fps;
    }
    static int32_t Count(bool below) {
        return ParticleSystem_ParticleCount(below ? Effect_BelowSystem() : Effect_AboveSystem());
    }

private:
    int32_t m_Fps = 0;
};

TEST_F(ParticleEffects, TheFactorFollowsTheRoomSpeedAndTheMeasuredRate) {
    struct Case {
        int32_t speed, fps;
        float f;
    };
    // The factor is 30 divided by a rate, and the table shows which one. At 60 with 40 measured it
    // is 30 / 40 = 0.75, and at 120 with 100 measured it is 30 / 100 = 0.3. At 45 and 119 the
    // lower measured rate is ignored and the room speed divides. A speed of 0 gives 1 and no
    // division by zero.
    for (const Case& c : {Case{30, 30, 1}, Case{60, 60, 0.5f}, Case{60, 40, 0.75f}, Case{30, 100, 1},
                          Case{60, 30, 1}, Case{45, 40, 30.0f / 45}, Case{119, 100, 30.0f / 119},
                          Case{120, 100, 0.3f}, Case{0, 0, 1}}) {
        EXPECT_EQ(Effect_SizeFactorOf(c.speed, c.fps), c.f) << c.speed << " " << c.fps;
    }
    UseRoom(60, 40, 200, 100);
    EXPECT_EQ(Effect_SizeFactor(), 0.75f);
    Run_ReplaceRooms(nullptr, 0, -1);
    EXPECT_EQ(Effect_SizeFactor(), 1.0f);  // no room
}

TEST_F(ParticleEffects, ASmallExplosionAtSpeedThirty) {
    Effect_Create(true, EF_EXPLOSION, 50, 60, 0, 0x0000FF);
    const int32_t s = Effect_BelowSystem();
    // Twenty particles in the colour passed in, then one of a second type. The count is asserted
    // because the reads below index up to 20.
    ASSERT_EQ(ParticleSystem_ParticleCount(s), 21);
    for (int64_t i = 0; i < 20; ++i) {
        const Particle& p = At(s, i);
        EXPECT_GE(p.life, 10);
        EXPECT_LE(p.life, 14);
        EXPECT_FLOAT_EQ(p.speed, 2.0f);
        EXPECT_EQ(p.colour, 0x0000FFu);
        EXPECT_EQ(p.x, 50.0f);
        EXPECT_EQ(p.y, 60.0f);
    }
    const Particle& smoke = At(s, 20);
    EXPECT_EQ(smoke.life, 15);
    // The last particle is black whatever colour the caller chose.
    EXPECT_EQ(smoke.colour, 0u);
    EXPECT_NE(smoke.type, At(s, 0).type);
    EXPECT_EQ(ParticleType_Get(smoke.type)->shape, PT_SHAPE_EXPLOSION);
    EXPECT_EQ(Count(false), 0);
}

TEST_F(ParticleEffects, ASmallRingAtSixtyFramesLivesTwiceAsLongAndGrowsHalfAsFast) {
    UseRoom(60, 60, 200, 100);
    // A ring is a single particle, so forty effects are needed to see the spread of its random
    // life.
    for (int i = 0; i < 40; ++i) Effect_Create(false, EF_RING, 0, 0, 0, 0xFFFFFF);
    const int32_t s = Effect_AboveSystem();
    ASSERT_EQ(ParticleSystem_ParticleCount(s), 40);
    std::set<int32_t> lives;
    for (int64_t i = 0; i < 40; ++i) lives.insert(At(s, i).life);
    EXPECT_GE(*lives.begin(), 20);
    // The type's upper life bound is 24, yet the longest life is 23: the upper bound is left out
    // of the draw. With four possible values, forty rings should show at least three.
    EXPECT_LE(*lives.rbegin(), 23);
    EXPECT_GE(lives.size(), 3u);
    ParticleSystem_Update(s);
    // One step makes the growth visible in the size. At a factor of 0.5 the ring gains 0.075 a
    // step, half of 0.15.
    EXPECT_FLOAT_EQ(At(s, 0).size, 0.075f);
    EXPECT_EQ(ParticleType_Get(At(s, 0).type)->lifeMax, 24);
}

TEST_F(ParticleEffects, EachKindAndSizeMakesItsParticles) {
    struct Case {
        int32_t kind;
        int32_t shape;
        int32_t made[3];  // small, medium, large
    };
    const Case cases[] = {
        {EF_EXPLOSION, PT_SHAPE_EXPLOSION, {21, 21, 21}}, {EF_RING, PT_SHAPE_RING, {1, 1, 1}},
        {EF_ELLIPSE, PT_SHAPE_RING, {1, 1, 1}},           {EF_FIREWORK, PT_SHAPE_FLARE, {75, 150, 250}},
        {EF_SMOKE, PT_SHAPE_EXPLOSION, {6, 11, 16}},      {EF_SMOKEUP, PT_SHAPE_EXPLOSION, {6, 11, 16}},
        {EF_STAR, PT_SHAPE_STAR, {1, 1, 1}},              {EF_SPARK, PT_SHAPE_SPARK, {1, 1, 1}},
        {EF_FLARE, PT_SHAPE_FLARE, {1, 1, 1}},            {EF_CLOUD, PT_SHAPE_EXPLOSION, {1, 1, 1}},
        {EF_RAIN, PT_SHAPE_LINE, {2, 5, 9}},              {EF_SNOW, PT_SHAPE_SNOW, {1, 3, 7}},
        {12, 0, {0, 0, 0}},                               {-1, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Sizes other than 0 and 2 act as medium.
        const int32_t sizes[] = {0, 1, 2, 7};
        // Even sizes go to the below system and odd ones to the above system, so both are used for
        // every kind. Size 7 stands for the sizes without a case of their own and must make as
        // many as size 1.
        for (int32_t size : sizes) {
            SCOPED_TRACE("kind " + std::to_string(c.kind) + " size " + std::to_string(size));
            // The systems live on between the cases, so their particles have to go for the count
            // to be that of one effect.
            Effect_Clear();
            Effect_Create(size % 2 == 0, c.kind, 100, 50, size, 0x123456);
            const bool below = size % 2 == 0;
            const int32_t s = below ? Effect_BelowSystem() : Effect_AboveSystem();
            const int32_t made = ParticleSystem_ParticleCount(s);
            ASSERT_EQ(made, c.made[size == 0 ? 0 : size == 2 ? 2 : 1]);
            EXPECT_EQ(Count(!below), 0);
            for (int64_t i = 0; i < made; ++i) ASSERT_EQ(ParticleType_Get(At(s, i).type)->shape, c.shape);
        }
    }
    // Every kind ran on the same two systems and the 35 types.
    EXPECT_EQ(ParticleSystem_TableLength(), 2);
    // Creating a type gives away how many exist: the effect types fill the ids from 0, and the
    // next free id equals their count.
    EXPECT_EQ(ParticleType_Create(), kEffectTypeCount);
}

TEST_F(ParticleEffects, PlacesOfSmokeRainAndSnow) {
    struct Case {
        int32_t kind;
        float xMin, xMax, yMin, yMax;
        int32_t life;  // 0: not checked
    };
    // Room 200 x 100 at speed 30: rain lives 100 * 0.2 steps, snow 100 * 0.5.
    for (const Case& c : {Case{EF_SMOKE, 85, 115, 35, 65, 30}, Case{EF_SMOKEUP, 85, 115, 35, 65, 30},
                          Case{EF_RAIN, 0, 240, -30, -10, 20}, Case{EF_SNOW, -60, 180, -30, -10, 50}}) {
        SCOPED_TRACE(c.kind);
        Effect_Clear();
        // At medium size twenty effects make 220 smoke, 100 rain or 60 snow particles, enough to
        // probe the bounds.
        for (int i = 0; i < 20; ++i) Effect_Create(false, c.kind, 100, 50, 1, 0);
        const int32_t s = Effect_AboveSystem();
        for (int64_t i = 0; i < ParticleSystem_ParticleCount(s); ++i) {
            const Particle& p = At(s, i);
            ASSERT_GE(p.x, c.xMin);
            ASSERT_LT(p.x, c.xMax);
            ASSERT_GE(p.y, c.yMin);
            ASSERT_LT(p.y, c.yMax);
            ASSERT_EQ(p.life, c.life);
            if (c.kind == EF_SMOKE || c.kind == EF_SMOKEUP) {
                EXPECT_EQ(p.x, std::floor(p.x));  // whole offsets from the centre
                EXPECT_EQ(p.y, std::floor(p.y));
            }
        }
    }
}

TEST_F(ParticleEffects, TheSystemsLieBelowAndAboveEverythingAndClearingEmptiesThem) {
    // Without the hooks installed, the ClearEffects calls below would not reach the effect code.
    Particle_InstallHooks();
    Effect_Clear();  // before the first effect: nothing is made
    Hooks_Particles().ClearEffects();
    EXPECT_EQ(ParticleSystem_TableLength(), 0);
    // Id 0 for a new type proves that clearing made no effect types either. The probe is destroyed
    // at once to free the slot again.
    EXPECT_EQ(ParticleType_Create(), 0);
    ParticleType_Destroy(0);

    Effect_Create(true, EF_FIREWORK, 10, 10, 2, 0);
    Effect_Create(false, EF_CLOUD, 10, 10, 2, 0);
    const int32_t below = Effect_BelowSystem(), above = Effect_AboveSystem();
    EXPECT_EQ(ParticleSystem_Get(below)->depth, kEffectBelowDepth);
    EXPECT_EQ(ParticleSystem_Get(above)->depth, kEffectAboveDepth);
    EXPECT_EQ(Count(true), 250);
    EXPECT_EQ(Count(false), 1);
    Effect_Clear();
    // Clearing removes the particles but keeps the systems, so their ids stay valid for the next
    // effect.
    EXPECT_TRUE(ParticleSystem_Exists(below));
    EXPECT_EQ(Count(true) + Count(false), 0);
    // A room start clears them through the particle hooks.
    Effect_Create(true, EF_STAR, 10, 10, 2, 0);
    Effect_Create(false, EF_STAR, 10, 10, 2, 0);
    Hooks_Particles().ClearEffects();
    EXPECT_EQ(Count(true) + Count(false), 0);
    EXPECT_EQ(Effect_BelowSystem(), below);
    // The hooks are global and outlive the fixture's particles, so they are taken out before the
    // next test.
    Hooks_SetParticles(nullptr);
}

TEST_F(ParticleEffects, AfterAResetTheEffectsMakeTheirSystemsAndTypesAgain) {
    Effect_Create(true, EF_RING, 0, 0, 0, 0);
    EXPECT_EQ(ParticleType_Create(), kEffectTypeCount);
    // The reset empties the tables, and ids are handed out from the start again. Effect ids
    // remembered from before would now point at whatever takes those slots first, here the
    // script's system and type.
    Particle_Reset();
    // A script's system made first must not be taken for an effect system.
    const int32_t script = ParticleSystem_Create();
    const int32_t type = ParticleType_Create();
    Effect_Create(true, EF_RING, 0, 0, 0, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(script), 0);
    EXPECT_NE(Effect_BelowSystem(), script);
    EXPECT_NE(Effect_AboveSystem(), script);
    EXPECT_EQ(Count(true), 1);
    EXPECT_NE(At(Effect_BelowSystem(), 0).type, type);
    // The script's type and the effect types together fill ids 0 to kEffectTypeCount, so the next
    // one is a single step further.
    EXPECT_EQ(ParticleType_Create(), kEffectTypeCount + 1);
}

}  // namespace KW_LOCAL
}  // namespace
