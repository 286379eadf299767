// triangle_subdivide and edge_subdivide: the new vertex, triangles, edges and links.
#include "welkinor/topology/TopologyScripts.h"
#include "welkinor/topology/tests/TopologyFixture.h"

namespace {
namespace KW_LOCAL {

using Subdivision = TopologyTest;

// The whole state is compared, so a negative index must leave every table in it untouched, not
// just the counts.
TEST_F(Subdivision, NegativeArgumentsDoNothing) {
    StartingDome();
    const SkyMeshState before = State();
    Run(ksc_Script_triangle_subdivide, {-1});
    Run(ksc_Script_edge_subdivide, {-1});
    EXPECT_EQ(State(), before);
}

TEST_F(Subdivision, TriangleOfTheDome) {
    StartingDome();
    // Group and layer get distinct values, so the checks on row 366 show that the new vertex takes
    // each from its own setting.
    Set(ctl::brush_group, 4);
    Set(ctl::current_layer, 2);
    const SkyMeshState before = State();
    Run(ksc_Script_triangle_subdivide, {0});
    const SkyMeshState s = State();
    // One vertex, three edges to the old corners and two more triangles are added: 366, 1092 and
    // 728 become 367, 1095 and 730.
    ASSERT_EQ(s.V(), 367u);
    EXPECT_EQ(s.E(), 1095u);
    EXPECT_EQ(s.F(), 730u);
    // The comparison is exact, so the sum is written in one fixed order; regrouping floating-point
    // additions could change the last bit.
    EXPECT_EQ(s.vx[366], ((before.vx[0] + before.vx[1]) + before.vx[2]) / 3);
    EXPECT_EQ(s.vy[366], ((before.vy[0] + before.vy[1]) + before.vy[2]) / 3);
    EXPECT_EQ(s.vz[366], ((before.vz[0] + before.vz[1]) + before.vz[2]) / 3);
    EXPECT_EQ(s.color[366], 16777215);
    EXPECT_EQ(s.group[366], 4);
    EXPECT_EQ(s.layer[366], 2);
    EXPECT_EQ(s.corners[728], (Corners{366, 0, 1}));
    EXPECT_EQ(s.corners[729], (Corners{366, 1, 2}));
    // The split triangle's row is reused for the third piece, and only two rows are appended.
    EXPECT_EQ(s.corners[0], (Corners{366, 2, 0}));
    EXPECT_EQ(s.edges[1092], (std::array<double, 2>{366, 0}));
    EXPECT_EQ(s.edges[1093], (std::array<double, 2>{366, 1}));
    EXPECT_EQ(s.edges[1094], (std::array<double, 2>{366, 2}));
    // Triangles 27 and 28 bordered the old triangle across sides that now belong to the appended
    // pieces, so their links must move to 728 and 729. Triangle 1 borders the piece that kept row
    // 0.
    EXPECT_NE(std::find(s.links[27].begin(), s.links[27].end(), 728), s.links[27].end());
    EXPECT_NE(std::find(s.links[28].begin(), s.links[28].end(), 729), s.links[28].end());
    EXPECT_EQ(s.links[728], (Corners{0, 27, 729}));
    EXPECT_EQ(s.links[729], (Corners{728, 28, 0}));
    // Link k belongs to the side from corner k to the next: (366, 2) meets 729, (2, 0) meets
    // triangle 1 and (0, 366) meets 728.
    EXPECT_EQ(s.links[0], (Corners{729, 1, 728}));
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(Subdivision, TriangleColourIsTheTruncatedMean) {
    struct Case {
        double c0, c1, c2, expected;
    };
    // The channels are averaged separately. In the third case 10, 20 and 31 give 20, or 0x14;
    // averaging the packed numbers would give 0x145555 instead.
    const Case cases[] = {
        {0, 0, 1, 0},                                      // red 1/3 truncates to 0
        {10, 20, 31, 20},                                  // 61/3
        {0x0A0000, 0x140000, 0x1F0000, 0x140000},          // blue channel alike
        {0x00FF00, 0x00FF00, 0x00FE00, 0x00FE00},          // 764/3 = 254.67
    };
    for (const Case& c : cases) {
        // A new dome for each case keeps the added vertex at index 366.
        StartingDome();
        app::Set(m_Self, ctl::vertex_color, 0, c.c0);
        app::Set(m_Self, ctl::vertex_color, 1, c.c1);
        app::Set(m_Self, ctl::vertex_color, 2, c.c2);
        Run(ksc_Script_triangle_subdivide, {0});
        EXPECT_EQ(State().color[366], c.expected) << c.c0 << " " << c.c1 << " " << c.c2;
    }
}

TEST_F(Subdivision, InnerEdgeOfTheDome) {
    StartingDome();
    app::Set(m_Self, ctl::vertex_color, 0, 0);
    app::Set(m_Self, ctl::vertex_color, 1, 0x0000FF);
    const SkyMeshState before = State();
    Run(ksc_Script_edge_subdivide, {0});  // edge 0 joins vertices 0 and 1
    const SkyMeshState s = State();
    ASSERT_EQ(s.V(), 367u);
    EXPECT_EQ(s.E(), 1095u);
    // Both triangles on the edge are split in two. The edges grow by three: one for the second
    // half and one to each opposite corner.
    EXPECT_EQ(s.F(), 730u);
    EXPECT_EQ(s.Euler(), 2);
    EXPECT_EQ(s.vz[366], (before.vz[0] + before.vz[1]) / 2);
    // Unlike the truncated mean of a triangle split, the halfway value here rounds up to 128.
    EXPECT_EQ(s.color[366], 128);  // 127.5 to the even 128
    // Row 0 keeps the half at the first end, and the half at the second end is the last row.
    EXPECT_EQ(s.edges[0], (std::array<double, 2>{0, 366}));
    EXPECT_EQ(s.edges[1094], (std::array<double, 2>{366, 1}));
    // Links rebuilt: every side shared by two triangles links them.
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(Subdivision, EdgesWithOneOrNoTriangle) {
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {45, 40}, {45, 70}};
    Build(v, {{0, 1, 2}}, {{3, 4}});
    EXPECT_EQ(CatchExit([&] { Run(ksc_Script_edge_subdivide, {EdgeOf(3, 4)}); }), -12345) << m_Guard->MainText();
    Run(ksc_Script_edge_subdivide, {EdgeOf(3, 4)});
    SkyMeshState s = State();
    // The counts are those of a single split, although the call stands twice above: five vertices
    // become six and four edges become five.
    EXPECT_EQ(s.V(), 6u);
    EXPECT_EQ(s.E(), 5u);
    EXPECT_EQ(s.F(), 1u);
    EXPECT_EQ(PairOf(s.edges[3][0], s.edges[3][1]), PairOf(3, 5));
    EXPECT_EQ(PairOf(s.edges[4][0], s.edges[4][1]), PairOf(5, 4));
    // A border edge has one triangle to split, which adds one vertex, two edges and one triangle.
    Run(ksc_Script_edge_subdivide, {EdgeOf(0, 1)});
    s = State();
    EXPECT_EQ(s.V(), 7u);
    EXPECT_EQ(s.E(), 7u);
    EXPECT_EQ(s.F(), 2u);
    EXPECT_EQ(AllFaults(), std::vector<std::string>{});
}

TEST_F(Subdivision, EdgeWithThreeTrianglesSplitsThemAll) {
    // Every side keeps its edge: the three triangles are split like any others.
    const std::vector<std::pair<double, double>> v = {{60, 0}, {60, 30}, {75, 15}, {45, 15}, {80, 60}};
    Build(v, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
    Run(ksc_Script_edge_subdivide, {EdgeOf(0, 1)});
    const SkyMeshState s = State();
    EXPECT_EQ(s.V(), 6u);
    EXPECT_EQ(s.F(), 6u);
    // The three triangles start with seven distinct edges. The split adds the second half and one
    // edge to each of the three opposite corners.
    EXPECT_EQ(s.E(), 7u + 4u);
    // No triangle may still span both old ends, since each one now has the new vertex in place of
    // one of them.
    EXPECT_EQ(SkyMesh_TrianglesOnPair(s, 0, 1), 0);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

}  // namespace KW_LOCAL
}  // namespace
