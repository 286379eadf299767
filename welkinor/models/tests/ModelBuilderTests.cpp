// The model builders: what each adds to its model, read from the recorded model commands.
#include <cmath>

#include "welkinor/models/ModelScripts.h"
#include "welkinor/models/tests/ModelTestGame.h"

namespace {
namespace KW_LOCAL {

using Vec3 = std::array<double, 3>;

class ModelBuilder : public ModelTestGame {
protected:
    void SetUp() override {
        ModelTestGame::SetUp();
        Run(ksc_Script_tr3d_init, {});
    }
    // Runs a builder on model 7 and answers the vertices it wrote.
    std::vector<ModelVertex> Build(CompiledScriptFunction builder, std::vector<double> args) {
        Commands().clear();
        std::vector<DynValue> values{DynValue_Real(7)};
        for (double a : args) values.push_back(DynValue_Real(a));
        RunValues(builder, values);
        EXPECT_TRUE(TakeErrors().empty());
        return Vertices();
    }
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void ExpectVertex(const ModelVertex& v, const Vec3& position, const Vec3& normal, double u, double tv) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v.position[i], position[i], 1e-9) << "position " << i;
        EXPECT_NEAR(v.normal[i], normal[i], 1e-9) << "normal " << i;
    }
    EXPECT_NEAR(v.uv[0], u, 1e-9);
    EXPECT_NEAR(v.uv[1], tv, 1e-9);
}

// Every triangle with an area turns outward: the cross product of its two edges from the
// first vertex points away from `inside`.
void ExpectOutward(const std::vector<ModelVertex>& vertices, const Vec3& inside) {
    ASSERT_EQ(vertices.size() % 3, 0u);
    for (size_t t = 0; t < vertices.size(); t += 3) {
        const Vec3 n = Cross(Sub(vertices[t + 1].position, vertices[t].position),
                             Sub(vertices[t + 2].position, vertices[t].position));
        if (Dot(n, n) < 1e-12) continue;
        const Vec3 centre = {(vertices[t].position[0] + vertices[t + 1].position[0] + vertices[t + 2].position[0]) / 3,
                             (vertices[t].position[1] + vertices[t + 1].position[1] + vertices[t + 2].position[1]) / 3,
                             (vertices[t].position[2] + vertices[t + 1].position[2] + vertices[t + 2].position[2]) / 3};
        EXPECT_GT(Dot(n, Sub(centre, inside)), 0) << "triangle " << t / 3;
    }
}

TEST_F(ModelBuilder, ConeWorkedExample) {
    const auto v = Build(ksc_Script_tr3d_model_cone, {-1, -1, 0, 1, 1, 2, 1, 1, 1, 4});
    ASSERT_EQ(v.size(), 24u);
    ExpectVertex(v[0], {1, 0, 0}, {1, 0, 0}, 1, 0);
    ExpectVertex(v[1], {0, 0, 2}, {0, 0, 1}, 0.75, 1);
    ExpectVertex(v[2], {0, -1, 0}, {0, -1, 0}, 0.75, 0);
    ExpectVertex(v[3], {0, 0, 0}, {0, 0, -1}, 0, 0);
    // The seam: the last side ends where the first began, with u = 0.
    ExpectVertex(v[20], {1, 0, 0}, {1, 0, 0}, 0, 0);
    ExpectOutward(v, {0, 0, 0.5});
    EXPECT_EQ(Commands().front().kind, 0);
    EXPECT_EQ(Commands().front().args, (std::vector<double>{7, 4}));
    EXPECT_EQ(Commands().back().kind, 1);
}

// Sides, closed base and colour from the step count, the closed flag and the argument count.
TEST_F(ModelBuilder, ConeCounts) {
    const struct {
        double steps, closed;
        bool colourPair;
        int extra;  // arguments beyond the colour pair (or in its place)
        int sides, perSide;
        bool coloured;
    } cases[] = {
        {2, 1, false, 0, 3, 6, false},     {250, 1, false, 0, 100, 6, false}, {4.5, 0, false, 0, 5, 3, false},
        {4, 0.5, false, 0, 4, 3, false},   {4, 0.51, false, 0, 4, 6, false},  {4, 1, true, 0, 4, 6, true},
        {4, 1, false, 1, 4, 6, false},     {4, 1, true, 1, 4, 6, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, closed " << c.closed << ", " << 11 + 2 * c.colourPair + c.extra
                                        << " arguments");
        std::vector<double> args{-1, -1, 0, 1, 1, 2, 1, 1, c.closed, c.steps};
        if (c.colourPair) args.insert(args.end(), {255, 0.5});
        for (int i = 0; i < c.extra; ++i) args.push_back(1);
        const auto v = Build(ksc_Script_tr3d_model_cone, args);
        EXPECT_EQ(v.size(), static_cast<size_t>(c.sides * c.perSide));
        EXPECT_EQ(Commands().size(), v.size() + 2);
        for (const ModelVertex& x : v) {
            EXPECT_EQ(x.coloured, c.coloured);
            if (x.coloured) {
                EXPECT_EQ(x.colour, 255);
            }
        }
    }
}

// 4.5 steps: the fifth side ends at 400 degrees, over the first, with rim u = -h/9.
TEST_F(ModelBuilder, ConeFractionalStepsOverlapTheFirstSide) {
    const auto v = Build(ksc_Script_tr3d_model_cone, {-1, -1, 0, 1, 1, 2, 9, 1, 0, 4.5});
    ASSERT_EQ(v.size(), 15u);
    const ModelVertex& last = v.back();
    EXPECT_NEAR(last.uv[0], -1, 1e-12);
    EXPECT_NEAR(last.position[0], std::cos(40 * M_PI / 180), 1e-6);
    EXPECT_NEAR(last.position[1], -std::sin(40 * M_PI / 180), 1e-6);
}

// The editor's axis arrowheads: a closed four-sided pyramid of 24 coloured vertices, 26 model
// commands, placed by the world matrix in force.
TEST_F(ModelBuilder, AxisConeAddsTwentySixCommands) {
    SetWorld({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});  // a quarter turn about y
    const auto v = Build(ksc_Script_tr3d_model_cone, {-2, -2, 120, 2, 2, 130, 0, 0, 1, 4, 255, 1});
    EXPECT_EQ(Commands().size(), 26u);
    ASSERT_EQ(v.size(), 24u);
    for (const ModelVertex& x : v) {
        EXPECT_TRUE(x.coloured);
        EXPECT_EQ(x.colour, 255);
        EXPECT_EQ(x.alpha, 1);
        EXPECT_EQ(x.uv, (std::array<double, 2>{0, 0}));
    }
    ExpectVertex(v[1], {-130, 0, 0}, {-1, 0, 0}, 0, 0);  // the apex, along the turned axis
}

TEST_F(ModelBuilder, FloorAndWallWorkedExamples) {
    const auto floor = Build(ksc_Script_tr3d_model_floor, {0, 0, 0, 1, 1, 0, 1, 1});
    ASSERT_EQ(floor.size(), 6u);
    EXPECT_EQ(Commands().size(), 8u);
    const Vec3 corners[6] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    for (size_t i = 0; i < 6; ++i) ExpectVertex(floor[i], corners[i], {0, 0, 1}, corners[i][0], corners[i][1]);
    // The floor winds against its normal.
    ExpectOutward(floor, {0.5, 0.5, 1});

    const auto wall = Build(ksc_Script_tr3d_model_wall, {0, 0, 0, 1, 0, 1, 1, 1});
    ASSERT_EQ(wall.size(), 6u);
    ExpectVertex(wall[0], {0, 0, 1}, {0, -1, 0}, 0, 1);
    ExpectVertex(wall[1], {1, 0, 0}, {0, -1, 0}, 1, 0);
    ExpectVertex(wall[2], {1, 0, 1}, {0, -1, 0}, 1, 1);
    // The wall winds with its normal.
    ExpectOutward(wall, {0.5, 1, 0.5});
}

// Floor, wall and block colour their vertices with exactly eleven arguments.
TEST_F(ModelBuilder, FloorWallAndBlockColourOnlyWithElevenArguments) {
    for (CompiledScriptFunction builder :
         {ksc_Script_tr3d_model_floor, ksc_Script_tr3d_model_wall, ksc_Script_tr3d_model_block}) {
        for (int argc : {9, 10, 11, 12}) {
            std::vector<double> args{0, 0, 0, 1, 1, 1, 1, 1};
            while (static_cast<int>(args.size()) + 1 < argc) args.push_back(args.size() == 8 ? 65280 : 1);
            const auto v = Build(builder, args);
            ASSERT_FALSE(v.empty());
            for (const ModelVertex& x : v) EXPECT_EQ(x.coloured, argc == 11) << argc << " arguments";
        }
    }
}

TEST_F(ModelBuilder, FloorDegenerateCases) {
    // Standing upright at x = 0 when z1 > z2: the normal points along +x.
    auto v = Build(ksc_Script_tr3d_model_floor, {0, 0, 2, 0, 1, 0, 1, 1});
    ExpectVertex(v[0], {0, 0, 2}, {1, 0, 0}, 0, 0);
    // Collapsed to a line: the normal is (0, 0, 0).
    v = Build(ksc_Script_tr3d_model_floor, {0, 0, 1, 0, 1, 1, 1, 1});
    ExpectVertex(v[0], {0, 0, 1}, {0, 0, 0}, 0, 0);
}

TEST_F(ModelBuilder, BlockWorkedExampleAndOutwardFaces) {
    const auto v = Build(ksc_Script_tr3d_model_block, {0, 0, 0, 1, 1, 1, 1, 1});
    ASSERT_EQ(v.size(), 36u);
    EXPECT_EQ(Commands().size(), 38u);
    ExpectVertex(v.front(), {0, 0, 1}, {0, 0, 1}, 0, 0);
    ExpectVertex(v.back(), {0, 0, 0}, {-1, 0, 0}, 0, 0);
    ExpectOutward(v, {0.5, 0.5, 0.5});
    // Each triangle's normal is its face's.
    for (size_t t = 0; t < v.size(); t += 3) {
        const Vec3 n = Cross(Sub(v[t + 1].position, v[t].position), Sub(v[t + 2].position, v[t].position));
        EXPECT_GT(Dot(n, v[t].normal), 0) << "triangle " << t / 3;
    }
}

TEST_F(ModelBuilder, CylinderCounts) {
    const struct {
        double steps, closed;
        int slices, perSlice;
    } cases[] = {{2, 0, 3, 6}, {150, 0, 100, 6}, {3.5, 0, 4, 6}, {4, 0.5, 4, 6}, {4, 1, 4, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps, closed " << c.closed);
        const auto v = Build(ksc_Script_tr3d_model_cylinder, {-1, -1, 0, 1, 1, 2, 7, 1, c.closed, c.steps});
        EXPECT_EQ(v.size(), static_cast<size_t>(c.slices * c.perSlice));
        EXPECT_EQ(Commands().size(), v.size() + 2);
    }
    // 3.5 steps: the last slice ends past the start, with u = -h/7.
    const auto v = Build(ksc_Script_tr3d_model_cylinder, {-1, -1, 0, 1, 1, 2, 7, 1, 0, 3.5});
    EXPECT_NEAR(v[v.size() - 5].uv[0], -1, 1e-12);
}

TEST_F(ModelBuilder, ClosedCylinderTurnsOutwardAndColoursWithThirteenArguments) {
    auto v = Build(ksc_Script_tr3d_model_cylinder, {-1, -1, 0, 1, 1, 2, 1, 1, 1, 8, 16711680, 1});
    ASSERT_EQ(v.size(), 96u);
    for (const ModelVertex& x : v) EXPECT_TRUE(x.coloured);
    ExpectOutward(v, {0, 0, 1});
    ExpectVertex(v[6], {0, 0, 2}, {0, 0, 1}, 0, 1);   // the z2 cap's axis point
    ExpectVertex(v[9], {0, 0, 0}, {0, 0, -1}, 0, 0);  // the z1 cap's
    v = Build(ksc_Script_tr3d_model_cylinder, {-1, -1, 0, 1, 1, 2, 1, 1, 1, 8, 16711680});
    for (const ModelVertex& x : v) EXPECT_FALSE(x.coloured);
}

// Bands are ceil(steps / 2); a new primitive starts when the running count passes 5450.
TEST_F(ModelBuilder, EllipsoidBandsAndPrimitives) {
    const struct {
        double steps;
        int primitives;
        size_t vertices;
    } cases[] = {{3, 1, 18}, {4.5, 1, 60}, {73, 1, 6 * 73 * 36}, {74, 2, 6 * 74 * 36}, {100, 2, 6 * 100 * 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        const auto v = Build(ksc_Script_tr3d_model_ellipsoid, {-1, -2, -3, 1, 2, 3, 1, 1, c.steps});
        EXPECT_EQ(CountKind(0), c.primitives);
        EXPECT_EQ(CountKind(1), c.primitives);
        EXPECT_EQ(v.size(), c.vertices);
    }
}

TEST_F(ModelBuilder, EllipsoidSurfaceNormalsAndColour) {
    auto v = Build(ksc_Script_tr3d_model_ellipsoid, {-1, -2, -3, 1, 2, 3, 2, 1, 12});
    ExpectOutward(v, {0, 0, 0});
    for (const ModelVertex& x : v) {
        const Vec3& p = x.position;
        // On the surface, with the unit sphere's direction of the point as its normal (to the
        // precision of the angle built-ins).
        EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] / 4 + p[2] * p[2] / 9, 1, 1e-6);
        EXPECT_NEAR(Dot(x.normal, x.normal), 1, 1e-9);
        EXPECT_NEAR(x.normal[0], p[0], 1e-6);
        EXPECT_NEAR(x.normal[2], p[2] / 3, 1e-6);
        EXPECT_FALSE(x.coloured);
    }
    // The first band starts at the pole at z2 with v = 0; the last reaches z1 with v = 1.
    ExpectVertex(v[0], {0, 0, 3}, {0, 0, 1}, 2, 0);
    EXPECT_NEAR(v.back().position[2], -3, 1e-9);
    EXPECT_NEAR(v.back().uv[1], 1, 1e-12);
    for (int argc : {11, 12, 13}) {
        std::vector<double> args{-1, -2, -3, 1, 2, 3, 2, 1, 6};
        while (static_cast<int>(args.size()) + 1 < argc) args.push_back(255);
        v = Build(ksc_Script_tr3d_model_ellipsoid, args);
        for (const ModelVertex& x : v) EXPECT_EQ(x.coloured, argc == 12) << argc;
    }
}

}  // namespace KW_LOCAL
}  // namespace
