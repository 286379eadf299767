/*
 * Holds the shape textures and the pixel blocks they are made from, in two arrays that share the
 * slot number. Creation draws a block, then hands it to the graphics layer as a texture file in
 * memory. Reset empties the type and system tables but leaves the textures, while shutdown frees
 * those as well.
 */
#include "physics/ParticleTextures.h"

#include "core/MemoryManager.h"
#include "graphics/GRTexture.h"
#include "physics/ParticleSystem.h"

namespace {
namespace KW_LOCAL {

GRTexture* s_Textures[kParticleTextureCount] = {};
// A texture made while textures are created on demand reads its block later: the blocks live
// as long as the textures.
uint8_t* s_Blocks[kParticleTextureCount] = {};

// The texture goes before its block, because it may still refer to it. Nulling both entries lets
// this run again.
void FreeTextures() {
    for (int32_t i = 0; i < kParticleTextureCount; ++i) {
        if (s_Textures[i] != nullptr) GR_D3D_FreeTexture(s_Textures[i]);
        s_Textures[i] = nullptr;
        MEM_FREE(s_Blocks[i]);
        s_Blocks[i] = nullptr;
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Particle_CreateTextures() {
    using namespace KW_LOCAL;
    // A repeated call replaces the old set instead of leaking it.
    FreeTextures();
    for (int32_t i = 0; i < kParticleTextureCount; ++i) {
        // The block is 16 + 64 * 64 * 4 = 16400 bytes and is left uncleared, since the drawing
        // fills it.
        s_Blocks[i] = static_cast<uint8_t*>(MEM_ALLOC_NOCLEAR(kParticleRawBlockSize));
        Particle_DrawShapeBlock(i, s_Blocks[i]);
        TextureFileRequest request;
        request.data = s_Blocks[i];
        request.size = kParticleRawBlockSize;
        s_Textures[i] = GR_D3D_TextureFromFile(request);
    }
}

GRTexture* Particle_ShapeTexture(int32_t slot) {
    return slot >= 0 && slot < kParticleTextureCount ? KW_LOCAL::s_Textures[slot] : nullptr;
}

void Particle_Reset() {
    ParticleType_FreeAll();
    ParticleSystem_FreeAll();
}

void Particle_Shutdown() {
    Particle_Reset();
    KW_LOCAL::FreeTextures();
}
