// Edits that would pass the limit of the edge and triangle tables (67,109 rows) are refused with
// a message that names the limit, and change nothing; an edit that just fits is made. The skies
// are brought near the limit with free edges between vertices that no triangle uses.
#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {

constexpr double kRows = 67109;

std::string TooLarge(const std::string& refused, const std::string& counts) {
    return refused + ": the sky would hold " + counts + " (the editor holds at most 67109)";
}

// Free edges among the vertices of a ring far behind the screen camera, in layer 1, appended
// until the sky holds `edges` edges.
void PadEdges(CInstance* self, double edges) {
    using namespace app;
    const double first = Get(self, ctl::num_vertices);
    constexpr int kRing = 400;
    for (int i = 0; i < kRing; ++i) {
        const double v = first + i;
        Set(self, ctl::vertex_x, v, -96);
        Set(self, ctl::vertex_y, v, 50 * std::cos(i * 2 * M_PI / kRing));
        Set(self, ctl::vertex_z, v, 50 * std::sin(i * 2 * M_PI / kRing));
        Set(self, ctl::vertex_color, v, 0);
        Set(self, ctl::vertex_group, v, 0);
        Set(self, ctl::vertex_layer, v, 1);
    }
    Set(self, ctl::num_vertices, first + kRing);
    for (int i = 0; i < kRing; ++i) {
        for (int j = i + 1; j < kRing; ++j) {
            const double e = Get(self, ctl::num_edges);
            if (!(e < edges)) return;
            SkyMesh_AppendEdge(self, first + i, first + j);
        }
    }
}

class TableLimit : public ScreenEditTest {
protected:
    // The screen triangle (512, 384), (512, 344), (552, 384) with its three edges, and the sky
    // padded to leave room for `room` more edges.
    void TriangleWithRoomFor(double room) {
        ClearModel();
        ScreenVertex(512, 384);
        ScreenVertex(512, 344);
        ScreenVertex(552, 384);
        Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
        PadEdges(m_Self, kRows - room);
        ASSERT_EQ(Get(ctl::num_edges), kRows - room);
        ShownMessages().clear();
    }
    // A click of the create tool inside the triangle.
    void CreateInside() {
        SetMouse(522, 374);
        MouseExactly(96, 2.5, 2.5);
        Run(ksc_Script_add_vertex);
    }
    // Every invariant, and no run-time error reported.
    void ExpectSound() {
        EXPECT_TRUE(AllFaults().empty()) << AllFaults().front();
        EXPECT_EQ(m_Guard->MainText(), "");
    }
};

TEST_F(TableLimit, TheMessageNamesTheCountsPastTheLimit) {
    EXPECT_EQ(SkyMesh_TooLargeMessage("Nothing was pasted", 67110, 67109), TooLarge("Nothing was pasted", "67110 edges"));
    EXPECT_EQ(SkyMesh_TooLargeMessage("X", 100, 70000), TooLarge("X", "70000 triangles"));
    EXPECT_EQ(SkyMesh_TooLargeMessage("X", 80000, 70000), TooLarge("X", "80000 edges and 70000 triangles"));
    EXPECT_EQ(kSkyTableRows, 67109);
}

// A split adds three edges and two triangles: with room for two edges the create tool's vertex
// is refused, with room for three it is made and the last row is written.
TEST_F(TableLimit, TheCreateToolSplitsOnlyWhatFits) {
    TriangleWithRoomFor(2);
    const SkyMeshState before = State();
    CreateInside();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{TooLarge("No vertex was added", "67110 edges")});
    ExpectSound();

    TriangleWithRoomFor(3);
    CreateInside();
    EXPECT_EQ(Get(ctl::num_edges), kRows);
    EXPECT_EQ(State().F(), 3u);
    EXPECT_TRUE(ShownMessages().empty());
    ExpectSound();

    // Over empty sky a lone vertex needs no row: it is added to a full sky.
    const double vertices = Get(ctl::num_vertices);
    SetMouse(100, 100);
    MouseExactly(96, -103, 71);
    Run(ksc_Script_add_vertex);
    EXPECT_EQ(Get(ctl::num_vertices), vertices + 1);
    EXPECT_TRUE(ShownMessages().empty());
}

// A triangle on three vertices lacks three edges, on two vertices of an edge two: the fill
// tools' vertices_create_triangle makes it only when those fit, and autofill says why it did not.
TEST_F(TableLimit, ANewTriangleIsMadeOnlyWithTheEdgesItLacksFitting) {
    TriangleWithRoomFor(3);
    const double d = ScreenVertex(472, 364), e = ScreenVertex(552, 344);
    PadEdges(m_Self, kRows - 2);
    ShownMessages().clear();
    const SkyMeshState before = State();
    Run(ksc_Script_vertices_create_triangle, {d, e, 3});
    EXPECT_EQ(State(), before);
    Run(ksc_Script_vertices_create_triangle, {0, 1, d});  // the side 0-1 exists
    EXPECT_EQ(State().F(), 2u);
    EXPECT_EQ(Get(ctl::num_edges), kRows);
    EXPECT_TRUE(ShownMessages().empty());
    ExpectSound();

    // Autofill under the brush: the triangle across the side 1-2 from triangle 0 lacks two
    // edges, and the sky has room for none.
    Project();
    SetMouse(532, 354);
    Set(ctl::brush_radius, 100);
    const SkyMeshState full = State();
    CompiledLocal list, result;
    const double listed[] = {1, 2, e};
    for (size_t i = 0; i < 3; ++i) app::SetAt(&list, static_cast<double>(i), listed[i]);
    DynValue* argv[1] = {&list};
    ksc_Script_autofill_vertices(m_Self, m_Self, &result, 1, argv);
    EXPECT_EQ(result.real, 0);
    EXPECT_EQ(State(), full);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{TooLarge("No triangle was added", "67111 edges")});
    ExpectSound();
}

// triangle_subdivide adds three edges and two triangles, edge_subdivide on the side of one
// triangle two edges and one triangle.
TEST_F(TableLimit, SubdivisionsAreRefusedPastTheLimit) {
    TriangleWithRoomFor(2);
    const SkyMeshState before = State();
    Run(ksc_Script_triangle_subdivide, {0});
    EXPECT_EQ(State(), before);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{TooLarge("Nothing was subdivided", "67110 edges")});
    ShownMessages().clear();
    Run(ksc_Script_edge_subdivide, {0});
    EXPECT_EQ(Get(ctl::num_edges), kRows);
    EXPECT_EQ(State().F(), 2u);
    EXPECT_TRUE(ShownMessages().empty());
    ExpectSound();

    TriangleWithRoomFor(1);
    const SkyMeshState short1 = State();
    Run(ksc_Script_edge_subdivide, {0});
    EXPECT_EQ(State(), short1);
    EXPECT_EQ(ShownMessages(), std::vector<std::string>{TooLarge("Nothing was subdivided", "67110 edges")});
    ExpectSound();
}

// Triangles that share no side, more sides than the edge table has rows, their links past the
// last triangle: rebuilding their edges would pass the limit. Error solving says so, keeps the
// links and edges, and makes its other repairs: every triangle faces out, and is turned. The
// snapshot follows the message of the repairs. The rebuild alone changes nothing.
TEST_F(TableLimit, ARebuildWhoseEdgesWouldNotFitIsRefusedAndTheOtherRepairsAreMade) {
    ClearModel();
    constexpr int kTriangles = 22400;
    for (int t = 0; t < kTriangles; ++t) {
        for (int k = 0; k < 3; ++k) {
            const double v = 3 * t + k;
            app::Set(m_Self, ctl::vertex_x, v, 96);
            app::Set(m_Self, ctl::vertex_y, v, t % 100 + (k == 1 ? 0.5 : 0));
            app::Set(m_Self, ctl::vertex_z, v, t / 100 + (k == 2 ? 0.5 : 0));
            app::Set(m_Self, ctl::vertex_color, v, 0);
            app::Set(m_Self, ctl::vertex_group, v, 0);
            app::Set(m_Self, ctl::vertex_layer, v, 0);
            app::Set2(m_Self, ctl::triangle_v, t, k, v);
            // A link past the last triangle, which asks for the rebuild.
            app::Set2(m_Self, ctl::triangle_n, t, k, kTriangles);
        }
    }
    Set(ctl::num_vertices, 3 * kTriangles);
    Set(ctl::num_triangles, kTriangles);
    Set(ctl::num_edges, 0);
    SkyMeshState expected = State();
    for (auto& corners : expected.corners) std::swap(corners[0], corners[1]);
    Run(ksc_Script_solve_errors);
    EXPECT_EQ(State(), expected);
    EXPECT_EQ(Get(ctl::num_undo_layers), 1);
    EXPECT_EQ(ShownMessages(), (std::vector<std::string>{TooLarge("The neighbour links were not rebuilt", "67200 edges"),
                                                         "No errors detected!  Flipped 22400 triangles!"}));
    Run(ksc_Script_triangles_update_neighbors_and_edges);
    EXPECT_EQ(State(), expected);
    EXPECT_EQ(m_Guard->MainText(), "");
}

}  // namespace KW_LOCAL
}  // namespace
