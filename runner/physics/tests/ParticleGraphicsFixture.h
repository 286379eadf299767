// The graphics started on a 64 x 48 screen with the particle tables empty, the shape textures
// made, the batch kept in one block (so the pending vertices can be read) and a frame begun on
// black; everything of the particle engine and the sprites freed after.
#pragma once
#include "Graphics2DFixture.h"
#include "graphics/View.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"
#include "sprites/Sprite.h"

class ParticleGraphicsTest : public Graphics2DTest {
protected:
    static constexpr uint32_t kBlack = 0xFF000000u;

    void SetUp() override {
        Graphics2DTest::SetUp();
        if (HasFatalFailure()) return;
        Particle_Reset();
        Particle_CreateTextures();
        Graphics_SetVertexBufferMethod(2);
        BeginFrame(kBlack);
        GR_SetVisibleRect(0, 0, kWidth, kHeight);
    }
    void TearDown() override {
        Particle_Shutdown();
        Sprite_Shutdown();
        Graphics2DTest::TearDown();
    }
    // The vertices of the particles drawn since the last flush.
    size_t PendingParticles() const { return PendingVertices<BatchVertex24>().size() / 6; }
};
