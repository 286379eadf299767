/*
 * Plays a game, then turns its log into numbers that can be held against others worked out beside
 * it. The lines PlayHeadless brings back go through ParseShown, which splits each into a label and
 * its values, and ExpectShown compares those of one label in order. ReferenceWorld yields expected
 * values: place its bodies first, then step them with Frame and read them in metres.
 */
#include "PlayedGame.h"

#include <gtest/gtest.h>

#include <sstream>

namespace physics_played {

Played PlayHeadless(games::SampleGame& game) {
    games::GameFolder folder;
    std::string error;
    Played played;
    if (!folder.Write(game, "game.win", &error)) {
        // The result keeps its exit code of -1, so a caller that expects 0 fails too.
        ADD_FAILURE() << "the game cannot be written: " << error;
        return played;
    }
    const games::Played run = folder.Finish(folder.Start("game.win", true), "game.win");
    played.exitCode = run.exitCode;
    played.log = run.log;
    played.lines = games::GameLines(run.log);
    return played;
}

std::vector<Shown> ParseShown(const std::vector<std::string>& lines) {
    std::vector<Shown> shown;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        Shown s;
        in >> s.label;
        // Reading ends at the first word that is not a number: "wheel 10 -3" gives the label wheel
        // and the values 10 and -3.
        for (double v; in >> v;) s.values.push_back(v);
        shown.push_back(s);
    }
    return shown;
}

std::vector<Shown> ShownAs(const std::vector<Shown>& shown, const std::string& label) {
    std::vector<Shown> found;
    for (const Shown& s : shown)
        if (s.label == label) found.push_back(s);
    return found;
}

void ExpectShown(const std::vector<Shown>& shown, const std::vector<Shown>& expected, double tolerance) {
    // The first expected entry names the label for the whole comparison, so one list must not mix
    // labels.
    const std::string label = expected.empty() ? "" : expected.front().label;
    const std::vector<Shown> lines = ShownAs(shown, label);
    // The sizes are settled before the loops index both lists; a mismatch leaves this function but
    // not the test that called it.
    ASSERT_EQ(lines.size(), expected.size()) << label;
    for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(lines[i].values.size(), expected[i].values.size()) << label << " line " << i;
        for (size_t v = 0; v < expected[i].values.size(); ++v)
            EXPECT_NEAR(lines[i].values[v], expected[i].values[v], tolerance)
                << label << " line " << i << " value " << v;
    }
}

void PhysicsRoom(games::GameBuilder& b, int32_t room, float gravityY) {
    games::MakePhysicsRoom(b, room, gravityY);
    b.Writer().RoomAt(room).speed = 60;
}

std::string KscBody(const std::string& shape, double density) {
    std::ostringstream code;
    code << "var fix = physics_fixture_create()\n"
         << shape << "\n"
         << "physics_fixture_set_density(fix, " << density << ")\n"
         << "physics_fixture_bind(fix, id)\n"
         << "physics_fixture_delete(fix)\n";
    return code.str();
}

ReferenceWorld::ReferenceWorld(float gravityY) : world(b2Vec2(0.0f, gravityY)) {}

b2Body* ReferenceWorld::Body(b2BodyType type, float x, float y) {
    b2BodyDef def;
    def.type = type;
    // Box2D works in metres: 100 pixels become 10.
    def.position = {Metres(x), Metres(y)};
    return world.CreateBody(&def);
}

b2Body* ReferenceWorld::Ball(float x, float y, float radius, float density) {
    b2Body* body = Body(b2_dynamicBody, x, y);
    b2CircleShape circle;
    circle.m_radius = Metres(radius);
    // Box2D clones the shape, so the local circle may go, and works out the body's mass from the
    // density.
    body->CreateFixture(&circle, density);
    return body;
}

void ReferenceWorld::Frame() {
    world.Step(static_cast<float>(1.0 / 60), 10, 10);
    world.ClearForces();
}

}  // namespace physics_played
