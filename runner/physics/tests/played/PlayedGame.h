// The physics and particle games of these tests: written in KSC, played by kilnrun -headless
// (drawing off-screen), and the numbers of their "@ " lines compared with values worked out
// apart from the runner, most of them by Box2D 2.4 driven directly (ReferenceWorld).
#pragma once
#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "kilnrun/tests/games/SampleGame.h"

namespace physics_played {

struct Played {
    int exitCode = -1;
    std::string log;
    std::vector<std::string> lines;  // the "@ " lines, without their mark
};
// Writes the game and plays it headless to its end.
Played PlayHeadless(games::SampleGame& game);

// A line the game shows: its first word and the numbers after it.
struct Shown {
    std::string label;
    std::vector<double> values;
};
std::vector<Shown> ParseShown(const std::vector<std::string>& lines);
// The lines of the label, in order.
std::vector<Shown> ShownAs(const std::vector<Shown>& shown, const std::string& label);
// Every line expected is shown, in order, each number within the tolerance of the expected one.
void ExpectShown(const std::vector<Shown>& shown, const std::vector<Shown>& expected, double tolerance);

// A physics room as the games make it: ten pixels a metre, gravity (0, gravityY) metres a
// second squared, room speed 60 and the world stepping with it.
void PhysicsRoom(games::GameBuilder& b, int32_t room, float gravityY);
// KSC that gives the calling instance a body: a fixture shaped by the code given (which names
// the fixture `fix`), of that density, bound to the instance and then deleted.
std::string KscBody(const std::string& shape, double density);

// Box2D 2.4 stepped as such a room steps its world: one step of (float)(1 / 60) seconds a
// frame with 10 velocity and 10 position iterations, the forces cleared after it. Positions
// here are taken in pixels and made metres with the room's scale, as the runner does.
class ReferenceWorld {
public:
    explicit ReferenceWorld(float gravityY);
    static constexpr float kScale = 0.1f;
    static float Metres(float pixels) { return pixels * kScale; }
    // Metres back to pixels, by the reciprocal of the scale taken in double precision.
    static float Pixels(float metres) { return metres * static_cast<float>(1.0 / kScale); }
    // A body at (x, y) pixels; a dynamic one a circle of the radius in pixels.
    b2Body* Body(b2BodyType type, float x, float y);
    b2Body* Ball(float x, float y, float radius, float density);
    void Frame();

    b2World world;
};

}  // namespace physics_played
