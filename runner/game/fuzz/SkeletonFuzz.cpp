// libFuzzer target: a skeleton sprite's texts, the atlas before the first zero byte of the input
// (without one, an atlas of a few regions) and the skeleton JSON after it. A skeleton that reads
// is set to each of its skins and plays each animation on two tracks, mixed from the one before,
// posed at a few times in both y modes and with each flip: the attachments' world vertices are
// taken, the bounding polygons updated and tested, and the frame count and the pose's box
// turned into whole numbers as the sprite code does.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/fuzz/FuzzSupport.h"
#include "sprites/skeleton/SkeletonRuntime.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kAtlas = "\npage.png\nsize: 64, 64\nred\n  xy: 0, 0\n  size: 8, 8\n"
                               "green\n  rotate: true\n  xy: 8, 0\n  size: 8, 4\n";

void Pose(skel::Skeleton& skeleton, skel::Bounds& bounds, std::vector<float>& vertices) {
    for (int flips = 0; flips < 8; ++flips) {
        skel::Skeleton_SetYDown((flips & 4) != 0);
        skeleton.flipX = (flips & 1) != 0;
        skeleton.flipY = (flips & 2) != 0;
        skeleton.UpdateWorldTransform();
        for (const skel::Slot& slot : skeleton.slots)
            if (slot.attachment != nullptr) skeleton.WorldVertices(slot, *slot.attachment, &vertices);
        bounds.Update(skeleton);
        bounds.ContainsPoint(0, 0);
        bounds.IntersectsSegment(-10, -10, 10, 10);
        const int32_t box[4] = {skel::WholeNumber(bounds.minX + 0.5f), skel::WholeNumber(bounds.minY + 0.5f),
                                skel::WholeNumber(bounds.maxX + 0.5f), skel::WholeNumber(bounds.maxY + 0.5f)};
        (void)box;
    }
}

}  // namespace KW_LOCAL
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace KW_LOCAL;
    static const bool ready = (Fuzz_Setup(), true);
    (void)ready;
    const char* text = reinterpret_cast<const char*>(data);
    std::string atlasText = kAtlas;
    const char* json = text;
    size_t jsonLength = size;
    if (const void* zero = std::memchr(data, 0, size)) {
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - data);
        atlasText.assign(text, at);
        json = text + at + 1;
        jsonLength = size - at - 1;
    }
    skel::Atlas atlas;
    skel::SkeletonData skeletonData;
    std::string error;
    if (!skel::Atlas_Read(atlasText.data(), atlasText.size(), &atlas, &error) ||
        !skel::SkeletonData_Read(json, jsonLength, atlas, &skeletonData, &error))
        return 0;

    skel::Skeleton skeleton(&skeletonData);
    skel::Bounds bounds;
    std::vector<float> vertices;
    for (const skel::Skin& skin : skeletonData.skins) {
        skeleton.SetSkin(skin.name);
        skeleton.SetSlotsToSetupPose();
    }
    skel::AnimationState state;
    state.defaultMix = 0.25f;
    for (const skel::Animation& animation : skeletonData.animations) {
        state.SetAnimation(0, &animation, true);
        state.SetAnimation(1, &animation, false);
        const int32_t frames = skel::Animation_FrameCount(30.0f, animation.duration);
        (void)frames;
        for (const float step : {0.0f, 0.1f, animation.duration * 0.5f, animation.duration}) {
            state.Update(step);
            state.Apply(&skeleton);
            Pose(skeleton, bounds, vertices);
        }
    }
    state.ClearTrack(1);
    skeleton.SetBonesToSetupPose();
    skeleton.SetSlotsToSetupPose();
    Pose(skeleton, bounds, vertices);
    return 0;
}
