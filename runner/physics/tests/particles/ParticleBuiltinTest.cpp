// The particle built-ins: their messages without a world, a buffer or a list, the data written
// to buffers, flags by category, groups through the pending definition, and the settings.
#include "core/IBuffer.h"
#include "physics/tests/PhysicsTest.h"
#include "storage/Buffer.h"
#include "storage/DSContainers.h"
#include "storage/DSHandles.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

// Drives the particle built-ins as a game script would, through Call, and checks the returned
// value, the reported messages and the particle state of the room's world. Without a world a call
// must report once and do nothing else. With one, creation and groups feed that world, while
// deletions only show once Update has run a step. Reports pile up until TakeReports empties them,
// so each check takes its own.
class ParticleBuiltins : public PhysicsTest {
protected:
    void TearDown() override {
        // The tests never free their buffers themselves, so this also covers one that stops early.
        Buffer_DeleteAll();
        PhysicsTest::TearDown();
    }
};

TEST_F(ParticleBuiltins, WithoutAWorldEachNamesItself) {
    // It cannot be -1, which some rows expect as a real result.
    constexpr double kNone = -999;  // no result: it is left as the call started it
    struct Case {
        BuiltinHandler handler;
        std::vector<double> args;
        const char* message;
        double result;
    };
    const std::string m2 = "The current room does not have a physics world representation";
    // Two handlers differ from the rest: the extended draw reports under the plain draw's name,
    // and an empty prefix means the message comes with no name at all.
    const std::vector<Case> cases = {
        {F_PhysicsParticleCreate, {0, 0, 0, 0, 0, 0, 1, 0}, "physics_particle_create() ", -1},
        {F_PhysicsParticleDraw, {0, 0, 0, 0}, "physics_particles_draw() ", kNone},
        {F_PhysicsParticleDrawExt, {0, 0, 0, 0, 1, 1, 0, 0, 1}, "physics_particles_draw() ", kNone},
        {F_PhysicsParticleGetData, {0, 1}, "physics_particle_data() ", -1},
        {F_PhysicsParticleGetRadius, {}, "physics_particle_radius() ", kNone},
        {F_PhysicsParticleSetFlags, {0, 1}, "", kNone},
        {F_PhysicsParticleGroupGetAngVel, {0}, "", kNone},
        {F_PhysicsParticleGroupEnd, {}, "physics_particle_group_end() ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.result == kNone) {
            EXPECT_TRUE(LeavesResult(c.handler, nullptr, c.args));
        } else {
            EXPECT_EQ(Call(c.handler, nullptr, c.args), c.result);
        }
        EXPECT_EQ(TakeReports(), std::vector<std::string>{c.message + m2});
    }
}

TEST_F(ParticleBuiltins, DataIsWrittenInOrderAndThePositionKept) {
    MakeWorld(0.1f);
    EXPECT_EQ(Call(F_PhysicsParticleCreate, nullptr, {0, 10, 20, 30, 40, 0x0000FF, 1, 5}), 0);
    EXPECT_EQ(Call(F_PhysicsParticleCreate, nullptr, {32, 50, 60, 0, 0, 0x00FF00, 0.5, 6}), 1);
    // A record with all five fields takes 4 + 8 + 8 + 4 + 4 = 28 bytes, so two records written
    // from offset 4 end at 60, within the 64.
    const int32_t handle = Buffer_CreateByType(64, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(handle);
    buffer->m_Position = 4;
    // The mask picks flags, position, velocity, colour and category, written in that order for
    // each particle.
    EXPECT_EQ(Call(F_PhysicsParticleGetData, nullptr, {static_cast<double>(handle), 1 + 2 + 4 + 8 + 16}), -1);
    EXPECT_EQ(buffer->m_Position, 4) << "the position is kept";
    // Offsets count from the buffer's start, not from its position, and GetData is asked afresh on
    // each read.
    auto u32 = [&](int32_t at) { return *reinterpret_cast<const uint32_t*>(buffer->GetData() + at); };
    auto f32 = [&](int32_t at) { return *reinterpret_cast<const float*>(buffer->GetData() + at); };
    EXPECT_EQ(u32(4), 0u);
    EXPECT_NEAR(f32(8), 10.0f, 1e-4f);
    EXPECT_NEAR(f32(12), 20.0f, 1e-4f);
    EXPECT_NEAR(f32(16), 30.0f, 1e-4f);
    EXPECT_NEAR(f32(20), 40.0f, 1e-4f);
    // Creation takes red in the lowest byte, but the buffer gets alpha, red, green, blue from the
    // highest byte down.
    EXPECT_EQ(u32(24), 0xFFFF0000u) << "a red, opaque particle";
    EXPECT_EQ(u32(28), 5u);
    EXPECT_EQ(u32(32), 32u) << "the second particle follows";
    // Colour sits 20 bytes into the second record, 32 + 20 = 52. Alpha 0.5 * 255 = 127.5 is cut to
    // 127, 0x7F.
    EXPECT_EQ(u32(52), 0x7F00FF00u);
    // One particle: only its colour.
    buffer->m_Position = 0;
    EXPECT_EQ(Call(F_PhysicsParticleGetDataParticle, nullptr, {1, static_cast<double>(handle), 8}), -1);
    EXPECT_EQ(u32(0), 0x7F00FF00u);
    TakeReports();
    Call(F_PhysicsParticleGetData, nullptr, {99, 1});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Illegal Buffer Index"});
    // Flags by category; 0 for every particle.
    Call(F_PhysicsParticleSetCategoryFlags, nullptr, {6, 64});
    EXPECT_EQ(room.m_pPhysicsWorld->Particles().m_Flags, (std::vector<uint32_t>{0, 64}));
    Call(F_PhysicsParticleSetCategoryFlags, nullptr, {0, 4});
    EXPECT_EQ(room.m_pPhysicsWorld->Particles().m_Flags, (std::vector<uint32_t>{4, 4}));
    // A deleted particle counts until the next step.
    Call(F_PhysicsParticleDelete, nullptr, {0});
    EXPECT_EQ(Call(F_PhysicsParticleCount, nullptr), 2);
    room.m_pPhysicsWorld->Update(60, false);
    EXPECT_EQ(Call(F_PhysicsParticleCount, nullptr), 1);
}

TEST_F(ParticleBuiltins, GroupsAndSettings) {
    MakeWorld(0.1f);
    Call(F_PhysicsParticleGroupBegin, nullptr, {0, 0, 100, 100, 0, 0, 0, 0, 0xFFFFFF, 1, 1, 3});
    Call(F_PhysicsParticleGroupBox, nullptr, {20, 20});
    EXPECT_EQ(Call(F_PhysicsParticleGroupEnd, nullptr), 0);
    const double count = Call(F_PhysicsParticleGroupCount, nullptr, {0});
    EXPECT_GT(count, 4);
    EXPECT_NEAR(Call(F_PhysicsParticleGroupGetCentreX, nullptr, {0}), 100, 1.0);
    // Particles stand 0.75 of a 1 m diameter apart, and each weighs density 1 times that spacing
    // squared, 0.5625.
    EXPECT_NEAR(Call(F_PhysicsParticleGroupGetMass, nullptr, {0}), count * 0.75 * 0.75, 1e-3);
    // This is the group's own origin, so it is exact, while the centre above is averaged from the
    // particles.
    EXPECT_EQ(Call(F_PhysicsParticleGroupGetX, nullptr, {0}), 100);
    EXPECT_EQ(Call(F_PhysicsParticleGroupGetMass, nullptr, {5}), 0) << "an empty slot";
    Call(F_PhysicsParticleSetGroupFlags, nullptr, {0, 2});
    EXPECT_EQ(Call(F_PhysicsParticleGetGroupFlags, nullptr, {0}), 2);

    // A box of (0, 5): half extents of 1 and 5 pixels.
    Call(F_PhysicsParticleGroupBox, nullptr, {0, 5});
    // The polygon replaces the box as the pending shape, so the box cannot make a group at the
    // end.
    Call(F_PhysicsParticleGroupPolygon, nullptr);
    Call(F_PhysicsParticleGroupAddPoint, nullptr, {0, 0});
    EXPECT_EQ(Call(F_PhysicsParticleGroupEnd, nullptr), -1) << "one point makes no group";
    // A list of fewer than 3 points deletes nothing; a bad list is reported.
    const int32_t list = DSList_CreateEmpty();
    // The list is flat x, y pairs: four values make two points, (90, 90) and (110, 90).
    for (double v : {90.0, 90.0, 110.0, 90.0}) {
        DynValue item = DynValue_Real(v);
        DSList_Get(list)->Add(&item);
    }
    Call(F_PhysicsParticleDeleteRegionPoly, nullptr, {static_cast<double>(list)});
    Call(F_PhysicsParticleDeleteRegionPoly, nullptr, {static_cast<double>(list + 100)});
    EXPECT_EQ(TakeReports(), std::vector<std::string>{"Data structure with index does not exist."});
    // Deletions wait for a step, so the count proves nothing until one has run.
    room.m_pPhysicsWorld->Update(60, false);
    EXPECT_EQ(Call(F_PhysicsParticleGroupCount, nullptr, {0}), count);

    // Settings, with what the library would refuse refused.
    g_RunnerSettings.physicsAssertHandler = true;
    Call(F_PhysicsParticleSetRadius, nullptr, {3});
    EXPECT_NEAR(Call(F_PhysicsParticleGetRadius, nullptr), 3, 1e-5);
    for (auto [handler, value] : {std::pair<BuiltinHandler, double>{F_PhysicsParticleSetRadius, 0.0},
                                  {F_PhysicsParticleSetDensity, -1.0}, {F_PhysicsParticleSetMaxCount, -1.0}}) {
        Call(handler, nullptr, {value});
        EXPECT_EQ(TakeReports().size(), 1u) << value;
    }
    // Refused values must leave the old ones standing: the radius set above, and the density and
    // maximum count the world began with.
    EXPECT_NEAR(Call(F_PhysicsParticleGetRadius, nullptr), 3, 1e-5);
    EXPECT_EQ(Call(F_PhysicsParticleGetDensity, nullptr), 1);
    EXPECT_EQ(Call(F_PhysicsParticleGetMaxCount, nullptr), 0);
    DS_FreeAllTables();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
