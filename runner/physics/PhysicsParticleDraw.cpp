// Drawing a world's particles with a sprite frame: one textured quad per particle, at the
// particle's place in pixels, in its own colour or in one colour for all.
#include <algorithm>
#include <cmath>

#include "graphics/GRTexture.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "physics/PhysicsWorld.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// Corners are relative to the sprite's origin and already scaled, but not yet turned. One quad
// serves a whole draw call: each particle turns it if needed and adds its own place.
struct Quad {
    float left, top, right, bottom;  // corner offsets from the particle's place
};

// The frame's page entry, with its texture; null when it cannot be drawn.
TexturePageEntry* FrameEntry(const CSprite* sprite, int32_t frame, GRTexture** texture) {
    // The texture is written only once the entry has passed its checks, so a caller may use it
    // only when the returned entry is not null.
    if (!sprite || sprite->m_FrameCount <= 0 || sprite->m_PageEntries.empty()) return nullptr;
    const int32_t count = static_cast<int32_t>(sprite->m_PageEntries.size());
    // The second modulo brings negative frames into range: with 4 entries, frame -1 gives 3 and
    // frame 5 gives 1.
    const int32_t f = ((frame % count) + count) % count;  // out of range wraps as sprite drawing does
    TexturePageEntry* entry = sprite->m_PageEntries[static_cast<size_t>(f)];
    if (!entry || !Texture_IsValid(entry->texture)) return nullptr;
    *texture = Texture_GetRecord(entry->texture);
    if (!*texture) return nullptr;
    // A zero crop would give the quad no area. The 1 is written into the sprite's own entry, so it
    // stays after this call.
    if (entry->cropWidth == 0) entry->cropWidth = 1;
    if (entry->cropHeight == 0) entry->cropHeight = 1;
    return entry;
}

}  // namespace KW_LOCAL
}  // namespace

// A particle without flags passes whatever the mask is, and category 0 accepts particles of every
// category.
bool CPhysicsWorld::ParticleDrawn(int32_t index, uint32_t typeMask, int32_t category) const {
    const uint32_t flags = m_Particles->m_Flags[static_cast<size_t>(index)];
    return (flags == 0 || (flags & typeMask) != 0) &&
           (category == 0 || m_Particles->m_Categories[static_cast<size_t>(index)] == category);
}

// Works in two passes with the same ParticleDrawn test: the first counts, so that exactly six
// vertices per drawn particle are reserved, and the second fills them. The test must give the same
// answers in both, or the writes would not match the reserved space.
void CPhysicsWorld::DrawParticleQuads(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame,
                                      float xScale, float yScale, float angle, const uint32_t* oneColour) {
    GRTexture* texture = nullptr;
    const TexturePageEntry* entry = KW_LOCAL::FrameEntry(sprite, frame, &texture);
    if (!entry) return;
    int32_t drawn = 0;
    for (int32_t i = 0; i < m_Particles->Count(); ++i) drawn += ParticleDrawn(i, typeMask, category) ? 1 : 0;
    if (drawn == 0) return;
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, 6 * drawn));
    if (!v) return;
    // With offset 4, origin 16 and scale 2, left is -24. A negative scale puts right before left
    // and so mirrors the sprite.
    const float left = (entry->xOffset - sprite->m_XOrigin) * xScale;
    const float top = (entry->yOffset - sprite->m_YOrigin) * yScale;
    const KW_LOCAL::Quad quad{left, top, left + entry->cropWidth * xScale, top + entry->cropHeight * yScale};
    const float u0 = entry->x / static_cast<float>(texture->Width());
    const float v0 = entry->y / static_cast<float>(texture->Height());
    const float u1 = (entry->x + entry->width) / static_cast<float>(texture->Width());
    const float v1 = (entry->y + entry->height) / static_cast<float>(texture->Height());
    const float corners[6][4] = {{quad.left, quad.top, u0, v0},     {quad.right, quad.top, u1, v0},
                                 {quad.right, quad.bottom, u1, v1}, {quad.right, quad.bottom, u1, v1},
                                 {quad.left, quad.bottom, u0, v1},  {quad.left, quad.top, u0, v0}};
    const bool turned = std::fabs(angle) >= 0.001f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Positions are divided by the world's scale to get pixels: at 0.1, a position of 5 lands at
    // 50.
    const float inverse = static_cast<float>(1.0 / m_Scale);
    const float z = g_DrawState.currentDepth;
    for (int32_t i = 0; i < m_Particles->Count(); ++i) {
        if (!ParticleDrawn(i, typeMask, category)) continue;
        const b2Vec2 at = inverse * m_Particles->m_Positions[static_cast<size_t>(i)];
        const PhysicsParticleColour& pc = m_Particles->m_Colours[static_cast<size_t>(i)];
        // Packed with alpha in the top byte, then red, green and blue.
        const uint32_t colour = oneColour ? *oneColour
                                          : (static_cast<uint32_t>(pc.a) << 24) | (static_cast<uint32_t>(pc.r) << 16) |
                                                (static_cast<uint32_t>(pc.g) << 8) | pc.b;
        for (const auto& corner : corners) {
            float dx = corner[0], dy = corner[1];
            if (turned) {
                // Kept in a temporary because the next line still needs the old dx. A quarter turn
                // takes (1, 0) to (0, -1).
                const float tx = c * dx + s * dy;
                dy = c * dy - s * dx;
                dx = tx;
            }
            *v++ = BatchVertex24{at.x + dx, at.y + dy, z, colour, corner[2], corner[3]};
        }
    }
}

// The null colour makes each particle use its own.
void CPhysicsWorld::DrawParticles(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame) {
    DrawParticleQuads(typeMask, category, sprite, frame, 1.0f, 1.0f, 0.0f, nullptr);
}

void CPhysicsWorld::DrawParticlesExt(uint32_t typeMask, int32_t category, const CSprite* sprite, int32_t frame,
                                     float xScale, float yScale, float angle, uint32_t colour, float alpha) {
    const float a = alpha * 255.0f;
    // Alpha 0.5 gives 127, as the fraction is dropped. NaN and infinity become 0 before the cast,
    // which is undefined for them.
    const uint32_t alphaByte = static_cast<uint32_t>(std::isfinite(a) ? std::clamp(a, 0.0f, 255.0f) : 0.0f);
    // Red and blue change places, as the incoming colour has red in its low byte: 0x112233 becomes
    // 0x332211 below the alpha.
    const uint32_t device = (alphaByte << 24) | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    DrawParticleQuads(typeMask, category, sprite, frame, xScale, yScale, angle, &device);
}
