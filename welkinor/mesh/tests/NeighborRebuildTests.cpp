// triangles_update_neighbors_and_edges, and the sorted form of its pass against the scan as the
// script states it.
#include <random>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

using Corners = std::array<double, 3>;

// The tests load a triangle soup with deliberately wrong links and edges, rebuild both tables from
// the corners alone, and compare the result with literal rows or with another form of the rebuild.
// ByScan and Sorted call the two forms directly, while running the script leaves the choice of
// form to it. Both forms overwrite the loaded tables, so a soup is loaded again before the second
// form runs.
class NeighborRebuildTest : public SkyModelGame {
protected:
    void Soup(int vertices, const std::vector<Corners>& corners) {
        ClearModel();
        SkyMeshState s;
        for (int i = 0; i < vertices; ++i) {
            s.vx.push_back(i);
            s.vy.push_back(0);
            s.vz.push_back(1);
        }
        s.corners = corners;
        // −7 is neither a triangle nor the −1 of a free side, so a link the rebuild fails to write
        // shows up in the comparison.
        for (size_t t = 0; t < corners.size(); ++t) s.links.push_back({-7, -7, -7});  // stale links
        s.edges = {{0, 1}, {1, 2}};  // stale edges
        Load(s);
    }
    SkyMeshState ByScan() {
        SkyMesh_RebuildLinksByScan(m_Self, m_Self);
        return State();
    }
    SkyMeshState Sorted() {
        SkyMesh_RebuildLinksSorted(m_Self, m_Self);
        return State();
    }
};

// Triangles 0 and 1 pair up on side (0, 1), so triangle 2 finds no partner there and adds a second
// (0, 1) row. Twelve sides less two linked pairs, (0, 1) and (1, 2), leave ten edges, listed in
// the order in which the triangles first reach them.
TEST_F(NeighborRebuildTest, FreeEdgesGoAndAThirdTriangleOnASideGetsItsOwnEdge) {
    Soup(6, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}, {2, 1, 5}});
    Run(ksc_Script_triangles_update_neighbors_and_edges);
    const SkyMeshState s = State();
    EXPECT_EQ(s.links, (std::vector<Corners>{{1, 3, -1}, {0, -1, -1}, {-1, -1, -1}, {0, -1, -1}}));
    EXPECT_EQ(s.edges, (std::vector<std::array<double, 2>>{
                           {0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 1}, {0, 1}, {1, 4}, {4, 0}, {1, 5}, {5, 2}}));
}

// Random soups: shared sides, sides shared by three or four triangles, repeated triangles,
// repeated corners and both windings. Both forms must give identical tables.
TEST_F(NeighborRebuildTest, SortedFormGivesTheScansResult) {
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // round can be repeated by its number.
    std::mt19937 random(20261212);
    for (int round = 0; round < 40; ++round) {
        const int vertices = 4 + static_cast<int>(random() % 12);
        const int triangles = 1 + static_cast<int>(random() % 60);
        std::vector<Corners> corners;
        for (int t = 0; t < triangles; ++t) {
            Corners c;
            // With as few as four vertices and up to 60 triangles, repeated corners and crowded
            // sides come up often.
            for (double& v : c) v = static_cast<double>(random() % vertices);
            corners.push_back(c);
        }
        Soup(vertices, corners);
        ASSERT_TRUE(SkyMesh_SortedRebuildApplies(m_Self));
        const SkyMeshState scan = ByScan();
        Soup(vertices, corners);
        const SkyMeshState sorted = Sorted();
        ASSERT_EQ(sorted, scan) << "round " << round;
    }
}

TEST_F(NeighborRebuildTest, SortedFormGivesTheScansResultOnTheStartingMesh) {
    Run(ksc_Script_model_init);
    const SkyMeshState init = State();
    EXPECT_EQ(ByScan(), init);
    EXPECT_EQ(Sorted(), init);
}

TEST_F(NeighborRebuildTest, TheScanIsUsedWhereTheSortedFormDoesNotApply) {
    struct Case {
        const char* name;
        double corner;   // the first corner of triangle 0
        double epsilon;
    };
    // Only the first row allows the sorted form. 16777217 is 2^24 + 1, the first whole number that
    // single precision cannot hold.
    const Case cases[] = {
        {"whole corners", 0, 1e-10},
        {"a fraction", 0.25, 1e-10},
        {"beyond single precision", 16777217, 1e-10},
        {"epsilon 0", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Corners> corners = {{c.corner, 1, 2}, {1, 0, 3}, {2, 1, 3}};
        // Set before the soup is rebuilt, so that the scan and the script compare corners under
        // the same epsilon; the end of the loop body puts 1e-10 back for the next case.
        g_MathEpsilon = c.epsilon;
        Soup(4, corners);
        const bool applies = SkyMesh_SortedRebuildApplies(m_Self);
        EXPECT_EQ(applies, c.corner == 0 && c.epsilon > 0);
        const SkyMeshState scan = ByScan();
        Soup(4, corners);
        Run(ksc_Script_triangles_update_neighbors_and_edges);
        EXPECT_EQ(State(), scan);
        g_MathEpsilon = 1e-10;
    }
}

// Even equal corner numbers fail the comparison here, so all six sides stay unlinked and get an
// edge each. With a positive epsilon the shared side (0, 1) would link and leave five.
TEST_F(NeighborRebuildTest, WithEpsilonZeroNoTwoCornersCompareEqual) {
    g_MathEpsilon = 0;
    Soup(4, {{0, 1, 2}, {1, 0, 3}});
    Run(ksc_Script_triangles_update_neighbors_and_edges);
    EXPECT_EQ(State().E(), 6u);
    EXPECT_EQ(State().links, (std::vector<Corners>{{-1, -1, -1}, {-1, -1, -1}}));
}

}  // namespace KW_LOCAL
}  // namespace
