// Numbers beyond what whole-number pixels and frames can hold: a key far beyond any animation's
// length refuses the skeleton when read; a bounding polygon reaching 1e30 gives a box that ends
// at the last whole number, and the collision tests still find it.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "sprites/InstanceCollision.h"
#include "sprites/skeleton/SkeletonSprite.h"

namespace {
namespace KW_LOCAL {

// One page and no regions are enough, because the skeletons here hold only bones, events and
// bounding polygons, which look up no image.
constexpr const char* kPage = "\npage.png\nsize: 16, 16\n";

// The atlas is read first because the skeleton reader takes it as an argument. If it fails, the
// skeleton is not read, and the error text is the atlas reader's.
bool Load(const std::string& json, SkeletonShared* shared, std::string* error) {
    return skel::Atlas_Read(kPage, std::char_traits<char>::length(kPage), &shared->atlas, error) &&
           skel::SkeletonData_Read(json.data(), json.size(), shared->atlas, &shared->data, error);
}

TEST(SkeletonHugeNumbers, KeysBeyondAnyAnimationsLengthRefuseTheSkeleton) {
    struct Case {
        const char* time;
        bool read;
    };
    // The accepted range includes both ends, 0 and 100000. The times are text so that they enter
    // the JSON as written; 1e400 is more than even a double can hold.
    const Case cases[] = {{"1e30", false}, {"1e400", false}, {"-1", false}, {"100001", false},
                          {"100000", true}, {"0", true}};
    for (const Case& c : cases) {
        // Each time is tried on a bone's rotation key and on an event key, and both must give the
        // same answer and message.
        for (const std::string& timeline :
             {std::string(R"("bones": {"root": {"rotate": [{"time": )") + c.time + R"(, "angle": 1}]}})",
              std::string(R"("events": [{"time": )") + c.time + R"(, "name": "e"}])"}) {
            const std::string json = R"({"bones": [{"name": "root"}], "events": {"e": {}},
              "animations": {"go": {)" + timeline + "}}}";
            SkeletonShared shared;
            std::string error;
            EXPECT_EQ(Load(json, &shared, &error), c.read) << json;
            EXPECT_EQ(error, c.read ? "" : "key time out of range in go") << json;
        }
    }
}

class SkeletonHugeBox : public ::testing::Test {
protected:
    void SetUp() override {
        SkeletonSprite_InstallHooks();
        // The y axis points down, as on the screen the boxes are measured in.
        skel::Skeleton_SetYDown(true);
    }
    void TearDown() override { Collision_ResetSkeletonHooks(); }

    // A skeleton whose bounding polygon runs 8 high around its root, from x 4 on the other side
    // of the root to x `far`.
    std::unique_ptr<CSkeletonInstance> Reaching(const std::string& far) {
        auto shared = std::make_shared<SkeletonShared>();
        // The near side gets the opposite sign of the far one, so the polygon always has the root
        // inside it.
        const std::string near = far[0] == '-' ? "4" : "-4";
        const std::string json = R"({"bones": [{"name": "root"}],
          "slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
          "skins": {"default": {"hit": {"box": {"type": "boundingbox", "vertices": [)" +
                                 near + ", -4, " + far + ", -4, " + far + ", 4, " + near + R"(, 4]}}}}})";
        std::string error;
        EXPECT_TRUE(Load(json, shared.get(), &error)) << error;
        return std::make_unique<CSkeletonInstance>(shared);
    }
};

TEST_F(SkeletonHugeBox, ABoxReachingBeyondWholeNumbersEndsAtTheLastOne) {
    struct Case {
        const char* far;
        int32_t left, right;
    };
    // The root stands at (100, 100), so a near side of -4 gives 96 and a far side of 12 gives 112.
    // For -1e30 the near side is 4, which gives 104, and the left edge stops at INT_MIN.
    const Case cases[] = {{"1e30", 96, INT_MAX}, {"-1e30", INT_MIN, 104}, {"12", 96, 112}};
    for (const Case& c : cases) {
        std::unique_ptr<CSkeletonInstance> state = Reaching(c.far);
        SpriteRect box{};
        ASSERT_TRUE(state->GetBoundingBox(&box, 0, 100, 100, 1, 1, 0)) << c.far;
        EXPECT_EQ(box.left, c.left) << c.far;
        EXPECT_EQ(box.right, c.right) << c.far;
        EXPECT_EQ(box.top, 96) << c.far;
        EXPECT_EQ(box.bottom, 104) << c.far;
    }
}

TEST_F(SkeletonHugeBox, TheCollisionTestsFindAPolygonReachingBeyondWholeNumbers) {
    for (const char* far : {"1e30", "-1e30"}) {
        std::unique_ptr<CSkeletonInstance> state = Reaching(far);
        const SkeletonCollisionHooks& hooks = g_SkeletonCollisionHooks;
        // The ellipse around the root and the point (99, 100) lie inside the polygon whichever way
        // it reaches. The last ellipse has the same columns but starts at y 110, below the
        // polygon's edge at 104, so only its height makes it miss.
        EXPECT_TRUE(hooks.collideEllipse(state.get(), 0, 100, 100, 1, 1, 0, SpriteRect{98, 98, 102, 102})) << far;
        EXPECT_TRUE(hooks.collidePoint(state.get(), 0, 100, 100, 1, 1, 0, 99, 100)) << far;
        EXPECT_FALSE(hooks.collideEllipse(state.get(), 0, 100, 100, 1, 1, 0, SpriteRect{98, 110, 102, 114})) << far;
    }
}

}  // namespace KW_LOCAL
}  // namespace
