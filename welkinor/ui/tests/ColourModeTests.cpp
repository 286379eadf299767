// The colour-manipulation mode: entering it copies the vertex colours, the sliders' relative
// drag, handle and label, the preview over the current layer, Apply, leaving it with the saved
// colours put back, and the mesh changing under the mode (paste, undo, redo, a new sky).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/ui/tests/ColourWidgetsGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sButBg1;
using app::spr::sButBg2;

constexpr double kWhite = 16777215;
constexpr int32_t kVertices = 366;  // the starting dome
constexpr int32_t kHSVX = 976, kHSVY = 160;
constexpr int32_t kApplyX = 984, kApplyY = 48;
// The linear-lightness slider: at 0 it blends every covered colour to black, at 1 to white.
constexpr int32_t kLightnessSlider = 100033, kLightnessX = 600, kLightnessY = 120;

class ColourMode : public ColourWidgets {
protected:
    void SetUp() override {
        ColourWidgets::SetUp();
        if (HasFatalFailure()) return;
        c_ = Controller();
        Step(At(500, 400));
    }
    // A colour of its own for every vertex.
    static double Own(int32_t v) { return (v * 37 % 256) + (v * 11 % 256) * 256.0 + (v * 5 % 256) * 65536.0; }
    void PaintEveryVertex(double (*colour)(int32_t)) {
        for (int32_t v = 0; v < Var(c_, "num_vertices"); ++v) SetElement(c_, "vertex_color", v, colour(v));
    }
    std::vector<double> Colours() const {
        std::vector<double> colours;
        for (int32_t v = 0; v < Var(c_, "num_vertices"); ++v) colours.push_back(Element(c_, "vertex_color", v));
        return colours;
    }
    std::vector<double> Saved(int32_t count) const {
        std::vector<double> colours;
        for (int32_t v = 0; v < count; ++v) colours.push_back(Element(c_, "vertcolor", v));
        return colours;
    }
    void Enter() {
        Step(Press(kHSVX + 16, kHSVY + 16));
        Step(At(500, 400));
    }
    // A click on the paint tool's button; the next step leaves the mode.
    void Leave() {
        Step(Press(976 + 16, 200 + 16));
        Step(At(500, 400));
    }
    // The linear-lightness slider pressed and dragged by dx pixels, then released.
    void DragLightness(int32_t dx) { Drag(kLightnessX + 20, kLightnessY, kLightnessX + 20 + dx, kLightnessY); }
    void Run(CompiledScriptFunction script) {
        CompiledLocal result;
        const int code = CatchExit([&] { script(c_, c_, &result, 0, nullptr); });
        EXPECT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    }
    std::vector<double> SliderValues() const {
        std::vector<double> values;
        for (const ModeSlider& s : kModeSliders) values.push_back(Var(Instance(s.id), "value"));
        return values;
    }
    static std::vector<double> Neutral() { return std::vector<double>(std::size(kModeSliders), 0.5); }

    CInstance* c_ = nullptr;
};

TEST_F(ColourMode, TheButtonEntersTheModeAndCopiesEveryColourOnce) {
    PaintEveryVertex(Own);
    const std::vector<double> entered = Colours();
    Step(Press(kHSVX + 16, kHSVY + 16));
    EXPECT_EQ(Text(c_, "edit_mode"), "hsv");
    EXPECT_EQ(Saved(kVertices), entered);
    EXPECT_EQ(BackgroundOf(kButHSV), Held(sButBg1, kHSVX, kHSVY, 32));
    // The sliders shifted in this frame's steps show from the next frame on.
    EXPECT_EQ(Builtin(Instance(kHueSlider), "x"), 832 + 700);
    EXPECT_TRUE(DrawnBy(kHueSlider).empty());
    Step(At(500, 400));
    EXPECT_EQ(Var(Instance(kButHSV), "is_active"), 1);
    for (const ModeSlider& s : kModeSliders) {
        EXPECT_EQ(Builtin(Instance(s.id), "x"), s.x) << s.object;
        EXPECT_EQ(DrawnBy(s.id).size(), 6u) << s.object;
    }
    // Held wherever the pointer is; a second click takes no new copy.
    EXPECT_EQ(BackgroundOf(kButHSV), Held(sButBg1, kHSVX, kHSVY, 32));
    SetElement(c_, "vertex_color", 7, 123);
    Step(Press(kHSVX + 16, kHSVY + 16));
    EXPECT_EQ(Element(c_, "vertcolor", 7), entered[7]);
    EXPECT_TRUE(TakeErrors().empty());
}

// 255 pixels of drag cover the range; the handle travels 62 pixels; the label reads
// round(value × 255 − 127) with halves to even.
TEST_F(ColourMode, ASliderDragIsRelativeAndStopsAtItsEnds) {
    Enter();
    const int32_t x = 832, y = 24;  // oHueSlider
    CInstance* slider = Instance(kHueSlider);
    Step(Press(x + 10, y));
    EXPECT_EQ(Var(slider, "active"), 1);
    EXPECT_EQ(Var(slider, "value"), 0.5);
    Step(Hold(x + 10 + 51, y + 40));
    EXPECT_DOUBLE_EQ(Var(slider, "value"), 0.7);
    const struct {
        int32_t pointer;  // mouse_x, held
        double value, handle;
        const char* label;
    } moves[] = {
        {x - 400, 0, x, "-127"},
        {x - 390, 10.0 / 255, x + 2, "-117"},  // back at once: no slack for the pixels beyond the stop
        {x + 900, 1, x + 62, "128"},
        {x + 900 - 128, 127.0 / 255, x + 31, "0"},
    };
    for (const auto& m : moves) {
        Step(Hold(m.pointer, y));
        EXPECT_DOUBLE_EQ(Var(slider, "value"), m.value) << m.label;
        const std::vector<DrawCall> drawn = DrawnBy(kHueSlider);
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0].function, "draw_self");
        EXPECT_EQ(drawn[1].arguments, (std::vector<double>{app::spr::sHueSlider, 1, m.handle, y})) << m.label;
        EXPECT_EQ(drawn[2].function, "draw_set_colour");
        EXPECT_EQ(drawn[2].arguments, std::vector<double>{0});
        EXPECT_EQ(drawn[3].arguments, std::vector<double>{1});
        EXPECT_EQ(drawn[4].function, "draw_text_transformed");
        EXPECT_EQ(drawn[4].text, m.label);
        EXPECT_EQ(drawn[4].arguments, (std::vector<double>{x + 85, y - 14, 0, 1, 1, 0}));
        EXPECT_EQ(drawn[5].function, "draw_set_halign");
        EXPECT_EQ(drawn[5].arguments, std::vector<double>{0});
    }
    Step(At(x + 900 - 128, y));
    EXPECT_EQ(Var(slider, "active"), 0);
    // With the gate shut a press starts no drag.
    SetVar(c_, "mouse_over_tools", 0);
    Step(Press(x + 10, y));
    Step(Hold(x + 100, y));
    EXPECT_EQ(Var(slider, "active"), 0);
    EXPECT_DOUBLE_EQ(Var(slider, "value"), 127.0 / 255);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ColourMode, WithNothingSelectedThePreviewCoversOnlyTheCurrentLayer) {
    PaintEveryVertex(Own);
    for (int32_t v = 0; v < 30; ++v) SetElement(c_, "vertex_layer", v, 2);
    SetVar(c_, "current_layer", 2);
    Enter();
    DragLightness(-200);
    EXPECT_EQ(Var(Instance(kLightnessSlider), "value"), 0);
    for (int32_t v = 0; v < kVertices; ++v)
        EXPECT_EQ(Element(c_, "vertex_color", v), v < 30 ? 0 : Own(v)) << "vertex " << v;
    EXPECT_EQ(Saved(kVertices)[3], Own(3));
    EXPECT_TRUE(TakeErrors().empty());
}

// Apply keeps the preview as the new saved colours with one snapshot and stays in the mode;
// the next preview starts from the applied colours.
TEST_F(ColourMode, ApplyTakesOneSnapshotAndStaysInTheMode) {
    PaintEveryVertex(Own);
    Enter();
    const double undo = Var(c_, "num_undo_layers");
    SetVar(c_, "num_redo_layers", 2);
    Step(Press(kApplyX, kApplyY));
    EXPECT_EQ(Var(c_, "num_undo_layers"), undo + 1);
    EXPECT_EQ(Var(c_, "num_redo_layers"), 0);
    EXPECT_EQ(Text(c_, "edit_mode"), "hsv");
    EXPECT_EQ(SliderValues(), Neutral());
    EXPECT_EQ(Colours(), Saved(kVertices));
    EXPECT_EQ(BackgroundOf(kHSVApply), (Background{sButBg2, 1, kApplyX, kApplyY, -1, -1, 0, 12566463, 1}));
    const std::vector<DrawCall> label = Calls(kHSVApply, "draw_text_transformed");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].text, "Apply");
    EXPECT_EQ(label[0].arguments, (std::vector<double>{kApplyX, kApplyY - 12, 0, 1, 1, 0}));
    Step(At(kApplyX, kApplyY));
    EXPECT_EQ(Var(Instance(kButHSV), "is_active"), 1);
    EXPECT_EQ(BackgroundOf(kHSVApply), (Background{sButBg2, 1, kApplyX, kApplyY, 1, 1, 0, kWhite, 1}));

    // Black applied, then half way to white from there.
    DragLightness(-200);
    Step(Press(kApplyX + 20, kApplyY + 10));
    EXPECT_EQ(Var(c_, "num_undo_layers"), undo + 2);
    EXPECT_EQ(Saved(kVertices), std::vector<double>(kVertices, 0));
    DragLightness(64);  // 0.5 + 64 / 255
    const double grey = CallBuiltin("merge_color", {0, kWhite, 128.0 / 255});
    EXPECT_EQ(Colours(), std::vector<double>(kVertices, grey));
    EXPECT_EQ(Var(c_, "num_undo_layers"), undo + 2);
    // Outside its box, or with the gate shut, Apply takes no click.
    Step(Press(kApplyX + 40, kApplyY));
    SetVar(c_, "mouse_over_tools", 0);
    Step(Press(kApplyX, kApplyY));
    EXPECT_EQ(Var(c_, "num_undo_layers"), undo + 2);
    EXPECT_EQ(Saved(kVertices), std::vector<double>(kVertices, 0));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ColourMode, AnotherToolPutsEverySavedColourBackWithoutASnapshot) {
    PaintEveryVertex(Own);
    const std::vector<double> entered = Colours();
    Enter();
    const double undo = Var(c_, "num_undo_layers");
    DragLightness(-200);
    Drag(832 + 10, 24, 832 + 80, 24);  // the hue too
    ASSERT_NE(Colours(), entered);
    Step(Press(976 + 16, 200 + 16));  // oButPaint
    EXPECT_EQ(Text(c_, "edit_mode"), "paint");
    Step(At(500, 400));
    EXPECT_EQ(Colours(), entered);
    EXPECT_EQ(SliderValues(), Neutral());
    EXPECT_EQ(Var(Instance(kButHSV), "is_active"), 0);
    EXPECT_EQ(Var(c_, "num_undo_layers"), undo);
    EXPECT_EQ(BackgroundOf(kButHSV), Plain(sButBg1, kHSVX, kHSVY));
    // Hidden: the sliders 700 pixels away and undrawn, Apply undrawn.
    for (const ModeSlider& s : kModeSliders) {
        EXPECT_EQ(Builtin(Instance(s.id), "x"), s.x + 700) << s.object;
        EXPECT_TRUE(DrawnBy(s.id).empty()) << s.object;
    }
    EXPECT_TRUE(DrawnBy(kHSVApply).empty());
    // Outside the mode nothing is written back again.
    SetElement(c_, "vertex_color", 4, 99);
    Step(At(500, 400));
    EXPECT_EQ(Element(c_, "vertex_color", 4), 99);
    EXPECT_TRUE(TakeErrors().empty());
}

// Pasted vertices in the mode have no saved colour of the entry's copy: the next step copies
// again, so a preview, Apply and leaving treat them like the others.
TEST_F(ColourMode, PastedVerticesArePreviewedAppliedAndKept) {
    PaintEveryVertex(Own);
    for (int32_t i = 0; i < 3; ++i) SetElement(c_, "selected_vertex", i, 40 + i);
    SetVar(c_, "num_selected_vertices", 3);
    Run(ksc_Script_selection_to_clipboard);
    Enter();
    Run(ksc_Script_paste_from_clipboard);
    ASSERT_EQ(Var(c_, "num_vertices"), kVertices + 3);
    Step(At(500, 400));
    DragLightness(-200);  // the selection: the three pasted vertices
    Step(Press(kApplyX, kApplyY));
    Leave();
    EXPECT_EQ(Text(c_, "edit_mode"), "paint");
    const std::vector<double> colours = Colours();
    for (int32_t v = 0; v < kVertices + 3; ++v) EXPECT_EQ(colours[static_cast<size_t>(v)], v < kVertices ? Own(v) : 0);
    EXPECT_TRUE(TakeErrors().empty());
}

// A sky of more than 32,000 vertices keeps its saved colours in more than one row of vertcolor:
// leaving the mode puts back the saved colour of every vertex, those numbered 32,000 and above
// as the others.
TEST_F(ColourMode, LeavingPutsBackSavedColoursPastTheFirstRow) {
    constexpr int32_t kMany = 32005;
    // Copies of the dome's vertices, without edges.
    for (int32_t v = kVertices; v < kMany; ++v) {
        for (const char* table : {"vertex_x", "vertex_y", "vertex_z", "vertex_group", "vertex_layer"})
            SetElement(c_, table, v, Element(c_, table, v % kVertices));
    }
    SetVar(c_, "num_vertices", kMany);
    PaintEveryVertex(Own);
    const std::vector<double> entered = Colours();
    Enter();
    DragLightness(-200);
    for (const int32_t v : {31999, 32000, 32004}) ASSERT_EQ(Element(c_, "vertex_color", v), 0) << v;
    Leave();
    EXPECT_EQ(Text(c_, "edit_mode"), "paint");
    EXPECT_EQ(Colours(), entered);
    EXPECT_TRUE(TakeErrors().empty());
}

// Entered with no vertices, the mode has no saved colours at all; leaving once vertices exist
// keeps their colours.
TEST_F(ColourMode, LeavingWithoutSavedColoursKeepsTheVertexColours) {
    PaintEveryVertex(Own);
    SetVar(c_, "num_vertices", 0);
    Enter();
    SetVar(c_, "num_vertices", kVertices);
    SetText(c_, "edit_mode", "paint");  // left in the step that finds the vertices
    Step(At(500, 400));
    EXPECT_EQ(Var(Instance(kButHSV), "is_active"), 0);
    EXPECT_EQ(Colours().size(), size_t(kVertices));
    for (int32_t v = 0; v < kVertices; ++v) EXPECT_EQ(Element(c_, "vertex_color", v), Own(v));
    EXPECT_TRUE(TakeErrors().empty());
}

// An undo, a redo or a new sky in the mode becomes the saved colours; the sliders return to
// neutral, and leaving keeps that sky's colours.
TEST_F(ColourMode, TheMeshChangedUnderTheModeKeepsItsOwnColours) {
    const auto white = [](int32_t) { return kWhite; };
    PaintEveryVertex(Own);
    Run(ksc_Script_undo_add_layer);
    PaintEveryVertex(white);
    Run(ksc_Script_undo_add_layer);
    Enter();
    DragLightness(-200);
    Run(ksc_Script_undo);  // back to the own colours
    Step(At(500, 400));
    EXPECT_EQ(SliderValues(), Neutral());
    EXPECT_EQ(Element(c_, "vertcolor", 9), Own(9));
    DragLightness(255);  // a preview starts from them: white
    EXPECT_EQ(Element(c_, "vertex_color", 9), kWhite);
    Leave();
    for (int32_t v = 0; v < kVertices; ++v) EXPECT_EQ(Element(c_, "vertex_color", v), Own(v)) << "after undo";

    Enter();
    Run(ksc_Script_redo);  // the white sky again
    Leave();
    EXPECT_EQ(Colours(), std::vector<double>(kVertices, kWhite)) << "after redo";

    Enter();
    PaintEveryVertex(Own);  // a new sky of as many vertices, snapshot taken
    Run(ksc_Script_undo_add_layer);
    Leave();
    for (int32_t v = 0; v < kVertices; ++v) EXPECT_EQ(Element(c_, "vertex_color", v), Own(v)) << "after a new sky";
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
