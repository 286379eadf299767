// The starting mesh that model_init builds.
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

// Each test starts from a sphere that SetUp has just built with model_init. The checks go from
// counts to positions to single rows of corners and links, and the last two tests run a script
// over the finished mesh and expect the same tables back.
class ModelInitTest : public SkyModelGame {
protected:
    void SetUp() override {
        SkyModelGame::SetUp();
        Run(ksc_Script_model_init);
    }
};

// The counts follow from vsteps 14 and hsteps 28: 13 rings of 28 vertices plus two poles give 366.
// The two pole fans have 28 triangles each and the 12 bands between rings 56 each, so 728 in all.
// Each side is shared by two triangles, hence 728 · 3 / 2 = 1092 edges.
TEST_F(ModelInitTest, BuildsTheStartingSphere) {
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 366u);
    EXPECT_EQ(s.E(), 1092u);
    EXPECT_EQ(s.F(), 728u);
    EXPECT_EQ(s.Euler(), 2);
    EXPECT_EQ(Get(ctl::radius), 100);
    EXPECT_EQ(Get(ctl::vsteps), 14);
    EXPECT_EQ(Get(ctl::hsteps), 28);
    EXPECT_EQ(Get(ctl::min_layer), 0);
    EXPECT_EQ(Get(ctl::max_layer), 5);
    EXPECT_EQ(Get(ctl::default_layer), 0);
    EXPECT_EQ(Get(ctl::current_layer), 0);
    EXPECT_EQ(Get(ctl::num_relevant_vertices), 0);
    for (size_t v = 0; v < s.V(); ++v) {
        ASSERT_EQ(s.color[v], 16777215) << v;
        ASSERT_EQ(s.group[v], 0) << v;
        ASSERT_EQ(s.layer[v], 0) << v;
        ASSERT_NEAR(std::sqrt(s.vx[v] * s.vx[v] + s.vy[v] * s.vy[v] + s.vz[v] * s.vz[v]), 100, 1e-3) << v;
    }
    // The sphere is closed, so no side may carry −1, the link of a side without a neighbor.
    for (const auto& links : s.links) {
        for (double n : links) ASSERT_NE(n, -1);
    }
    InvariantOptions options;
    options.requireSharedSidesLinked = true;
    EXPECT_EQ(SkyMesh_CheckInvariants(s, options), std::vector<std::string>{});
}

TEST_F(ModelInitTest, VertexPositions) {
    struct Case {
        int vertex;
        double x, y, z;
        double tolerance;
    };
    // Rings are 180° / 14 apart and hold 28 vertices from row 1 on. Vertex 183 is thus step 14 of
    // the seventh ring: half a turn round on the equator, at x = −100.
    const Case cases[] = {
        {0, 0, 0, 100, 1e-9},
        {1, 22.2521, 0, 97.4928, 1e-3},
        {2, 21.6942, -4.9516, 97.4928, 1e-3},
        {8, 0, -22.2521, 97.4928, 1e-3},
        {183, -100, 0, 0, 1e-4},
        {365, 0, 0, -100, 1e-9},
    };
    const SkyMeshState s = State();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        EXPECT_NEAR(s.vx[c.vertex], c.x, c.tolerance);
        EXPECT_NEAR(s.vy[c.vertex], c.y, c.tolerance);
        EXPECT_NEAR(s.vz[c.vertex], c.z, c.tolerance);
    }
    // The cosine of 90° is cut to a whole 0, and every zero is +0: project files must never
    // show "-0".
    EXPECT_EQ(s.vx[8], 0.0);
    // A comparison with 0.0 also accepts −0, so only signbit can tell the two apart.
    for (size_t v = 0; v < s.V(); ++v)
        for (double coordinate : {s.vx[v], s.vy[v], s.vz[v]})
            ASSERT_FALSE(coordinate == 0 && std::signbit(coordinate)) << v;
}

TEST_F(ModelInitTest, TrianglesAndLinks) {
    const SkyMeshState s = State();
    EXPECT_EQ(s.corners[0], (std::array<double, 3>{0, 1, 2}));
    // Link k belongs to the side from corner k to the next corner, wrapping round: side (0, 1)
    // meets triangle 27, (1, 2) meets 28 and (2, 0) meets 1.
    EXPECT_EQ(s.links[0], (std::array<double, 3>{27, 28, 1}));
    EXPECT_EQ(s.corners[28], (std::array<double, 3>{1, 29, 2}));
    EXPECT_EQ(s.corners[727], (std::array<double, 3>{365, 337, 364}));
    EXPECT_EQ(s.edges[0], (std::array<double, 2>{0, 1}));
    EXPECT_EQ(RunArray(ksc_Script_edge_get_triangles, {0}), (std::vector<double>{0, 27}));
    for (double t = 0; t < 728; ++t) ASSERT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {t}), 1) << t;
}

TEST_F(ModelInitTest, RunningTwiceGivesTheSameMeshAndKeepsTheSelection) {
    Set(ctl::num_selected_vertices, 2);
    app::Set(m_Self, ctl::selected_vertex, 0, 7);
    app::Set(m_Self, ctl::selected_vertex, 1, 3);
    Set(ctl::current_layer, 4);
    // Taken after the selection is set, so the comparison covers the selection as well.
    const SkyMeshState first = State();
    Run(ksc_Script_model_init);
    const SkyMeshState second = State();
    EXPECT_EQ(second, first);
    EXPECT_EQ(second.selected, (std::vector<double>{7, 3}));
    EXPECT_EQ(Get(ctl::current_layer), 0);
}

// Equality includes the row order, so model_init and the rebuild must number edges alike; a change
// of order in one needs the same change in the other.
TEST_F(ModelInitTest, RebuildingTheLinksReproducesTheStartingMesh) {
    const SkyMeshState before = State();
    Run(ksc_Script_triangles_update_neighbors_and_edges);
    EXPECT_EQ(State(), before);
}

}  // namespace KW_LOCAL
}  // namespace
