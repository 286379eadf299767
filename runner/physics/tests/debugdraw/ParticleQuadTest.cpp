// Physics particles drawn with a sprite frame: which particles the type mask and category
// choose, their quads in pixels, their colours, and the turn of the extended drawing.
#include <cmath>

#include "Graphics2DFixture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "physics/PhysicsWorld.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Draws particles with a one-frame sprite and inspects the vertices waiting in the batch, without
// reading the screen. SetUp begins a frame, makes a world at 10 pixels per metre and builds a 4 x
// 4 sprite with its origin in the middle. Each particle drawn adds six vertices, so the vertex
// count tells how many were chosen. The sprite only points at the page entry held by the fixture,
// so TearDown takes that pointer out before the sprites are shut down.
class ParticleQuads : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        if (HasFatalFailure()) return;
        Graphics_SetVertexBufferMethod(2);
        BeginFrame();
        m_World = new CPhysicsWorld(0.1f, 60);
        const int32_t texture = MakeTexture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu));
        m_Entry = TexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(texture)};
        m_Sprite = new CSprite();
        Sprite_Add(m_Sprite, "spr_drop");
        m_Sprite->m_FrameCount = 1;
        m_Sprite->m_XOrigin = m_Sprite->m_YOrigin = 2;
        m_Sprite->m_PageEntries = {&m_Entry};
    }
    void TearDown() override {
        if (m_Sprite) m_Sprite->m_PageEntries.clear();
        delete m_World;
        Sprite_Shutdown();
        Graphics2DTest::TearDown();
    }
    CPhysicsWorld* m_World = nullptr;
    CSprite* m_Sprite = nullptr;
    TexturePageEntry m_Entry{};
};

TEST_F(ParticleQuads, TheMaskAndCategoryChooseAndFlagsZeroAlwaysDraw) {
    m_World->CreateParticle(0, 20, 20, 0, 0, 0x0000FF, 1, 0);       // red, no flags
    m_World->CreateParticle(64, 40, 20, 0, 0, 0x00FF00, 0.5f, 5);  // powder
    m_World->CreateParticle(32, 10, 10, 0, 0, 0, 1, 5);             // viscous
    m_World->DrawParticles(64, 0, m_Sprite, 0);
    std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
    // Two quads: the particle without flags and the powder one. The viscous particle fails the
    // mask, as 32 & 64 is 0.
    ASSERT_EQ(v.size(), 12u);
    // The origin of 2 puts the left edge at 20 - 2 = 18, and the 4 pixel width puts the right edge
    // at 22.
    EXPECT_NEAR(v[0].x, 18.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 18.0f, 1e-4f);
    EXPECT_NEAR(v[2].x, 22.0f, 1e-4f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    // An alpha of 0.5 is cut down, not rounded: 127.5 becomes 7F.
    EXPECT_EQ(v[6].colour, 0x7F00FF00u);
    EXPECT_EQ(v[2].u, 1.0f);
    // Flushing empties the batch, so the next count starts from zero.
    GraphicsFlush();
    m_World->DrawParticles(0, 5, m_Sprite, 0);
    v = PendingVertices<BatchVertex24>();
    EXPECT_EQ(v.size(), 0u) << "the category's particles have flags outside the mask";
    m_World->DrawParticles(32, 5, m_Sprite, 0);
    EXPECT_EQ(PendingVertices<BatchVertex24>().size(), 6u);
}

TEST_F(ParticleQuads, APositiveAngleTurnsTheQuadsCounterClockwise) {
    m_World->CreateParticle(0, 20, 20, 0, 0, 0, 1, 0);
    m_World->DrawParticlesExt(0, 0, m_Sprite, 0, 2, 1, PHYSICS_PI / 2, 0x0000FF, 0.5f);
    const std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
    ASSERT_EQ(v.size(), 6u);
    // The top-left corner (-4, -2) turns to (-2, 4): below and left of the particle on screen.
    EXPECT_NEAR(v[0].x, 18.0f, 1e-4f);
    EXPECT_NEAR(v[0].y, 24.0f, 1e-4f);
    // The particle was created with colour 0, so the red and the half alpha come from the call's
    // arguments.
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
}

}  // namespace KW_LOCAL
}  // namespace
