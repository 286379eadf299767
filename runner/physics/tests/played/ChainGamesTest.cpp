// Chains hold bodies on both sides whichever way their points run: a box dropped on an open
// chain drawn left to right or right to left, and a ball bouncing about inside a closed chain
// wound either way, each compared with Box2D driven directly with the chain wound the way that
// holds the body. The chain's one fixture index reaches all of it (restitution, friction,
// removal), and a frame of contact is one collision event.
#include <gtest/gtest.h>

#include <functional>

#include "PlayedGame.h"

namespace physics_played {
namespace {
namespace KW_LOCAL {

using games::Ksc;

// Every tenth step's end: "@ <label> <step> <x> <y> <phy_rotation> <collision events so far>".
const char* const kReport = R"(
    steps += 1
    if (steps mod 10 == 0)
        show_debug_message("@ " + label + " " + string(steps) + " " + string_format(x, 0, 6) + " "
                           + string_format(y, 0, 6) + " " + string_format(phy_rotation, 0, 6) + " "
                           + string(events))
)";

// Points of the chains, pixels from the chain's instance.
struct Point {
    float x, y;
};
const std::vector<Point> kSlope = {{0, 0}, {100, 0}, {200, 5}};
// Clockwise on the screen, as polygons run.
const std::vector<Point> kRoom = {{0, 0}, {150, 0}, {150, 100}, {0, 100}};

// KSC that binds a chain of the points to the calling instance, its index in `chain`: as given
// left of x 500, reversed right of it.
std::string KscChain(const std::vector<Point>& points, bool loop) {
    std::string forward, reversed;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto add = [](const Point& p) {
            return "physics_fixture_add_point(fix, " + std::to_string(p.x) + ", " + std::to_string(p.y) + ")\n";
        };
        forward += add(points[i]);
        reversed += add(points[points.size() - 1 - i]);
    }
    return std::string("var fix = physics_fixture_create()\n") + "physics_fixture_set_chain_shape(fix, " +
           (loop ? "true" : "false") + ")\n" + "if (x < 500) {\n" + forward + "} else {\n" + reversed + "}\n" +
           "chain = physics_fixture_bind(fix, id)\n" + "physics_fixture_delete(fix)\n";
}

std::vector<b2Vec2> Metres(const std::vector<Point>& points, bool reversed) {
    std::vector<b2Vec2> metres;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[reversed ? points.size() - 1 - i : i];
        metres.push_back({ReferenceWorld::Metres(p.x), ReferenceWorld::Metres(p.y)});
    }
    return metres;
}

Shown Sample(const std::string& label, int step, const b2Body* body, int events) {
    return {label,
            {static_cast<double>(step), ReferenceWorld::Pixels(body->GetPosition().x),
             ReferenceWorld::Pixels(body->GetPosition().y), body->GetAngle() * 180.0f / 3.1415927410125732f,
             static_cast<double>(events)}};
}

// Counts the frames in which the solver met the two fixtures: one collision event each.
class Touches final : public b2ContactListener {
public:
    Touches(const b2Fixture* a, const b2Fixture* b) : a_(a), b_(b) {}
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override {
        const b2Fixture* fa = contact->GetFixtureA();
        const b2Fixture* fb = contact->GetFixtureB();
        touched_ = touched_ || (fa == a_ && fb == b_) || (fa == b_ && fb == a_);
    }
    // Whether the frame just stepped touched; starts the next frame.
    bool Touched() {
        const bool touched = touched_;
        touched_ = false;
        return touched;
    }

private:
    const b2Fixture* a_;
    const b2Fixture* b_;
    bool touched_ = false;
};

// The body every tenth frame up to the last, as the games show it, with the frames in which
// the solver met the two fixtures (one collision event each) counted; `beforeFrame` runs
// before each frame's step.
std::vector<Shown> Record(ReferenceWorld& w, const std::string& label, const b2Body* body, const b2Fixture* a,
                          const b2Fixture* b, int frames, const std::function<void(int)>& beforeFrame = {}) {
    Touches touches(a, b);
    w.world.SetContactListener(&touches);
    std::vector<Shown> shown;
    int events = 0;
    for (int step = 1; step <= frames; ++step) {
        if (beforeFrame) beforeFrame(step);
        w.Frame();
        events += touches.Touched();
        if (step % 10 == 0) shown.push_back(Sample(label, step, body, events));
    }
    w.world.SetContactListener(nullptr);
    return shown;
}

// The box of 10 x 10 pixels dropped from (bx, by) onto the chain at (gx, gy) that holds it
// from above (the points as given, left to right), every tenth frame up to 90.
std::vector<Shown> BoxOnSlope(const std::string& label, float gx, float gy, float bx, float by) {
    ReferenceWorld w(10.0f);
    b2ChainShape chain;
    const std::vector<b2Vec2> points = Metres(kSlope, false);
    chain.CreateChain(points.data(), static_cast<int32>(points.size()), 2.0f * points[0] - points[1],
                      2.0f * points[2] - points[1]);
    b2Fixture* ground = w.Body(b2_staticBody, gx, gy)->CreateFixture(&chain, 0.0f);
    b2Body* box = w.Body(b2_dynamicBody, bx, by);
    b2PolygonShape square;
    square.SetAsBox(ReferenceWorld::Metres(5), ReferenceWorld::Metres(5));
    return Record(w, label, box, ground, box->CreateFixture(&square, 1.0f), 90);
}

TEST(ChainGames, ABoxRestsOnAnOpenChainDrawnEitherWay) {
    games::SampleGame g("chain slopes");
    games::GameBuilder& b = g.game;
    const int32_t ground = b.Object("obj_ground");
    const int32_t box = b.Object("obj_box");
    // The chain's points left to right at x 0, right to left at x 1000; a second fixture bound
    // to the same body takes the next index.
    b.Event(ground, 0, 0,
            Ksc(KscChain(kSlope, false) +
                "fix = physics_fixture_create()\n"
                "physics_fixture_set_box_shape(fix, 1, 1)\n"
                "var second = physics_fixture_bind(fix, id)\n"
                "physics_fixture_delete(fix)\n"
                "show_debug_message(\"@ indexes \" + string(chain) + \" \" + string(second))\n"));
    b.Event(box, 0, 0, Ksc(KscBody("physics_fixture_set_box_shape(fix, 5, 5)", 1) + R"(
        label = "forward"
        if (x > 500) label = "reversed"
        steps = 0
        events = 0
    )"));
    b.Event(box, 4, static_cast<uint32_t>(ground), Ksc("events += 1"));
    b.Event(box, 3, 2, Ksc(std::string(kReport) + "if (steps == 90 && x > 500) game_end()"));
    const int32_t room = b.Room("rm_slopes", {{0, 300, ground}, {1000, 300, ground}, {50, 250, box}, {1050, 250, box}});
    PhysicsRoom(b, room, 10);

    const Played played = PlayHeadless(g);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const std::vector<Shown> shown = ParseShown(played.lines);
    ExpectShown(shown, {{"indexes", {0, 1}}, {"indexes", {0, 1}}}, 0);
    ExpectShown(shown, BoxOnSlope("forward", 0, 300, 50, 250), 1e-4);
    ExpectShown(shown, BoxOnSlope("reversed", 1000, 300, 1050, 250), 1e-4);
    // At rest on the chain: its top at y 300, the skins of 0.01 m of both shapes between, less
    // the 0.005 m the solver lets them overlap.
    const std::vector<Shown> rested = ShownAs(shown, "reversed");
    ASSERT_FALSE(rested.empty());
    EXPECT_NEAR(rested.back().values[2], 294.85, 0.01);
}

// The ball of radius 5 pixels thrown right at 200 pixels a second from (bx, by) inside the
// loop at (wx, wy) that holds it from inside (wound anticlockwise on the screen), its
// restitution 0.5 and friction 0, under a gravity of 40; at frame 90 the loop is taken away.
// Every tenth frame up to 120.
std::vector<Shown> BallInRoom(const std::string& label, float wx, float wy, float bx, float by) {
    ReferenceWorld w(40.0f);
    b2ChainShape loop;
    const std::vector<b2Vec2> points = Metres(kRoom, true);
    loop.CreateLoop(points.data(), static_cast<int32>(points.size()));
    b2Body* walls = w.Body(b2_staticBody, wx, wy);
    b2FixtureDef wallDef;
    wallDef.shape = &loop;
    wallDef.restitution = 0.5f;
    wallDef.friction = 0.0f;
    b2Fixture* wall = walls->CreateFixture(&wallDef);
    b2Body* ball = w.Ball(bx, by, 5, 1.0f);
    ball->SetLinearVelocity({200.0f * ReferenceWorld::kScale, 0.0f});
    return Record(w, label, ball, wall, ball->GetFixtureList(), 120, [&](int step) {
        if (step == 90) walls->DestroyFixture(wall);
    });
}

TEST(ChainGames, ABallStaysInsideALoopWoundEitherWayUntilTheLoopGoes) {
    games::SampleGame g("chain rooms");
    games::GameBuilder& b = g.game;
    const int32_t walls = b.Object("obj_walls");
    const int32_t ball = b.Object("obj_ball");
    // Clockwise on the screen at x 100, anticlockwise at x 1100.
    b.Event(walls, 0, 0,
            Ksc(KscChain(kRoom, true) +
                "physics_set_restitution(chain, 0.5)\n"
                "physics_set_friction(chain, 0)\n"
                "steps = 0\n"));
    b.Event(walls, 3, 0, Ksc(R"(
        steps += 1
        if (steps == 90) physics_remove_fixture(id, chain)
    )"));
    b.Event(ball, 0, 0, Ksc(KscBody("physics_fixture_set_circle_shape(fix, 5)", 1) + R"(
        phy_linear_velocity_x = 200
        label = "clockwise"
        if (x > 500) label = "anticlockwise"
        steps = 0
        events = 0
    )"));
    b.Event(ball, 4, static_cast<uint32_t>(walls), Ksc("events += 1"));
    b.Event(ball, 3, 2, Ksc(std::string(kReport) + "if (steps == 120 && x > 500) game_end()"));
    const int32_t room =
        b.Room("rm_rooms", {{100, 100, walls}, {1100, 100, walls}, {150, 150, ball}, {1150, 150, ball}});
    PhysicsRoom(b, room, 40);

    const Played played = PlayHeadless(g);
    ASSERT_EQ(played.exitCode, 0) << played.log;
    const std::vector<Shown> shown = ParseShown(played.lines);
    const std::vector<Shown> clockwise = BallInRoom("clockwise", 100, 100, 150, 150);
    ExpectShown(shown, clockwise, 1e-4);
    ExpectShown(shown, BallInRoom("anticlockwise", 1100, 100, 1150, 150), 1e-4);
    // Inside until the loop went (its floor at y 200), then falling freely below it.
    for (const Shown& s : clockwise) {
        SCOPED_TRACE(s.values[0]);
        if (s.values[0] < 90) {
            EXPECT_LT(s.values[2], 200);
        } else if (s.values[0] >= 110) {
            EXPECT_GT(s.values[2], 200);
        }
        EXPECT_EQ(s.values[3], 0) << "no friction: the ball never turns";
    }
    EXPECT_GE(clockwise[8].values[4], 5) << "frames in which the ball met the walls";
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_played
