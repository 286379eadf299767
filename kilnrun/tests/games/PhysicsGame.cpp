// Bodies of a physics room falling under gravity: a ball onto a static ground it has collision
// events with, and a ghost whose object has no collision event, which falls through the ground.
// The world steps twice a frame (120 steps a second in a room of speed 60).
#include "kilnrun/tests/games/SampleGame.h"

namespace games {

namespace {
namespace KW_LOCAL {

kwdata::GameObject PhysicsObject(const std::string& name, int32_t sprite, int32_t shapeKind, float density,
                                 std::vector<kwdata::PhysicsPoint> points) {
    kwdata::GameObject object;
    object.name = name;
    object.sprite = sprite;
    object.usesPhysics = true;
    object.shapeKind = shapeKind;
    object.density = density;
    object.points = std::move(points);
    return object;
}

}  // namespace KW_LOCAL
}  // namespace

SampleGame PhysicsGame() {
    using namespace KW_LOCAL;
    SampleGame g("physics");
    GameBuilder& b = g.game;
    // A circle of radius 4 around the ball sprite's origin; the ground a 64 x 8 box, clockwise.
    const int32_t ballSprite = b.Sprite("spr_ball", 8, 8, 0xFFFFFFFF, 4, 4);
    const int32_t groundSprite = b.Sprite("spr_ground", 64, 8, 0xFF808080);
    const int32_t ball = b.Object(PhysicsObject("obj_ball", ballSprite, 0, 1, {{0, 0}, {4, 0}}));
    const int32_t ground =
        b.Object(PhysicsObject("obj_ground", groundSprite, 1, 0, {{0, 0}, {64, 0}, {64, 8}, {0, 8}}));
    const int32_t ghost = b.Object(PhysicsObject("obj_ghost", ballSprite, 0, 1, {{0, 0}, {4, 0}}));

    const auto pair = [](const std::string& first, const std::string& second) {
        return Text({first, Str(" "), second});
    };
    const std::string firstMeeting = IfEqual(Get("met"), Num(0), Set("met", Get("steps")));
    // The ball: when it first meets the ground, how many of its collision events a frame has, and
    // where it lies at the end.
    b.Event(ball, 0, 0, StartSteps() + Set("met", Num(0)));
    b.Event(ball, 3, 1, CountStep() + Set("events", Num(0)));
    b.Event(ball, 4, static_cast<uint32_t>(ground),
            firstMeeting + Increment("events") +
                AtStep(40, SayAs("ball meets ", pair(Call("object_get_name", {Get("object_index", -2)}),
                                                     Get("phy_collision_points")))));
    b.Event(ball, 3, 2,
            AtStep(40, SayAs("events in the frame ", Get("events")) +
                           SayAs("ball at ", pair(Call("round", {Get("x")}), Call("round", {Get("y")}))) +
                           SayAs("met after 20 steps ", Compare(Get("met"), ">=", Num(20))) +
                           SayAs("met by 24 steps ", Compare(Get("met"), "<=", Num(24))) +
                           SayAs("ground met on that step ", Compare(Get("ground_met", -5), "==", Get("met"))) +
                           Do("game_end")));
    // The ground: a static body, where it was put.
    b.Event(ground, 0, 0, StartSteps() + Set("met", Num(0)));
    b.Event(ground, 3, 0, CountStep() + AtStep(40, SayAs("ground at ", pair(Get("x"), Get("y")))));
    b.Event(ground, 4, static_cast<uint32_t>(ball), firstMeeting + Set("ground_met", Get("met"), -5));
    // The ghost falls freely: after the world's motion of the 30th frame, half a second at
    // 40 m/s², it has fallen 5 m, 50 pixels.
    b.Event(ghost, 0, 0, StartSteps());
    b.Event(ghost, 3, 0, CountStep());
    b.Event(ghost, 3, 2,
            AtStep(30, SayAs("ghost fell 50 ",
                             Compare(Call("abs", {Op(Get("y"), "sub.v.v", Num(50))}), "<", Num(1.5)))));

    const int32_t room = b.Room("rm_physics", {{32, 10, ball}, {0, 40, ground}, {8, 0, ghost}},
                                Do("physics_world_update_speed", {Num(120)}));
    MakePhysicsRoom(b, room, 40);
    // The ball falls 2.6 m to the ground's top (the ground's skin of 0.01 m aside): in about
    // 0.36 s, on the 22nd frame. It then rests on the ground (no restitution), its centre 4
    // pixels above the top. Both substeps of a frame solve the resting contact, whose two
    // one-point manifolds make one record: one collision event a frame, with two points.
    g.expected = {"ghost fell 50 1",
                  "ground at 0 40",
                  "ball meets obj_ground 2",
                  "events in the frame 1",
                  "ball at 32 36",
                  "met after 20 steps 1",
                  "met by 24 steps 1",
                  "ground met on that step 1"};
    return g;
}

}  // namespace games
