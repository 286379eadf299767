// solve_errors: the repairs, the message, the snapshot; triangles turned with their links;
// removed triangles, after which the links are rebuilt only when one points past the last
// triangle (else renumbered past the removed rows, the edges kept); and the sorted edge pass
// against the scan.
#include <algorithm>
#include <random>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

class SolveErrors : public EditTest {
protected:
    // The starting dome with its first snapshot, as the editor starts.
    void Dome() {
        StartingDome();
        Run(ksc_Script_undo_add_layer);
    }
    // Runs the script and answers its message; checks that it shows exactly one, takes one
    // snapshot and ends the redo history.
    std::string Solve() {
        ShownMessages().clear();
        const double layers = Get(ctl::num_undo_layers);
        Set(ctl::num_redo_layers, 2);
        Run(ksc_Script_solve_errors);
        EXPECT_EQ(Get(ctl::num_undo_layers), layers + 1);
        EXPECT_EQ(Get(ctl::num_redo_layers), 0);
        EXPECT_EQ(ShownMessages().size(), 1u);
        return ShownMessages().empty() ? "" : ShownMessages().back();
    }
    // Turns triangle t the wrong way round, its links following its sides.
    static void TurnOut(SkyMeshState& s, size_t t) {
        std::swap(s.corners[t][0], s.corners[t][1]);
        std::swap(s.links[t][1], s.links[t][2]);
    }
    // The vertex pairs of edges, in order.
    static std::vector<VertexPair> Pairs(const std::vector<std::array<double, 2>>& edges) {
        std::vector<VertexPair> pairs;
        for (const auto& e : edges) pairs.push_back(PairOf(e[0], e[1]));
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }
    // Inserts a triangle row at t, the links above it renumbered to match.
    static void InsertTriangle(SkyMeshState& s, size_t t, Corners corners) {
        for (Corners& l : s.links) {
            for (double& n : l) {
                if (n >= static_cast<double>(t)) n += 1;
            }
        }
        s.corners.insert(s.corners.begin() + static_cast<long>(t), corners);
        s.links.insert(s.links.begin() + static_cast<long>(t), Corners{-1, -1, -1});
    }
};

TEST_F(SolveErrors, ASoundMeshIsLeftAsItIs) {
    Dome();
    Set(ctl::undo_worthy, 1);
    const SkyMeshState dome = Mesh();
    EXPECT_EQ(Solve(), "No errors detected!");
    EXPECT_EQ(Mesh(), dome);
    EXPECT_EQ(Get(ctl::undo_worthy), 1);
    ASSERT_NE(UndoStore_Layer(1), nullptr);
    EXPECT_EQ(UndoStore_Layer(1)->num_triangles, 728);
}

TEST_F(SolveErrors, RepeatedAndSelfJoiningEdgesGoTheHighestCopyStays) {
    Dome();
    SkyMeshState s = Mesh();
    const std::array<double, 2> row = s.edges[100];
    s.edges.push_back({row[1], row[0]});
    Load(s);
    EXPECT_EQ(Solve(), "Solved 1 error!");
    SkyMeshState expected = s;
    expected.edges.erase(expected.edges.begin() + 100);
    EXPECT_EQ(Mesh(), expected);
    EXPECT_TRUE(AllFaults().empty());

    // A self-joining edge and a repeat, each one error.
    s = expected;
    s.edges.insert(s.edges.begin() + 7, {5, 5});
    const std::array<double, 2> repeat = s.edges[500];
    s.edges.insert(s.edges.begin() + 3, repeat);
    Load(s);
    EXPECT_EQ(Solve(), "Solved 2 errors!");
    EXPECT_EQ(Mesh(), expected);
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(SolveErrors, TrianglesFacingOutAreTurnedBackWithTheirLinks) {
    Dome();
    const SkyMeshState dome = Mesh();
    SkyMeshState s = dome;
    for (size_t t : {3u, 200u, 727u}) TurnOut(s, t);
    Load(s);
    EXPECT_EQ(Solve(), "No errors detected!  Flipped 3 triangles!");
    EXPECT_EQ(Mesh(), dome);
    EXPECT_TRUE(AllFaults().empty());

    s = dome;
    TurnOut(s, 40);
    s.edges.push_back({9, 9});
    const std::array<double, 2> repeat = s.edges[20];
    s.edges.insert(s.edges.begin(), repeat);
    Load(s);
    EXPECT_EQ(Solve(), "Solved 2 errors!  Flipped 1 triangle!");
    EXPECT_EQ(Mesh(), dome);
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(SolveErrors, ARemovedTriangleKeepsTheEdgesAndRebuildsOnlyForALinkPastTheEnd) {
    const std::vector<std::pair<double, double>> vertices = {{60, 0},  {60, 40},  {75, 20},  {45, 20}, {72, -15},
                                                             {30, 100}, {30, 110}, {40, 105}, {50, 50}};
    // Three linked triangles and a lone one last, which no link reaches: once the degenerate
    // row goes, no link points past the end, so nothing is rebuilt. The links above the removed
    // row are renumbered to the rows their triangles moved to, and the edges stay as they were,
    // the edge between two vertices of no triangle among them.
    Build(vertices, {{0, 1, 2}, {1, 0, 3}, {0, 2, 4}, {5, 6, 7}});
    Run(ksc_Script_undo_add_layer);
    SkyMeshState patch = Mesh();
    patch.edges.push_back({8, 4});
    SkyMeshState s = patch;
    InsertTriangle(s, 1, {3, 3, 8});
    Load(s);
    EXPECT_EQ(Solve(), "Solved 1 error!");
    EXPECT_EQ(Mesh().corners, patch.corners);
    EXPECT_EQ(Mesh().links, patch.links);
    EXPECT_EQ(Mesh().edges, patch.edges);
    EXPECT_TRUE(AllFaults().empty());

    // A link to the removed triangle itself becomes -1.
    s = patch;
    InsertTriangle(s, 1, {1, 1, 3});
    s.links[1] = {2, -1, -1};
    s.links[2][0] = 1;
    Load(s);
    EXPECT_EQ(Solve(), "Solved 1 error!");
    SkyMeshState expected = patch;
    expected.links[1][0] = -1;
    EXPECT_EQ(Mesh().corners, expected.corners);
    EXPECT_EQ(Mesh().links, expected.links);
    EXPECT_EQ(Mesh().edges, expected.edges);

    // The lone triangle first: the links to the last triangle now point past the end, and
    // each such link counts as an error too. The rebuild makes the links and the edges anew from
    // the triangles, and the edge of no triangle goes with it.
    Build(vertices, {{5, 6, 7}, {0, 1, 2}, {1, 0, 3}, {0, 2, 4}});
    patch = Mesh();
    s = patch;
    s.edges.push_back({8, 4});
    InsertTriangle(s, 0, {8, 3, 3});
    Load(s);
    const double last = static_cast<double>(s.F() - 1);
    double pastTheEnd = 0;
    for (const Corners& l : s.links) pastTheEnd += static_cast<double>(std::count(l.begin(), l.end(), last));
    ASSERT_GT(pastTheEnd, 0);
    EXPECT_EQ(Solve(), "Solved " + std::to_string(static_cast<int>(1 + pastTheEnd)) + " errors!");
    EXPECT_EQ(Mesh().corners, patch.corners);
    EXPECT_EQ(Mesh().links, patch.links);
    EXPECT_EQ(Pairs(Mesh().edges), Pairs(patch.edges));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(SolveErrors, RemovedRowsLeaveTheTablesAsRowByRowMovesDo) {
    // Degenerate triangles at the start, in the middle and last, a triangle facing out among
    // them; the Part's moves done on a plain copy, with the turn of the links.
    Dome();
    SkyMeshState s = Mesh();
    s.corners.resize(60);
    s.links.assign(60, Corners{-1, -1, -1});
    for (size_t t : {0u, 17u, 18u, 59u}) s.corners[t][2] = s.corners[t][0];
    std::swap(s.corners[30][0], s.corners[30][1]);
    Load(s);

    std::vector<Corners> corners = s.corners, links = s.links;
    std::vector<size_t> origin(60);
    for (size_t t = 0; t < 60; ++t) origin[t] = t;
    double count = 60;
    for (double i = 0; i < count; i += 1) {
        const size_t r = static_cast<size_t>(i);
        const Corners c = corners[r];
        if (c[0] == c[1] || c[0] == c[2] || c[1] == c[2]) {
            count -= 1;
            for (size_t j = r; j < count; ++j) {
                corners[j] = corners[j + 1];
                links[j] = links[j + 1];
                origin[j] = origin[j + 1];
            }
            i -= 1;
        } else if (origin[r] == 30) {
            std::swap(corners[r][0], corners[r][1]);
            std::swap(links[r][1], links[r][2]);
        }
    }
    ASSERT_EQ(count, 56);
    Solve();
    EXPECT_EQ(Get(ctl::num_triangles), 56);
    for (size_t t = 0; t < 60; ++t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(app::Get2(m_Self, ctl::triangle_v, t, k), corners[t][k]) << t << "," << k;
            if (t >= 56) {
                EXPECT_EQ(app::Get2(m_Self, ctl::triangle_n, t, k), links[t][k]) << t << "," << k;
            }
        }
    }
}

TEST_F(SolveErrors, TheSortedEdgePassLeavesWhatTheScanLeaves) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 60; ++trial) {
        // Rows over few vertices, so that repeats in both orders and self-joins are common.
        const int rows = std::uniform_int_distribution<int>(0, 40)(random);
        std::uniform_int_distribution<int> vertex(0, trial % 2 ? 5 : 12);
        ClearModel();
        for (int e = 0; e < rows; ++e) SkyMesh_AppendEdge(m_Self, vertex(random), vertex(random));
        ASSERT_TRUE(SolveErrors_SortedEdgePassApplies(m_Self));
        const SkyMeshState before = State();

        const double byScan = SolveErrors_EdgePassByScan(m_Self);
        std::vector<double> scanned;
        for (int e = 0; e < rows; ++e) {
            for (int k = 0; k < 2; ++k) scanned.push_back(app::Get2(m_Self, ctl::edge_v, e, k));
        }
        const double scanCount = Get(ctl::num_edges);

        Load(before);
        EXPECT_EQ(SolveErrors_EdgePassSorted(m_Self), byScan) << trial;
        EXPECT_EQ(Get(ctl::num_edges), scanCount) << trial;
        for (int e = 0; e < rows; ++e) {
            for (int k = 0; k < 2; ++k) EXPECT_EQ(app::Get2(m_Self, ctl::edge_v, e, k), scanned[e * 2 + k]) << trial << ": " << e;
        }
    }

    // Where the sorted form would not model the comparison, the script scans.
    struct Case {
        const char* what;
        double end, epsilon;
    };
    const Case cases[] = {{"a fractional end", 2.5, 1e-10}, {"an epsilon of 0", 2, 0}, {"an end beyond 2^24", 16777216, 1e-10}};
    for (const Case& c : cases) {
        ClearModel();
        SkyMesh_AppendEdge(m_Self, 1, c.end);
        g_MathEpsilon = c.epsilon;
        EXPECT_FALSE(SolveErrors_SortedEdgePassApplies(m_Self)) << c.what;
    }
    g_MathEpsilon = 1e-10;
}

TEST_F(SolveErrors, TheSolveButtonCallingItRepairsTheController) {
    Dome();
    SkyMeshState s = Mesh();
    s.edges.push_back(s.edges[0]);
    Load(s);
    CInstance* button = AddInstance(app::obj::oCurSolve);
    CompiledLocal result;
    ksc_Script_solve_errors(button, button, &result, 0, nullptr);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{"Solved 1 error!"});
    EXPECT_EQ(Get(ctl::num_undo_layers), 2);
    EXPECT_TRUE(AllFaults().empty());
}

}  // namespace KW_LOCAL
}  // namespace
