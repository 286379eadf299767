// The vector sprite target compiles the sprite, mask and vector-reading sources without the
// graphics core. The names of the graphics core that they refer to are given here: the largest
// texture is the largest a texture record holds, no texture is ever made, and nothing is drawn.
#include "graphics/GRTexture.h"
#include "graphics/Texture.h"
#include "sprites/vector/VectorData.h"

int32_t GR_D3D_MaxTextureSize() { return kMaxRecordSize; }

int32_t Texture_Create(int32_t, int32_t, void*, uint32_t) { return -1; }
void Texture_Preload(int64_t) {}
TextureSlot* Texture_Free(int64_t) { return nullptr; }
void Texture_ReleaseIndex(int32_t* index) { *index = -1; }
int64_t TPE_Handle(TexturePageEntry*) { return -1; }

void VectorSprite_Draw(const CSprite*, int32_t, float, float, float, float, float, float, float, uint32_t, float) {}
