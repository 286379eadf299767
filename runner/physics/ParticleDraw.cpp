/*
 * Draws the particles of a system as sprite frames or textured quads, and picks which
 * automatically drawn systems belong to a given depth. ParticleSystem_DrawIt walks the particle
 * array in the system's order, and each particle's type decides its look, wiggle and blend mode.
 * The depth functions scan the system table afresh on each call and keep no state, so a caller
 * steps down by passing each returned depth back in. ParticleSystem_DrawAtDepth makes the same
 * scan to learn the following depth, so that systems at nearly equal depths are not drawn twice.
 */
#include "physics/ParticleDraw.h"

#include <cmath>

#include "graphics/RenderStateCache.h"
#include "graphics/RoomDraw.h"
#include "graphics/VertexBatch.h"
#include "physics/ParticleSystem.h"
#include "physics/ParticleTextures.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

// The triangle-wave factor in [-1, 1] of a wiggle with a period of 16 steps.
float Wiggle16(int32_t age, int32_t offset, int64_t k) {
    int64_t cycle = (static_cast<int64_t>(age) + k * offset) % 16;
    // The remainder of a negative sum is negative in C++, so it is moved into 0..15. The wave then
    // runs from -1 at cycle 0 to 1 at cycle 8 and passes 0 at cycle 12.
    if (cycle < 0) cycle += 16;
    float phase = static_cast<float>(cycle) * 0.25f;
    if (phase > 2.0f) phase = 4.0f - phase;
    return phase - 1.0f;
}

// The alpha byte of a particle's alpha: truncated, kept within 0..255.
uint32_t AlphaByte(float alpha) {
    const float a = alpha * 255.0f;
    // Written negated so that a NaN alpha also becomes 0. An alpha of 0.5 gives 127.5, which
    // truncates to 127.
    if (!(a > 0.0f)) return 0;
    if (a > 255.0f) return 255;
    return static_cast<uint32_t>(a);
}

int32_t SpriteFrame(const ParticleType& t, const Particle& p, int32_t frameCount) {
    if (!t.animate) return p.frameOffset;
    // Spreads the sprite's frames over the whole life: at age 5 of 20 with 8 frames this is frame
    // 2 plus the offset. The division needs a life above 0, which DrawRange checks first.
    if (t.stretch) return static_cast<int32_t>(static_cast<int64_t>(p.age) * frameCount / p.life + p.frameOffset);
    return static_cast<int32_t>(static_cast<int64_t>(p.frameOffset) + p.age);
}

void DrawQuad(GRTexture* texture, float cx, float cy, float halfX, float halfY, float angle, uint32_t colour) {
    const float corners[6][2] = {{-halfX, -halfY}, {halfX, -halfY}, {halfX, halfY},
                                 {halfX, halfY},   {-halfX, halfY}, {-halfX, -halfY}};
    static const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}};
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
    if (v == nullptr) return;
    // Angles under a hundredth of a degree skip the trigonometry and keep the corners exactly
    // axis-aligned.
    const bool turned = std::fabs(angle) >= 0.01f;
    const float a = angle * 0.01745329238474369f;
    const float c = turned ? std::cos(a) : 1.0f, s = turned ? std::sin(a) : 0.0f;
    const float z = g_DrawState.currentDepth;
    for (int i = 0; i < 6; ++i) {
        const float lx = corners[i][0], ly = corners[i][1];
        v[i].x = turned ? cx + c * lx + s * ly : cx + lx;
        // At 90 degrees a corner offset of (1, 0) becomes (0, -1), so positive angles turn the
        // right side towards smaller y.
        v[i].y = turned ? cy - s * lx + c * ly : cy + ly;
        v[i].z = z;
        v[i].colour = colour;
        v[i].u = uv[i][0];
        v[i].v = uv[i][1];
    }
}

// Draws particles first, first + step, ... up to end (not included).
void DrawRange(const ParticleSystem& s, int64_t first, int64_t end, int64_t step) {
    bool additive = false;
    // Testing for inequality serves both directions. An empty system stops at once either way: 0
    // against 0 forwards, -1 against -1 backwards.
    for (int64_t i = first; i != end; i += step) {
        const Particle& p = s.particles[i];
        // A particle without life ends the walk for the rest of the system, whereas one whose type
        // no longer exists is merely skipped.
        if (p.life <= 0) break;
        const ParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr) continue;
        const CSprite* sprite = Sprite_Exists(t->sprite) ? Sprite_Get(t->sprite) : nullptr;
        GRTexture* texture = nullptr;
        if (sprite == nullptr) {
            if (t->shape < 0 || t->shape >= PT_SHAPE_COUNT) break;
            texture = Particle_ShapeTexture(t->shape);
            if (texture == nullptr) continue;  // no texture could be made (no device)
        } else if (sprite->m_FrameCount <= 0) {
            break;
        }
        // The multipliers 2 and 1 apply to the particle's wiggle offset, so the turn and the size
        // generally swing out of step with each other.
        const float angle = p.orientation + (t->orientationRelative ? p.direction : 0.0f) +
                            t->orientationWiggle * Wiggle16(p.age, p.wiggleOffset, 2);
        const float size = p.size + t->sizeWiggle * Wiggle16(p.age, p.wiggleOffset, 1);
        // The blend mode is changed only where neighbouring particles differ, and the call after
        // the loop ends in normal mode.
        if (t->additive && !additive) {
            GR_SetBlendMode(BM_ADD);
            additive = true;
        } else if (!t->additive && additive) {
            GR_SetBlendMode(BM_NORMAL);
            additive = false;
        }
        const float sx = t->xScale * size, sy = t->yScale * size;
        if (sprite != nullptr) {
            sprite->Draw(SpriteFrame(*t, p, sprite->m_FrameCount), p.x + s.x, p.y + s.y, sx, sy, angle, p.colour,
                         p.alpha);
            continue;
        }
        const uint32_t colour = (AlphaByte(p.alpha) << 24) | GR_SwapRedBlue(p.colour & 0xFFFFFFu);
        // Quads are placed at whole coordinates, unlike sprites. The half extent of 32 makes a
        // particle of size 1 and scale 1 cover 64 by 64.
        DrawQuad(texture, std::trunc(p.x + s.x), std::trunc(p.y + s.y), 32.0f * sx, 32.0f * sy, angle, colour);
    }
    GR_SetBlendMode(BM_NORMAL);
}

}  // namespace KW_LOCAL
}  // namespace

void ParticleSystem_DrawIt(int32_t id) {
    const ParticleSystem* s = ParticleSystem_Get(id);
    if (s == nullptr) return;
    const bool interpolation = GR_GetInterpolation();
    if (s->drawOrder) {
        KW_LOCAL::DrawRange(*s, 0, s->particleCount, 1);
    } else {
        KW_LOCAL::DrawRange(*s, s->particleCount - 1, -1, -1);
    }
    GR_SetInterpolation(interpolation);
}

namespace {
namespace KW_LOCAL {

// The largest automatically drawn depth below the limit (or of all, with no limit).
float LargestDepthBelow(float limit, bool limited) {
    float deepest = kParticleNoDepth;
    bool found = false;
    for (int32_t id = 0; id < ParticleSystem_TableLength(); ++id) {
        const ParticleSystem* s = ParticleSystem_Get(id);
        if (s == nullptr || !s->automaticDraw || (limited && !(s->depth < limit))) continue;
        // The found flag lets the first match replace the starting value even if its depth is
        // lower still.
        if (!found || s->depth > deepest) deepest = s->depth;
        found = true;
    }
    return deepest;
}

bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

}  // namespace KW_LOCAL
}  // namespace

float ParticleSystem_GetDeepestDepth() { return KW_LOCAL::LargestDepthBelow(0.0f, false); }

float ParticleSystem_GetNextDepth(float depth) { return KW_LOCAL::LargestDepthBelow(depth, true); }

void ParticleSystem_DrawAtDepth(float depth) {
    using namespace KW_LOCAL;
    // The walk's next depth (it takes kNoParticleDepth or less for none); a system within reach
    // of it is drawn there, after this one.
    const float next = LargestDepthBelow(depth, true);
    const bool hasNext = next > kNoParticleDepth;
    for (int32_t id = 0; id < ParticleSystem_TableLength(); ++id) {
        const ParticleSystem* s = ParticleSystem_Get(id);
        if (s == nullptr || !s->automaticDraw || !Near(s->depth, depth)) continue;
        // With systems at 10 and 9.995, the pass at 10 leaves both to the pass at 9.995, which has
        // no next depth and draws both in id order.
        if (hasNext && Near(s->depth, next)) continue;
        ParticleSystem_DrawIt(id);
    }
}
