// Groups filled with particles as a game makes them: ordinary shapes get exactly the particles
// the grid of the particle spacing gives them (the reference below is the fill as it always was:
// every point of the shape's box tested, the lines summed in single precision), and the
// maximum count cuts a fill short at the same particles.
#include <cmath>
#include <vector>

#include "physics/tests/PhysicsTest.h"

namespace physics_test {
namespace {
namespace KW_LOCAL {

constexpr float kPi = 3.14159265358979f;

enum class Kind { Circle, Box, Polygon };

struct Shape {
    const char* name;
    Kind kind;
    float a = 0, b = 0;                       // circle radius; box half width and height
    std::vector<b2Vec2> points = {};          // polygon points (pixels)
};

struct Placing {
    float scale;         // metres a pixel
    float radius;        // particle radius (pixels)
    float x, y, angle;   // the group (pixels, degrees)
};

// The shape as the world makes it from the built-ins' arguments (metres).
std::unique_ptr<b2Shape> WorldShape(const Shape& s, float scale) {
    if (s.kind == Kind::Circle) {
        auto circle = std::make_unique<b2CircleShape>();
        circle->m_radius = std::fabs(s.a * scale);
        return circle;
    }
    auto polygon = std::make_unique<b2PolygonShape>();
    if (s.kind == Kind::Box) {
        polygon->SetAsBox(std::fabs(scale * (s.a == 0 ? 1.0f : s.a)), std::fabs(scale * (s.b == 0 ? 1.0f : s.b)));
    } else {
        std::vector<b2Vec2> metres;
        for (b2Vec2 p : s.points) metres.push_back({p.x * scale, p.y * scale});
        polygon->Set(metres.data(), static_cast<int32>(metres.size()));
        polygon->m_radius = 0.01f;
    }
    return polygon;
}

// The reference fill: from the grid lines at or below the shape's box, a stride apart, every
// point of the box that the shape holds, row by row; placed by the group's transform.
std::vector<b2Vec2> ReferenceFill(const b2Shape& shape, float stride, const b2Transform& group) {
    std::vector<b2Vec2> places;
    const b2Transform identity(b2Vec2(0.0f, 0.0f), b2Rot(0.0f));
    b2AABB box;
    shape.ComputeAABB(&box, identity, 0);
    for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride)
        for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride)
            if (shape.TestPoint(identity, b2Vec2(x, y))) places.push_back(b2Mul(group, b2Vec2(x, y)));
    return places;
}

class ParticleFill : public PhysicsTest {
protected:
    // The group's particles' places (metres), made through the world's group operations.
    static std::vector<b2Vec2> Made(CPhysicsWorld* w, const Shape& s, const Placing& p) {
        w->BeginParticleGroup(0, 0, p.x, p.y, p.angle, 0, 0, 0, 0xFFFFFF, 1, 1, 0);
        if (s.kind == Kind::Circle) w->SetParticleGroupCircle(s.a);
        if (s.kind == Kind::Box) w->SetParticleGroupBox(s.a, s.b);
        if (s.kind == Kind::Polygon) {
            w->SetParticleGroupPolygon();
            for (b2Vec2 point : s.points) w->AddParticleGroupPoint(point.x, point.y);
        }
        const PhysicsParticleGroup* g = w->ParticleGroup(w->EndParticleGroup());
        if (!g) return {};
        const auto& all = w->Particles().m_Positions;
        return {all.begin() + g->First(), all.begin() + g->First() + g->Count()};
    }
    static std::vector<b2Vec2> Expected(CPhysicsWorld* w, const Shape& s, const Placing& p) {
        const b2Transform group(b2Vec2(p.x * p.scale, p.y * p.scale), b2Rot(-p.angle * (kPi / 180.0f)));
        return ReferenceFill(*WorldShape(s, p.scale), 0.75f * w->Particles().Diameter(), group);
    }
};

const Shape kShapes[] = {
    {"circle of 30", Kind::Circle, 30},
    {"circle of 7.3", Kind::Circle, 7.3f},
    {"circle of 125.5", Kind::Circle, 125.5f},
    {"box of 30 x 30", Kind::Box, 30, 30},
    {"box of 0 x 5 (one pixel wide)", Kind::Box, 0, 5},
    {"box of 45.5 x 12.25", Kind::Box, 45.5f, 12.25f},
    {"triangle", Kind::Polygon, 0, 0, {{0, 0}, {60, 5}, {20, 47}}},
    {"octagon", Kind::Polygon, 0, 0, {{10, 0}, {20, 0}, {30, 10}, {30, 20}, {20, 30}, {10, 30}, {0, 20}, {0, 10}}},
    {"sliver", Kind::Polygon, 0, 0, {{0, 0}, {200, 150}, {201, 152}}},
    {"polygon off its origin", Kind::Polygon, 0, 0, {{500, -300}, {560, -310}, {540, -250}, {505, -260}}},
};

const Placing kPlacings[] = {
    {0.1f, 5, 0, 0, 0},
    {0.1f, 5, 1000.3f, -250.7f, 33},
    {0.1f, 0.5f, -17.25f, 4.5f, -120},
    {0.05f, 3, 64, 64, 90},
    {1, 0.35f, 3, 7, 0},
    {1, 1, -2000, 1500, 15},
    {0.01f, 35, 0, 0, 200},
};

TEST_F(ParticleFill, OrdinaryShapesGetTheParticlesOfTheirGrid) {
    for (const Placing& p : kPlacings) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(::testing::Message() << s.name << " at scale " << p.scale << ", particle radius " << p.radius
                                              << ", (" << p.x << ", " << p.y << ") turned " << p.angle);
            CPhysicsWorld* w = MakeWorld(p.scale);
            w->Particles().m_Radius = p.radius * p.scale;
            const std::vector<b2Vec2> made = Made(w, s, p), expected = Expected(w, s, p);
            ASSERT_EQ(made.size(), expected.size());
            for (size_t i = 0; i < made.size(); ++i) {
                ASSERT_EQ(made[i].x, expected[i].x) << "particle " << i;
                ASSERT_EQ(made[i].y, expected[i].y) << "particle " << i;
            }
        }
    }
}

TEST_F(ParticleFill, TheMaximumCountCutsAFillShortAtTheSameParticles) {
    const Placing p{0.1f, 5, 12.5f, -3, 45};
    for (int32_t maximum : {1, 50, 700}) {
        SCOPED_TRACE(maximum);
        CPhysicsWorld* w = MakeWorld(p.scale);
        w->Particles().m_Radius = p.radius * p.scale;
        w->Particles().m_MaxCount = maximum;
        const Shape& circle = kShapes[2];
        std::vector<b2Vec2> expected = Expected(w, circle, p);
        ASSERT_GT(expected.size(), 700u);
        expected.resize(static_cast<size_t>(maximum));
        const std::vector<b2Vec2> made = Made(w, circle, p);
        ASSERT_EQ(made.size(), expected.size());
        for (size_t i = 0; i < made.size(); ++i) {
            ASSERT_EQ(made[i].x, expected[i].x) << "particle " << i;
            ASSERT_EQ(made[i].y, expected[i].y) << "particle " << i;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace physics_test
