// undo_add_layer, undo, redo and undo_clear_layers.
#include "core/Instance.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/geometry/GlobalVariables.h"

namespace {
namespace KW_LOCAL {

class UndoTest : public EditTest {
protected:
    // (num_undo_layers, num_redo_layers)
    std::pair<double, double> Counters() { return {Get(ctl::num_undo_layers), Get(ctl::num_redo_layers)}; }
    // An edit: the vertex with its edges and triangles deleted.
    void DeleteVertex(double v) {
        Select({v});
        Run(ksc_Script_delete_selection);
    }
    // The starting dome and its first snapshot, as the controller's create event takes it.
    void Start() {
        Run(ksc_Script_model_init);
        Run(ksc_Script_undo_add_layer);
    }
};

TEST_F(UndoTest, UndoRestoresTheStartingMeshAndRedoTheEdit) {
    Run(ksc_Script_model_init);
    // The starting state carries a selection and a relevant list; the edit replaces both.
    Select({7, 3});
    app::Set(m_Self, ctl::relevant_vertex, 0, 12);
    Set(ctl::num_relevant_vertices, 1);
    Run(ksc_Script_undo_add_layer);
    EXPECT_EQ(Counters(), std::make_pair(1.0, 0.0));
    EXPECT_EQ(Get(ctl::ask_if_save), 1);
    const SkyMeshState start = Mesh();

    DeleteVertex(100);
    Record();
    const SkyMeshState edited = Mesh();
    ASSERT_EQ(edited.V(), 365u);
    ASSERT_TRUE(edited.selected.empty());
    ASSERT_TRUE(AllFaults().empty());

    // Undo and redo leave the camera, the current layer and the screen positions alone.
    app::SetGlobal(glb::Xfrom, 3);
    Set(ctl::current_layer, 2);
    Project();
    const std::vector<double> screen = State().x2d;
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), start);
    EXPECT_EQ(Counters(), std::make_pair(1.0, 1.0));
    EXPECT_TRUE(AllFaults().empty());
    EXPECT_EQ(app::GetGlobal(glb::Xfrom), 3);
    EXPECT_EQ(Get(ctl::current_layer), 2);
    const std::vector<double> after = State().x2d;
    EXPECT_EQ(std::vector<double>(after.begin(), after.begin() + 365), screen);

    Run(ksc_Script_redo);
    EXPECT_EQ(Mesh(), edited);
    EXPECT_EQ(Counters(), std::make_pair(2.0, 0.0));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(UndoTest, UndoAndRedoWithNothingToGoBackToChangeNothing) {
    Run(ksc_Script_model_init);
    struct Case {
        const char* what;
        double undoLayers, redoLayers;
        CompiledScriptFunction script;
    };
    const Case cases[] = {
        {"undo with an empty history", 0, 0, ksc_Script_undo},
        {"undo with one snapshot", 1, 0, ksc_Script_undo},
        {"undo with one snapshot and something to redo", 1, 2, ksc_Script_undo},
        {"redo with nothing to redo", 2, 0, ksc_Script_redo},
        {"redo past the snapshots ever taken", 2, 1, ksc_Script_redo},
    };
    Run(ksc_Script_undo_add_layer);
    DeleteVertex(5);
    Record();  // records 0 and 1
    DeleteVertex(9);
    const SkyMeshState mesh = Mesh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(ctl::num_undo_layers, c.undoLayers);
        Set(ctl::num_redo_layers, c.redoLayers);
        Run(c.script);
        EXPECT_EQ(Mesh(), mesh);
        EXPECT_EQ(Counters(), std::make_pair(c.undoLayers, c.redoLayers));
    }
}

TEST_F(UndoTest, ASnapshotAfterTwoUndosLandsAboveTheRestoredOne) {
    Start();
    const SkyMeshState s0 = Mesh();
    DeleteVertex(50);
    Record();
    DeleteVertex(60);
    Record();
    Run(ksc_Script_undo);
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), s0);
    EXPECT_EQ(Counters(), std::make_pair(1.0, 2.0));

    // The snapshot leaves the redo count to its caller, which ends the redo history.
    DeleteVertex(200);
    Run(ksc_Script_undo_add_layer);
    EXPECT_EQ(Counters(), std::make_pair(2.0, 2.0));
    Set(ctl::num_redo_layers, 0);
    const SkyMeshState s3 = Mesh();
    ASSERT_NE(UndoStore_Layer(1), nullptr);
    EXPECT_EQ(UndoStore_Layer(1)->vertex_x.Values(), s3.vx);
    Run(ksc_Script_redo);
    EXPECT_EQ(Mesh(), s3);
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), s0);
    Run(ksc_Script_redo);
    EXPECT_EQ(Mesh(), s3);
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(UndoTest, ASmallerSnapshotOverALargerOneRestoresExactly) {
    ClearModel();
    Run(ksc_Script_undo_add_layer);  // record 0: the empty mesh
    Run(ksc_Script_model_init);
    Select({0, 1, 2});
    Record();  // record 1: the dome
    Run(ksc_Script_undo);
    Build({{10, 0}, {10, 40}, {50, 20}}, {{0, 1, 2}});
    Record();  // record 1 again: one triangle
    const SkyMeshState small = Mesh();
    const UndoLayer* layer = UndoStore_Layer(1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->vertex_x.StoredValues(), 3u);
    EXPECT_EQ(layer->edge_v1.StoredValues(), 3u);
    EXPECT_TRUE(layer->selected_vertex.empty());

    Run(ksc_Script_model_init);
    Record();  // record 2: the dome
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), small);
    EXPECT_TRUE(AllFaults().empty());
    // The tables are written in place: rows past the restored counts keep the dome's values.
    EXPECT_EQ(app::Get(m_Self, ctl::vertex_z, 365), -100);
}

TEST_F(UndoTest, ClearingTheHistorySetsOnlyItsCount) {
    Start();
    DeleteVertex(10);
    Record();
    DeleteVertex(11);
    Record();
    Run(ksc_Script_undo);
    const SkyMeshState mesh = Mesh();
    const std::vector<double> record2 = UndoStore_Layer(2)->vertex_x.Values();
    Set(ctl::ask_if_save, 0);
    Run(ksc_Script_undo_clear_layers);
    EXPECT_EQ(Counters(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(Get(ctl::ask_if_save), 0);
    EXPECT_EQ(Mesh(), mesh);
    EXPECT_EQ(UndoStore_Count(), 3u);
    EXPECT_EQ(UndoStore_Layer(2)->vertex_x.Values(), record2);
}

TEST_F(UndoTest, EveryScriptActsOnTheControllerWhicheverInstanceCallsIt) {
    Start();
    DeleteVertex(20);
    Record();
    const SkyMeshState edited = Mesh();
    // A toolbar button (an instance of another object, holding variables of the same names).
    CInstance button(0, 0, 100019, app::obj::oButUndo, false);
    CompiledLocal result;
    ksc_Script_undo(&button, &button, &result, 0, nullptr);
    EXPECT_EQ(Counters(), std::make_pair(1.0, 1.0));
    EXPECT_NE(Mesh(), edited);
    ksc_Script_redo(&button, &button, &result, 0, nullptr);
    EXPECT_EQ(Mesh(), edited);
    ksc_Script_undo_add_layer(&button, &button, &result, 0, nullptr);
    EXPECT_EQ(Counters(), std::make_pair(3.0, 0.0));
    ksc_Script_undo_clear_layers(&button, &button, &result, 0, nullptr);
    EXPECT_EQ(Get(ctl::num_undo_layers), 0);
    EXPECT_EQ(button.m_pSlots[ctl::num_undo_layers.id - VARIABLE_ID_BASE].Kind(), VALUE_UNSET);
}

TEST_F(UndoTest, ASkyOf44100TrianglesComesBackExactly) {
    // Its 66,150 edges and 44,100 triangles are lists of more than 32,000 entries.
    ClosedSky_Build(m_Self, 106, 210);
    ASSERT_EQ(Get(ctl::num_triangles), 44100);
    ASSERT_EQ(Get(ctl::num_edges), 66150);
    Run(ksc_Script_undo_add_layer);
    const SkyMeshState sky = Mesh();
    DeleteVertex(3000);
    Record();
    const SkyMeshState edited = Mesh();
    ASSERT_EQ(edited.F(), 44094u);
    Run(ksc_Script_undo);
    EXPECT_EQ(Mesh(), sky);
    EXPECT_TRUE(AllFaults().empty());
    Run(ksc_Script_redo);
    EXPECT_EQ(Mesh(), edited);
}

// 500 strokes of paint on a sky of 25,280 triangles, each with its snapshot, and a vertex
// deleted before every hundredth: undoing back to the first snapshot gives back exactly the sky
// of each snapshot in turn, and redoing gives back each one again. A stroke's snapshot keeps the
// blocks of the snapshot before it that the stroke left alone, and new ones for what it changed.
TEST_F(UndoTest, EveryOfFiveHundredPaintSnapshotsOfALargeSkyComesBackExactly) {
    ClosedSky_Build(m_Self, 80, 160);
    ASSERT_EQ(Get(ctl::num_triangles), 25280);
    Run(ksc_Script_undo_add_layer);
    // The sky of each snapshot: its shape (the mesh but its colours), kept once for the
    // snapshots that share it, and its colours.
    std::vector<SkyMeshState> shapes;
    std::vector<std::pair<size_t, std::vector<double>>> skies;
    auto keep = [&] {
        SkyMeshState shape = Mesh();
        std::vector<double> colours = std::move(shape.color);
        shape.color.clear();
        if (shapes.empty() || !(shapes.back() == shape)) shapes.push_back(std::move(shape));
        skies.emplace_back(shapes.size() - 1, std::move(colours));
    };
    // The mesh is read into the same state each time: a new one for each of the thousand reads
    // would take fresh memory for the whole sky every time.
    SkyMeshState now;
    std::vector<double> nowColours;
    auto isSky = [&](size_t i) {
        ReadMesh(&now);
        now.color.swap(nowColours);
        const bool same = nowColours == skies[i].second && now == shapes[skies[i].first];
        now.color.swap(nowColours);
        return same;
    };
    keep();
    uint32_t point = 7;
    for (int stroke = 1; stroke <= 500; ++stroke) {
        if (stroke % 100 == 0) DeleteVertex(400 + stroke);
        point = point * 1103515245u + 12345u;
        const double centre = 322 + point % 11900;
        for (int ring = -2; ring <= 2; ++ring) {
            for (int along = -2; along <= 2; ++along) {
                app::Set(m_Self, ctl::vertex_color, centre + 160 * ring + along, (point >> 8) & 0xFFFFFF);
            }
        }
        Record();
        keep();
        if (stroke == 1) {
            const UndoLayer* first = UndoStore_Layer(0);
            const UndoLayer* second = UndoStore_Layer(1);
            EXPECT_EQ(second->vertex_x.Blocks(), first->vertex_x.Blocks());
            EXPECT_EQ(second->edge_v2.Blocks(), first->edge_v2.Blocks());
            EXPECT_EQ(second->triangle_n3.Blocks(), first->triangle_n3.Blocks());
            // The 25 vertices lie within 645 entries of one another: one or two blocks of the
            // colours are new.
            const auto& was = first->vertex_color.Blocks();
            const auto& now = second->vertex_color.Blocks();
            ASSERT_EQ(now.size(), was.size());
            size_t changed = 0;
            for (size_t b = 0; b < now.size(); ++b) changed += now[b] != was[b];
            EXPECT_GE(changed, 1u);
            EXPECT_LE(changed, 2u);
        }
    }
    ASSERT_EQ(Get(ctl::num_undo_layers), 501);
    ASSERT_EQ(shapes.size(), 6u);
    for (size_t i = 500; i-- > 0;) {
        Run(ksc_Script_undo);
        ASSERT_TRUE(isSky(i)) << "undo to snapshot " << i;
    }
    EXPECT_EQ(Counters(), std::make_pair(1.0, 500.0));
    for (size_t i = 1; i <= 500; ++i) {
        Run(ksc_Script_redo);
        ASSERT_TRUE(isSky(i)) << "redo to snapshot " << i;
    }
    EXPECT_EQ(Counters(), std::make_pair(501.0, 0.0));
}

}  // namespace KW_LOCAL
}  // namespace
