// The layer buttons: the current layer and the linked part of the selection move one layer,
// each vertex from its own layer and within the bounds; the selection comes back as it was; a
// move that changes the mesh takes one undo snapshot, also at the bound.
#include <gtest/gtest.h>

#include <vector>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t kUp = 100045, kDown = 100046;
constexpr int32_t kUpX = 16, kUpY = 636, kDownX = 16, kDownY = 676;

class LayerButtons : public OpenToolbar {
protected:
    void SetUp() override {
        OpenToolbar::SetUp();
        c_ = Controller();
    }
    // Two pieces of mesh that share nothing: triangles (0, 1, 2) and (3, 4, 5), with the layers
    // given, and the selection given.
    void TwoPieces(const std::vector<double>& layers, const std::vector<double>& selection) {
        SetVar(c_, "num_vertices", 6);
        for (int32_t v = 0; v < 6; ++v) {
            SetElement(c_, "vertex_x", v, 100 - v);
            SetElement(c_, "vertex_y", v, v);
            SetElement(c_, "vertex_z", v, v * 2);
            SetElement(c_, "vertex_color", v, 16777215);
            SetElement(c_, "vertex_group", v, 0);
            SetElement(c_, "vertex_layer", v, layers.at(static_cast<size_t>(v)));
        }
        SetVar(c_, "num_edges", 0);
        SetVar(c_, "num_relevant_vertices", 0);
        SetVar(c_, "num_triangles", 2);
        SetTriangle(0, 0, 1, 2);
        SetTriangle(1, 3, 4, 5);
        Select(selection);
    }
    void Select(const std::vector<double>& selection) {
        SetVar(c_, "num_selected_vertices", static_cast<double>(selection.size()));
        for (size_t i = 0; i < selection.size(); ++i) SetElement(c_, "selected_vertex", static_cast<int32_t>(i), selection[i]);
    }
    void SetTriangle(int32_t t, double a, double b, double c) {
        for (int32_t k = 0; k < 3; ++k) {
            SetElement2("triangle_v", t, k, k == 0 ? a : k == 1 ? b : c);
            SetElement2("triangle_n", t, k, -1);
        }
    }
    void SetElement2(const char* name, int32_t row, int32_t column, double value) {
        SetElement(c_, name, row * 32000 + column, value);
    }
    std::vector<double> Layers() {
        std::vector<double> layers;
        for (int32_t v = 0; v < static_cast<int32_t>(Var(c_, "num_vertices")); ++v)
            layers.push_back(Element(c_, "vertex_layer", v));
        return layers;
    }
    std::vector<double> Selection() {
        std::vector<double> selection;
        for (int32_t i = 0; i < static_cast<int32_t>(Var(c_, "num_selected_vertices")); ++i)
            selection.push_back(Element(c_, "selected_vertex", i));
        return selection;
    }
    void ClickUp() {
        Frame(Press(kUpX + 16, kUpY + 16));
        Frame(At(kUpX + 16, kUpY + 16));
    }
    void ClickDown() {
        Frame(Press(kDownX + 16, kDownY + 16));
        Frame(At(kDownX + 16, kDownY + 16));
    }
    // The frame of a layer button's icon (drawn at the middle of the button).
    double IconFrame(int32_t id, double sprite, int32_t x, int32_t y) {
        const DrawCall icon = IconOf(id);
        EXPECT_EQ(icon.function, "draw_sprite");
        if (icon.arguments.size() != 4) return -1;
        EXPECT_EQ(icon.arguments[0], sprite);
        EXPECT_EQ(icon.arguments[2], x + 16);
        EXPECT_EQ(icon.arguments[3], y + 16);
        return icon.arguments[1];
    }
    double UpFrame() { return IconFrame(kUp, app::spr::sLayerUp, kUpX, kUpY); }
    double DownFrame() { return IconFrame(kDown, app::spr::sLayerDown, kDownX, kDownY); }

    // Runs an editing script on the controller.
    void Run(CompiledScriptFunction script) {
        CompiledLocal result;
        const int code = CatchExit([&] { script(c_, c_, &result, 0, nullptr); });
        EXPECT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    }

    CInstance* c_ = nullptr;
};

TEST_F(LayerButtons, UpLiftsTheSelectedVertexAndEveryLinkedOneFromItsOwnLayer) {
    // The starting dome, all in layer 0, one piece: vertex 40 at layer 3 selected.
    SetVar(c_, "current_layer", 1);
    SetElement(c_, "vertex_layer", 40, 3);
    Select({40});
    const double undos = Var(c_, "num_undo_layers");
    SetVar(c_, "undo_worthy", 1);
    SetVar(c_, "num_redo_layers", 2);
    ClickUp();
    EXPECT_EQ(Element(c_, "vertex_layer", 40), 4);
    for (int32_t v : {0, 1, 39, 41, 365}) EXPECT_EQ(Element(c_, "vertex_layer", v), 1) << v;
    EXPECT_EQ(Var(c_, "current_layer"), 2);
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 1);
    EXPECT_EQ(Var(c_, "undo_worthy"), 0);
    EXPECT_EQ(Var(c_, "num_redo_layers"), 0);
    EXPECT_EQ(Var(c_, "ask_if_save"), 1);
    EXPECT_EQ(Selection(), std::vector<double>{40});
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(LayerButtons, OnlyTheLinkedPieceMovesAndTheSelectionKeepsItsOrder) {
    const struct {
        const char* what;
        bool up;
        double currentBefore, currentAfter;
        std::vector<double> before, after;
    } cases[] = {
        {"up", true, 1, 2, {2, 3, 5, 1, 1, 1}, {3, 4, 5, 1, 1, 1}},
        {"down", false, 2, 1, {0, 3, 5, 4, 4, 4}, {0, 2, 4, 4, 4, 4}},
    };
    for (const auto& k : cases) {
        TwoPieces(k.before, {2, 0});
        SetVar(c_, "current_layer", k.currentBefore);
        const double undos = Var(c_, "num_undo_layers");
        k.up ? ClickUp() : ClickDown();
        EXPECT_EQ(Layers(), k.after) << k.what;
        EXPECT_EQ(Var(c_, "current_layer"), k.currentAfter) << k.what;
        EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 1) << k.what;
        EXPECT_EQ(Selection(), (std::vector<double>{2, 0})) << k.what;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// At the bound the current layer stays, yet the grown selection's vertices below it still
// move: that change is a snapshot of its own, so undo can take it back.
TEST_F(LayerButtons, AtTheBoundAVertexThatMovesStillTakesASnapshot) {
    TwoPieces({2, 5, 4, 1, 1, 1}, {1});
    Run(ksc_Script_undo_add_layer);  // the pieces as an edit left them
    SetVar(c_, "current_layer", 5);
    Frame(At(0, 0));
    EXPECT_EQ(UpFrame(), 0);
    EXPECT_EQ(DownFrame(), 1);
    const double undos = Var(c_, "num_undo_layers");
    SetVar(c_, "undo_worthy", 1);
    ClickUp();
    EXPECT_EQ(Layers(), (std::vector<double>{3, 5, 5, 1, 1, 1}));
    EXPECT_EQ(Var(c_, "current_layer"), 5);
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 1);
    EXPECT_EQ(Var(c_, "undo_worthy"), 0);
    // Undo takes the move back, redo brings it again.
    Run(ksc_Script_undo);
    EXPECT_EQ(Layers(), (std::vector<double>{2, 5, 4, 1, 1, 1}));
    Run(ksc_Script_redo);
    EXPECT_EQ(Layers(), (std::vector<double>{3, 5, 5, 1, 1, 1}));
    // Once the whole piece is at the bound a click changes nothing and takes no snapshot.
    ClickUp();
    ClickUp();
    EXPECT_EQ(Layers(), (std::vector<double>{5, 5, 5, 1, 1, 1}));
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 3);
    ClickUp();
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 3);
}

TEST_F(LayerButtons, WithoutASelectionOnlyTheCurrentLayerMovesAndNothingIsSnapshot) {
    SetVar(c_, "current_layer", 3);
    const double undos = Var(c_, "num_undo_layers");
    const std::vector<double> layers = Layers();
    const struct {
        bool up;
        double current, upFrame, downFrame;
    } clicks[] = {{true, 4, 1, 1}, {true, 5, 0, 1}, {true, 5, 0, 1}, {false, 4, 1, 1},
                  {false, 3, 1, 1}, {false, 2, 1, 1}, {false, 1, 1, 1}, {false, 0, 1, 0}, {false, 0, 1, 0}};
    for (const auto& k : clicks) {
        k.up ? ClickUp() : ClickDown();
        EXPECT_EQ(Var(c_, "current_layer"), k.current);
        EXPECT_EQ(UpFrame(), k.upFrame) << "at " << k.current;
        EXPECT_EQ(DownFrame(), k.downFrame) << "at " << k.current;
    }
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos);
    EXPECT_EQ(Var(c_, "ask_if_save"), 0);
    EXPECT_EQ(Layers(), layers);
}

TEST_F(LayerButtons, WithTheGateShutAClickDoesNothingButTheIconFollows) {
    SetVar(c_, "mouse_over_tools", 0);
    SetVar(c_, "current_layer", 5);
    ClickUp();
    EXPECT_EQ(Var(c_, "current_layer"), 5);
    EXPECT_EQ(UpFrame(), 0);
    SetVar(c_, "current_layer", 4);
    Frame(At(kUpX + 16, kUpY + 16));
    EXPECT_EQ(UpFrame(), 1);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
