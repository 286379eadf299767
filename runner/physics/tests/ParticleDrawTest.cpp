// Drawing particle systems on a 64 x 48 screen: the shape textures made at start-up, the quads
// written to the batch (place, turn, colour and alpha), the draw order, sprite frames, additive
// blending and the states put back afterwards, and particles whose texture is missing.
#include <cmath>

#include "ParticleGraphicsFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"
#include "physics/ParticleDraw.h"
#include "sprites/Bitmap32.h"

namespace {
namespace KW_LOCAL {

// Draws particle systems and checks the outcome in one of two ways: the vertices still waiting in
// the batch, or the pixels that end up on the screen. Tests that count vertices flush the batch
// first, so that it holds just the quads of the drawing under test. Types are built with fixed
// values instead of ranges, which makes the expected numbers exact. Where a test needs a certain
// age or alpha, it writes it straight into the newest particle and draws without a step in
// between.
class ParticleDrawTest : public ParticleGraphicsTest {
protected:
    // A square-shaped type of the size (16 x 16 pixels at 0.25) and life.
    static int32_t SquareType(float size = 0.25f, int32_t life = 100) {
        const int32_t t = ParticleType_Create();
        ParticleType_SetShape(t, PT_SHAPE_SQUARE);
        // Equal bounds leave nothing to chance and the two zeros keep the size constant, so the
        // quad's side is known: 64 * 0.25 = 16 pixels.
        ParticleType_SetSize(t, size, size, 0, 0);
        ParticleType_SetLife(t, life, life);
        return t;
    }
    // The system must exist and hold at least one particle; with a count of 0 the index would be
    // -1. New particles are appended, so the last entry is the newest.
    static Particle& Last(int32_t system) {
        ParticleSystem* s = ParticleSystem_Get(system);
        return s->particles[s->particleCount - 1];
    }
};

TEST_F(ParticleDrawTest, TheShapeTexturesAreMadeAt64By64AndFreedAtShutdown) {
    for (int32_t slot = 0; slot < kParticleTextureCount; ++slot) {
        const GRTexture* t = Particle_ShapeTexture(slot);
        ASSERT_NE(t, nullptr) << slot;
        EXPECT_EQ(t->Width(), 64);
        EXPECT_EQ(t->Height(), 64);
    }
    // The slots just outside both ends of the range answer null instead of reading past the table.
    EXPECT_EQ(Particle_ShapeTexture(-1), nullptr);
    EXPECT_EQ(Particle_ShapeTexture(kParticleTextureCount), nullptr);
    Particle_Shutdown();
    for (int32_t slot = 0; slot < kParticleTextureCount; ++slot) EXPECT_EQ(Particle_ShapeTexture(slot), nullptr);
}

TEST_F(ParticleDrawTest, AShapeParticleIsAQuadOfTheTexturesSizeAtItsWholePixel) {
    struct Case {
        float orientation;
        bool turned;
    };
    // A turn of 0.005 degrees either way still counts as none and must give exact corners, while
    // 0.02 is really turned. The limit lies somewhere between the two.
    for (const Case& c : {Case{0.0f, false}, Case{0.005f, false}, Case{-0.005f, false}, Case{0.02f, true}}) {
        SCOPED_TRACE(c.orientation);
        Particle_Reset();
        const int32_t s = ParticleSystem_Create(), t = SquareType(1.0f);
        ParticleType_SetOrientation(t, c.orientation, c.orientation, 0, 0, false);
        ParticleSystem_CreateParticles(s, 10.7f, 20.2f, t, 1);
        GraphicsFlush();
        // A value other than the usual 0 shows that the quad's z comes from the current depth.
        g_DrawState.currentDepth = 7.0f;  // as the 3-D mode's depth setter leaves it
        ParticleSystem_DrawIt(s);
        // Put back before the first assertion, because a failing ASSERT leaves the test at once
        // and would carry the depth into later tests.
        g_DrawState.currentDepth = 0.0f;
        const std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
        ASSERT_EQ(v.size(), 6u);
        // The place is cut to whole pixels, (10.7, 20.2) to (10, 20), and the 64-pixel texture is
        // centred there: 10 - 32 = -22 and 10 + 32 = 42 across, 20 - 32 = -12 and 20 + 32 = 52
        // down. Two triangles share the corners listed twice.
        const float want[6][4] = {{-22, -12, 0, 0}, {42, -12, 1, 0}, {42, 52, 1, 1},
                                  {42, 52, 1, 1},   {-22, 52, 0, 1}, {-22, -12, 0, 0}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(v[i].z, 7.0f);
            EXPECT_EQ(v[i].u, want[i][2]);
            EXPECT_EQ(v[i].v, want[i][3]);
            if (c.turned) {
                // At 0.02 degrees a corner 32 pixels from the centre on each axis moves by about
                // 32 * 0.00035 = 0.011 pixels. That is enough to differ from the exact value and
                // well inside the tolerance of 0.05.
                EXPECT_NE(v[i].x, want[i][0]) << i;
                EXPECT_NEAR(v[i].x, want[i][0], 0.05) << i;
                EXPECT_NEAR(v[i].y, want[i][1], 0.05) << i;
            } else {
                EXPECT_EQ(v[i].x, want[i][0]) << i;
                EXPECT_EQ(v[i].y, want[i][1]) << i;
            }
        }
        // Counter-clockwise on the screen: the top-left corner moves left and down.
        if (c.turned) {
            EXPECT_GT(v[0].y, -12.0f);
        }
        GraphicsFlush();
    }
}

TEST_F(ParticleDrawTest, TheVertexColourIsTheParticlesColourWithItsAlphaAsAByte) {
    struct Case {
        float alpha;
        uint32_t top;
    };
    const int32_t s = ParticleSystem_Create(), t = SquareType();
    ParticleSystem_CreateParticlesColour(s, 30, 20, t, 0x0000FF, 1);  // red
    // Alpha is limited to 0..1 and then cut, not rounded, to a byte: 0.5 * 255 = 127.5 becomes
    // 127. At alpha 0 the quad is still written, with a top byte of 0.
    for (const Case& c : {Case{1.2f, 255}, Case{-0.1f, 0}, Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0}}) {
        Last(s).alpha = c.alpha;
        GraphicsFlush();
        ParticleSystem_DrawIt(s);
        const std::vector<BatchVertex24> v = PendingVertices<BatchVertex24>();
        ASSERT_EQ(v.size(), 6u);
        // Script colours keep red in the low byte and vertex colours keep it in the third, so
        // 0x0000FF turns into 0xFF0000 below the alpha byte.
        for (const BatchVertex24& vertex : v) EXPECT_EQ(vertex.colour, (c.top << 24) | 0xFF0000u) << c.alpha;
    }
}

TEST_F(ParticleDrawTest, TheDrawOrderPutsTheNewerOrTheOlderOnTop) {
    const int32_t s = ParticleSystem_Create(), t = SquareType();
    ParticleSystem_CreateParticlesColour(s, 20, 20, t, 0x0000FF, 1);  // older: red
    ParticleSystem_CreateParticlesColour(s, 20, 20, t, 0x00FF00, 1);  // newer: green
    struct Case {
        bool oldestFirst;
        uint32_t seen;
    };
    // Both particles cover the same opaque square, so the one drawn last is seen. The screen needs
    // no clearing between the cases, since the second drawing covers the first at this pixel.
    for (const Case& c : {Case{true, 0xFF00FF00u}, Case{false, 0xFFFF0000u}}) {
        ParticleSystem_SetDrawOrder(s, c.oldestFirst);
        ParticleSystem_DrawIt(s);
        EXPECT_EQ(Pixel(20, 20), c.seen) << c.oldestFirst;
    }
}

TEST_F(ParticleDrawTest, AStretchedAnimationShowsTheFrameOfTheParticlesAge) {
    auto* sprite = new CSprite();
    sprite->m_Width = sprite->m_Height = 4;
    const uint32_t frames[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    sprite->m_FrameCount = 4;
    // Each frame is a single colour, so one pixel tells which frame was drawn. Red and blue are
    // swapped on the way in, and the pixel read back then equals the entry in the list.
    for (uint32_t c : frames) sprite->m_Bitmaps.push_back(new CBitmap32(4, 4, GR_SwapRedBlue(c)));
    sprite->ComputeCullRadius();
    const int32_t index = Sprite_Add(sprite, "spr_frames");
    sprite->CreateTextures();
    sprite->BuildTexturePageEntries();

    struct Case {
        bool animate, stretch;
        int32_t age, frameOffset;
        uint32_t seen;
    };
    const int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleType_SetLife(t, 100, 100);
    ParticleSystem_CreateParticles(s, 10, 10, t, 1);
    // Stretched frames follow the share of life used up: 50 of 100 gives 4 * 0.5 = frame 2, and 99
    // gives 3.96, cut to 3. Unstretched ones advance a frame per step and wrap: 3 + 2 = 5, which
    // is frame 1 of 4. Without animation the offset alone picks the frame.
    for (const Case& c : {Case{true, true, 50, 0, frames[2]}, Case{true, true, 99, 0, frames[3]},
                          Case{true, false, 3, 0, frames[3]}, Case{true, false, 3, 2, frames[1]},
                          Case{false, false, 3, 1, frames[1]}}) {
        // The particle was made before its type had a sprite, so the drawing must look the sprite
        // up in the type each time.
        ParticleType_SetSprite(t, index, c.animate, c.stretch, false);
        Last(s).age = c.age;
        Last(s).frameOffset = c.frameOffset;
        ParticleSystem_DrawIt(s);
        EXPECT_EQ(Pixel(11, 11), c.seen) << c.animate << c.stretch << " age " << c.age;
    }
}

TEST_F(ParticleDrawTest, AdditiveTypesDrawAddedAndDrawingEndsNormalWithInterpolationKept) {
    const int32_t s = ParticleSystem_Create(), plain = SquareType(), added = SquareType();
    ParticleType_SetBlend(added, true);
    ParticleSystem_CreateParticlesColour(s, 20, 20, plain, 0x00FF00, 1);
    ParticleSystem_CreateParticlesColour(s, 20, 20, added, 0x0000FF, 1);
    ParticleSystem_CreateParticlesColour(s, 40, 20, added, 0x0000FF, 1);
    ParticleSystem_CreateParticlesColour(s, 40, 20, plain, 0x00FF00, 1);
    // Both settings are tried, because a drawing that always left the same one behind would pass
    // with a single value.
    for (bool interpolation : {false, true}) {
        GR_SetInterpolation(interpolation);
        ParticleSystem_DrawIt(s);
        EXPECT_EQ(GR_GetInterpolation(), interpolation);
    }
    EXPECT_EQ(Pixel(20, 20), 0xFFFFFF00u);  // green, then red added
    EXPECT_EQ(Pixel(40, 20), 0xFF00FF00u);  // red added, then green drawn normally over it
    // The normal blend factors must be back in the cache after the drawing, although additive
    // particles were drawn on the way.
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_SRCBLEND), 5u);
    EXPECT_EQ(RenderStateCache::GetRenderState(RS_DESTBLEND), 6u);
}

TEST_F(ParticleDrawTest, ParticlesWithoutATextureOrAShapeAreLeftOut) {
    const int32_t s = ParticleSystem_Create(), t = SquareType(), strange = SquareType();
    ParticleType_SetShape(strange, 14);  // not a shape: the system's drawing ends there
    ParticleSystem_CreateParticlesColour(s, 10, 10, t, 0x00FF00, 1);
    ParticleSystem_CreateParticlesColour(s, 30, 10, strange, 0x00FF00, 1);
    ParticleSystem_CreateParticlesColour(s, 50, 10, t, 0x00FF00, 1);
    ParticleSystem_DrawIt(s);
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(Pixel(30, 10), kBlack);
    // This particle's type is a good one. Black here shows that the loop stops at the strange
    // shape and doesn't merely step over it.
    EXPECT_EQ(Pixel(50, 10), kBlack);

    // Without the shape textures (as when no device could make them) nothing is drawn.
    Particle_Shutdown();
    const int32_t again = ParticleSystem_Create(), square = SquareType();
    ParticleSystem_CreateParticles(again, 10, 30, square, 1);
    // Emptying the batch first makes any vertex found afterwards one that this drawing wrote.
    GraphicsFlush();
    ParticleSystem_DrawIt(again);
    EXPECT_TRUE(PendingVertices<BatchVertex24>().empty());
    EXPECT_EQ(Pixel(10, 30), kBlack);
}

}  // namespace KW_LOCAL
}  // namespace
