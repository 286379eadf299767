// Particle systems among instances by depth: the deepest and next depths the room draw walks,
// the systems drawn at each depth (each once, at the last depth that takes it), systems left
// out of the automatic drawing, and a running room whose system lies between two instances.
#include "ParticleGraphicsFixture.h"
#include "SurfaceFixture.h"
#include "core/Instance.h"
#include "game/Room.h"
#include "graphics/Primitives2D.h"
#include "graphics/RoomDraw.h"
#include "graphics/RoomDrawGame.h"
#include "physics/ParticleDraw.h"
#include "physics/ParticleHooks.h"

namespace {
namespace KW_LOCAL {

// One square particle (of a type of its own) in a new system at the depth; answers the system.
int32_t SystemAt(float depth, float x = 20, float y = 20, uint32_t colour = 0x00FF00) {
    const int32_t type = ParticleType_Create();
    ParticleType_SetShape(type, PT_SHAPE_SQUARE);
    ParticleType_SetSize(type, 0.25f, 0.25f, 0, 0);
    const int32_t s = ParticleSystem_Create();
    ParticleSystem_SetDepth(s, depth);
    ParticleSystem_CreateParticlesColour(s, x, y, type, colour, 1);
    return s;
}

class ParticleDepthTest : public ParticleGraphicsTest {
protected:
    // The particles drawn by the room draw's walk from the deepest depth down.
    size_t ParticlesDrawnByTheWalk() {
        GraphicsFlush();
        for (float d = ParticleSystem_GetDeepestDepth(); d > -1e8f; d = ParticleSystem_GetNextDepth(d))
            ParticleSystem_DrawAtDepth(d);
        return PendingParticles();
    }
};

TEST_F(ParticleDepthTest, TheDepthQueriesWalkTheAutomaticallyDrawnSystemsDownward) {
    EXPECT_EQ(ParticleSystem_GetDeepestDepth(), -1e9f);
    SystemAt(10.0f);
    SystemAt(10.005f);
    const int32_t hidden = SystemAt(50.0f);
    ParticleSystem_SetAutomaticDraw(hidden, false);
    SystemAt(-3.0f);
    struct Case {
        float below, next;
    };
    EXPECT_EQ(ParticleSystem_GetDeepestDepth(), 10.005f);
    for (const Case& c : {Case{10.005f, 10.0f}, Case{10.0f, -3.0f}, Case{-3.0f, -1e9f}, Case{100.0f, 10.005f}})
        EXPECT_EQ(ParticleSystem_GetNextDepth(c.below), c.next) << c.below;
}

TEST_F(ParticleDepthTest, SystemsWithinAHundredthDrawTogetherAndEachOnce) {
    struct Case {
        const char* what;
        std::vector<float> depths;
        std::vector<size_t> drawn;  // at each depth of the walk, from the deepest down
    };
    // A system goes at the last depth of the walk within a hundredth of it.
    const Case cases[] = {
        {"10 and 10.005", {10.0f, 10.005f}, {0, 2}},
        {"a chain a hundredth apart", {10.0f, 10.006f, 10.012f}, {0, 1, 2}},
        {"far apart", {10.0f, 20.0f}, {1, 1}},
        {"the same depth", {7.0f, 7.0f, 7.0f}, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Particle_Reset();
        for (float d : c.depths) SystemAt(d);
        EXPECT_EQ(ParticlesDrawnByTheWalk(), c.depths.size());
        GraphicsFlush();
        std::vector<size_t> drawn;
        for (float d = ParticleSystem_GetDeepestDepth(); d > -1e8f; d = ParticleSystem_GetNextDepth(d)) {
            ParticleSystem_DrawAtDepth(d);
            drawn.push_back(PendingParticles());
            GraphicsFlush();
        }
        EXPECT_EQ(drawn, c.drawn);
    }
}

TEST_F(ParticleDepthTest, ASystemOutOfTheAutomaticDrawingIsNotReportedButDrawsWhenAsked) {
    const int32_t s = SystemAt(5.0f);
    ParticleSystem_SetAutomaticDraw(s, false);
    EXPECT_EQ(ParticleSystem_GetDeepestDepth(), -1e9f);
    EXPECT_EQ(ParticlesDrawnByTheWalk(), 0u);
    ParticleSystem_DrawAtDepth(5.0f);
    EXPECT_EQ(PendingParticles(), 0u);
    ParticleSystem_DrawIt(s);
    EXPECT_EQ(PendingParticles(), 1u);
}

// ---- In a running room ----------------------------------------------------------------------

class ParticleRoomTest : public SurfaceTest {
protected:
    void SetUp() override {
        SurfaceTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        RoomDraw_Reset();
        RoomDraw_InstallServices();
        RoomDrawGame_InstallServices();
        Particle_InstallHooks();
        Hooks_Particles().Reset();
        Hooks_Particles().CreateTextures();
        m_SavedSprite = g_RoomDrawInstanceSprite;
        // An instance shows as a 20 x 20 square from its position: red when deep, blue else.
        g_RoomDrawInstanceSprite = [](CInstance* inst, bool) {
            const uint32_t c = inst->m_Depth > 0 ? 0x0000FFu : 0xFF0000u;
            GR_Draw_Rectangle_Colour(inst->m_X, inst->m_Y, inst->m_X + 19, inst->m_Y + 19, c, c, c, c, false);
        };
    }
    void TearDown() override {
        Hooks_Particles().Shutdown();
        Hooks_SetParticles(nullptr);
        g_RoomDrawInstanceSprite = m_SavedSprite;
        RoomDraw_Reset();
        SurfaceTest::TearDown();
    }
    static void Place(CGameRoom& room, float x, float depth) {
        CInstance* inst = room.AddInstance(x, 10, -1);
        InstanceList_Remove(&room.m_Active, inst);
        inst->m_Depth = depth;
        inst->m_Visible = 1;
        InstanceList_InsertByDepth(&room.m_Active, inst);
    }

    void (*m_SavedSprite)(CInstance*, bool) = nullptr;
};

TEST_F(ParticleRoomTest, ASystemAtDepthFiveShowsBetweenInstancesAtTenAndZero) {
    CGameRoom room;
    room.m_Width = kWidth;
    room.m_Height = kHeight;
    room.m_Colour = 0;
    room.m_ShowColour = true;
    Place(room, 10, 10.0f);  // red, 10..29
    Place(room, 30, 0.0f);   // blue, 30..49
    SystemAt(5.0f, 30, 20);  // green, 22..37
    RoomDrawGame_DrawRoom(&room);
    EXPECT_EQ(Pixel(15, 20), 0xFFFF0000u);
    EXPECT_EQ(Pixel(25, 20), 0xFF00FF00u);  // over the deeper instance
    EXPECT_EQ(Pixel(35, 20), 0xFF0000FFu);  // under the nearer one
    EXPECT_EQ(Pixel(45, 20), 0xFF0000FFu);
    EXPECT_TRUE(SurfaceErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
