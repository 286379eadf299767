// The particle engine's textures and its whole-engine operations: the 14 shape textures (and a
// plain white one) drawn by code at start-up, the reset that empties the type and system tables,
// and the shutdown that frees everything.
//
// Each texture is made from a "RAW " block of 64 x 64 pixels: every pixel white, the figure
// wholly in the alpha channel, so a particle's colour and alpha tint it directly.
#pragma once
#include <cstdint>

struct GRTexture;

constexpr int32_t kParticleTextureSize = 64;
// Slots 0-13 the shapes in the order of their constants, slot 14 the white texture.
constexpr int32_t kParticleTextureCount = 15;
constexpr int32_t kParticleWhiteSlot = 14;
// "RAW ", width, height, format 0 (8-bit red, green, blue, alpha), then the pixels.
constexpr uint32_t kParticleRawBlockSize = 16 + kParticleTextureSize * kParticleTextureSize * 4;

// Writes the "RAW " block of a slot (kParticleRawBlockSize bytes).
void Particle_DrawShapeBlock(int32_t slot, uint8_t* block);

// Makes the 15 textures (start-up, after the graphics); a slot whose texture cannot be made
// (no device) stays empty, and particles of that shape are then not drawn.
void Particle_CreateTextures();
// The texture of a slot, null when out of range or empty.
GRTexture* Particle_ShapeTexture(int32_t slot);
// Frees every type and every system (early in each run's start-up).
void Particle_Reset();
// Frees every system's particles and emitters, every type and system, then the textures.
void Particle_Shutdown();
