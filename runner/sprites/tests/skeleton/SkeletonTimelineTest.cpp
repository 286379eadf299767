// Animation keys on the skeleton runtime itself: how a key goes over to the next (linear,
// stepped, bezier), draw-order keys reordering the slots while the animation plays, and event
// keys read with their values.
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

// The arm turns 0 → 100 degrees in the first second (the first key's curve given) and on to
// 200 in the next, linearly.
std::string Turning(const std::string& curve) {
    return R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root"}],
      "animations": {"turn": {"bones": {"arm": {"rotate": [
        {"time": 0, "angle": 0)" + curve + R"(}, {"time": 1, "angle": 100}, {"time": 2, "angle": 200}]}}}}})";
}

float ArmAt(const skel::SkeletonData& data, float time) {
    skel::Skeleton skeleton = PosedAt(data, data.animations.front(), time);
    return skeleton.bones[1].rotation;
}

TEST(SkeletonKeyCurves, EachKeyGoesOverToTheNextByItsCurve) {
    // Bezier values come from points on the curves: (0.25, 0, 0.75, 1) passes through
    // (0.2265625, 0.15625) and (0.5, 0.5); (0.5, 0, 1, 0.5) through (0.6875, 0.3125).
    struct Case {
        const char* curve;
        float time, angle;
    };
    const Case cases[] = {
        {"", 0.25f, 25.0f},
        {R"(, "curve": "stepped")", 0.25f, 0.0f},
        {R"(, "curve": "stepped")", 0.999f, 0.0f},
        {R"(, "curve": "stepped")", 1.0f, 100.0f},
        {R"(, "curve": "stepped")", 1.5f, 150.0f},
        {R"(, "curve": [0.25, 0, 0.75, 1])", 0.5f, 50.0f},
        {R"(, "curve": [0.25, 0, 0.75, 1])", 0.2265625f, 15.625f},
        {R"(, "curve": [0.25, 0, 0.75, 1])", 1.5f, 150.0f},
        {R"(, "curve": [0.5, 0, 1, 0.5])", 0.6875f, 31.25f},
        {R"(, "curve": null)", 0.25f, 25.0f},
        {R"(, "curve": "linear")", 0.25f, 25.0f},
    };
    for (const Case& c : cases) {
        const skel::SkeletonData data = Read(Turning(c.curve));
        ASSERT_EQ(data.animations.size(), 1u);
        EXPECT_NEAR(ArmAt(data, c.time), c.angle, 0.01f) << c.curve << " at " << c.time;
    }
}

TEST(SkeletonKeyCurves, SlotColoursFollowTheCurveToo) {
    const skel::SkeletonData data = Read(R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "root"}],
      "animations": {"fade": {"slots": {"s": {"color": [
        {"time": 0, "color": "ffffff00", "curve": [0.25, 0, 0.75, 1]}, {"time": 1, "color": "ffffffff"}]}}}}})");
    skel::Skeleton skeleton = PosedAt(data, data.animations.front(), 0.2265625f);
    EXPECT_NEAR(skeleton.slots[0].a, 0.15625f, 1e-4f);
}

TEST(SkeletonKeyCurves, DamagedCurvesRefuseTheSkeleton) {
    for (const char* curve : {R"(, "curve": "wobbly")", R"(, "curve": [0, 0, 1])", R"(, "curve": [0, "a", 1, 1])",
                              R"(, "curve": {"x": 1})"}) {
        skel::SkeletonData data;
        std::string error;
        EXPECT_FALSE(ReadJson(Turning(curve), &data, &error)) << curve;
        EXPECT_EQ(error, "bad curve in turn") << curve;
    }
}

// Four slots a, b, c, d. "shuffle" holds c first from 0 s, then a last and b first from 1 s,
// then the setup order again from 2 s.
constexpr const char* kShuffle = R"({"bones": [{"name": "root"}],
  "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"},
            {"name": "d", "bone": "root"}],
  "animations": {
    "shuffle": {"drawOrder": [
      {"time": 0, "offsets": [{"slot": "c", "offset": -2}]},
      {"time": 1, "offsets": [{"slot": "a", "offset": 3}, {"slot": "b", "offset": -1}]},
      {"time": 2}]},
    "still": {"bones": {"root": {"rotate": [{"time": 0, "angle": 0}]}}}}})";

TEST(SkeletonDrawOrder, DrawOrderKeysReorderTheSlotsWhileTheAnimationPlays) {
    const skel::SkeletonData data = Read(kShuffle);
    const skel::Animation* shuffle = data.FindAnimation("shuffle");
    ASSERT_NE(shuffle, nullptr);
    EXPECT_EQ(shuffle->duration, 2.0f);
    struct Case {
        float time;
        std::vector<int32_t> order;
    };
    const Case cases[] = {
        {0.0f, {2, 0, 1, 3}},
        {0.9f, {2, 0, 1, 3}},
        {1.0f, {1, 2, 3, 0}},
        {1.5f, {1, 2, 3, 0}},
        {2.0f, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        skel::Skeleton skeleton = PosedAt(data, *shuffle, c.time);
        EXPECT_EQ(skeleton.drawOrder, c.order) << "at " << c.time;
    }

    // Played through an animation state: a looping track wraps back to the first key; an
    // animation without draw-order keys leaves the order; the setup pose restores it.
    skel::Skeleton skeleton(&data);
    skel::AnimationState state;
    state.SetAnimation(0, shuffle, true);
    state.Update(1.25f);
    state.Apply(&skeleton);
    EXPECT_EQ(skeleton.drawOrder, (std::vector<int32_t>{1, 2, 3, 0}));
    state.Update(1.0f);  // 2.25 s wraps to 0.25 s
    state.Apply(&skeleton);
    EXPECT_EQ(skeleton.drawOrder, (std::vector<int32_t>{2, 0, 1, 3}));
    state.SetAnimation(0, data.FindAnimation("still"), true);
    state.Apply(&skeleton);
    EXPECT_EQ(skeleton.drawOrder, (std::vector<int32_t>{2, 0, 1, 3}));
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(skeleton.drawOrder, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST(SkeletonDrawOrder, OffsetsThatDoNotFitRefuseTheSkeleton) {
    struct Case {
        const char* offsets;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"slot": "a", "offset": 4}])", "bad draw order in shuffle"},
        {R"([{"slot": "b", "offset": -2}])", "bad draw order in shuffle"},
        {R"([{"slot": "a", "offset": 1}, {"slot": "c", "offset": -1}])", "bad draw order in shuffle"},
        {R"([{"slot": "a", "offset": 1}, {"slot": "a", "offset": 2}])", "bad draw order in shuffle"},
        {R"([{"slot": "a", "offset": 0.5}])", "bad draw order in shuffle"},
        {R"([{"slot": "e", "offset": 1}])", "Slot not found: e"},
    };
    for (const Case& c : cases) {
        const std::string json = std::string(R"({"bones": [{"name": "root"}],
          "slots": [{"name": "a", "bone": "root"}, {"name": "b", "bone": "root"}, {"name": "c", "bone": "root"},
                    {"name": "d", "bone": "root"}],
          "animations": {"shuffle": {"drawOrder": [{"time": 0, "offsets": )") + c.offsets + "}]}}}";
        skel::SkeletonData data;
        std::string error;
        EXPECT_FALSE(ReadJson(json, &data, &error)) << c.offsets;
        EXPECT_EQ(error, c.error) << c.offsets;
    }
}

// "step" is defined with its values; "walk" keys it at 0.5 s as defined and at 2 s with its own
// whole number and text, which makes the animation two seconds long although its bone keys end
// at one.
TEST(SkeletonEvents, EventKeysAreReadWithTheirValuesAndCountInTheDuration) {
    const skel::SkeletonData data = Read(R"({"bones": [{"name": "root"}],
      "events": {"land": {}, "step": {"int": 1, "float": 0.5, "string": "left"}},
      "animations": {"walk": {
        "bones": {"root": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
        "events": [{"time": 0.5, "name": "step"}, {"time": 2, "name": "step", "int": 3, "string": "right"}]}}})");
    ASSERT_EQ(data.events.size(), 2u);
    EXPECT_EQ(data.events[1].name, "step");
    const skel::Animation* walk = data.FindAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 2.0f);
    const skel::Timeline* events = nullptr;
    for (const skel::Timeline& t : walk->timelines)
        if (t.type == skel::TimelineType::Event) events = &t;
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->times, (std::vector<float>{0.5f, 2.0f}));
    // Per key: the event, its whole number and its real; its text.
    EXPECT_EQ(events->values, (std::vector<float>{1, 1, 0.5f, 1, 3, 0.5f}));
    EXPECT_EQ(events->names, (std::vector<std::string>{"left", "right"}));

    // Applying the animation keeps to its bones: the events go to no listener.
    skel::Skeleton skeleton = PosedAt(data, *walk, 0.5f);
    EXPECT_NEAR(skeleton.bones[0].rotation, 45.0f, 1e-4f);
}

TEST(SkeletonEvents, KeysOfUndefinedEventsRefuseTheSkeleton) {
    skel::SkeletonData data;
    std::string error;
    EXPECT_FALSE(ReadJson(R"({"bones": [{"name": "root"}], "events": {"step": {}},
      "animations": {"walk": {"events": [{"time": 0, "name": "jump"}]}}})", &data, &error));
    EXPECT_EQ(error, "Event not found: jump");
}

}  // namespace KW_LOCAL
}  // namespace
