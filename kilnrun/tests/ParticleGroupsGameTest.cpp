// Physics particle groups a game makes that once kept the runner busy for good or sent its
// particles beyond every number: played by the plain runner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace {
namespace KW_LOCAL {

constexpr const char* kTooLarge = "physics_particle_group_end() The group's shape is too large to fill with particles";

// A room of a metre a pixel with particles of half a metre, 0.75 m apart in a group. A square
// of 100 pixels 20,000,000 pixels out lies where floats are 2 apart: its grid moves on by the
// next float, 2 m, from the line at 20,000,000 on: 50 rows of 50. A circle of radius 10^30 spans
// more rows than a fill may take, and a box of 10,000 x 10,000 (13,334 rows of 13,334) more
// points: both are refused with a message, their result -1, and no particle is made.
TEST_F(KilnRunProcess, AGroupFarOutIsFilledAndGroupsTooLargeToFillAreRefused) {
    games::GameBuilder game("particle groups");
    const int32_t room = game.Room("start", {}, games::Ksc(R"(
        physics_particle_set_radius(0.5)
        physics_particle_group_begin(0, 0, 0, 0, 0, 0, 0, 0, 16777215, 1, 1, 0)
        physics_particle_group_polygon()
        physics_particle_group_add_point(20000000, 20000000)
        physics_particle_group_add_point(20000100, 20000000)
        physics_particle_group_add_point(20000100, 20000100)
        physics_particle_group_add_point(20000000, 20000100)
        var far = physics_particle_group_end()
        show_debug_message("@ far " + string(physics_particle_group_count(far)))
        physics_particle_group_circle(1000000000000000000000000000000)
        var huge = physics_particle_group_end()
        show_debug_message("@ circle " + string(huge) + " " + string(physics_particle_count()))
        physics_particle_group_box(5000, 5000)
        var wide = physics_particle_group_end()
        show_debug_message("@ box " + string(wide) + " " + string(physics_particle_count()))
    )"));
    kwdata::Room& r = game.Writer().RoomAt(room);
    r.physics = true;
    r.pixelsToMetres = 1;
    const RunResult run =
        Run(KILNRUN_PATH, {"-game", Write(game, "groups.win"), "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(games::GameLines(run.log), (std::vector<std::string>{"far 2500", "circle -1 2500", "box -1 2500"}))
        << run.log;
    const size_t first = run.log.find(kTooLarge);
    ASSERT_NE(first, std::string::npos) << run.log;
    EXPECT_NE(run.log.find(kTooLarge, first + 1), std::string::npos) << "one message for each group" << run.log;
}

// Barrier springs resting on a floor while water falls on them and crowds between them: each
// frame the game reads every particle's velocity. With particles of 0.345 m in a room of 30
// steps a second (the world steps with it) none may go faster than a diameter a step, 20.7 m/s:
// 207 pixels a second at ten pixels a metre, and none may be anything but a number.
TEST_F(KilnRunProcess, BarrierSpringsUnderFallingWaterKeepTheirParticlesWithinTheSpeedLimit) {
    if (!HasDisplay()) GTEST_SKIP() << "needs a display";
    games::GameBuilder game("barrier springs");
    kwdata::GameObject floor;
    floor.name = "obj_floor";
    // A body needs a sprite; its shape is the points'.
    floor.sprite = game.Sprite("spr_floor", 4, 4, 0xFF808080);
    floor.usesPhysics = true;
    floor.shapeKind = 1;
    floor.density = 0;
    floor.points = {{0, 0}, {1000, 0}, {1000, 20}, {0, 20}};
    const int32_t floorObject = game.Object(floor);
    const int32_t lab = game.Object("obj_lab");
    game.Event(lab, 0, 0, games::Ksc(R"(
        physics_particle_set_radius(3.45)
        physics_particle_set_density(2.6)
        physics_particle_set_damping(1)
        physics_particle_group_begin(8 | 1024, 0, 20, 140, -125.5, 0, 0, 0, 16777215, 1, 0.16, 0)
        physics_particle_group_box(17, 62)
        physics_particle_group_end()
        physics_particle_group_begin(0, 0, 70, 0, -137.5, 0, 0, 0, 16777215, 1, 1, 0)
        physics_particle_group_box(73, 65)
        physics_particle_group_end()
        data = buffer_create(64, 1, 1)
        steps = 0
        fastest = 0
        not_numbers = 0
    )"));
    game.Event(lab, 3, 0, games::Ksc(R"(
        steps += 1
        buffer_seek(data, 0, 0)
        physics_particle_get_data(data, 4)
        var n = physics_particle_count()
        for (var i = 0; i < n; i += 1) {
            var vx = buffer_read(data, 8)
            var vy = buffer_read(data, 8)
            var speed = sqrt(vx * vx + vy * vy)
            if (!(speed < 1000000)) not_numbers += 1
            else if (speed > fastest) fastest = speed
        }
        if (steps == 120) {
            show_debug_message("@ beyond every number " + string(not_numbers))
            show_debug_message("@ within the speed limit " + string(fastest <= 207.01))
            game_end()
        }
    )"));
    const int32_t room = game.Room("start", {{-500, 190, floorObject}, {0, 0, lab}});
    games::MakePhysicsRoom(game, room, 10);
    game.Writer().RoomAt(room).speed = 30;
    const RunResult run = Run(KILNRUN_PATH, {"-game", Write(game, "barrier.win"), "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(run.exitCode, 0) << run.log;
    EXPECT_EQ(games::GameLines(run.log), (std::vector<std::string>{"beyond every number 0", "within the speed limit 1"}))
        << run.log;
}

}  // namespace KW_LOCAL
}  // namespace
