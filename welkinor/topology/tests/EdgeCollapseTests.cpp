// edge_collapse: the inner edge of the dome, the surviving vertex's place and colour, boundary
// and free edges, and the collapses that are refused because they would break the mesh.
#include "welkinor/topology/TopologyScripts.h"
#include "welkinor/topology/tests/CollapseCopy.h"
#include "welkinor/topology/tests/TopologyFixture.h"

namespace {
namespace KW_LOCAL {

using EdgeCollapse = TopologyTest;

// An edge of ring 7 of the dome (two vertices of one latitude), both ends inner vertices.
constexpr double kRingA = 1 + 28 * 6 + 5;
constexpr double kRingB = 1 + 28 * 6 + 6;

TEST_F(EdgeCollapse, InnerEdgeOfTheDome) {
    StartingDome();
    const SkyMeshState before = State();
    const double e = EdgeOf(kRingA, kRingB);
    ASSERT_GE(e, 0);
    const double p = before.edges[static_cast<size_t>(e)][0], q = before.edges[static_cast<size_t>(e)][1];
    const size_t ip = static_cast<size_t>(p), iq = static_cast<size_t>(q);
    MouseAt(before.vx[ip] + before.vx[iq], before.vy[ip] + before.vy[iq], before.vz[ip] + before.vz[iq]);
    const double survivor = RunReal(ksc_Script_edge_collapse, {e});
    EXPECT_EQ(survivor, p > q ? p - 1 : p);
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 365u);
    EXPECT_EQ(s.E(), 1089u);
    EXPECT_EQ(s.F(), 726u);
    EXPECT_EQ(s.Euler(), 2);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
    EXPECT_EQ(s.vx[static_cast<size_t>(survivor)], Get(ctl::mouse_x3d));
    EXPECT_EQ(s.vz[static_cast<size_t>(survivor)], Get(ctl::mouse_z3d));
}

TEST_F(EdgeCollapse, EdgeStoredWithTheHigherEndFirst) {
    StartingDome();
    // Find an inner edge whose first end has the higher index.
    const SkyMeshState before = State();
    double e = -1;
    for (size_t i = 0; i < before.E() && e < 0; ++i) {
        const auto& ends = before.edges[i];
        if (ends[0] > ends[1] && ends[0] > 60 && ends[0] < 300 && ends[1] > 60) e = static_cast<double>(i);
    }
    ASSERT_GE(e, 0);
    const auto ends = before.edges[static_cast<size_t>(e)];
    const size_t ip = static_cast<size_t>(ends[0]), iq = static_cast<size_t>(ends[1]);
    MouseAt(before.vx[ip] + before.vx[iq], before.vy[ip] + before.vy[iq], before.vz[ip] + before.vz[iq]);
    EXPECT_EQ(RunReal(ksc_Script_edge_collapse, {e}), ends[0] - 1);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(EdgeCollapse, MouseDecidesPlaceAndColour) {
    struct Case {
        int where;  // 0 misses the dome, 1 on the first end, 2 on the second end
        double colour;
        const char* what;
    };
    const Case cases[] = {
        {0, 0x102030, "mouse misses: position and colour kept"},
        {1, 0x102030, "on the first end: factor 0"},
        {2, 0x405060, "on the second end: factor 1"},
    };
    for (const Case& c : cases) {
        StartingDome();
        const double e = EdgeOf(kRingA, kRingB);
        SkyMeshState before = State();
        const double p = before.edges[static_cast<size_t>(e)][0], q = before.edges[static_cast<size_t>(e)][1];
        app::Set(m_Self, ctl::vertex_color, p, 0x102030);
        app::Set(m_Self, ctl::vertex_color, q, 0x405060);
        const size_t ip = static_cast<size_t>(p), iq = static_cast<size_t>(q);
        if (c.where == 0) MouseMisses();
        if (c.where == 1) MouseExactly(before.vx[ip], before.vy[ip], before.vz[ip]);
        if (c.where == 2) MouseExactly(before.vx[iq], before.vy[iq], before.vz[iq]);
        const double survivor = RunReal(ksc_Script_edge_collapse, {e});
        const SkyMeshState s = State();
        const size_t is = static_cast<size_t>(survivor);
        EXPECT_EQ(s.color[is], c.colour) << c.what;
        const size_t from = c.where == 2 ? iq : ip;
        EXPECT_NEAR(s.vx[is], before.vx[from], 1e-9) << c.what;
        EXPECT_NEAR(s.vy[is], before.vy[from], 1e-9) << c.what;
        EXPECT_NEAR(s.vz[is], before.vz[from], 1e-9) << c.what;
        EXPECT_EQ(s.V(), 365u) << c.what;
    }
}

TEST_F(EdgeCollapse, BoundaryEdge) {
    // A strip of three triangles; the edge (0, 1) lies on the border of the middle one only ...
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {75, -15}, {75, 45}};
    Build(v, {{0, 1, 2}, {0, 2, 3}, {2, 1, 4}});
    ASSERT_EQ(AllFaults(), std::vector<std::string>{});
    MouseAt(State().vx[0] + State().vx[1], State().vy[0] + State().vy[1], State().vz[0] + State().vz[1]);
    const double survivor = RunReal(ksc_Script_edge_collapse, {EdgeOf(0, 1)});
    EXPECT_EQ(survivor, 0);
    const SkyMeshState s = State();
    EXPECT_EQ(s.F(), 2u);
    EXPECT_EQ(s.V(), 4u);
    EXPECT_EQ(s.E(), 5u);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
    // ... and its two neighbours now share the side (0, 2).
    EXPECT_NE(s.links[0], (std::array<double, 3>{-1, -1, -1}));
}

TEST_F(EdgeCollapse, BoundaryEdgeWithOneNeighbour) {
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {75, -15}};
    Build(v, {{0, 1, 2}, {0, 2, 3}});
    MouseAt(State().vx[0] + State().vx[1], State().vy[0] + State().vy[1], State().vz[0] + State().vz[1]);
    EXPECT_EQ(RunReal(ksc_Script_edge_collapse, {EdgeOf(0, 1)}), 0);
    const SkyMeshState s = State();
    ASSERT_EQ(s.F(), 1u);
    EXPECT_EQ(s.links[0], (std::array<double, 3>{-1, -1, -1}));
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(EdgeCollapse, FreeEdgeMergesTheTwoEnds) {
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {60, 50}, {60, 80}, {75, 65}};
    Build(v, {{0, 1, 2}, {3, 4, 5}}, {{1, 3}});
    MouseMisses();
    EXPECT_EQ(RunReal(ksc_Script_edge_collapse, {EdgeOf(1, 3)}), 1);
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 5u);
    EXPECT_EQ(s.E(), 6u);
    EXPECT_EQ(s.F(), 2u);
    EXPECT_TRUE(SameCorners(s.corners[1], {1, 3, 4}));
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// A collapse is refused exactly when what it would leave breaks the mesh; each verdict is held
// against the collapse done step by step on a copy and judged by the invariant checker.
TEST_F(EdgeCollapse, RefusedExactlyWhenTheResultWouldBreakTheMesh) {
    struct Case {
        std::vector<std::pair<double, double>> vertices;
        std::vector<Corners> triangles;
        std::vector<std::pair<double, double>> freeEdges;
        double a, b;
        bool made;
        const char* what;
    };
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {45, 15}, {80, 60}};
    const Case cases[] = {
        {v, {{0, 2, 3}, {1, 2, 4}}, {{0, 1}}, 0, 1, true, "free edge whose ends share a neighbour"},
        {v, {{0, 1, 2}, {0, 2, 3}, {1, 2, 3}}, {}, 0, 1, false, "ends share a neighbour beyond the edge's triangle: a copy turns out"},
        {v, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}}, {}, 0, 1, false, "three triangles on the edge keep both ends"},
        {v, {{0, 1, 2}, {1, 0, 3}, {0, 2, 3}, {1, 3, 2}}, {}, 0, 1, false, "closed tetrahedron: a triangle turns out"},
    };
    for (const Case& c : cases) {
        Build(c.vertices, c.triangles, c.freeEdges);
        MouseMisses();
        const SkyMeshState before = State();
        ASSERT_EQ(Faults(), std::vector<std::string>{}) << c.what;
        const size_t e = static_cast<size_t>(EdgeOf(c.a, c.b));
        const Collapsed expected = CollapseCopy(before, e);
        EXPECT_EQ(SkyMesh_CheckInvariants(expected.state).empty(), c.made) << c.what;
        const double answer = RunReal(ksc_Script_edge_collapse, {static_cast<double>(e)});
        if (c.made) {
            EXPECT_EQ(answer, expected.survivor) << c.what;
            EXPECT_EQ(State(), expected.state) << c.what;
        } else {
            EXPECT_EQ(answer, -1) << c.what;
            EXPECT_EQ(State(), before) << c.what;
        }
    }
}

// Two copies of one triangle on the edge, the first linked to the second across two sides and
// to a neighbour across the third: the neighbour would be left linked to a removed triangle.
TEST_F(EdgeCollapse, RefusedWhenANeighbourWouldKeepALinkToARemovedTriangle) {
    Build({{60, 0}, {60, 30}, {75, 15}, {45, 15}}, {{0, 1, 2}, {0, 2, 3}});
    SkyMeshState s = State();
    ASSERT_EQ(s.F(), 2u);
    s.corners.push_back(s.corners[0]);
    s.links.push_back({-1, -1, -1});
    const auto c = s.corners[0];
    const auto n = s.corners[1];
    // The copies link each other across the two sides they alone have; across the side shared
    // with the neighbour only the first copy is linked.
    for (size_t k = 0; k < 3; ++k) {
        const bool shared = SkyMesh_TrianglesOnPair(s, c[k], c[(k + 1) % 3]) == 3;
        s.links[0][k] = shared ? 1 : 2;
        s.links[2][k] = shared ? -1 : 0;
        s.links[1][k] = SkyMesh_TrianglesOnPair(s, n[k], n[(k + 1) % 3]) == 3 ? 0 : -1;
    }
    Load(s);
    MouseMisses();
    ASSERT_EQ(Faults(), std::vector<std::string>{});
    // An edge of the copies that the neighbour does not have.
    double e = -1;
    for (size_t k = 0; k < 3 && e < 0; ++k) {
        if (SkyMesh_TrianglesOnPair(s, c[k], c[(k + 1) % 3]) == 2) e = EdgeOf(c[k], c[(k + 1) % 3]);
    }
    ASSERT_GE(e, 0);
    ASSERT_FALSE(SkyMesh_CheckInvariants(CollapseCopy(s, static_cast<size_t>(e)).state).empty());
    EXPECT_EQ(RunReal(ksc_Script_edge_collapse, {e}), -1);
    EXPECT_EQ(State(), s);
}

}  // namespace KW_LOCAL
}  // namespace
