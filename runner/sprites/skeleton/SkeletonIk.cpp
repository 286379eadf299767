// Inverse kinematics: the bones of a constraint turned so that the chain reaches its target.
// The solution is worked out where the y axis points up and nothing is flipped (world x and y
// times the flip signs), where a bone heads along its world rotation (half a turn further when
// its world x scale is negative) and turning a bone by some angle turns its heading, and
// everything that inherits its rotation, by the same angle.
#include <algorithm>
#include <cmath>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skel {

namespace {
namespace KW_LOCAL {

constexpr float kDegrees = 180.0f / 3.1415927f;
// Lengths and distances below this are taken as none.
constexpr float kTiny = 0.0001f;

float Heading(const Bone& b) { return b.worldRotation + (b.worldScaleX < 0.0f ? 180.0f : 0.0f); }

float Direction(float x, float y) { return std::atan2(y, x) * kDegrees; }

// Whether turning bone `ancestor` turns bone `index` below it: every bone on the way up
// inherits its parent's rotation.
bool TurnsWith(const std::vector<Bone>& bones, int32_t index, int32_t ancestor) {
    for (; index >= 0 && index != ancestor; index = bones[static_cast<size_t>(index)].data->parent)
        if (!bones[static_cast<size_t>(index)].data->inheritRotation) return false;
    return index == ancestor;
}

void Turn(Bone& b, float degrees, float mix) { b.appliedRotation += Wrap180(degrees) * mix; }

}  // namespace KW_LOCAL
}  // namespace

void IkConstraint_Apply(Skeleton* skeleton, const IkConstraint& constraint) {
    using namespace KW_LOCAL;
    if (constraint.mix == 0.0f) return;
    const float fx = skeleton->flipX ? -1.0f : 1.0f;
    const float fy = skeleton->flipY != Skeleton_YDown() ? -1.0f : 1.0f;
    std::vector<Bone>& bones = skeleton->bones;
    const IkConstraintData& data = *constraint.data;
    const Bone& target = bones[static_cast<size_t>(data.target)];
    Bone& parent = bones[static_cast<size_t>(data.bones.front())];
    // The target and the child's origin seen from the parent's origin.
    const float tx = (target.worldX - parent.worldX) * fx, ty = (target.worldY - parent.worldY) * fy;
    const float reach = std::hypot(tx, ty);
    if (data.bones.size() == 1) {
        if (reach >= kTiny) Turn(parent, Direction(tx, ty) - Heading(parent), constraint.mix);
        return;
    }
    Bone& child = bones[static_cast<size_t>(data.bones.back())];
    const float cx = (child.worldX - parent.worldX) * fx, cy = (child.worldY - parent.worldY) * fy;
    const float upper = std::hypot(cx, cy), lower = child.data->length * std::fabs(child.worldScaleX);
    if (upper < kTiny) {
        // The child sits on the parent's origin: turning the parent cannot move it, so the
        // child alone aims.
        if (reach >= kTiny) Turn(child, Direction(tx, ty) - Heading(child), constraint.mix);
        return;
    }
    if (reach < kTiny) return;
    // The triangle of the two lengths and the reach: the bend is the child's turn from the
    // parent-to-child line (law of cosines; a target out of reach straightens the chain, one
    // too near folds it), and the line lies `inner` short of the target's direction.
    float bend = 0.0f, inner = 0.0f;
    if (lower >= kTiny) {
        const float cosine =
            std::clamp((reach * reach - upper * upper - lower * lower) / (2.0f * upper * lower), -1.0f, 1.0f);
        bend = std::acos(cosine) * kDegrees * static_cast<float>(constraint.bendDirection);
        const float radians = bend / kDegrees;
        inner = Direction(upper + lower * std::cos(radians), lower * std::sin(radians));
    }
    const float line = Direction(tx, ty) - inner;
    const float parentTurn = Wrap180(line - Direction(cx, cy));
    const float childTurn = lower >= kTiny
        ? line + bend - (Heading(child) + (TurnsWith(bones, data.bones.back(), data.bones.front()) ? parentTurn : 0.0f))
        : 0.0f;
    Turn(parent, parentTurn, constraint.mix);
    Turn(child, childTurn, constraint.mix);
}

}  // namespace skel
