// triangle_destroy, edge_destroy, edge_destroy_quick and vertex_destroy.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

using Corners = std::array<double, 3>;

// These tests remove triangles, edges and vertices and check that the dense tables close up: rows
// above the removed one move down, and links, corners and selections that name them are renumbered
// to match. Tables builds a model from corners alone and lets the rebuild script derive links and
// edges. Because indices change in a removal, Shapes compares triangles by the positions of their
// corners instead. Most tests take a State before and another after, and derive the expected
// tables from the first.
class RemovalTest : public SkyModelGame {
protected:
    // Dummy positions: these fixtures are about the tables, not the geometry.
    void Tables(int vertices, std::vector<Corners> corners) {
        ClearModel();
        SkyMeshState s;
        for (int i = 0; i < vertices; ++i) {
            s.vx.push_back(i);
            s.vy.push_back(10 * i);
            s.vz.push_back(100 * i);
        }
        s.corners = std::move(corners);
        Load(s);
        // Only corners are loaded, so the links and edges that the removals work on have to be
        // derived before a test can use them.
        Run(ksc_Script_triangles_update_neighbors_and_edges);
        Project();
    }
    // Corner positions of every triangle, in order: what a triangle "is", whatever its indices.
    static std::vector<std::array<double, 9>> Shapes(const SkyMeshState& s) {
        std::vector<std::array<double, 9>> out;
        for (const auto& c : s.corners) {
            std::array<double, 9> p{};
            for (int k = 0; k < 3; ++k) {
                const size_t v = static_cast<size_t>(c[k]);
                // NaN equals nothing, itself included, so a triangle with a corner past the last
                // vertex can never match an expected shape.
                p[3 * k] = v < s.V() ? s.vx[v] : NAN;
                p[3 * k + 1] = v < s.V() ? s.vy[v] : NAN;
                p[3 * k + 2] = v < s.V() ? s.vz[v] : NAN;
            }
            out.push_back(p);
        }
        return out;
    }
};

TEST_F(RemovalTest, NegativeArgumentsDoNothing) {
    Run(ksc_Script_model_init);
    Project();
    const SkyMeshState before = State();
    for (CompiledScriptFunction script : {ksc_Script_triangle_destroy, ksc_Script_edge_destroy,
                                          ksc_Script_edge_destroy_quick, ksc_Script_vertex_destroy}) {
        Run(script, {-1});
        // Converting −0.5 to a whole number by truncation would give row 0, so the sign has to be
        // tested on the argument as passed.
        Run(script, {-0.5});
        EXPECT_EQ(State(), before);
    }
}

TEST_F(RemovalTest, RemovingTheLastTriangleMovesNoRow) {
    Tables(6, {{0, 1, 2}, {2, 1, 3}, {3, 4, 5}});
    Run(ksc_Script_triangle_destroy, {2});
    const SkyMeshState s = State();
    EXPECT_EQ(s.corners, (std::vector<Corners>{{0, 1, 2}, {2, 1, 3}}));
    // Triangle 2 shared no side with the others, so their links stay as they were.
    EXPECT_EQ(s.links, (std::vector<Corners>{{-1, 1, -1}, {0, -1, -1}}));
    // The old row stays behind, past the count.
    EXPECT_EQ(app::Get2(m_Self, ctl::triangle_v, 2, 0), 3);
    EXPECT_EQ(s.relevant, (std::vector<double>{3, 4, 5}));
}

// Links to the removed triangle 2 become −1 and higher ones drop by one: triangle 4 had {2, 3, −1}
// and ends as row 3 with {−1, 2, −1}. A link lowered from 3 to 2 must not then be taken for one to
// the removed triangle.
TEST_F(RemovalTest, RemovingATriangleRenumbersTheLinksAboveIt) {
    Tables(7, {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}, {3, 6, 5}, {4, 3, 5}});
    ASSERT_EQ(State().links, (std::vector<Corners>{{-1, 1, -1}, {-1, 2, 0}, {1, 4, -1}, {-1, -1, 4}, {2, 3, -1}}));
    Run(ksc_Script_triangle_destroy, {2});
    const SkyMeshState s = State();
    EXPECT_EQ(s.corners, (std::vector<Corners>{{0, 1, 2}, {1, 3, 2}, {3, 6, 5}, {4, 3, 5}}));
    EXPECT_EQ(s.links, (std::vector<Corners>{{-1, 1, -1}, {-1, -1, 0}, {-1, -1, 3}, {-1, 2, -1}}));
    EXPECT_EQ(s.relevant, (std::vector<double>{2, 3, 4}));
    // Corners already relevant are not listed twice; new ones follow in corner order.
    Run(ksc_Script_triangle_destroy, {1});
    EXPECT_EQ(State().relevant, (std::vector<double>{2, 3, 4, 1}));
    Run(ksc_Script_triangle_destroy, {0});
    EXPECT_EQ(State().relevant, (std::vector<double>{2, 3, 4, 1, 0}));
}

TEST_F(RemovalTest, EdgeDestroyRemovesItsTriangles) {
    // The edge (0, 1) lies on triangles 3 and 7.
    Tables(12, {{4, 5, 6}, {5, 6, 7}, {6, 7, 8}, {0, 1, 2}, {7, 8, 9}, {8, 9, 10}, {9, 10, 11}, {1, 0, 3}});
    const SkyMeshState before = State();
    const double e = RunReal(ksc_Script_vertices_get_line, {0, 1});
    ASSERT_GE(e, 0);
    Run(ksc_Script_edge_destroy, {e});
    const SkyMeshState s = State();
    EXPECT_EQ(s.F(), 6u);
    std::vector<Corners> expected(before.corners.begin(), before.corners.end());
    // The higher row goes first; erasing row 3 first would slide row 7 down to 6.
    expected.erase(expected.begin() + 7);
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(s.corners, expected);
    // Just the row of (0, 1) goes. The other sides of the two triangles, such as (1, 2) and (0,
    // 3), keep their edge rows although no triangle uses them now.
    EXPECT_EQ(s.E(), before.E() - 1);
    EXPECT_EQ(RunReal(ksc_Script_edge_exists, {0, 1}), 0);
    // Corners 0, 1, 2 come from triangle 3, and triangle 7 adds only its new corner 3.
    EXPECT_EQ(s.relevant, (std::vector<double>{0, 1, 2, 3}));
}

TEST_F(RemovalTest, EdgeDestroyOfAFreeEdgeRemovesOnlyItsRow) {
    Tables(4, {{0, 1, 2}});
    SkyMeshState s = State();
    // No triangle has the side (2, 3), and at the front its removal must also move every other
    // edge row down.
    s.edges.insert(s.edges.begin(), {2, 3});
    Load(s);
    Run(ksc_Script_edge_destroy, {0});
    SkyMeshState after = State();
    s.edges.erase(s.edges.begin());
    EXPECT_EQ(after, s);
}

// Triangles 0, 2, 3 and 5 all have the side (0, 1), in either direction and at different corner
// positions. The two that remain close up in their old order.
TEST_F(RemovalTest, EdgeDestroyWithFourTrianglesRemovesThemAll) {
    Tables(8, {{0, 1, 2}, {5, 6, 7}, {1, 0, 3}, {0, 1, 4}, {6, 5, 2}, {1, 4, 0}});
    const double e = RunReal(ksc_Script_vertices_get_line, {0, 1});
    Run(ksc_Script_edge_destroy, {e});
    EXPECT_EQ(State().corners, (std::vector<Corners>{{5, 6, 7}, {6, 5, 2}}));
}

// Dome fixtures, so that the invariant checker can run after each removal.
class DomeRemovalTest : public RemovalTest {
protected:
    void SetUp() override {
        RemovalTest::SetUp();
        // The invariant checks cover the whole model, so each test starts with empty tables and
        // adds only its own vertices.
        ClearModel();
    }
    void Create(double a, double b, double c) { Run(ksc_Script_vertices_create_triangle, {a, b, c}); }
};

// Unlike an edge with two or four triangles, one with three keeps them all and loses its row
// alone. Callers therefore cannot count on the triangles being gone after edge_destroy.
TEST_F(DomeRemovalTest, AnEdgeWithThreeTrianglesLosesOnlyItsRow) {
    const double a = AddDomeVertex(80, 0), b = AddDomeVertex(80, 60);
    const double c = AddDomeVertex(70, 30), d = AddDomeVertex(88, 30), f = AddDomeVertex(65, 20);
    Create(a, b, c);
    Create(a, b, d);
    Create(a, b, f);
    const SkyMeshState before = State();
    Run(ksc_Script_edge_destroy, {RunReal(ksc_Script_vertices_get_line, {a, b})});
    const SkyMeshState s = State();
    EXPECT_EQ(s.corners, before.corners);
    EXPECT_EQ(s.E(), before.E() - 1);
    InvariantOptions options;
    options.sidesWithoutEdge.insert(PairOf(a, b));
    EXPECT_EQ(SkyMesh_CheckInvariants(s, options), std::vector<std::string>{});
    // Without the exemption for (a, b) the checker must complain, which shows that the missing
    // edge is really noticed.
    EXPECT_FALSE(SkyMesh_CheckInvariants(s).empty());
}

TEST_F(DomeRemovalTest, EdgeDestroyQuickLeavesTheTriangles) {
    const double a = AddDomeVertex(80, 0), b = AddDomeVertex(80, 60), c = AddDomeVertex(70, 30);
    Create(a, b, c);
    const SkyMeshState before = State();
    Run(ksc_Script_edge_destroy_quick, {0});
    const SkyMeshState s = State();
    EXPECT_EQ(s.corners, before.corners);
    EXPECT_EQ(s.links, before.links);
    // Row 0 is gone and the two rows above it have moved down by one.
    EXPECT_EQ(s.edges, (std::vector<std::array<double, 2>>{before.edges[1], before.edges[2]}));
    InvariantOptions options;
    options.sidesWithoutEdge.insert(PairOf(before.edges[0][0], before.edges[0][1]));
    EXPECT_EQ(SkyMesh_CheckInvariants(s, options), std::vector<std::string>{});
}

TEST_F(DomeRemovalTest, VertexWithoutEdgesMovesTheRowsAboveIt) {
    // The order of creation fixes the rows: a is 0, lone 1, b 2 and c 3. Later lines rely on lone
    // being row 1.
    const double a = AddDomeVertex(80, 0), lone = AddDomeVertex(10, 10), b = AddDomeVertex(80, 60),
                 c = AddDomeVertex(70, 30);
    Create(a, b, c);
    Set(ctl::num_selected_vertices, 3);
    app::Set(m_Self, ctl::selected_vertex, 0, c);
    app::Set(m_Self, ctl::selected_vertex, 1, lone);
    app::Set(m_Self, ctl::selected_vertex, 2, a);
    Set(ctl::num_relevant_vertices, 2);
    app::Set(m_Self, ctl::relevant_vertex, 0, lone);
    app::Set(m_Self, ctl::relevant_vertex, 1, b);
    const SkyMeshState before = State();
    Run(ksc_Script_vertex_destroy, {lone});
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 3u);
    EXPECT_EQ(Shapes(s), Shapes(before));
    EXPECT_EQ(s.vx, (std::vector<double>{before.vx[0], before.vx[2], before.vx[3]}));
    EXPECT_EQ(s.x2d, (std::vector<double>{before.x2d[0], before.x2d[2], before.x2d[3]}));
    // The comparison counts as 1 or 0, so corners above row 1 drop by one and the others stay.
    EXPECT_EQ(s.corners[0], (Corners{before.corners[0][0] - (before.corners[0][0] > 1),
                                     before.corners[0][1] - (before.corners[0][1] > 1),
                                     before.corners[0][2] - (before.corners[0][2] > 1)}));
    // The two lists treat the removed vertex differently. The selection {3, 1, 0} closes up to {2,
    // 0}, while the relevant list {1, 2} keeps its length and becomes {−1, 1}, so its readers must
    // expect −1 entries.
    EXPECT_EQ(s.selected, (std::vector<double>{c - 1, a}));
    EXPECT_EQ(s.relevant, (std::vector<double>{-1, b - 1}));
    InvariantOptions options;
    options.requireSharedSidesLinked = true;
    EXPECT_EQ(SkyMesh_CheckInvariants(s, options), std::vector<std::string>{});
}

// Vertex 0 is a pole with 28 edges and a fan of 28 triangles, which are the first 28 rows. What is
// left is a sphere with one hole: 365 − 1064 + 700 = 1.
TEST_F(DomeRemovalTest, VertexDestroyTakesItsEdgesAndTriangles) {
    Run(ksc_Script_model_init);
    Project();
    const SkyMeshState before = State();
    Run(ksc_Script_vertex_destroy, {0});
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 365u);
    EXPECT_EQ(s.E(), 1092u - 28);
    EXPECT_EQ(s.F(), 728u - 28);
    std::vector<std::array<double, 9>> expected = Shapes(before);
    expected.erase(expected.begin(), expected.begin() + 28);
    EXPECT_EQ(Shapes(s), expected);
    EXPECT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{});
}

// A triangle at v can survive the removal of v's edges: here each of its sides at v is an edge
// that carries three triangles. It must go with v rather than keep a corner that would name
// v − 1 (or −1 when v is 0) after the renumbering.
TEST_F(DomeRemovalTest, VertexDestroyLeavesNoTriangleNamingTheWrongVertex) {
    struct Layout {
        const char* name;
        int vIndex;  // where v stands among the seven vertices
    };
    for (const Layout& layout : {Layout{"v first", 0}, Layout{"v in the middle", 3}, Layout{"v last", 7}}) {
        SCOPED_TRACE(layout.name);
        ClearModel();
        const double places[8][2] = {{80, 0}, {80, 60}, {70, 10}, {72, -20}, {88, 80}, {74, 100}, {65, 40}, {84, 20}};
        // v is placed at layout.vIndex; the others fill the remaining rows in order.
        double ids[8];
        int next = 0;
        for (int row = 0; row < 8; ++row) {
            // For v in the middle, rows 0 to 2 take places 0 to 2, row 3 takes place 7, and rows 4
            // to 7 take places 3 to 6.
            const int which = row == layout.vIndex ? 7 : next++;
            ids[which] = AddDomeVertex(places[which][0], places[which][1]);
        }
        const double a = ids[0], b = ids[1], c1 = ids[2], c2 = ids[3], d1 = ids[4], d2 = ids[5], e = ids[6],
                     v = ids[7];
        // The sides (v, a) and (v, b) get three triangles each, and this first triangle has both
        // of them.
        Create(v, a, b);
        Create(v, a, c1);
        Create(v, a, c2);
        Create(v, b, d1);
        Create(v, b, d2);
        Create(a, b, e);
        // Stops here if the layout itself breaks an invariant, so that a later failure can be put
        // down to the removal.
        ASSERT_EQ(SkyMesh_CheckInvariants(State()), std::vector<std::string>{});
        const SkyMeshState before = State();
        Run(ksc_Script_vertex_destroy, {v});
        const SkyMeshState s = State();
        EXPECT_EQ(s.V(), 7u);
        ASSERT_EQ(s.F(), 1u);
        // Of the six triangles only the last one created, (a, b, e), does not touch v.
        EXPECT_EQ(Shapes(s), (std::vector<std::array<double, 9>>{Shapes(before)[5]}));
        // The six edges at v lead to a, b, c1, c2, d1 and d2; edges between the other vertices
        // keep their rows.
        EXPECT_EQ(s.E(), before.E() - 6);
        EXPECT_EQ(SkyMesh_CheckInvariants(s), std::vector<std::string>{});
        // Seven vertices remain, so a leftover 7 would be out of range; −1 stands for the removed
        // v.
        for (double r : s.relevant) EXPECT_TRUE(r == -1 || (r >= 0 && r < 7)) << r;
    }
}

}  // namespace KW_LOCAL
}  // namespace
