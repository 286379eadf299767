// Drawing skeletons: the attachments of the slots in draw order as textured triangles, the
// bounding polygons as lines, and the sprite-level drawings with their temporary states.
#include <cmath>
#include <memory>

#include "core/Instance.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/VertexBatch.h"
#include "sprites/skeleton/SkeletonSprite.h"

namespace {
namespace KW_LOCAL {

// Turns a 0..1 channel into 0..255, cutting off the fraction: 0.5 gives 127. The negated test
// sends NaN to 0 along with negative values, since converting either to unsigned would be
// undefined.
uint32_t Byte(float v) {
    const float b = v * 255.0f;
    return !(b > 0.0f) ? 0u : (b >= 255.0f ? 255u : static_cast<uint32_t>(b));
}

// Names the state's animation and skin as a drawing asks (empty: the first animation and the
// default skin), leaving them when they are already so.
void Choose(CSkeletonInstance* state, const std::string& animation, const std::string& skin, bool always) {
    // An empty name counts as a request for the first animation and is applied each time, without
    // comparing it to the current one.
    if (always || animation.empty() || animation != state->GetAnimationName(0)) {
        if (animation.empty()) {
            const skel::SkeletonData& d = state->shared->data;
            // With no animations in the data there is nothing to name, and the track stays as it
            // is.
            if (!d.animations.empty()) state->SetAnimationTrack(d.animations.front().name, 0);
        } else {
            state->SetAnimationTrack(animation, 0);
        }
    }
    // An empty skin name goes to SetSkin each time, so a state that wore another skin does not
    // keep it.
    if (always || skin.empty() || skin != state->GetSkinName()) state->SetSkin(skin);
}

}  // namespace KW_LOCAL
}  // namespace

// Draws the pose the skeleton already has, so UpdatePose must come first, as in Draw and DrawTime.
// A slot that cannot be drawn is skipped and the rest go on.
void CSkeletonInstance::DrawSlots(uint32_t colour, float alpha) const {
    using namespace KW_LOCAL;
    // Has to precede the loop, which reads the texture of each atlas page it uses.
    shared->MakeTextures();
    // The colour argument holds red in its lowest byte, while the vertex colour built below has
    // blue there.
    const float red = static_cast<float>(colour & 0xFFu) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    const float depth = g_DrawState.currentDepth;
    // One buffer serves all slots, so its memory can be reused from one attachment to the next.
    std::vector<float> world;
    for (int32_t index : skeleton->drawOrder) {
        const skel::Slot& slot = skeleton->slots[static_cast<size_t>(index)];
        const skel::Attachment* a = slot.attachment;
        if (a == nullptr || a->type == skel::AttachmentType::BoundingBox || a->atlas == nullptr) continue;
        // An attachment whose page number lies outside its atlas is left out instead of indexing
        // past the pages.
        if (a->page < 0 || static_cast<size_t>(a->page) >= a->atlas->pages.size()) continue;
        // Slot, skeleton and argument colours are multiplied before the conversion to bytes, so
        // precision is lost only once. With a white opaque slot and skeleton, colour 0x0000FF and
        // alpha 1 give 0xFFFF0000.
        const uint32_t vertexColour = (Byte(slot.a * skeleton->a * alpha) << 24) | (Byte(slot.r * skeleton->r * red) << 16) |
                                      (Byte(slot.g * skeleton->g * green) << 8) | Byte(slot.b * skeleton->b * blue);
        GRTexture* texture = Texture_GetRecord(a->atlas->pages[static_cast<size_t>(a->page)].texture);
        skeleton->WorldVertices(slot, *a, &world);
        if (a->type == skel::AttachmentType::Region) {
            // Two triangles, 1-2-3 and 3-0-1, share the diagonal between corners 1 and 3 and so
            // cover the region's four corners.
            static constexpr int kCorners[6] = {1, 2, 3, 3, 0, 1};
            auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
            if (v == nullptr) continue;
            for (int i = 0; i < 6; ++i) {
                const int c = kCorners[i];
                v[i] = {world[size_t(c) * 2], world[size_t(c) * 2 + 1], depth, vertexColour, a->uvs[c * 2], a->uvs[c * 2 + 1]};
            }
            continue;
        }
        const int32_t n = static_cast<int32_t>(a->triangles.size());
        if (n == 0) continue;
        auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, n));
        if (v == nullptr) continue;
        for (int32_t i = 0; i < n; ++i) {
            // The same vertex number picks the position and the texture coordinates, each stored
            // as pairs: vertex 5 uses elements 10 and 11 of both.
            const size_t k = a->triangles[static_cast<size_t>(i)];
            v[i] = {world[k * 2], world[k * 2 + 1], depth, vertexColour, a->meshUVs[k * 2], a->meshUVs[k * 2 + 1]};
        }
    }
}

// Outlines the overall box first, then each polygon. The bounds are read as they stand, so the
// pose has to be updated beforehand, as DrawCollision does.
void CSkeletonInstance::DrawBounds() const {
    GR_Draw_Line(bounds.minX, bounds.minY, bounds.maxX, bounds.minY);
    GR_Draw_Line(bounds.maxX, bounds.minY, bounds.maxX, bounds.maxY);
    GR_Draw_Line(bounds.maxX, bounds.maxY, bounds.minX, bounds.maxY);
    GR_Draw_Line(bounds.minX, bounds.maxY, bounds.minX, bounds.minY);
    for (const std::vector<float>& p : bounds.polygons) {
        const size_t n = p.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // Wraps round to close the polygon: with 4 points, the line from point 3 ends at point
            // 0. An empty polygon never gets here, so n is not 0.
            const size_t j = (i + 1) % n;
            GR_Draw_Line(p[i * 2], p[i * 2 + 1], p[j * 2], p[j * 2 + 1]);
        }
    }
}

// An instance with a skeleton of its own is drawn through that state, and the animation, skin and
// pose set here stay on it afterwards. Otherwise a temporary state is built for this one drawing.
void SkeletonSpriteData::Draw(const std::string& animation, const std::string& skin, int32_t frame, float x, float y,
                              float xscale, float yscale, float angle, uint32_t colour, float alpha, CInstance* instance) {
    skel::Skeleton_SetYDown(true);
    CSkeletonInstance* own = instance != nullptr ? instance->GetSkeletonInstance() : nullptr;
    // Declared outside the branch so that the temporary state lives until DrawSlots has used it.
    std::unique_ptr<CSkeletonInstance> temporary;
    if (own == nullptr) {
        temporary = std::make_unique<CSkeletonInstance>(shared);
        own = temporary.get();
    }
    KW_LOCAL::Choose(own, animation, skin, false);
    own->UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    own->DrawSlots(colour, alpha);
}

void SkeletonSpriteData::DrawTime(const std::string& animation, const std::string& skin, float time, float x, float y,
                                  float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    skel::Skeleton_SetYDown(true);
    CSkeletonInstance state(shared);
    // Goes before the duration and frame count are read, because both depend on the animation
    // chosen.
    KW_LOCAL::Choose(&state, animation, skin, true);
    const float duration = state.current != nullptr ? state.current->duration : 0.0f;
    const int32_t frames = state.ImageNumber();
    // Turns a time into the nearest frame: 0.5 of a 2 second animation with 30 frames gives 30 *
    // 0.25 + 0.5 = 8. The test also avoids dividing by a zero duration, where frame 0 is used.
    // Times past the end are not wrapped here.
    const int32_t frame = duration > 0.0f ? skel::WholeNumber(static_cast<float>(frames) * (time / duration) + 0.5f) : 0;
    state.UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    state.DrawSlots(colour, alpha);
}

// Poses a state of its own with the default skin and draws just the bounds, so no instance's
// skeleton state is touched and DrawSlots is not needed.
void SkeletonSpriteData::DrawCollision(const std::string& animation, int32_t frame, float x, float y, float xscale,
                                       float yscale, float angle) {
    skel::Skeleton_SetYDown(true);
    CSkeletonInstance state(shared);
    KW_LOCAL::Choose(&state, animation, "", false);
    state.UpdatePose(frame, x, y, xscale, yscale, angle, nullptr);
    state.DrawBounds();
}
