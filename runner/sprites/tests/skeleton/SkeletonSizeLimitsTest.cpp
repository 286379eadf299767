// What a skeleton may cost: a pose places each bone once and, for each IK constraint, the bones
// that constraint moves (its first bone and that bone's descendants), counted in bone
// placements, however the bones are chained; skeletons larger than any animation needs are
// refused when read.
#include <gtest/gtest.h>

#include <string>

#include "sprites/skeleton/SkeletonRuntime.h"
#include "sprites/tests/skeleton/SkeletonReading.h"

namespace {
namespace KW_LOCAL {

using skeleton_test::ReadJson;

// A chain of `bones` bones, each one unit along its parent, with `constraints` one-bone IK
// constraints on bone `first` aiming at the chain's last bone; `slots` slots on the root and
// `drawOrderKeys` keys of the setup draw order in animation "go".
std::string Chain(int bones, int constraints, int first, int slots = 0, int drawOrderKeys = 0) {
    std::string json = R"({"bones": [{"name": "b0"})";
    for (int i = 1; i < bones; ++i)
        json += R"(, {"name": "b)" + std::to_string(i) + R"(", "parent": "b)" + std::to_string(i - 1) +
                R"(", "x": 1, "length": 1})";
    json += R"(], "ik": [)";
    for (int i = 0; i < constraints; ++i)
        json += std::string(i > 0 ? ", " : "") + R"({"name": "k)" + std::to_string(i) + R"(", "bones": ["b)" +
                std::to_string(first) + R"("], "target": "b)" + std::to_string(bones - 1) + R"("})";
    json += R"(], "slots": [)";
    for (int i = 0; i < slots; ++i)
        json += std::string(i > 0 ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": "b0"})";
    json += R"(], "animations": {"go": {"drawOrder": [)";
    for (int i = 0; i < drawOrderKeys; ++i) json += std::string(i > 0 ? ", " : "") + R"({"time": 0})";
    return json + "]}}}";
}

TEST(SkeletonSizeLimits, EachIkConstraintPlacesOnlyTheBonesItMoves) {
    struct Case {
        int bones, constraints, first;
        size_t placements;
    };
    const Case cases[] = {
        // A thousand constraints on the root of a thousand-bone chain: each moves every bone.
        {1000, 1000, 0, 1000 + 1000 * 1000},
        // Half-way down the chain each moves the 500 bones from there on.
        {1000, 1000, 500, 1000 + 1000 * 500},
        {1000, 10, 999, 1000 + 10 * 1},
        {1000, 0, 0, 1000},
    };
    for (const Case& c : cases) {
        skel::SkeletonData data;
        std::string error;
        ASSERT_TRUE(ReadJson(Chain(c.bones, c.constraints, c.first), &data, &error)) << error;
        skel::Skeleton skeleton(&data);
        skeleton.work = 0;
        skeleton.UpdateWorldTransform();
        EXPECT_EQ(skeleton.work, c.placements) << c.constraints << " constraints on bone " << c.first;
    }
}

// The bones below "arm" are listed among others: the constraint turning "arm" to its target
// above the root places "arm", "forearm" and "hand" again, and nothing else.
TEST(SkeletonSizeLimits, AConstraintPlacesTheBonesBelowItWhereverTheyAreListed) {
    skel::SkeletonData data;
    std::string error;
    ASSERT_TRUE(ReadJson(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10},
      {"name": "pole", "parent": "root"}, {"name": "forearm", "parent": "arm", "x": 10},
      {"name": "top", "parent": "pole", "y": 20}, {"name": "hand", "parent": "forearm", "x": 10}],
      "ik": [{"name": "raise", "bones": ["arm"], "target": "top"}]})",
                         &data, &error))
        << error;
    skel::Skeleton_SetYDown(false);
    skel::Skeleton skeleton(&data);
    skeleton.work = 0;
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(skeleton.work, 6u + 3u);
    EXPECT_NEAR(skeleton.bones[1].worldRotation, 90, 1e-3);
    EXPECT_NEAR(skeleton.bones[3].worldX, 0, 1e-3);
    EXPECT_NEAR(skeleton.bones[3].worldY, 10, 1e-3);
    EXPECT_NEAR(skeleton.bones[5].worldX, 0, 1e-3);
    EXPECT_NEAR(skeleton.bones[5].worldY, 20, 1e-3);
}

TEST(SkeletonSizeLimits, SkeletonsLargerThanAnyAnimationNeedsAreRefused) {
    struct Case {
        std::string json;
        const char* error;  // "" when the skeleton is read
    };
    const Case cases[] = {
        {Chain(4096, 0, 0), ""},
        {Chain(4097, 0, 0), "The skeleton has more than 4096 bones"},
        {Chain(2, 1024, 0), ""},
        {Chain(2, 1025, 0), "The skeleton has more than 1024 IK constraints"},
        // 1024 constraints moving 1024 bones each fit; moving 1025 they do not.
        {Chain(1024, 1024, 0), ""},
        {Chain(1025, 1024, 0), "The skeleton's IK constraints move more than 1048576 bones in a pose"},
        {Chain(1, 0, 0, 4096), ""},
        {Chain(1, 0, 0, 4097), "The skeleton has more than 4096 slots"},
        // Draw-order keys hold an order of every slot each: 4096 slots by 1024 keys fit.
        {Chain(1, 0, 0, 4096, 1024), ""},
        {Chain(1, 0, 0, 4096, 1025), "The draw-order keys of go hold more than 4194304 slots"},
    };
    for (const Case& c : cases) {
        skel::SkeletonData data;
        std::string error;
        EXPECT_EQ(ReadJson(c.json, &data, &error), c.error[0] == '\0') << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace KW_LOCAL
}  // namespace
