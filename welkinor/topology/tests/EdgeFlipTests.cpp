// edge_flip: refusals, the flip of an open quad and of an inner edge of the dome, and links.
#include <algorithm>

#include "welkinor/topology/TopologyScripts.h"
#include "welkinor/topology/tests/TopologyFixture.h"

namespace {
namespace KW_LOCAL {

using EdgeFlip = TopologyTest;

// Vertices 0 and 1 on a ring, 2 towards the pole and 3 away from it: the quad 0-2-1-3.
const std::vector<std::pair<double, double>> kQuad = {{60, 0}, {60, 40}, {75, 20}, {45, 20}, {75, 60}, {30, 0}};

TEST_F(EdgeFlip, RefusesEdgesWithoutExactlyTwoTriangles) {
    struct Case {
        std::vector<Corners> triangles;
        std::vector<std::pair<double, double>> freeEdges;
        double a, b;
        const char* what;
    };
    const Case cases[] = {
        {{{0, 1, 2}}, {}, 0, 1, "boundary edge"},
        {{{0, 1, 2}}, {{3, 5}}, 3, 5, "free edge"},
        {{{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, {}, 0, 1, "three triangles"},
        {{{0, 1, 2}, {1, 0, 2}}, {}, 0, 1, "two triangles over the same corners"},
    };
    for (const Case& c : cases) {
        Build(kQuad, c.triangles, c.freeEdges);
        const SkyMeshState before = State();
        EXPECT_EQ(RunReal(ksc_Script_edge_flip, {EdgeOf(c.a, c.b)}), 0) << c.what;
        EXPECT_EQ(State(), before) << c.what;
    }
}

TEST_F(EdgeFlip, RefusesWhenTheOtherDiagonalIsAnEdgeAlready) {
    // The flip would make a second edge for the pair: reported as a refusal, nothing changed.
    for (const std::pair<double, double>& diagonal : {std::pair<double, double>{2, 3}, {3, 2}}) {
        Build(kQuad, {{0, 1, 2}, {1, 0, 3}}, {diagonal});
        const SkyMeshState before = State();
        EXPECT_EQ(RunReal(ksc_Script_edge_flip, {EdgeOf(0, 1)}), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(EdgeFlip, FlipsAnOpenQuadAndLeavesNoStaleLinks) {
    Build(kQuad, {{0, 1, 2}, {1, 0, 3}});
    const double e = EdgeOf(0, 1);
    EXPECT_EQ(RunReal(ksc_Script_edge_flip, {e}), 1);
    const SkyMeshState s = State();
    EXPECT_EQ(s.edges[static_cast<size_t>(e)], (std::array<double, 2>{2, 3}));
    ASSERT_EQ(s.F(), 2u);
    EXPECT_TRUE(SameCorners(s.corners[0], {3, 0, 2}));
    EXPECT_TRUE(SameCorners(s.corners[1], {2, 1, 3}));
    // Only the new diagonal is shared: one link each way, every other side open.
    for (size_t t = 0; t < 2; ++t) {
        int linked = 0;
        for (int k = 0; k < 3; ++k) {
            if (s.links[t][k] == -1) continue;
            ++linked;
            EXPECT_EQ(s.links[t][k], 1.0 - static_cast<double>(t));
            EXPECT_EQ(PairOf(s.corners[t][k], s.corners[t][(k + 1) % 3]), PairOf(2, 3));
        }
        EXPECT_EQ(linked, 1) << "triangle " << t;
    }
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(EdgeFlip, FlipsInsideAPatchAndRelinksTheOuterNeighbours) {
    // The quad with a triangle on each of its four outer sides.
    const std::vector<std::pair<double, double>> vertices = {{60, 0},  {60, 40}, {75, 20}, {45, 20},
                                                             {72, -15}, {72, 55}, {45, -5}, {45, 45}};
    Build(vertices, {{0, 1, 2}, {1, 0, 3}, {0, 2, 4}, {2, 1, 5}, {0, 3, 6}, {3, 1, 7}});
    ASSERT_EQ(AllFaults(), std::vector<std::string>{});
    EXPECT_EQ(RunReal(ksc_Script_edge_flip, {EdgeOf(0, 1)}), 1);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
    const SkyMeshState s = State();
    EXPECT_TRUE(SameCorners(s.corners[0], {3, 0, 2}));
    EXPECT_TRUE(SameCorners(s.corners[1], {2, 1, 3}));
    // Every side of the two triangles has its neighbour.
    for (size_t t = 0; t < 2; ++t) {
        for (int k = 0; k < 3; ++k) EXPECT_NE(s.links[t][k], -1) << t << " side " << k;
    }
}

TEST_F(EdgeFlip, FlippingTwiceInTheDomeGivesBackTheFirstDiagonal) {
    StartingDome();
    const SkyMeshState start = State();
    // An inner edge of a middle band: vertices 1 + 28 × 6 + 3 and 1 + 28 × 7 + 3.
    const double a = 1 + 28 * 6 + 3, b = 1 + 28 * 7 + 3;
    const double e = EdgeOf(a, b);
    ASSERT_GE(e, 0);
    const std::vector<double> tris = RunArray(ksc_Script_edge_get_triangles, {e});
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(RunReal(ksc_Script_edge_flip, {e}), 1);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
    SkyMeshState s = State();
    EXPECT_NE(PairOf(s.edges[static_cast<size_t>(e)][0], s.edges[static_cast<size_t>(e)][1]), PairOf(a, b));
    EXPECT_EQ(s.E(), start.E());
    EXPECT_EQ(s.F(), start.F());
    EXPECT_EQ(RunReal(ksc_Script_edge_flip, {e}), 1);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
    s = State();
    EXPECT_EQ(PairOf(s.edges[static_cast<size_t>(e)][0], s.edges[static_cast<size_t>(e)][1]), PairOf(a, b));
    for (double t : tris) {
        EXPECT_TRUE(SameCorners(s.corners[static_cast<size_t>(t)], start.corners[static_cast<size_t>(t)])) << t;
    }
    // Rows other than the two triangles' are untouched apart from their links.
    for (size_t t = 0; t < s.F(); ++t) {
        if (t != static_cast<size_t>(tris[0]) && t != static_cast<size_t>(tris[1])) {
            EXPECT_EQ(s.corners[t], start.corners[t]);
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
