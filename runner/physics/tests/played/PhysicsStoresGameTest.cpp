// Values a game stores into phy_ variables that the body cannot take, or that the library would
// refuse, never end the game: negative damping is stored as given; a position, angle or
// velocity that is not a number or beyond every number (a speed worked out over a time of
// nothing) leaves the body as it was. The ball then falls on, as Box2D driven directly with the
// damping set at that frame shows.
#include <gtest/gtest.h>

#include "PlayedGame.h"

namespace physics_played {
namespace {
namespace KW_LOCAL {

using games::Ksc;

TEST(PhysicsStoresGame, ValuesTheBodyCannotTakeLeaveItAsItWasAndTheGameGoesOn) {
    games::SampleGame g("physics stores");
    games::GameBuilder& b = g.game;
    const int32_t ball = b.Object("obj_ball");
    b.Event(ball, 0, 0, Ksc(KscBody("physics_fixture_set_circle_shape(fix, 5)", 1) + "steps = 0"));
    b.Event(ball, 3, 0, Ksc(R"(
        steps += 1
        if (steps == 10) {
            show_debug_message("@ before " + string_format(phy_position_x, 0, 6) + " " + string_format(phy_position_y, 0, 6)
                               + " " + string_format(phy_speed_y, 0, 6))
            phy_linear_damping = -0.5
            phy_angular_damping = -1
            // A speed worked out over a time that came out as nothing.
            var took = x - x
            phy_linear_velocity_x = 100 / took
            phy_angular_velocity = 100 / took
            var not_a_number = took / took
            phy_position_x = not_a_number
            phy_rotation = not_a_number
            phy_speed_y = not_a_number
            show_debug_message("@ after " + string_format(phy_position_x, 0, 6) + " " + string_format(phy_position_y, 0, 6)
                               + " " + string_format(phy_speed_y, 0, 6) + " " + string_format(phy_rotation, 0, 6)
                               + " " + string_format(phy_linear_velocity_x, 0, 6)
                               + " " + string_format(phy_angular_velocity, 0, 6)
                               + " " + string_format(phy_linear_damping, 0, 6)
                               + " " + string_format(phy_angular_damping, 0, 6))
        }
    )"));
    b.Event(ball, 3, 2, Ksc(R"(
        if (steps == 30) {
            show_debug_message("@ fallen " + string_format(phy_position_y, 0, 6) + " " + string_format(phy_speed_y, 0, 6))
            game_end()
        }
    )"));
    const int32_t room = b.Room("rm_stores", {{100, 100, ball}});
    PhysicsRoom(b, room, 10);

    // The ball falling freely, its linear damping -0.5 (and angular damping -1) from the step
    // of frame 10 on.
    ReferenceWorld w(10.0f);
    b2Body* body = w.Ball(100, 100, 5, 1.0f);
    const auto speedY = [&] { return body->GetLinearVelocity().y / static_cast<double>(ReferenceWorld::kScale) / 60.0; };
    std::vector<Shown> before, after, fallen;
    for (int step = 1; step <= 30; ++step) {
        if (step == 10) {
            const double x = body->GetPosition().x / static_cast<double>(ReferenceWorld::kScale);
            const double y = body->GetPosition().y / static_cast<double>(ReferenceWorld::kScale);
            before.push_back({"before", {x, y, speedY()}});
            after.push_back({"after", {x, y, speedY(), 0, 0, 0, -0.5, -1}});
            body->SetLinearDamping(-0.5f);
            body->SetAngularDamping(-1.0f);
        }
        w.Frame();
    }
    fallen.push_back({"fallen", {body->GetPosition().y / static_cast<double>(ReferenceWorld::kScale), speedY()}});

    const Played played = PlayHeadless(g);
    EXPECT_EQ(played.exitCode, 0) << played.log;
    EXPECT_EQ(played.log.find("Variable set failed"), std::string::npos) << played.log;
    const std::vector<Shown> shown = ParseShown(played.lines);
    ExpectShown(shown, before, 1e-4);
    ExpectShown(shown, after, 1e-4);
    ExpectShown(shown, fallen, 1e-4);
    // The negative damping made the ball fall faster than without it.
    ReferenceWorld undamped(10.0f);
    b2Body* free = undamped.Ball(100, 100, 5, 1.0f);
    for (int step = 1; step <= 30; ++step) undamped.Frame();
    EXPECT_GT(fallen[0].values[0], ReferenceWorld::Pixels(free->GetPosition().y) + 0.1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_played
