// delete_selection and remove_free_edges_and_update_relevant_points.
#include <set>

#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

using Edge = std::array<double, 2>;

// Checks that deleting selected vertices also removes the triangles and edges that used them,
// closes the gaps in the numbering and rebuilds the list of relevant vertices. The tests build a
// mesh, call Delete, which fills the selection and then runs the script, and compare the result
// with expected counts or the earlier state. AppendEdge writes an edge row without touching any
// triangle, which is how a free edge is made.
class DeletionTest : public EditTest {
protected:
    void Delete(const std::vector<double>& vertices) {
        Select(vertices);
        Run(ksc_Script_delete_selection);
    }
    void AppendEdge(double a, double b) {
        const double e = Get(ctl::num_edges);
        app::Set2(m_Self, ctl::edge_v, e, 0, a);
        app::Set2(m_Self, ctl::edge_v, e, 1, b);
        Set(ctl::num_edges, e + 1);
    }
};

TEST_F(DeletionTest, DeletingAVertexOfAMiddleRingLeavesItsRimOpen) {
    StartingDome();
    const SkyMeshState before = State();
    std::set<double> rim;
    for (const Corners& c : before.corners) {
        if (c[0] == 100 || c[1] == 100 || c[2] == 100) rim.insert(c.begin(), c.end());
    }
    rim.erase(100);
    ASSERT_EQ(rim.size(), 6u);

    Delete({100});
    const SkyMeshState s = State();
    // Six edges and six triangles meet at vertex 100, so 366 vertices, 1092 edges and 728
    // triangles become 365, 1086 and 722.
    EXPECT_EQ(s.V(), 365u);
    EXPECT_EQ(s.E(), 1086u);
    EXPECT_EQ(s.F(), 722u);
    std::vector<double> relevant;
    // The rim was read before the deletion, so a neighbour above 100 is now one lower. The set
    // yields the ascending order expected of the relevant list.
    for (double v : rim) relevant.push_back(v > 100 ? v - 1 : v);
    EXPECT_EQ(s.relevant, relevant);
    EXPECT_TRUE(s.selected.empty());
    // The rim's triangles face the hole with one open side each; every other link stays.
    int open = 0;
    for (const Corners& l : s.links) open += (l[0] == -1) + (l[1] == -1) + (l[2] == -1);
    EXPECT_EQ(open, 6);
    // Vertices above 100 moved down by one, in order.
    EXPECT_EQ(s.vx[100], before.vx[101]);
    EXPECT_EQ(s.vz[364], before.vz[365]);
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(DeletionTest, WithNothingSelectedOnlyFreeEdgesGo) {
    StartingDome();
    const double lone = AddDomeVertex(-10, 7);
    AppendEdge(0, 200);  // across the dome, on no triangle
    // A stale entry: vertex 3 is on no free edge, so the rebuild has to drop it.
    app::Set(m_Self, ctl::relevant_vertex, 0, 3);
    Set(ctl::num_relevant_vertices, 1);
    const SkyMeshState before = State();
    Delete({});
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), before.V());
    EXPECT_EQ(s.F(), before.F());
    EXPECT_EQ(s.corners, before.corners);
    EXPECT_EQ(s.links, before.links);
    EXPECT_EQ(s.edges, std::vector<Edge>(before.edges.begin(), before.edges.end() - 1));
    // The relevant list is rebuilt: the free edge's ends and the vertex on no triangle.
    EXPECT_EQ(s.relevant, (std::vector<double>{0, 200, lone}));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(DeletionTest, AnEdgeLeftOnNoTriangleGoesWithTheTrianglesAroundIt) {
    // Triangles (0, 1, 2) and (1, 0, 3) share the edge (0, 1); deleting 2 and 3 leaves it free.
    Build({{10, 0}, {10, 30}, {40, 15}, {-20, 15}, {60, 100}}, {{0, 1, 2}, {1, 0, 3}});
    Delete({2, 3});
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 3u);
    EXPECT_EQ(s.F(), 0u);
    EXPECT_EQ(s.E(), 0u);
    // Old vertex 4, on no triangle, is now number 2 because 2 and 3 below it went; 0 and 1 lost
    // their triangles.
    EXPECT_EQ(s.relevant, (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(DeletionTest, DeletingEveryVertexEmptiesTheMesh) {
    StartingDome();
    std::vector<double> all;
    for (double v = 365; v >= 0; --v) all.push_back(v);
    all.push_back(7);  // listed twice
    Delete(all);
    const SkyMeshState s = State();
    EXPECT_EQ(s.V() + s.E() + s.F() + s.relevant.size() + s.selected.size(), 0u);
    EXPECT_EQ(Get(ctl::num_relevant_vertices), 0);
}

TEST_F(DeletionTest, ASelectionEntryPastTheLastVertexIsDropped) {
    StartingDome();
    // 400 comes first, so dropping it must not keep the entry after it from being deleted.
    Delete({400, 100});
    EXPECT_EQ(State().V(), 365u);
    EXPECT_EQ(State().F(), 722u);
    EXPECT_TRUE(AllFaults().empty());
}

}  // namespace KW_LOCAL
}  // namespace
