// A wheel joint's joint speed read-out is how fast the wheel turns: a wheel hung below a fixed
// axle on a springy vertical suspension, its motor turning it at -3 radians a second with
// torque to spare, while gravity bounces it along the suspension.
#include <gtest/gtest.h>

#include "PlayedGame.h"

namespace physics_played {
namespace {
namespace KW_LOCAL {

using games::Ksc;

TEST(WheelJointGame, TheJointSpeedIsTheWheelsTurningSpeed) {
    games::SampleGame g("wheel joint");
    games::GameBuilder& b = g.game;
    const int32_t axle = b.Object("obj_axle");
    const int32_t wheel = b.Object("obj_wheel");
    b.Event(axle, 0, 0, Ksc(KscBody("physics_fixture_set_box_shape(fix, 2, 2)", 0)));
    b.Event(wheel, 0, 0, Ksc(KscBody("physics_fixture_set_circle_shape(fix, 10)", 1) + R"(
        joint = physics_joint_wheel_create(obj_axle, id, x, y, 0, 1, true, 1000, -3, 4, 0.7, false)
        steps = 0
    )"));
    b.Event(wheel, 3, 2, Ksc(R"(
        steps += 1
        if (steps mod 10 == 0)
            show_debug_message("@ wheel " + string(steps)
                               + " " + string_format(physics_joint_get_value(joint, phy_joint_speed), 0, 6)
                               + " " + string_format(phy_angular_velocity, 0, 6)
                               + " " + string_format(physics_joint_get_value(joint, phy_joint_translation), 0, 6))
        if (steps == 30) game_end()
    )"));
    const int32_t room = b.Room("rm_wheel", {{100, 100, axle}, {100, 100, wheel}});
    PhysicsRoom(b, room, 10);

    const Played played = PlayHeadless(g);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const std::vector<Shown> shown = ShownAs(ParseShown(played.lines), "wheel");
    ASSERT_EQ(shown.size(), 3u) << played.log;
    // The axle does not turn: the joint turns at the wheel's own speed, the motor's, which
    // phy_angular_velocity gives in degrees.
    const double degrees = -3.0 * 180.0 / 3.1415927410125732;
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.values[0]);
        EXPECT_NEAR(s.values[1], -3, 1e-4);
        EXPECT_NEAR(s.values[2], degrees, 1e-3);
    }
    // Meanwhile the wheel moves along its suspension: it is not at rest there.
    EXPECT_NE(shown[0].values[3], shown[1].values[3]);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_played
