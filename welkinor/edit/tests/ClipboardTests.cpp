// selection_to_clipboard and paste_from_clipboard.
#include "welkinor/edit/tests/EditFixture.h"

namespace {
namespace KW_LOCAL {

using Edge = std::array<double, 2>;

class ClipboardTest : public EditTest {
protected:
    void Copy(const std::vector<double>& vertices) {
        Select(vertices);
        Run(ksc_Script_selection_to_clipboard);
    }
    std::vector<double> Clip(const CompiledNameRef& list, const CompiledNameRef& count) {
        std::vector<double> out;
        for (double i = 0; i < Get(count); ++i) out.push_back(app::Get(m_Self, list, i));
        return out;
    }
    std::vector<Corners> ClipRows(const CompiledNameRef& table) {
        std::vector<Corners> out;
        for (double t = 0; t < Get(ctl::num_copy_triangles); ++t) {
            out.push_back({app::Get2(m_Self, table, t, 0), app::Get2(m_Self, table, t, 1), app::Get2(m_Self, table, t, 2)});
        }
        return out;
    }
    // Model triangle t in clipboard positions (clipboard vertex k being copied[k]).
    Corners InClipboard(const SkyMeshState& s, size_t t, const std::vector<double>& copied) {
        Corners out{};
        for (int j = 0; j < 3; ++j) {
            out[j] = static_cast<double>(std::find(copied.begin(), copied.end(), s.corners[t][j]) - copied.begin());
        }
        return out;
    }
    // Two triangles sharing the side (1, 2), a third on the side (2, 3), and a lone vertex.
    void Fixture() {
        Build({{10, 0}, {10, 30}, {40, 15}, {40, 45}, {10, 60}, {-30, 80}}, {{0, 1, 2}, {2, 1, 3}, {3, 4, 2}});
        for (double v = 0; v < 6; ++v) {
            app::Set(m_Self, ctl::vertex_color, v, 1000 + v);
            app::Set(m_Self, ctl::vertex_group, v, v == 1 ? 4 : 0);
            app::Set(m_Self, ctl::vertex_layer, v, 2);
        }
    }
};

TEST_F(ClipboardTest, TwoAdjacentTrianglesPasteLinkedAcrossTheirSharedSide) {
    Fixture();
    Copy({3, 1, 0, 2});
    EXPECT_EQ(Get(ctl::num_copy_vertices), 4);
    EXPECT_EQ(Clip(ctl::copy_vertex_color, ctl::num_copy_vertices), (std::vector<double>{1003, 1001, 1000, 1002}));
    EXPECT_EQ(Get(ctl::num_copy_triangles), 2);
    EXPECT_EQ(Get(ctl::num_copy_edges), 5);  // not (2, 4) nor (3, 4)

    const SkyMeshState before = State();
    const double T = static_cast<double>(before.F()), V = static_cast<double>(before.V());
    Set(ctl::current_layer, 1);
    Set(ctl::undo_worthy, 0);
    Run(ksc_Script_paste_from_clipboard);
    const SkyMeshState s = State();
    ASSERT_EQ(s.F(), before.F() + 2);
    EXPECT_EQ(s.V(), before.V() + 4);
    EXPECT_EQ(s.E(), before.E() + 5);
    // Clipboard vertex k is new vertex V + k: 3, 1, 0, 2 became V, V + 1, V + 2, V + 3; the
    // copies link each other across the side where the originals did, and nothing else.
    const std::vector<double> copied = {3, 1, 0, 2};
    for (size_t i = 0; i < 2; ++i) {
        const Corners clip = InClipboard(before, i, copied);
        EXPECT_EQ(s.corners[T + i], (Corners{V + clip[0], V + clip[1], V + clip[2]}));
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(s.links[T + i][j], before.links[i][j] == static_cast<double>(1 - i) ? T + 1 - i : -1);
        }
    }
    EXPECT_EQ(std::count(s.links[T].begin(), s.links[T].end(), T + 1), 1);
    EXPECT_EQ(s.selected, (std::vector<double>{V, V + 1, V + 2, V + 3}));
    EXPECT_EQ(std::vector<double>(s.color.end() - 4, s.color.end()), (std::vector<double>{1003, 1001, 1000, 1002}));
    EXPECT_EQ(std::vector<double>(s.group.end() - 4, s.group.end()), (std::vector<double>{0, 4, 0, 0}));
    EXPECT_EQ(std::vector<double>(s.layer.end() - 4, s.layer.end()), (std::vector<double>(4, 1)));
    EXPECT_EQ(s.vx[V], s.vx[3]);
    EXPECT_EQ(s.vz[V + 2], s.vz[0]);
    // The model before the paste is untouched; nothing links to the pasted triangles.
    EXPECT_EQ(std::vector<Corners>(s.links.begin(), s.links.begin() + T), before.links);
    EXPECT_EQ(Get(ctl::undo_worthy), 1);
    EXPECT_TRUE(Faults().empty()) << Faults().front();

    // The clipboard stays: a second paste adds the same again.
    Run(ksc_Script_paste_from_clipboard);
    EXPECT_EQ(State().F(), before.F() + 4);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(State().links[T + 2][j], s.links[T][j] == -1 ? -1 : s.links[T][j] + 2);
    EXPECT_TRUE(Faults().empty()) << Faults().front();

    // Before the next frame projects them, the pasted vertices have rows in the screen tables
    // too: removing a vertex below them moves every row.
    Run(ksc_Script_vertex_destroy, {5});
    EXPECT_EQ(State().V(), before.V() + 7);
    EXPECT_TRUE(Faults().empty()) << Faults().front();
}

TEST_F(ClipboardTest, ACopyTakesOnlyWhatLiesWhollyInTheSelection) {
    Fixture();
    const SkyMeshState model = State();
    struct Case {
        const char* what;
        std::vector<double> selection;
        std::vector<size_t> triangles;  // the model triangles copied
    };
    const Case cases[] = {
        {"one triangle whose neighbours are not copied", {2, 1, 3}, {1}},
        {"an edge to an unselected vertex, the edge (0, 1)", {0, 5, 1}, {}},
        {"nothing selected", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Copy(c.selection);
        EXPECT_EQ(Clip(ctl::copy_vertex_color, ctl::num_copy_vertices).size(), c.selection.size());
        // The edges whose two ends are selected, in model order, as clipboard positions.
        std::vector<Edge> edges, expected;
        for (double e = 0; e < Get(ctl::num_copy_edges); ++e) {
            edges.push_back({app::Get2(m_Self, ctl::copy_edge_v, e, 0), app::Get2(m_Self, ctl::copy_edge_v, e, 1)});
        }
        for (const Edge& e : model.edges) {
            const auto a = std::find(c.selection.begin(), c.selection.end(), e[0]);
            const auto b = std::find(c.selection.begin(), c.selection.end(), e[1]);
            if (a != c.selection.end() && b != c.selection.end()) {
                expected.push_back({static_cast<double>(a - c.selection.begin()), static_cast<double>(b - c.selection.begin())});
            }
        }
        EXPECT_EQ(edges, expected);
        std::vector<Corners> triangles, links;
        for (size_t t : c.triangles) {
            triangles.push_back(InClipboard(model, t, c.selection));
            links.push_back({-1, -1, -1});
        }
        EXPECT_EQ(ClipRows(ctl::copy_triangle_v), triangles);
        EXPECT_EQ(ClipRows(ctl::copy_triangle_n), links);
    }
    EXPECT_EQ(Get(ctl::num_copy_edges), 0);
}

TEST_F(ClipboardTest, AnEmptyPasteOnlyEmptiesTheSelection) {
    Fixture();
    Copy({});
    Select({1, 2});
    const SkyMeshState before = State();
    Run(ksc_Script_paste_from_clipboard);
    SkyMeshState expected = before;
    expected.selected.clear();
    EXPECT_EQ(State(), expected);
    EXPECT_EQ(Get(ctl::undo_worthy), 1);
}

TEST_F(ClipboardTest, SelectionEntriesPastTheLastVertexAreSkipped) {
    Fixture();
    // A selection kept across New: entries 9 and 6 name no vertex of the mesh.
    const SkyMeshState model = State();
    Copy({3, 9, 2, 1, 6});
    EXPECT_EQ(Clip(ctl::copy_vertex_color, ctl::num_copy_vertices), (std::vector<double>{1003, 1002, 1001}));
    EXPECT_EQ(ClipRows(ctl::copy_triangle_v), (std::vector<Corners>{InClipboard(model, 1, {3, 2, 1})}));
    // A vertex listed twice is copied twice; the triangle uses its lower position.
    Copy({2, 1, 2, 3});
    EXPECT_EQ(Clip(ctl::copy_vertex_color, ctl::num_copy_vertices), (std::vector<double>{1002, 1001, 1002, 1003}));
    EXPECT_EQ(ClipRows(ctl::copy_triangle_v), (std::vector<Corners>{InClipboard(model, 1, {2, 1, 2, 3})}));
}

TEST_F(ClipboardTest, APastePastTheLastTableRowIsRefusedWithAMessageAndChangesNothing) {
    // The 44,100-triangle sky holds 66,150 edges; its whole sky copied holds far more than the
    // 959 edges left before row 67,108, the last a table can address.
    ClosedSky_Build(m_Self, 106, 210);
    std::vector<double> all(static_cast<size_t>(Get(ctl::num_vertices)));
    for (size_t v = 0; v < all.size(); ++v) all[v] = static_cast<double>(v);
    Select(all);
    Run(ksc_Script_selection_to_clipboard);
    ASSERT_EQ(Get(ctl::num_copy_edges), 66150);
    Set(ctl::undo_worthy, 0);
    const SkyMeshState before = State();
    m_Guard->ClearText();
    ShownMessages().clear();
    const int exit = CatchExit([&] { Run(ksc_Script_paste_from_clipboard); });
    // An ordinary message, not a run-time error.
    EXPECT_EQ(exit, -12345);
    EXPECT_EQ(m_Guard->MainText(), "");
    EXPECT_EQ(ShownMessages(), (std::vector<std::string>{"Nothing was pasted: the sky would hold 132300 edges and "
                                                         "88200 triangles (the editor holds at most 67109)"}));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Get(ctl::undo_worthy), 0);

    // A paste that fits is made.
    Select({0, 1, 2});
    Run(ksc_Script_selection_to_clipboard);
    Run(ksc_Script_paste_from_clipboard);
    EXPECT_EQ(State().F(), before.F() + 1);
    EXPECT_TRUE(Faults().empty()) << Faults().front();
}

}  // namespace KW_LOCAL
}  // namespace
