// edge_beautify: the fold rule, the angle rule, the edges it never flips, and the comparison
// epsilon it borrows. Quads are laid out by their screen corners around the view's centre, a
// and b the ends of the edge, c and d the third corners of its two triangles.
#include <algorithm>
#include <random>

#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/mesh/MeshIndex.h"

namespace {
namespace KW_LOCAL {

struct Offset {
    double dx, dy;  // pixels from the centre of the view
};

class Beautify : public ScreenEditTest {
protected:
    void SetUp() override {
        ScreenEditTest::SetUp();
        g_MathEpsilon = kEpsilon;
    }
    // The quad a-b-c-d split along a-b, with free edges as asked; answers the edge a-b.
    double Quad(const std::array<Offset, 4>& corners, const std::vector<std::pair<double, double>>& freeEdges = {}) {
        ClearModel();
        for (const Offset& o : corners) ScreenVertex(512 + o.dx, 384 + o.dy);
        Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
        Run(ksc_Script_vertices_create_triangle, {0, 1, 3});
        for (const auto& [p, q] : freeEdges) SkyMesh_AppendEdge(m_Self, p, q);
        return EdgeOf(0, 1);
    }
    // Runs the script and checks that the epsilon is back at its value.
    double Beautify1(double e) {
        double result = 0;
        const int code = CatchExit([&] { result = RunReal(ksc_Script_edge_beautify, {e}); });
        EXPECT_EQ(code, -12345) << m_Guard->MainText();
        EXPECT_EQ(g_MathEpsilon, kEpsilon);
        return result;
    }
    static constexpr double kEpsilon = 1e-7;
};

// A long thin rhombus: the flip to the short diagonal lowers the largest angle from 136° to 68°.
const std::array<Offset, 4> kThin = {{{-40, 0}, {40, 0}, {0, -16}, {0, 16}}};
// Both third corners on one side of a-b: d lies inside a-b-c on screen.
const std::array<Offset, 4> kFolded = {{{-20, 0}, {20, 0}, {0, -30}, {0, -10}}};

TEST_F(Beautify, AnImprovableConvexQuadFlipsOnceThenStays) {
    const double e = Quad(kThin);
    EXPECT_EQ(Beautify1(e), 1);
    const SkyMeshState flipped = State();
    EXPECT_EQ(flipped.edges[static_cast<size_t>(e)], (std::array<double, 2>{2, 3}));
    EXPECT_TRUE(AllFaults().empty());
    // The flipped pair now has the smaller largest angle: a second call leaves it.
    EXPECT_EQ(Beautify1(e), 0);
    EXPECT_EQ(State(), flipped);
}

TEST_F(Beautify, QuadsItLeavesAlone) {
    struct Case {
        const char* what;
        std::array<Offset, 4> corners;
        std::vector<std::pair<double, double>> freeEdges;
    };
    const Case cases[] = {
        {"a square: equal largest angles either way", {{{0, -20}, {0, 20}, {20, 0}, {-20, 0}}}, {}},
        // b is the reflex corner: c-d passes beyond it and does not cross a-b, although the flip
        // would lower the largest angle from 135° to 90°.
        {"not convex on screen", {{{-32, 0}, {8, 0}, {12, 4}, {12, -4}}}, {}},
        {"the other diagonal is an edge already", kThin, {{2, 3}}},
        {"folded, but the other diagonal is an edge already", kFolded, {{3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double e = Quad(c.corners, c.freeEdges);
        const SkyMeshState before = State();
        EXPECT_EQ(Beautify1(e), 0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(Beautify, APairFoldedOnScreenFlipsWhateverItsAngles) {
    const double e = Quad(kFolded);
    EXPECT_EQ(Beautify1(e), 1);
    const SkyMeshState s = State();
    EXPECT_EQ(s.edges[static_cast<size_t>(e)], (std::array<double, 2>{2, 3}));
    EXPECT_EQ(SkyMesh_TrianglesOnPair(s, 2, 3), 2);
    EXPECT_EQ(SkyMesh_TrianglesOnPair(s, 0, 1), 0);
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(Beautify, EdgesWithoutTwoTrianglesAndCornersAroundTheCentre) {
    // A border edge and a free edge.
    Quad(kThin, {{2, 3}});
    Run(ksc_Script_triangle_destroy, {1});
    const SkyMeshState before = State();
    for (const auto& [p, q] : std::vector<std::pair<double, double>>{{0, 1}, {2, 3}}) {
        EXPECT_EQ(Beautify1(EdgeOf(p, q)), 0) << p << "-" << q;
        EXPECT_EQ(State(), before);
    }

    // Two faces of a regular tetrahedron around the dome's centre: the four corners average
    // to the centre, which leaves no plane to measure in.
    ClearModel();
    const double k = 100 / std::sqrt(3.0);
    for (const auto& [x, y, z] : std::vector<std::array<double, 3>>{{k, k, k}, {k, -k, -k}, {-k, k, -k}, {-k, -k, k}}) {
        const double v = Get(ctl::num_vertices);
        app::Set(m_Self, ctl::vertex_x, v, x);
        app::Set(m_Self, ctl::vertex_y, v, y);
        app::Set(m_Self, ctl::vertex_z, v, z);
        app::Set(m_Self, ctl::vertex_layer, v, 0);
        Set(ctl::num_vertices, v + 1);
    }
    Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
    Run(ksc_Script_vertices_create_triangle, {0, 1, 3});
    const SkyMeshState tetrahedron = State();
    EXPECT_EQ(Beautify1(EdgeOf(0, 1)), 0);
    EXPECT_EQ(State(), tetrahedron);
    EXPECT_EQ(m_Guard->MainText(), "");
}

TEST_F(Beautify, AStrokeWithTheMeshLookupsOpenFlipsAsTheScanFlips) {
    // Closed skies with their vertices moved at random and holes cut in them; a stroke offers
    // every edge to edge_beautify in ascending order, twice (two frames), once with the mesh's
    // lookups shut (each question a scan of the tables) and once open, as the draw event opens
    // them for the stroke's frames.
    int flips = 0;
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        ClearModel();
        ClosedSky_Build(m_Self, 7, 10);
        std::uniform_real_distribution<double> jitter(-9, 9);
        for (double v = 0; v < Get(ctl::num_vertices); v += 1) {
            for (const CompiledNameRef* axis : {&ctl::vertex_x, &ctl::vertex_y, &ctl::vertex_z}) {
                app::Set(m_Self, *axis, v, app::Get(m_Self, *axis, v) + jitter(random));
            }
        }
        for (int hole = 0; hole < 6; ++hole) {
            const int triangles = static_cast<int>(Get(ctl::num_triangles));
            Run(ksc_Script_triangle_destroy, {static_cast<double>(std::uniform_int_distribution<int>(0, triangles - 1)(random))});
        }
        const SkyMeshState holed = State();
        std::vector<double> plain;
        SkyMeshState byScan;
        for (const bool lookupsOpen : {false, true}) {
            Load(holed);
            std::vector<double> results;
            for (int frame = 0; frame < 2; ++frame) {
                const SkyMeshIndexScope lookups(m_Self, lookupsOpen);
                for (double e = 0; e < Get(ctl::num_edges); e += 1) results.push_back(Beautify1(e));
            }
            if (!lookupsOpen) {
                plain = results;
                byScan = State();
                continue;
            }
            EXPECT_EQ(results, plain) << seed;
            EXPECT_EQ(State(), byScan) << seed;
        }
        flips += static_cast<int>(std::count(plain.begin(), plain.end(), 1.0));
    }
    EXPECT_GT(flips, 0);
}

}  // namespace KW_LOCAL
}  // namespace
