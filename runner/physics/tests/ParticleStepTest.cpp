// Particle systems and their step: settings and clearing, adding particles and the messages
// for what is missing, ageing and death, spawning (and the same-type error), motion with
// gravity, appearance over the life, and the limit that ends endless spawning.
#include <cmath>

#include "ParticleTestSupport.h"
#include "core/MemoryManager.h"

namespace {
namespace KW_LOCAL {

using ParticleSystems = ParticleTest;

// Runs particle systems through creation, stepping and clearing, and checks the particles, log and
// error reports left behind. Most tests make a system and types, add particles, call the update a
// known number of times and read the particle array through At. Within one update a particle ages,
// may die or spawn, and particles spawned in that pass are themselves processed in it, which
// explains several of the expected counts. The fixture empties the tables before each test, so ids
// start at 0; Occurrences counts repeated messages in the log.
size_t Occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    // Searching on from the next character also counts overlapping matches: "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST_F(ParticleSystems, ClearingForgetsParticlesEmittersAndSettings) {
    const int32_t s = ParticleSystem_Create();
    // Each setting gets a value other than the one expected after the clear, so a setting that the
    // clear left alone would show.
    ParticleSystem_SetDepth(s, 50);
    ParticleSystem_SetPosition(s, 10, 10);
    ParticleSystem_SetAutomaticDraw(s, false);
    ParticleSystem_SetAutomaticUpdate(s, false);
    ParticleSystem_SetDrawOrder(s, false);
    ParticleSystem_CreateParticles(s, 0, 0, ParticleType_Create(), 3);
    // Two emitter slots, as the emitter operations keep them.
    ParticleSystem& record = *ParticleSystem_Get(s);
    record.emitters = static_cast<ParticleEmitter**>(MEM_ALLOC(2 * sizeof(ParticleEmitter*)));
    record.emitters[0] = static_cast<ParticleEmitter*>(MEM_ALLOC(sizeof(ParticleEmitter)));
    record.emitterCapacity = record.emitterSlotCount = 2;

    // The system itself survives the clear, so the record reference taken above is still good for
    // the checks below.
    ParticleSystem_Clear(s);
    EXPECT_EQ(record.depth, 0.0f);
    EXPECT_EQ(record.x, 0.0f);
    EXPECT_EQ(record.y, 0.0f);
    EXPECT_EQ(record.automaticDraw, 1);
    EXPECT_EQ(record.automaticUpdate, 1);
    EXPECT_EQ(record.drawOrder, 1);
    EXPECT_EQ(record.emitters, nullptr);
    EXPECT_EQ(record.emitterCapacity, 0);
    EXPECT_EQ(record.emitterSlotCount, 0);
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 0);
}

TEST_F(ParticleSystems, SystemIdsAndResetMatchTheTypeTable) {
    // Four types make ids 0 to 3 valid, so type 2 below exists. The types also give the reset
    // something to remove from the type table as well as from the system table.
    for (int i = 0; i < 4; ++i) ParticleType_Create();
    EXPECT_EQ(ParticleSystem_Create(), 0);
    EXPECT_EQ(ParticleSystem_Create(), 1);
    ParticleSystem_CreateParticles(1, 0, 0, 2, 5);
    ParticleSystem_Destroy(0);
    // Asking a destroyed system for its count answers 0; its id is then the lowest free one and is
    // handed out again although system 1 still exists.
    EXPECT_EQ(ParticleSystem_ParticleCount(0), 0);
    EXPECT_EQ(ParticleSystem_Create(), 0);
    Particle_Reset();
    for (int32_t id = 0; id < 4; ++id) EXPECT_FALSE(ParticleType_Exists(id));
    EXPECT_FALSE(ParticleSystem_Exists(0));
    EXPECT_FALSE(ParticleSystem_Exists(1));
    EXPECT_EQ(ParticleSystem_TableLength(), 0);
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleSystem_Create(), 0);
}

TEST_F(ParticleSystems, CreatingWithAMissingSystemOrTypeIsLoggedAndMakesNothing) {
    const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
    struct Case {
        int32_t system, type;
        int64_t number;
        const char* logged;
    };
    // With one system and one type, s + 1 and t + 1 name nothing. A number of 0 or below is not an
    // error: it makes no particles and logs nothing.
    for (const Case& c : {Case{s + 1, t, 1, "part_particles_create :: particle system does not exist!"},
                          Case{-1, t, 1, "part_particles_create :: particle system does not exist!"},
                          Case{s, t + 1, 1, "part_particles_create :: particle type does not exist!"},
                          Case{s, t, 0, ""}, Case{s, t, -3, ""}}) {
        ClearLog();
        ParticleSystem_CreateParticles(c.system, 0, 0, c.type, c.number);
        EXPECT_EQ(Log(), c.logged);
        ClearLog();
        // The colour variant logs under the same part_particles_create name as the plain call, so
        // one expected text serves both.
        ParticleSystem_CreateParticlesColour(c.system, 0, 0, c.type, 0xFF, c.number);
        EXPECT_EQ(Log(), c.logged);
        EXPECT_EQ(ParticleSystem_ParticleCount(s), 0);
    }
    ParticleSystem_CreateParticlesColour(s, 0, 0, t, 0x00FF00, 2);
    EXPECT_EQ(At(s, 0).colour, 0x00FF00u);
    EXPECT_EQ(At(s, 1).colour, 0x00FF00u);
}

TEST_F(ParticleSystems, GravityTurnsTheMotionInTheFirstStep) {
    const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleType_SetSpeed(t, 2, 2, 0, 0);
    // Direction 270 points down the screen, where y grows. Starting from 2 to the right, the
    // motion becomes (2, 0.5): speed is the root of 4 + 0.25, and direction is 360 - 14.0362 =
    // 345.9638. The particle moves by this new motion in the same step, from (100, 100) to (102,
    // 100.5).
    ParticleType_SetGravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(s, 100, 100, t, 1);
    ParticleSystem_Update(s);
    const Particle& p = At(s, 0);
    EXPECT_NEAR(p.speed, std::sqrt(4.25), 1e-5);
    EXPECT_NEAR(p.direction, 345.9638, 1e-3);
    EXPECT_NEAR(p.x, 102.0, 1e-4);
    EXPECT_NEAR(p.y, 100.5, 1e-4);
    EXPECT_EQ(p.previousX, 100.0f);
    EXPECT_EQ(p.age, 1);
}

TEST_F(ParticleSystems, AlphaAndSizeFollowTheLife) {
    const int32_t s = ParticleSystem_Create(), t = TypeWithLife(10, 10);
    ParticleType_SetAlpha3(t, 1.0f, 0.5f, 0.0f);
    // Size shrinks by 0.3 a step from 1, so it would be -0.2 after four steps; it is held at 0
    // instead.
    ParticleType_SetSize(t, 1, 1, -0.3f, 0);
    ParticleSystem_CreateParticles(s, 0, 0, t, 1);
    // One value for each age from 1 to 9 of a life of 10. Alpha falls from 1 to 0.5 over the first
    // half and on to 0 over the second, 0.1 a step in both halves.
    const float expected[] = {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    for (float alpha : expected) {
        ParticleSystem_Update(s);
        EXPECT_NEAR(At(s, 0).alpha, alpha, 1e-6) << "age " << At(s, 0).age;
    }
    EXPECT_EQ(At(s, 0).size, 0.0f);  // never below 0
    // The tenth update brings the age to 10, equal to the life, and the particle is removed in
    // that same update.
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 0);
}

TEST_F(ParticleSystems, DeadParticlesGoBeforeDrawingAndTheSurvivorsKeepTheirOrder) {
    const int32_t s = ParticleSystem_Create();
    const int32_t longLived = TypeWithLife(5, 5), brief = TypeWithLife(1, 1);
    ParticleSystem_CreateParticles(s, 1, 0, longLived, 1);
    ParticleSystem_CreateParticles(s, 2, 0, brief, 1);
    ParticleSystem_CreateParticles(s, 3, 0, longLived, 1);
    // The brief particle has a life of 1, so this first step ends it. It sat between the other
    // two, so the gap must be closed without swapping them.
    ParticleSystem_UpdateAll();
    ASSERT_EQ(ParticleSystem_ParticleCount(s), 2);
    EXPECT_EQ(At(s, 0).x, 1.0f);
    EXPECT_EQ(At(s, 1).x, 3.0f);

    // Without automatic update only an explicit update moves it on; a destroyed type's
    // particles still age and die.
    ParticleSystem_SetAutomaticUpdate(s, false);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(At(s, 0).age, 1);
    // Ageing does not need the type any more, since each particle carries its own life. Three
    // updates take the age from 1 to 4, and the next reaches 5 and ends it.
    ParticleType_Destroy(longLived);
    for (int i = 0; i < 3; ++i) ParticleSystem_Update(s);
    EXPECT_EQ(At(s, 0).age, 4);
    ParticleSystem_Update(s);
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 0);
}

TEST_F(ParticleSystems, ParticlesSpawnOnTheirStepAndAtTheirDeath) {
    const int32_t s = ParticleSystem_Create();
    const int32_t child = TypeWithLife(100, 100), parent = TypeWithLife(2, 2);
    ParticleType_SetStep(parent, 2, child);
    ParticleType_SetDeath(parent, 3, child);
    ParticleSystem_CreateParticles(s, 4, 5, parent, 1);
    ParticleSystem_Update(s);  // the parent lives on and spawns two
    EXPECT_EQ(ParticleSystem_ParticleCount(s), 3);
    // The count goes from 3 to 5: the parent leaves (-1) and its death adds three. Had the step
    // spawn run as well, there would be seven.
    ParticleSystem_Update(s);  // it dies and spawns three, the step's two not
    ASSERT_EQ(ParticleSystem_ParticleCount(s), 5);
    for (int64_t i = 0; i < 5; ++i) EXPECT_EQ(At(s, i).type, child);
    // Index 4 is the last of the death's children, placed where the parent was.
    EXPECT_EQ(At(s, 4).x, 4.0f);
    EXPECT_EQ(At(s, 4).y, 5.0f);
    EXPECT_EQ(At(s, 4).age, 1);  // spawned in the pass and aged in it
}

TEST_F(ParticleSystems, ATypeSteppingItselfIsReportedForEachParticleAndSpawnsNothing) {
    const int32_t s = ParticleSystem_Create(), t = TypeWithLife(100, 100);
    ParticleType_SetStep(t, 1, t);
    ParticleSystem_CreateParticles(s, 0, 0, t, 3);
    for (int step = 1; step <= 2; ++step) {
        ParticleSystem_Update(s);
        EXPECT_EQ(ParticleSystem_ParticleCount(s), 3);
        // The reports pile up over the test: three particles give three errors after the first
        // step and six after the second.
        EXPECT_EQ(Errors(), std::vector<std::string>(static_cast<size_t>(3 * step),
                                                     "Error: a particle cannot spawn another of the same type"));
    }
}

TEST_F(ParticleSystems, EndlessCreationAndSpawningStopAtTheLimitLoggedOncePerCallOrStep) {
    const std::string full = "part_particles_create :: particle system";
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer. Each runs after the reset
        // inside the loop, so the types it creates are fresh.
        void (*setUp)(int32_t system);
        int64_t countAfter;
    };
    const Case cases[] = {
        {"a number near 2^31",
         [](int32_t s) { ParticleSystem_CreateParticles(s, 0, 0, TypeWithLife(100, 100), 2147483000); },
         kParticleSystemLimit},
        {"a life-1 type spawning itself on death",
         [](int32_t s) {
             const int32_t t = TypeWithLife(1, 1);
             // Spawning its own type is allowed on death, unlike on a step. Each child is aged and
             // dies in the same pass and spawns the next, so the chain would not end without the
             // limit. The dead count towards the limit until the pass is over, and then all of
             // them go, leaving 0.
             ParticleType_SetDeath(t, 1, t);
             ParticleSystem_CreateParticles(s, 0, 0, t, 1);
         },
         0},
        {"two types stepping each other",
         [](int32_t s) {
             const int32_t a = TypeWithLife(1000, 1000), b = TypeWithLife(1000, 1000);
             // Each new particle is stepped in the pass that made it and spawns one of the other
             // type, so a single update fills the system. Lives of 1000 keep them all there.
             ParticleType_SetStep(a, 1, b);
             ParticleType_SetStep(b, 1, a);
             ParticleSystem_CreateParticles(s, 0, 0, a, 1);
         },
         kParticleSystemLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Particle_Reset();
        ClearLog();
        const int32_t s = ParticleSystem_Create();
        c.setUp(s);
        ParticleSystem_Update(s);
        EXPECT_EQ(ParticleSystem_ParticleCount(s), c.countAfter);
        // Exactly one message for the setup and the first update together, however many particles
        // were refused.
        EXPECT_EQ(Occurrences(Log(), "is full"), 1u) << Log();
        EXPECT_NE(Log().find(full), std::string::npos);
        ParticleSystem_Update(s);
        // A system that is still full may log once more in the second step, but not once for each
        // particle that tries to spawn.
        EXPECT_LE(Occurrences(Log(), "is full"), 2u);
    }
}

}  // namespace KW_LOCAL
}  // namespace
