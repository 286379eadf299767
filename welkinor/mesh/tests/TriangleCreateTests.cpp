// vertices_create_triangle: refusals, orientation, links and edges.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

using Corners = std::array<double, 3>;

class TriangleCreateTest : public SkyModelGame {};

TEST_F(TriangleCreateTest, UnusableCornersChangeNothing) {
    Run(ksc_Script_model_init);
    const SkyMeshState before = State();
    const Corners refused[] = {{5, 5, 7}, {-1, 2, 3}, {2, 3, 2}, {2, -1, 3}, {2, 3, -1}, {4, 4, 4}, {7, 5, 5}};
    for (const Corners& c : refused) {
        Run(ksc_Script_vertices_create_triangle, {c[0], c[1], c[2]});
        EXPECT_EQ(State(), before) << c[0] << ", " << c[1] << ", " << c[2];
    }
}

// Vertices at the places of vertices 0, 1 and 2 of the starting mesh: (0, 1, 2) runs
// anticlockwise seen from the centre.
class WindingTest : public SkyModelGame {
protected:
    void SetUp() override {
        SkyModelGame::SetUp();
        ClearModel();
        AddDomeVertex(90, 0);
        AddDomeVertex(90 - 180.0 / 14, 0);
        AddDomeVertex(90 - 180.0 / 14, -360.0 / 28);
    }
};

TEST_F(WindingTest, ClockwiseCornersAreStoredWithTheFirstTwoSwapped) {
    struct Case {
        Corners given;
        Corners stored;
    };
    const Case cases[] = {
        {{0, 1, 2}, {0, 1, 2}},
        {{1, 2, 0}, {1, 2, 0}},
        {{0, 2, 1}, {2, 0, 1}},
        {{2, 1, 0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        Set(ctl::num_triangles, 0);
        Set(ctl::num_edges, 0);
        Run(ksc_Script_vertices_create_triangle, {c.given[0], c.given[1], c.given[2]});
        const SkyMeshState s = State();
        ASSERT_EQ(s.F(), 1u);
        EXPECT_EQ(s.corners[0], c.stored) << c.given[0] << c.given[1] << c.given[2];
        EXPECT_EQ(s.links[0], (Corners{-1, -1, -1}));
        EXPECT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {0}), 1);
        // Edges follow the argument order.
        EXPECT_EQ(s.edges, (std::vector<std::array<double, 2>>{
                               {c.given[0], c.given[1]}, {c.given[1], c.given[2]}, {c.given[2], c.given[0]}}));
    }
}

TEST_F(TriangleCreateTest, CornersInALineSwapExactlyWhenTheFirstXIsNegative) {
    struct Case {
        double x;
        Corners stored;
    };
    const Case cases[] = {{-10, {1, 0, 2}}, {10, {0, 1, 2}}, {0, {0, 1, 2}}};
    for (const Case& c : cases) {
        ClearModel();
        SkyMeshState s;
        s.vx = {c.x, c.x, c.x};
        s.vy = {0, 0, 0};
        s.vz = {5, 6, 7};
        Load(s);
        Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
        ASSERT_EQ(State().F(), 1u);
        EXPECT_EQ(State().corners[0], c.stored) << c.x;
    }
}

// Three vertices of the equator span a plane through the centre: the triangle is neither turned
// nor facing in.
TEST_F(TriangleCreateTest, APlaneThroughTheCentreIsLeftUnswapped) {
    Run(ksc_Script_model_init);
    for (const Corners& c : {Corners{169, 176, 183}, Corners{169, 183, 176}}) {
        Run(ksc_Script_vertices_create_triangle, {c[0], c[1], c[2]});
        EXPECT_EQ(State().corners.back(), c);
        EXPECT_EQ(RunReal(ksc_Script_triangle_is_facing_in, {static_cast<double>(State().F() - 1)}), 0);
    }
}

// A small patch near the pole: a = 0, b = 1 and the apexes 2, 3, 4 around the side (a, b).
class SharedSideTest : public SkyModelGame {
protected:
    void SetUp() override {
        SkyModelGame::SetUp();
        ClearModel();
        AddDomeVertex(80, 0);    // a
        AddDomeVertex(80, 60);   // b
        AddDomeVertex(70, 30);   // c, on the outer side of (a, b)
        AddDomeVertex(88, 30);   // d, on the pole side
        AddDomeVertex(65, 20);   // e, outer side again
    }
};

TEST_F(SharedSideTest, ASecondTriangleLinksBothWaysAndAddsTwoEdges) {
    Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
    Run(ksc_Script_vertices_create_triangle, {0, 1, 3});
    const SkyMeshState s = State();
    ASSERT_EQ(s.F(), 2u);
    EXPECT_EQ(s.E(), 5u);
    InvariantOptions options;
    options.requireSharedSidesLinked = true;
    EXPECT_EQ(SkyMesh_CheckInvariants(s, options), std::vector<std::string>{});
    int links = 0;
    for (int k = 0; k < 3; ++k) links += (s.links[0][k] == 1) + (s.links[1][k] == 0);
    EXPECT_EQ(links, 2);
}

TEST_F(SharedSideTest, CreatingOverExistingEdgesAddsNone) {
    SkyMeshState s = State();
    s.edges = {{1, 0}, {2, 1}, {0, 2}};
    Load(s);
    Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
    EXPECT_EQ(State().E(), 3u);
    EXPECT_EQ(State().F(), 1u);
}

// A third triangle over a side that two triangles already share takes the lower-numbered
// triangle's link; the other one's link across that side is cleared, so no link is left
// pointing at a triangle that does not link back.
TEST_F(SharedSideTest, AThirdTriangleOnASharedSideLeavesOnlyMutualLinks) {
    Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
    Run(ksc_Script_vertices_create_triangle, {0, 1, 3});
    Run(ksc_Script_vertices_create_triangle, {0, 1, 4});
    const SkyMeshState s = State();
    ASSERT_EQ(s.F(), 3u);
    EXPECT_EQ(s.E(), 7u);
    EXPECT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{});
    auto linkAcross = [&](size_t t) {
        for (int k = 0; k < 3; ++k) {
            if (PairOf(s.corners[t][k], s.corners[t][(k + 1) % 3]) == VertexPair{0, 1}) return s.links[t][k];
        }
        return -2.0;
    };
    EXPECT_EQ(linkAcross(0), 2);
    EXPECT_EQ(linkAcross(2), 0);
    EXPECT_EQ(linkAcross(1), -1);
}

}  // namespace KW_LOCAL
}  // namespace
