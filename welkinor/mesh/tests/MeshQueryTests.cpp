// The topology queries: edge_get_triangles, edge_exists, vertices_get_line, triangle_exists,
// vertex_is_trapped.
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

class MeshQueryTest : public SkyModelGame {
protected:
    // Ten vertices (positions do not matter to the queries), edges and triangles as given.
    void Tables(std::vector<std::array<double, 2>> edges, std::vector<std::array<double, 3>> corners) {
        ClearModel();
        SkyMeshState s;
        for (int i = 0; i < 10; ++i) {
            s.vx.push_back(i);
            s.vy.push_back(0);
            s.vz.push_back(50);
        }
        s.edges = std::move(edges);
        s.corners = std::move(corners);
        Load(s);
    }
};

TEST_F(MeshQueryTest, EdgeGetTrianglesListsTrianglesInAscendingOrder) {
    Tables({{0, 1}, {1, 2}, {5, 6}, {3, 4}},
           {{0, 1, 2}, {3, 4, 5}, {2, 1, 7}, {1, 0, 8}, {4, 3, 9}, {3, 9, 4}, {4, 7, 3}});
    struct Case {
        double edge;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, {0, 3}},          // inner edge
        {1, {0, 2}},          // listed in ascending order, whatever the corner order
        {2, {-1, -1, -1}},    // free edge
        {3, {1, 4, 5, 6}},    // four triangles on one pair
    };
    for (const Case& c : cases) EXPECT_EQ(RunArray(ksc_Script_edge_get_triangles, {c.edge}), c.expected) << c.edge;
    Tables({{0, 1}}, {{0, 1, 2}});
    EXPECT_EQ(RunArray(ksc_Script_edge_get_triangles, {0}), (std::vector<double>{0}));
}

TEST_F(MeshQueryTest, EdgeExistsAndVerticesGetLine) {
    Tables({{0, 1}, {2, 3}, {3, 2}, {4, 5}, {1, 1}, {8, 3}}, {});
    struct Case {
        double a, b;
        double exists, line;
    };
    const Case cases[] = {
        {3, 8, 1, 5}, {8, 3, 1, 5},  // either order
        {2, 3, 1, 1}, {3, 2, 1, 1},  // the lower of two rows
        {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 4},
        {0, 2, 0, -1}, {5, 6, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_edge_exists, {c.a, c.b}), c.exists) << c.a << "," << c.b;
        EXPECT_EQ(RunReal(ksc_Script_vertices_get_line, {c.a, c.b}), c.line) << c.a << "," << c.b;
    }
    // A row past the count is stale and never found.
    Set(ctl::num_edges, 3);
    EXPECT_EQ(RunReal(ksc_Script_edge_exists, {4, 5}), 0);
    EXPECT_EQ(RunReal(ksc_Script_vertices_get_line, {8, 3}), -1);
}

TEST_F(MeshQueryTest, EmptyModel) {
    Tables({}, {});
    EXPECT_EQ(RunReal(ksc_Script_edge_exists, {0, 1}), 0);
    EXPECT_EQ(RunReal(ksc_Script_vertices_get_line, {0, 1}), -1);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 0);
    EXPECT_EQ(RunReal(ksc_Script_triangle_exists, {0, 1, 2}), 0);
}

TEST_F(MeshQueryTest, TriangleExists) {
    Tables({}, {{4, 9, 2}, {1, 1, 3}});
    struct Case {
        double a, b, c, expected;
    };
    const Case cases[] = {
        {2, 4, 9, 1}, {9, 2, 4, 1}, {4, 9, 2, 1}, {2, 4, 7, 0},
        {1, 3, 5, 1},  // one-sided: every corner of (1, 1, 3) is among the arguments
        {1, 5, 6, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunReal(ksc_Script_triangle_exists, {c.a, c.b, c.c}), c.expected) << c.a << c.b << c.c;
    }
}

TEST_F(MeshQueryTest, VertexIsTrappedOnTheStartingMesh) {
    Run(ksc_Script_model_init);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 1);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {200}), 1);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {-1}), 0);
    // Open the mesh next to vertex 0: triangle 0 goes, vertices 0, 1 and 2 lie on the border.
    Run(ksc_Script_triangle_destroy, {0});
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 0);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {1}), 0);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {3}), 1);
}

TEST_F(MeshQueryTest, VertexIsTrappedNeedsTwoTrianglesOnEveryEdge) {
    // Vertex 0 has edges to 1, 2, 3; a closed fan of three triangles around it, plus variants.
    Tables({{0, 1}, {0, 2}, {0, 3}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 1);
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {5}), 0);  // no edge at all
    Tables({{0, 1}, {0, 2}, {0, 3}, {0, 4}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 0);  // a free edge
    Tables({{0, 1}, {0, 2}, {0, 3}}, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {0, 1, 5}});
    EXPECT_EQ(RunReal(ksc_Script_vertex_is_trapped, {0}), 0);  // three triangles on (0, 1)
}

}  // namespace KW_LOCAL
}  // namespace
