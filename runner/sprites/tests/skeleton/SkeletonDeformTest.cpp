// Deform keys ("ffd") on the skeleton runtime itself: the vertex offsets of a plain mesh at a key
// and between keys (along each key's curve), a skinned mesh's offsets moving with the bone that
// turns it, the mixing of one animation's offsets into the next's, offsets kept to the
// attachment they were keyed for, and keys that do not fit their mesh refused. The expected
// vertices are worked out by hand, with the y axis up and the skeleton at the origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprites/skeleton/SkeletonRuntime.h"
#include "sprites/tests/skeleton/SkeletonReading.h"

namespace {
namespace KW_LOCAL {

using skeleton_test::PosedAt;
using skeleton_test::Read;
using skeleton_test::ReadJson;

// The world vertices of slot 0's attachment after the pose is placed.
std::vector<float> Vertices(skel::Skeleton& skeleton) {
    skeleton.UpdateWorldTransform();
    std::vector<float> out;
    const skel::Slot& slot = skeleton.slots[0];
    if (slot.attachment != nullptr) skeleton.WorldVertices(slot, *slot.attachment, &out);
    return out;
}

void ExpectVertices(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << what << ", value " << i;
}

// A triangle (0, 0), (10, 0), (0, 10). "bend" keys no offsets at 0 s (the setup vertices); at
// 1 s vertex 1 moved by (6, 4) (its offsets start at value 2), the way on to the next key along
// the bezier (0.25, 0, 0.75, 1); at 2 s vertex 0 moved by (2, 0) and vertex 2 by (0, -6).
constexpr const char* kTriangle = R"({"bones": [{"name": "root"}],
  "slots": [{"name": "s", "bone": "root", "attachment": "tri"}],
  "skins": {"default": {"s": {
    "tri": {"type": "mesh", "path": "red", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 10, 0, 0, 10],
            "triangles": [0, 1, 2]},
    "other": {"type": "mesh", "path": "red", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 1, 0, 0, 1],
              "triangles": [0, 1, 2]}}}},
  "animations": {
    "bend": {"ffd": {"default": {"s": {"tri": [
      {"time": 0},
      {"time": 1, "offset": 2, "vertices": [6, 4], "curve": [0.25, 0, 0.75, 1]},
      {"time": 2, "vertices": [2, 0, 0, 0, 0, -6]}]}}}},
    "held": {"ffd": {"default": {"s": {"tri": [{"time": 0, "offset": 2, "vertices": [6, 4]}]}}}},
    "flat": {"ffd": {"default": {"s": {"tri": [{"time": 0}]}}}}}})";

TEST(SkeletonDeform, AMeshTakesItsKeysOffsetsAndGoesOverToTheNextKeysByTheCurve) {
    const skel::SkeletonData data = Read(kTriangle);
    const skel::Animation* bend = data.FindAnimation("bend");
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(bend->duration, 2.0f);
    struct Case {
        float time;
        std::vector<float> vertices;
    };
    // Between 1 s and 2 s the offsets go from (0, 0, 6, 4, 0, 0) to (2, 0, 0, 0, 0, -6); the
    // bezier passes (0.5, 0.5) and (0.2265625, 0.15625).
    const Case cases[] = {
        {0.0f, {0, 0, 10, 0, 0, 10}},
        {0.5f, {0, 0, 13, 2, 0, 10}},
        {1.0f, {0, 0, 16, 4, 0, 10}},
        {1.5f, {1, 0, 13, 2, 0, 7}},
        {1.2265625f, {0.3125f, 0, 15.0625f, 3.375f, 0, 9.0625f}},
        {2.0f, {2, 0, 10, 0, 0, 4}},
        {3.0f, {2, 0, 10, 0, 0, 4}},
    };
    skel::Skeleton_SetYDown(false);
    for (const Case& c : cases) {
        skel::Skeleton skeleton = PosedAt(data, *bend, c.time);
        ExpectVertices(Vertices(skeleton), c.vertices, "at " + std::to_string(c.time));
    }
}

// Vertex 0 hangs on "arm" alone at (10, 0); vertex 1 half on the root and half on "arm", at
// (0, 10) from each. "turn" turns the arm from 0 to 90 degrees over its second while the
// offsets of vertex 1's two weights (values 2 to 5) go from none to (4, 0) each: an offset lies
// in the space of the weight's bone, so the arm's half of it turns with the arm.
TEST(SkeletonDeform, ASkinnedMeshsOffsetsTurnWithItsBones) {
    const skel::SkeletonData data = Read(R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
      "slots": [{"name": "s", "bone": "root", "attachment": "skin"}],
      "skins": {"default": {"s": {"skin": {"type": "skinnedmesh", "path": "red", "uvs": [0, 0, 1, 0],
        "triangles": [], "vertices": [1, 1, 10, 0, 1, 2, 0, 0, 10, 0.5, 1, 0, 10, 0.5]}}}},
      "animations": {"turn": {
        "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
        "ffd": {"default": {"s": {"skin": [{"time": 0}, {"time": 1, "offset": 2, "vertices": [4, 0, 4, 0]}]}}}}}})");
    ASSERT_EQ(data.animations.size(), 1u);
    // At 0.5 s the arm stands at 45 degrees and each offset is (2, 0): vertex 0 is (10, 0)
    // turned, (7.0711, 7.0711); vertex 1 is half of (2, 10) and half of (2, 10) turned by 45
    // degrees, (-5.6569, 8.4853): (-1.8284, 9.2426). At 1 s: (0, 10), and half of (4, 10) and
    // of (-10, 4): (-3, 7).
    struct Case {
        float time;
        std::vector<float> vertices;
    };
    const Case cases[] = {
        {0.0f, {10, 0, 0, 10}},
        {0.5f, {7.0711f, 7.0711f, -1.8284f, 9.2426f}},
        {1.0f, {0, 10, -3, 7}},
    };
    skel::Skeleton_SetYDown(false);
    for (const Case& c : cases) {
        skel::Skeleton skeleton = PosedAt(data, data.animations.front(), c.time);
        ExpectVertices(Vertices(skeleton), c.vertices, "at " + std::to_string(c.time));
    }
}

// "held" keeps vertex 1 at (16, 4); mixed into "flat" (the setup vertices) over one second, a
// quarter of the way in it stands a quarter of the way back, at (14.5, 3).
TEST(SkeletonDeform, OffsetsMixFromOneAnimationIntoTheNext) {
    const skel::SkeletonData data = Read(kTriangle);
    skel::Skeleton_SetYDown(false);
    skel::Skeleton skeleton(&data);
    skel::AnimationState state;
    state.mixes[{"held", "flat"}] = 1.0f;
    state.SetAnimation(0, data.FindAnimation("held"), true);
    state.Apply(&skeleton);
    ExpectVertices(Vertices(skeleton), {0, 0, 16, 4, 0, 10}, "held");
    state.SetAnimation(0, data.FindAnimation("flat"), true);
    state.Update(0.25f);
    state.Apply(&skeleton);
    ExpectVertices(Vertices(skeleton), {0, 0, 14.5f, 3, 0, 10}, "a quarter into the mix");
    state.Update(1.0f);
    state.Apply(&skeleton);
    ExpectVertices(Vertices(skeleton), {0, 0, 10, 0, 0, 10}, "after the mix");
}

// The offsets belong to the attachment they were keyed for: another attachment on the slot is
// not moved by them, and when the keyed one comes back it shows its own setup vertices until the
// keys apply again. The setup pose drops them.
TEST(SkeletonDeform, OffsetsStayWithTheAttachmentTheyWereKeyedFor) {
    const skel::SkeletonData data = Read(kTriangle);
    skel::Skeleton_SetYDown(false);
    skel::Skeleton skeleton(&data);
    skel::Slot& slot = skeleton.slots[0];
    skel::Attachment* tri = slot.attachment;
    skel::Attachment* other = skeleton.GetAttachment(0, "other");
    ASSERT_NE(other, nullptr);
    const skel::Animation& held = *data.FindAnimation("held");

    skel::Animation_Apply(held, &skeleton, 0, false, 1.0f);
    ExpectVertices(Vertices(skeleton), {0, 0, 16, 4, 0, 10}, "keyed");
    slot.SetAttachment(other);
    skel::Animation_Apply(held, &skeleton, 0, false, 1.0f);
    ExpectVertices(Vertices(skeleton), {0, 0, 1, 0, 0, 1}, "another attachment");
    slot.SetAttachment(tri);
    ExpectVertices(Vertices(skeleton), {0, 0, 10, 0, 0, 10}, "back again");
    skel::Animation_Apply(held, &skeleton, 0, false, 1.0f);
    ExpectVertices(Vertices(skeleton), {0, 0, 16, 4, 0, 10}, "keyed again");
    skeleton.SetSlotsToSetupPose();
    ExpectVertices(Vertices(skeleton), {0, 0, 10, 0, 0, 10}, "setup pose");
}

TEST(SkeletonDeform, KeysThatDoNotFitTheirMeshRefuseTheSkeleton) {
    struct Case {
        const char* ffd;
        const char* error;
    };
    const Case cases[] = {
        {R"({"default": {"s": {"tri": [{"time": 0, "offset": 4, "vertices": [1, 1, 1]}]}}})",
         "deform keys outside mesh tri in go"},
        {R"({"default": {"s": {"tri": [{"time": 0, "offset": -2, "vertices": [1]}]}}})",
         "deform keys outside mesh tri in go"},
        {R"({"default": {"s": {"tri": [{"time": 0, "offset": 0.5, "vertices": [1]}]}}})",
         "deform keys outside mesh tri in go"},
        {R"({"default": {"s": {"tri": [{"time": 0, "vertices": [1, "a"]}]}}})", "deform keys outside mesh tri in go"},
        {R"({"default": {"s": {"tri": [{"time": 1}, {"time": 0}]}}})", "keys out of order in go"},
        {R"({"default": {"s": {"box": [{"time": 0}]}}})", "deform keys on box, which is not a mesh, in go"},
        {R"({"default": {"s": {"none": [{"time": 0}]}}})", "FFD attachment not found: none"},
        {R"({"default": {"t": {"tri": [{"time": 0}]}}})", "Slot not found: t"},
        {R"({"hats": {"s": {"tri": [{"time": 0}]}}})", "Skin not found: hats"},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"bones": [{"name": "root"}],
          "slots": [{"name": "s", "bone": "root", "attachment": "tri"}],
          "skins": {"default": {"s": {
            "tri": {"type": "mesh", "path": "red", "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 10, 0, 0, 10],
                    "triangles": [0, 1, 2]},
            "box": {"type": "boundingbox", "vertices": [0, 0, 1, 0, 1, 1]}}}},
          "animations": {"go": {"ffd": )") + c.ffd + "}}}";
        skel::SkeletonData data;
        std::string error;
        EXPECT_FALSE(ReadJson(json, &data, &error)) << c.ffd;
        EXPECT_EQ(error, c.error) << c.ffd;
    }
}

}  // namespace KW_LOCAL
}  // namespace
