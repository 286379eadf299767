// Skeleton sprites of the data file played by the runner: a pose read back through its bones,
// tracks of any number, and the ellipse test of a bounding polygon.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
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

constexpr const char* kAtlas = "\npage.png\nsize: 8, 8\nred\n  xy: 0, 0\n  size: 8, 8\n";

kwdata::Sprite SkeletonSprite(const std::string& name, const std::string& json) {
    kwdata::Sprite sprite;
    sprite.name = name;
    sprite.specialKind = kwdata::kSpriteKindSkeleton;
    sprite.specialData = kwdata::SkeletonSpriteData(json, kAtlas, kwdata::SolidPng(8, 8, 255, 0, 0, 255), 8, 8);
    return sprite;
}

// The process's peak resident memory in kB (VmHWM of /proc/<pid>/status); -1 when unreadable.
long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// Three animations turn the bone "arm" and hold it: "walk" at 10 degrees, "wave" at 25 and
// "jump" at 40, each a second long. The game sets "walk" on track 0, "wave" on track 20,000,000
// and "jump" on track 2,147,483,647, the largest a track number can be: each answers 1, as the
// built-in does whenever the instance has a skeleton, and so does a negative track, which sets
// nothing. The tracks are applied from the lowest number up, so the arm stands as the last one
// holds it; clearing the tracks from the top hands it down to the next. Tracks cost what the
// game sets, not what their numbers name: while the game sets them and poses the skeleton for
// 34 frames, its peak memory grows by far less than the 64 MB allowed here (one entry for every
// number below 20,000,000 alone would take more than ten times that).
TEST_F(KilnRunProcess, SkeletonTracksOfAnyNumberCostOnlyTheTracksSet) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string json = R"({"bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10}],
      "slots": [{"name": "body", "bone": "root", "attachment": "red"}],
      "skins": {"default": {"body": {"red": {"width": 8, "height": 8}}}},
      "animations": {
        "walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 10}, {"time": 1, "angle": 10}]}}},
        "wave": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 25}, {"time": 1, "angle": 25}]}}},
        "jump": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 40}, {"time": 1, "angle": 40}]}}}}})";
    games::GameBuilder game("skeleton tracks", SmallTestGameSettings());
    const int32_t object = game.Object("obj_skeleton", game.Writer().AddSprite(SkeletonSprite("spr_arm", json)));
    game.Event(object, 0, 0, games::Ksc(R"(
        skeleton_animation_set("walk")
        steps = 0
        stage = 0
    )"));
    // Waits for the test's files: "tracks.go" once it has read the memory before the tracks,
    // "end.go" once it has read it after them.
    game.Event(object, 3, 0, games::Ksc(R"(
        steps += 1
        if (stage == 0 && steps == 2) {
            show_debug_message("@ before tracks")
            stage = 1
        } else if (stage == 1 && file_exists("tracks.go")) {
            show_debug_message("@ set 2147483647: " + string(skeleton_animation_set_ext("jump", 2147483647)))
            show_debug_message("@ set 20000000: " + string(skeleton_animation_set_ext("wave", 20000000)))
            show_debug_message("@ set -1: " + string(skeleton_animation_set_ext("wave", -1)))
            show_debug_message("@ track 2147483647: " + skeleton_animation_get_ext(2147483647))
            show_debug_message("@ track 20000000: " + skeleton_animation_get_ext(20000000))
            show_debug_message("@ track 20000001: " + skeleton_animation_get_ext(20000001))
            show_debug_message("@ track -1: " + skeleton_animation_get_ext(-1))
            show_debug_message("@ track 0: " + skeleton_animation_get_ext(0))
            stage = 2
            steps = 0
        } else if (stage == 2 && (steps == 30 || steps == 32 || steps == 34)) {
            var bone = ds_map_create()
            skeleton_bone_state_get("arm", bone)
            show_debug_message("@ arm " + string(ds_map_find_value(bone, "angle")))
            ds_map_destroy(bone)
            if (steps == 30) skeleton_animation_clear(2147483647)
            if (steps == 32) skeleton_animation_clear(20000000)
            if (steps == 34) {
                show_debug_message("@ after tracks")
                stage = 3
            }
        } else if (stage == 3 && file_exists("end.go")) {
            game_end()
        }
    )"));
    game.Room("start", {{32, 24, object}});
    // A dialog is answered at once (the out-of-memory message among them), and the save area lies
    // in the test's folder; the game reads the test's files from its own.
    std::ofstream(dir_ + "/answers.txt").flush();
    const pid_t pid = Start(KILNRUN_PATH, {"-game", Write(game, "tracks.win"), "-output", log_, "-debugoutput", log_},
                            {"KW_DIALOG_SCRIPT=" + dir_ + "/answers.txt", "XDG_DATA_HOME=" + dir_ + "/data"});
    ASSERT_GT(pid, 0);
    // False when the game ended first.
    const auto logged = [&](const std::string& text) {
        return processes_.at(pid).WaitUntil([&] { return ReadFile(log_).find(text) != std::string::npos; });
    };
    const bool before = logged("@ before tracks");
    const long peakBefore = PeakKilobytes(pid);
    std::ofstream(dir_ + "/tracks.go") << "go\n";
    const bool after = before && logged("@ after tracks");
    const long peakAfter = PeakKilobytes(pid);
    std::ofstream(dir_ + "/end.go") << "end\n";
    const RunResult r = Finish(pid);
    EXPECT_TRUE(before && after) << r.log << r.stdoutText;
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(games::GameLines(r.log),
              (std::vector<std::string>{"before tracks", "set 2147483647: 1", "set 20000000: 1", "set -1: 1",
                                        "track 2147483647: jump", "track 20000000: wave", "track 20000001: ",
                                        "track -1: ", "track 0: walk", "arm 40", "arm 25", "arm 10", "after tracks"}))
        << r.log;
    ASSERT_GT(peakBefore, 0);
    EXPECT_LT(peakAfter - peakBefore, 64 * 1024) << "peak before " << peakBefore << " kB, after " << peakAfter << " kB";
}

// An ellipse test of a skeleton's bounding polygon, a box 7 wide and 9 high around its root:
// ellipses whose rectangles stop at, or reach one pixel into, its box. The ellipse's centre
// and half sizes are whole numbers, halved toward zero. At scale 1 and angle 0 a pixel is
// tested only within the box's width and height counted from trunc(minX - 0.5) and
// trunc(minY - 0.5), which leaves out the last column and row the polygon covers.
//
// The skeleton at (184, 100) covers x 180.5 to 187.5 and y 95.5 to 104.5: the pixels it holds
// are columns 181 to 187 and rows 96 to 104, and the test reaches columns 180 to 186 and rows
// 95 to 103. At (-184, 100) it covers x -187.5 to -180.5: columns -187 to -181 held, -188 to
// -182 reached. At (184, 300) with x scale 1.5 it covers x 178.75 to 189.25, every pixel tested.
struct EllipseCase {
    const char* what;
    const char* object;
    int x1, y1, x2, y2;
    bool meets;
};
const EllipseCase kEllipseCases[] = {
    // centre 175, half width 5: column 181 lies 1.2 half widths out
    {"left edge outside", "obj_box", 170, 96, 181, 104, false},
    // centre 176, half width 6: column 181 inside
    {"left edge inside", "obj_box", 170, 96, 182, 104, true},
    // centre 193, half width 6: column 187, on the ellipse, is held but not reached
    {"last column", "obj_box", 187, 96, 199, 104, false},
    // centre 192: column 186 on the ellipse, held and reached
    {"column before the last", "obj_box", 186, 96, 198, 104, true},
    {"column past the box", "obj_box", 188, 96, 200, 104, false},
    // centre y 90, half height 5: row 96 lies 1.2 half heights out
    {"top edge outside", "obj_box", 180, 85, 188, 96, false},
    // centre y 91, half height 6: row 96 inside
    {"top edge inside", "obj_box", 180, 85, 188, 97, true},
    // centre y 110, half height 6: row 104, on the ellipse at column 184, held but not reached
    {"last row", "obj_box", 180, 104, 188, 116, false},
    {"row before the last", "obj_box", 180, 103, 188, 115, true},
    // half width (184 - 183) / 2 = 0: no pixel is inside such an ellipse
    {"half width 0", "obj_box", 183, 96, 184, 104, false},
    // centre -387 / 2 = -193 (toward zero), half width 6: column -187 on the ellipse
    {"negative centre", "obj_left", -200, 96, -187, 104, true},
    // centre -175, half width 6: column -181, on the ellipse, held but not reached
    {"negative last column", "obj_left", -181, 96, -169, 104, false},
    // centre 195, half width 6: column 189, held, on the ellipse and tested
    {"scaled last column", "obj_wide", 189, 296, 201, 304, true},
};

TEST_F(KilnRunProcess, ASkeletonsEllipseTestTakesWholePixelsWithinItsBox) {
    const std::string json = R"({"bones": [{"name": "root"}],
      "slots": [{"name": "hit", "bone": "root", "attachment": "box"}],
      "skins": {"default": {"hit": {"box": {"type": "boundingbox",
                                            "vertices": [-3.5, -4.5, 3.5, -4.5, 3.5, 4.5, -3.5, 4.5]}}}}})";
    games::GameBuilder game("skeleton ellipses");
    const int32_t sprite = game.Writer().AddSprite(SkeletonSprite("spr_box", json));
    const int32_t box = game.Object("obj_box", sprite), left = game.Object("obj_left", sprite);
    const int32_t wide = game.Object("obj_wide", sprite);
    game.Event(wide, 0, 0, games::Ksc("image_xscale = 1.5"));
    std::ostringstream code;
    std::vector<std::string> expected;
    for (const EllipseCase& c : kEllipseCases) {
        code << "show_debug_message(\"@ " << c.what << " \" + string(collision_ellipse(" << c.x1 << ", " << c.y1
             << ", " << c.x2 << ", " << c.y2 << ", " << c.object << ", true, false) != noone))\n";
        expected.push_back(std::string(c.what) + " " + (c.meets ? "1" : "0"));
    }
    game.Room("start", {{184, 100, box}, {-184, 100, left}, {184, 300, wide}}, games::Ksc(code.str()));
    const RunResult r =
        Run(KILNRUN_PATH, {"-game", Write(game, "ellipses.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(games::GameLines(r.log), expected) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
