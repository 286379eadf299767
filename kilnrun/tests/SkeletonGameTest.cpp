// A skeleton sprite of the data file posed by the runner, read back through its bones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"
#include "tools/datafile/PngEncode.h"
#include "tools/datafile/SkeletonSprite.h"

// A skeleton sprite whose two-bone arm reaches for a target bone through an IK constraint, the
// constraint's mix keyed from 0 to 1 over the half second of "reach". Held at image index 15 in
// a room of speed 60 the animation stands a quarter of a second in: the mix is a half. Reaching
// fully, the arms of 100 with the target 100 from the shoulder make an equilateral triangle:
// the upper arm turns 30 degrees (the target's 90 less 60), the lower one 120 more. Half of each
// gives 15 and 75, and the elbow at 100 along 15 degrees, drawn with y pointing down.
namespace {
namespace KW_LOCAL {

TEST_F(KilnRunProcess, ASkeletonSpritesArmReachesThroughItsIkConstraint) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string json = R"({"bones": [{"name": "root"}, {"name": "upper", "parent": "root", "length": 100},
      {"name": "lower", "parent": "upper", "x": 100, "length": 100}, {"name": "target", "parent": "root", "y": 100}],
      "ik": [{"name": "reach", "bones": ["upper", "lower"], "target": "target", "bendPositive": true}],
      "slots": [{"name": "hand", "bone": "lower", "attachment": "red"}],
      "skins": {"default": {"hand": {"red": {"x": 100, "width": 8, "height": 8}}}},
      "animations": {"reach": {"ik": {"reach": [{"time": 0, "mix": 0}, {"time": 0.5, "mix": 1}]}}}})";
    const std::string atlas = "\nhand.png\nsize: 8, 8\nred\n  xy: 0, 0\n  size: 8, 8\n";
    kwdata::Sprite sprite;
    sprite.name = "spr_arm";
    sprite.specialKind = kwdata::kSpriteKindSkeleton;
    sprite.specialData = kwdata::SkeletonSpriteData(json, atlas, kwdata::SolidPng(8, 8, 255, 0, 0, 255), 8, 8);
    games::GameBuilder game = TestGameBuilder(kwdata::GameHeader{}.displayName);
    kwdata::GameObject arm;
    arm.name = "obj_skeleton";
    arm.sprite = game.Writer().AddSprite(sprite);
    kwdata::RoomInstance instance = AddTestObject(game, arm, {{3, 0, TESTGAME_SKELETON_STEP}});
    instance.x = 120, instance.y = 200;
    game.Room("arm", {instance});
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(game, "arm.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(LinesStarting(r.log, "bone "),
              (std::vector<std::string>{"bone upper worldAngle 15.000 worldX 0.000 worldY 0.000",
                                        "bone lower worldAngle 75.000 worldX 96.593 worldY -25.882"}))
        << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
