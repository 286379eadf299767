// IK constraints on the skeleton runtime itself: a two-bone chain bends to reach its target (the
// angles worked out with the law of cosines on bones of 100 with a target 100 from the
// shoulder, which makes an equilateral triangle), straightens towards a target out of reach,
// blends with its mix, mirrors with the flips; one-bone chains aim; constraints apply in their
// order; animations key the mix and the bend direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sprites/skeleton/SkeletonRuntime.h"
#include "sprites/tests/skeleton/SkeletonReading.h"

namespace {
namespace KW_LOCAL {

using skeleton_test::PosedAt;
using skeleton_test::Read;

// A shoulder at the root with an upper arm of 100 along x, a lower arm of 100 from its end, and
// a target bone at (x, y) from the root.
std::string Arm(float x, float y, const std::string& constraint, const std::string& animations = "{}") {
    return R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 100},
      {"name": "lower", "parent": "upper", "x": 100, "length": 100},
      {"name": "target", "parent": "root", "x": )" + std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(}],
      "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target")" + constraint + R"(}],
      "animations": )" + animations + "}";
}

struct Pose {
    float upper, lower;  // world angles
    float tipX, tipY;    // the lower arm's end, less the target's place
};

Pose Posed(skel::Skeleton& skeleton) {
    skeleton.UpdateWorldTransform();
    const skel::Bone& lower = skeleton.bones[2];
    const skel::Bone& target = skeleton.bones[3];
    return Pose{skeleton.bones[1].worldRotation, lower.worldRotation, lower.worldX + lower.m00 * 100 - target.worldX,
                lower.worldY + lower.m10 * 100 - target.worldY};
}

TEST(SkeletonIk, ATwoBoneChainReachesItsTarget) {
    struct Case {
        float x, y;
        const char* constraint;
        bool flipX, flipY, yDown;
        float upper, lower;
        bool reaches;
    };
    const Case cases[] = {
        // Reach 100 from the shoulder: the elbow turns 120 degrees, the upper arm 60 short of
        // the target's direction (90), on the side the bend direction gives.
        {0, 100, "", false, false, false, 30, 150, true},
        {0, 100, R"(, "bendPositive": true, "mix": 1)", false, false, false, 30, 150, true},
        {0, 100, R"(, "bendPositive": false)", false, false, false, 150, 30, true},
        {100, 0, "", false, false, false, -60, 60, true},
        // Flips and the y-down mode mirror the pose in the world: the angles stay.
        {0, 100, "", true, false, false, 30, 150, true},
        {0, 100, "", false, true, false, 30, 150, true},
        {0, 100, "", false, false, true, 30, 150, true},
        {0, 100, R"(, "bendPositive": false)", true, false, true, 150, 30, true},
        // Out of reach: straight towards it.
        {0, 300, "", false, false, false, 90, 90, false},
        // Half mixed: half of each turn (30 and 120); no mix: the bones' own rotations.
        {0, 100, R"(, "mix": 0.5)", false, false, false, 15, 75, false},
        {0, 100, R"(, "mix": 0)", false, false, false, 0, 0, false},
    };
    for (const Case& c : cases) {
        const std::string json = Arm(c.x, c.y, c.constraint);
        const skel::SkeletonData data = Read(json);
        skel::Skeleton skeleton(&data);
        skeleton.flipX = c.flipX, skeleton.flipY = c.flipY;
        skel::Skeleton_SetYDown(c.yDown);
        const Pose pose = Posed(skeleton);
        skel::Skeleton_SetYDown(false);
        const std::string which =
            json + (c.flipX ? " flip x" : "") + (c.flipY ? " flip y" : "") + (c.yDown ? " y down" : "");
        EXPECT_NEAR(pose.upper, c.upper, 0.01) << which;
        EXPECT_NEAR(pose.lower, c.lower, 0.01) << which;
        if (c.reaches) {
            EXPECT_NEAR(pose.tipX, 0, 0.01) << which;
            EXPECT_NEAR(pose.tipY, 0, 0.01) << which;
        }
        // The constraint turns the bones as placed; their own rotations stay.
        EXPECT_EQ(skeleton.bones[1].rotation, 0.0f);
        EXPECT_EQ(skeleton.bones[2].rotation, 0.0f);
    }
}

// "aim" is listed first but applies second: it aims the short arm at the hand that "raise" has
// lifted to (0, 100), from (50, 0).
TEST(SkeletonIk, OneBoneChainsAimAndConstraintsApplyInTheirOrder) {
    const std::string bones = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 100},
      {"name": "hand", "parent": "arm", "x": 100}, {"name": "lift", "parent": "root", "y": 100},
      {"name": "pointer", "parent": "root", "x": 50, "length": 10}],)";
    struct Case {
        const char* ik;
        float arm, pointer;
    };
    const Case cases[] = {
        {R"("ik": [{"name": "aim", "order": 1, "bones": ["pointer"], "target": "hand"},
                   {"name": "raise", "order": 0, "bones": ["arm"], "target": "lift"}]})",
         90, 116.5651f},
        // Listed in the order they apply.
        {R"("ik": [{"name": "raise", "bones": ["arm"], "target": "lift"},
                   {"name": "aim", "bones": ["pointer"], "target": "hand"}]})",
         90, 116.5651f},
        // Aiming first finds the hand where it was.
        {R"("ik": [{"name": "aim", "bones": ["pointer"], "target": "hand"},
                   {"name": "raise", "bones": ["arm"], "target": "lift"}]})",
         90, 0},
    };
    for (const Case& c : cases) {
        const skel::SkeletonData data = Read(bones + c.ik);
        skel::Skeleton skeleton(&data);
        skeleton.UpdateWorldTransform();
        EXPECT_NEAR(skeleton.bones[1].worldRotation, c.arm, 0.01) << c.ik;
        EXPECT_NEAR(skeleton.bones[4].worldRotation, c.pointer, 0.01) << c.ik;
        EXPECT_NEAR(skeleton.bones[2].worldX, 0, 0.01) << c.ik;
        EXPECT_NEAR(skeleton.bones[2].worldY, 100, 0.01) << c.ik;
    }
}

// "reach" keys the mix from 0 to 1 over its second, bending the other way at its end.
TEST(SkeletonIk, AnimationsKeyTheMixAndTheBendDirection) {
    const skel::SkeletonData data = Read(Arm(0, 100, "", R"({"reach": {"ik": {"reach": [
        {"time": 0, "mix": 0}, {"time": 1, "mix": 1, "bendPositive": false}]}}})"));
    ASSERT_EQ(data.animations.size(), 1u);
    struct Case {
        float time, upper, lower;
    };
    const Case cases[] = {{0, 0, 0}, {0.5f, 15, 75}, {0.25f, 7.5f, 37.5f}, {1, 150, 30}};
    for (const Case& c : cases) {
        skel::Skeleton skeleton = PosedAt(data, data.animations.front(), c.time);
        const Pose pose = Posed(skeleton);
        EXPECT_NEAR(pose.upper, c.upper, 0.01) << c.time;
        EXPECT_NEAR(pose.lower, c.lower, 0.01) << c.time;
        // The setup pose brings the constraint's own mix and bend direction back.
        skeleton.SetBonesToSetupPose();
        EXPECT_NEAR(Posed(skeleton).upper, 30, 0.01);
    }
}

}  // namespace KW_LOCAL
}  // namespace
