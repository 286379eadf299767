// The physics game as a process on kilnrun's start-up: a room with a physics world, two boxes
// joined by the built-in at the shared edge, falling onto a floor. Needs a display (the test
// setup starts Xvfb); without one it skips.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PhysicsGame.h"
#include "core/tests/support/TempFolder.h"
#include "tools/datafile/DataFileWriter.h"
#include "tools/datafile/PngEncode.h"

// Builds a small game data file in a temporary folder, runs the physics program on it as a child
// process and judges the run by its exit status and the lines it logs. PhysicsGame assembles the
// data, and CodeIndex turns code names into the indices its events store. Objects are known by the
// order they were added, so the AddObject calls, the collision events and the room's instances
// have to agree. The test waits for the child to end before it reads the log, because only then is
// the log complete.
extern char** environ;

namespace {
namespace KW_LOCAL {

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// in the test.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives the position in PHYSICSGAME_CODE_ORDER, so the joiner's step code is 1, and -1 for a name
// not in the table. The entry is wrapped in std::string because == on two char pointers would
// compare addresses.
int32_t CodeIndex(const char* name) {
    int32_t index = 0;
    for (const char* entry : PHYSICSGAME_CODE_ORDER) {
        if (std::string(entry) == name) return index;
        ++index;
    }
    return -1;
}

// Boxes of 16 x 16 (objects 0 and 1) at (100, 100) and (116, 100), a floor from (0, 200) 320
// pixels wide (object 2) and the joiner (object 3), in a room of 10 pixels per metre.
kwdata::DataFileWriter PhysicsGame() {
    kwdata::DataFileWriter w;
    // The code is added in table order, which is what makes the results of CodeIndex valid in this
    // file.
    for (const char* name : PHYSICSGAME_CODE_ORDER) w.AddCode(name);
    w.Header().displayName = "physics game";
    w.Header().windowWidth = 320;
    w.Header().windowHeight = 240;
    std::vector<uint8_t> rgba(16 * 16 * 4, 0xFF);
    std::vector<uint8_t> png;
    std::string error;
    // An EXPECT, since the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(kwdata::EncodePngRGBA(16, 16, rgba, png, &error)) << error;
    w.AddTexturePage(kwdata::TexturePage{0, std::move(png)});
    w.AddPageEntry({0, 0, 16, 16, 0, 0, 16, 16, 16, 16, 0});
    kwdata::Sprite sprite;
    sprite.name = "spr_block";
    sprite.width = sprite.height = 16;
    sprite.bboxRight = sprite.bboxBottom = 15;
    sprite.frames = {0};
    const int32_t spriteIndex = w.AddSprite(sprite);

    auto box = [&](const char* name, float width, float density) {
        kwdata::GameObject o;
        o.name = name;
        o.sprite = spriteIndex;
        o.usesPhysics = true;
        o.shapeKind = 1;
        o.density = density;
        o.points = {{0, 0}, {width, 0}, {width, 16}, {0, 16}};
        return o;
    };
    w.AddObject(box("obj_box_a", 16, 1));
    w.AddObject(box("obj_box_b", 16, 1));
    kwdata::GameObject floor = box("obj_floor", 320, 0);
    const int32_t collision = CodeIndex(PHYSICSGAME_FLOOR_COLLISION);
    // The second field is the index of the object collided with: 0 is obj_box_a and 1 is
    // obj_box_b.
    floor.events = {kwdata::ObjectEvent{kwdata::kEventCollision, 0, {collision}},
                    kwdata::ObjectEvent{kwdata::kEventCollision, 1, {collision}}};
    w.AddObject(floor);
    kwdata::GameObject joiner;
    joiner.name = "obj_joiner";
    joiner.events = {kwdata::ObjectEvent{kwdata::kEventCreate, 0, {CodeIndex(PHYSICSGAME_JOINER_CREATE)}},
                     kwdata::ObjectEvent{kwdata::kEventStep, 0, {CodeIndex(PHYSICSGAME_JOINER_STEP)}}};
    w.AddObject(joiner);

    kwdata::Room room;
    room.name = "physics";
    room.width = 320, room.height = 240;
    room.speed = 60;
    room.physics = true;
    room.pixelsToMetres = 0.1f;
    room.gravityX = 0, room.gravityY = 10;
    auto place = [](int32_t object, int32_t x, int32_t y) {
        kwdata::RoomInstance i;
        i.object = object;
        i.x = x, i.y = y;
        return i;
    };
    // Box a covers x from 100 to 116 and box b starts at 116, so they share that edge. Their
    // undersides start at y = 116, 84 pixels above the floor.
    room.instances = {place(0, 100, 100), place(1, 116, 100), place(2, 0, 200), place(3, 0, 0)};
    w.AddRoom(room);
    return w;
}

TEST(PhysicsGame, TwoBoxesOnARevoluteJointFallOntoTheFloorAndStop) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    const kwtest::TempFolder dir("physics_game_", kwtest::TempFolder::Keep::WhenAsked);
    const std::string game = dir.Path("physics.win"), log = dir.Path("o.log");
    std::string error;
    ASSERT_TRUE(PhysicsGame().WriteFile(game, &error)) << error;

    std::vector<std::string> words = {PHYSICSGAME_PATH, "-game", game, "-output", log, "-debugoutput", log};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until the program is
    // spawned.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The program's own output goes to a file beside the log.
    const std::string out = dir.Path("stdout.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added: descriptor 1 must already be the file when 2
    // is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, PHYSICSGAME_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    int status = 0;
    // Waits without a time limit and relies on the game ending itself at step PHYSICSGAME_STEPS.
    waitpid(pid, &status, 0);
    const std::string text = ReadFile(log);
    // A child killed by a signal has no exit status, so this comes before WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status)) << text << ReadFile(out);
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    EXPECT_NE(text.find("joint 1\n"), std::string::npos) << "the first joint's id\n" << text;

    const size_t at = text.find("rest ");
    ASSERT_NE(at, std::string::npos) << text;
    float ax = 0, ay = 0, bx = 0, by = 0, speed = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "rest %f %f %f %f %f", &ax, &ay, &bx, &by, &speed), 5) << text;
    EXPECT_NEAR(ay + 16, 200, 2) << "box a rests on the floor";
    EXPECT_NEAR(by + 16, 200, 2) << "box b rests on the floor";
    EXPECT_LT(speed, 0.05f) << "and they stopped";
    EXPECT_NEAR(std::hypot(bx - ax, by - ay), 16, 0.5) << "still joined";
    float anchorX = 0, anchorY = 0;
    const size_t anchor = text.find("anchor ");
    ASSERT_NE(anchor, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + anchor, "anchor %f %f", &anchorX, &anchorY), 2);
    // The anchor began at (116, 108), which is box b's corner (116, 100) plus 8 down, and should
    // keep that place on the box.
    EXPECT_NEAR(anchorX, bx, 0.5);
    EXPECT_NEAR(anchorY, by + 8, 0.5) << "the joint moved down with the boxes";
}

}  // namespace KW_LOCAL
}  // namespace
