// What the tests of the skeleton runtime share: skeleton JSON read against a one-page atlas
// (16 x 16, with the 8 x 8 region "red"), and a skeleton posed by an animation.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "sprites/skeleton/SkeletonRuntime.h"

namespace skeleton_test {

constexpr const char* kPageAtlas = "\npage.png\nsize: 16, 16\nred\n  xy: 0, 0\n  size: 8, 8\n";

// The atlas the attachments point into, read once.
inline const skel::Atlas& PageAtlas() {
    static const skel::Atlas atlas = [] {
        skel::Atlas a;
        std::string error;
        EXPECT_TRUE(skel::Atlas_Read(kPageAtlas, std::char_traits<char>::length(kPageAtlas), &a, &error)) << error;
        return a;
    }();
    return atlas;
}

inline bool ReadJson(const std::string& json, skel::SkeletonData* data, std::string* error) {
    return skel::SkeletonData_Read(json.data(), json.size(), PageAtlas(), data, error);
}

// The data of the JSON; fails the test when it does not read.
inline skel::SkeletonData Read(const std::string& json) {
    skel::SkeletonData data;
    std::string error;
    EXPECT_TRUE(ReadJson(json, &data, &error)) << error << "\n" << json;
    return data;
}

// A skeleton of the data in its setup pose with the animation applied at the time (not looped,
// fully mixed in).
inline skel::Skeleton PosedAt(const skel::SkeletonData& data, const skel::Animation& animation, float time) {
    skel::Skeleton skeleton(&data);
    skel::Animation_Apply(animation, &skeleton, time, false, 1.0f);
    return skeleton;
}

}  // namespace skeleton_test
