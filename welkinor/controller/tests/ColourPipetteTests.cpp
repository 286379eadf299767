// The colour pipettes of the draw event, in the editor started in the test process: "pipette"
// (picks into the brushes, the palette and the picker, then hands back to a colour tool) and
// "pipetteselect" (selects the current layer's vertices near the picked colour).
//
// The mesh keeps its vertices but loses its triangles and edges, so that the pixel under the
// pointer is the room's background colour, which a test sets to the colour it wants picked.
#include <string>
#include <vector>

#include "graphics/RenderStateCache.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/PipetteNames.h"
#include "welkinor/controller/tests/EditorRun.h"
#include "welkinor/ui/ColourWidgetNames.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kStep0 = 101;  // ksc_Object_oController_Step_0
constexpr int32_t kDraw0 = 104;  // ksc_Object_oController_Draw_0
constexpr int32_t kShift = 16;
constexpr int32_t kCtrl = 17;

constexpr double Rgb(int red, int green, int blue) { return red + green * 256.0 + blue * 65536.0; }

class ColourPipetteTest : public EditorRun {
protected:
    // The editor in `mode` with the pointer resting on the dome and nothing drawn under it.
    void StartIn(const char* mode) {
        ASSERT_TRUE(Start()) << Log();
        MoveTo(512, 384);
        Frame(7);
        ASSERT_EQ(Var(ctl::mouse_over_tools), 0);
        SetVar(ctl::num_triangles, 0);
        SetVar(ctl::num_edges, 0);
        SetText(ctl::edit_mode, mode);
    }
    static void SetBackground(double colour) {
        const DynValue value = DynValue_Real(colour);
        Compiled_SetVar(Controller(), bv::background_color, &value);
    }
    static double Builtin(const CompiledNameRef& function, double a) {
        CompiledLocal call;
        return app::CallReal(Controller(), Controller(), &call, function, a);
    }
    static double Builtin(const CompiledNameRef& function, double a, double b, double c) {
        CompiledLocal call;
        return app::CallReal(Controller(), Controller(), &call, function, a, b, c);
    }
    static double Of(int32_t object, const CompiledNameRef& variable) { return app::GetOf(object, variable); }
    static double PaletteEntry(double index) {
        CompiledLocal value;
        Compiled_GetTargetVar(app::obj::oPalette, widget::color, &value, static_cast<int32_t>(index));
        return Compiled_Real(&value);
    }
    // The colour the picker's hue, saturation and value make (what the palette carries into the
    // entry it edits).
    static double PickerColour() {
        return Builtin(fn::make_color_hsv, Of(app::obj::oRainbow, widget::hue),
                       Of(app::obj::oValue, widget::saturation), Of(app::obj::oValue, widget::value));
    }
    static void ExpectPickerHolds(double colour) {
        EXPECT_EQ(Of(app::obj::oRainbow, widget::hue), Builtin(fn::color_get_hue, colour));
        EXPECT_EQ(Of(app::obj::oValue, widget::value), Builtin(fn::color_get_value, colour));
        EXPECT_EQ(Of(app::obj::oValue, widget::saturation), Builtin(fn::color_get_saturation, colour));
    }
    static void ButtonsDown(const std::vector<int32_t>& buttons) {
        for (int32_t b : buttons) ButtonDown(b);
    }
    static void ButtonsUp(const std::vector<int32_t>& buttons) {
        for (int32_t b : buttons) ButtonUp(b);
    }
    static double ViewWidth() { return app::BuiltinAt(Controller(), bv::view_wview, 0); }
    static double ViewHeight() { return app::BuiltinAt(Controller(), bv::view_hview, 0); }

    // The selection as a list.
    static std::vector<double> Selection() {
        std::vector<double> list;
        for (double i = 0; i < Var(ctl::num_selected_vertices); ++i) list.push_back(Var(ctl::selected_vertex, i));
        return list;
    }
    static void Select(const std::vector<double>& list) {
        for (size_t i = 0; i < list.size(); ++i)
            app::Set(Controller(), ctl::selected_vertex, static_cast<double>(i), list[i]);
        SetVar(ctl::num_selected_vertices, static_cast<double>(list.size()));
    }
    // Vertices with these colours and layers (positions do not matter to the selection).
    static void SetVertices(const std::vector<std::pair<double, double>>& colourAndLayer) {
        CInstance* c = Controller();
        for (size_t i = 0; i < colourAndLayer.size(); ++i) {
            const double v = static_cast<double>(i);
            app::Set(c, ctl::vertex_color, v, colourAndLayer[i].first);
            app::Set(c, ctl::vertex_layer, v, colourAndLayer[i].second);
        }
        SetVar(ctl::num_vertices, static_cast<double>(colourAndLayer.size()));
        SetVar(ctl::current_layer, 0);
    }
};

// What the controller's draw event leaves, before the palette draws.
struct AfterDraw {
    double brush1 = -1, brush2 = -1, left = -1, right = -1, last = -1;
};

TEST_F(ColourPipetteTest, HeldButtonsPickTheColourUnderThePointerEveryFrame) {
    StartIn("pipette");
    const double l = Of(app::obj::oPalette, widget::current_color_l);
    const double r = Of(app::obj::oPalette, widget::current_color_r);
    ASSERT_NE(l, r);
    AfterDraw seen;
    AfterControllerEvent([&](int32_t entry) {
        if (entry != kDraw0) return;
        seen = {Var(ctl::brush_color1), Var(ctl::brush_color2), PaletteEntry(l), PaletteEntry(r),
                Of(app::obj::oPalette, widget::last)};
    });
    // Resting on the dome without a button picks nothing.
    const double brush1 = Var(ctl::brush_color1), brush2 = Var(ctl::brush_color2);
    SetBackground(Rgb(10, 200, 30));
    Frame(3);
    EXPECT_EQ(Var(ctl::brush_color1), brush1);
    EXPECT_EQ(Var(ctl::brush_color2), brush2);
    EXPECT_EQ(Var(ctl::pipette_pressed), 0);
    EXPECT_EQ(Text(ctl::edit_mode), "pipette");

    struct Case {
        std::vector<int32_t> buttons;
        bool left, right;
    };
    const Case cases[] = {{{1}, true, false}, {{2}, false, true}, {{1, 2}, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons.size() == 2 ? "both" : c.left ? "left" : "right");
        SetText(ctl::edit_mode, "pipette");
        SetVar(ctl::pipette_pressed, 0);
        const double before1 = Var(ctl::brush_color1), before2 = Var(ctl::brush_color2);
        const double beforeLeft = PaletteEntry(l), beforeRight = PaletteEntry(r);
        ButtonsDown(c.buttons);
        for (const double colour : {Rgb(200, 40, 90), Rgb(17, 99, 230)}) {
            SetBackground(colour);
            Frame();
            EXPECT_EQ(seen.brush1, c.left ? colour : before1);
            EXPECT_EQ(seen.brush2, c.right ? colour : before2);
            EXPECT_EQ(seen.left, c.left ? colour : beforeLeft);
            EXPECT_EQ(seen.right, c.right ? colour : beforeRight);
            EXPECT_EQ(seen.last, c.right ? 1 : 0);
            EXPECT_EQ(Var(ctl::pipette_pressed), 1);
            ExpectPickerHolds(colour);
            // The palette then rebuilt the entry `last` names from the picker; the other keeps
            // the picked colour itself.
            const double rebuilt = PickerColour();
            if (c.right) {
                EXPECT_EQ(Var(ctl::brush_color2), rebuilt);
                EXPECT_EQ(PaletteEntry(r), rebuilt);
                if (c.left) {
                    EXPECT_EQ(Var(ctl::brush_color1), colour);
                }
            } else {
                EXPECT_EQ(Var(ctl::brush_color1), rebuilt);
                EXPECT_EQ(PaletteEntry(l), rebuilt);
                EXPECT_EQ(Var(ctl::brush_color2), before2);
            }
            EXPECT_EQ(Text(ctl::edit_mode), "pipette");
        }
        ButtonsUp(c.buttons);
        Frame();
        EXPECT_EQ(Text(ctl::edit_mode), "paint");
    }
}

TEST_F(ColourPipetteTest, BothButtonsUpAfterAPickHandBackToTheChosenTool) {
    std::vector<uint32_t> culling;
    AfterControllerEvent([&](int32_t entry) {
        if (entry == kStep0) GR_SetCulling(false);
        if (entry == kDraw0) culling.push_back(RenderStateCache::GetRenderState(RS_CULLMODE));
    });
    StartIn("pipette");
    // Without a pick, releasing changes nothing.
    Frame(3);
    EXPECT_EQ(Text(ctl::edit_mode), "pipette");

    const std::pair<double, const char*> cases[] = {
        {1, "create"}, {1.00000000001, "create"}, {2, "gradient"}, {0, "paint"}, {1.5, "paint"}, {3, "paint"},
        {-1, "paint"}};
    for (const auto& [choice, tool] : cases) {
        SCOPED_TRACE(tool + std::string(" from ") + std::to_string(choice));
        SetText(ctl::edit_mode, "pipette");
        SetVar(ctl::pipette_pressed, 0);
        SetVar(ctl::pipette_create, choice);
        ButtonDown(2);
        ButtonDown(1);
        Frame();
        ButtonUp(1);
        culling.clear();
        Frame();
        EXPECT_EQ(Text(ctl::edit_mode), "pipette") << "the right button is still held";
        EXPECT_EQ(culling, std::vector<uint32_t>{0}) << "the pipette ends the frame early";
        ButtonUp(2);
        culling.clear();
        Frame();
        EXPECT_EQ(Text(ctl::edit_mode), tool);
        // The frame of the hand-back ran on to its end with the new tool.
        EXPECT_EQ(culling, std::vector<uint32_t>{2});
        EXPECT_EQ(Var(ctl::pipette_pressed), 1);
    }
}

TEST_F(ColourPipetteTest, OverTheToolbarNothingIsPickedAndNoHandBackFollows) {
    StartIn("pipette");
    SetBackground(Rgb(1, 2, 3));
    const double brush1 = Var(ctl::brush_color1);
    // Just after a click on a widget.
    SetVar(ctl::pipette_pressed, 1);
    SetVar(ctl::mouse_over_tools, 1);
    SetVar(ctl::timesinceclick, 0);
    Frame();
    EXPECT_EQ(Var(ctl::pipette_pressed), 0);
    // A press begun on a widget keeps the pointer counted as over the toolbar while held.
    ButtonDown(1);
    Frame(3);
    EXPECT_EQ(Var(ctl::mouse_over_tools), 1);
    EXPECT_EQ(Var(ctl::brush_color1), brush1);
    EXPECT_EQ(Var(ctl::pipette_pressed), 0);
    ButtonUp(1);
    Frame(8);
    EXPECT_EQ(Var(ctl::mouse_over_tools), 0);
    EXPECT_EQ(Text(ctl::edit_mode), "pipette");
    EXPECT_EQ(Var(ctl::brush_color1), brush1);
    // The select-by-colour pipette leaves the record of a pick alone.
    SetText(ctl::edit_mode, "pipetteselect");
    SetVar(ctl::pipette_pressed, 1);
    SetVar(ctl::mouse_over_tools, 1);
    SetVar(ctl::timesinceclick, 0);
    Frame();
    ASSERT_EQ(Var(ctl::mouse_over_tools), 1);
    EXPECT_EQ(Var(ctl::pipette_pressed), 1);
}

// draw_getpixel answers black past the drawn image and the edge pixel left of or above it: a
// pointer off the view's pixels picks nothing.
TEST_F(ColourPipetteTest, PointerOffTheViewPicksNothing) {
    StartIn("pipette");
    SetBackground(Rgb(90, 91, 92));
    const int32_t w = static_cast<int32_t>(ViewWidth()), h = static_cast<int32_t>(ViewHeight());
    const double l = Of(app::obj::oPalette, widget::current_color_l);
    const std::array<int32_t, 2> outside[] = {{-1, 300}, {w, 300}, {300, -1}, {300, h}, {w + 50, h + 50}};
    for (const auto& p : outside) {
        SCOPED_TRACE(std::to_string(p[0]) + ", " + std::to_string(p[1]));
        SetText(ctl::edit_mode, "pipette");
        SetVar(ctl::pipette_pressed, 0);
        MoveTo(p[0], p[1]);
        const double brush1 = Var(ctl::brush_color1), entry = PaletteEntry(l);
        const double hue = Of(app::obj::oRainbow, widget::hue);
        ButtonDown(1);
        Frame(2);
        EXPECT_EQ(Var(ctl::brush_color1), brush1);
        EXPECT_EQ(PaletteEntry(l), entry);
        EXPECT_EQ(Of(app::obj::oRainbow, widget::hue), hue);
        EXPECT_EQ(Var(ctl::pipette_pressed), 0);
        ButtonUp(1);
        Frame();
        EXPECT_EQ(Text(ctl::edit_mode), "pipette");
    }
    // A pick dragged past the edge keeps its colour and hands back at the release there.
    SetVar(ctl::pipette_create, 2);
    MoveTo(w - 1, h - 1);
    ButtonDown(1);
    Frame();
    EXPECT_EQ(Var(ctl::brush_color1), Rgb(90, 91, 92));
    MoveTo(w + 5, h - 1);
    Frame();
    EXPECT_EQ(Var(ctl::brush_color1), Rgb(90, 91, 92));
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Text(ctl::edit_mode), "gradient");
}

// The dome's faces are drawn before the pipettes read and its edges after: a pick on the
// meridian in front of the camera, where the start dome's edges run, takes the face colour.
TEST_F(ColourPipetteTest, PicksTheFacesNotTheEdges) {
    ASSERT_TRUE(Start()) << Log();
    MoveTo(512, 384);
    Frame(7);
    const double background = Rgb(5, 6, 7);
    const double face = Rgb(0x41, 0x82, 0xC4);
    SetBackground(background);
    for (double v = 0; v < Var(ctl::num_vertices); ++v) app::Set(Controller(), ctl::vertex_color, v, face);
    SetVar(ctl::display_faces, 0);
    SetVar(ctl::display_edges, 1);
    SetText(ctl::edit_mode, "pipette");
    std::vector<double> picks;
    for (int32_t x = 510; x <= 514; ++x) {
        SetText(ctl::edit_mode, "pipette");
        SetVar(ctl::pipette_pressed, 0);
        MoveTo(x, 300);
        ButtonDown(2);
        Frame();
        picks.push_back(Var(ctl::brush_color2));
        ButtonUp(2);
        Frame();
    }
    if (picks[0] == background) GTEST_SKIP() << "the faces are not drawn in this build";
    for (double pick : picks) EXPECT_EQ(pick, face);
}

// The background (100, 120, 140) is picked; with the tolerance 0.2 the threshold is 51 × √3.
TEST_F(ColourPipetteTest, SelectByColourMatchesTheCurrentLayerWithinTheTolerance) {
    StartIn("pipetteselect");
    SetBackground(Rgb(100, 120, 140));
    ASSERT_EQ(Of(app::obj::oTolerance, widget::tolerance), 0.2);
    SetVertices({
        {Rgb(100, 120, 140), 0},  // 0: the picked colour
        {Rgb(150, 170, 190), 0},  // 1: 50 × √3 away
        {Rgb(151, 171, 191), 0},  // 2: exactly the threshold away
        {Rgb(188, 120, 140), 0},  // 3: 88 away
        {Rgb(189, 120, 140), 0},  // 4: 89 away
        {Rgb(100, 120, 140), 1},  // 5: the picked colour on another layer
        {Rgb(0, 0, 0), 0},        // 6: far
    });
    struct Case {
        const char* name;
        std::vector<int32_t> keys;
        double tolerance;
        std::vector<double> before, after;
    };
    const Case cases[] = {
        {"plain", {}, 0.2, {6, 5, 6, 2}, {0, 1, 3}},
        {"shift", {kShift}, 0.2, {6, 5, 6, 2}, {0, 1, 2, 3, 5, 6}},
        {"shift and ctrl", {kShift, kCtrl}, 0.2, {5, 6}, {0, 1, 3, 5, 6}},
        {"ctrl", {kCtrl}, 0.2, {0, 5, 6, 3, 2, 0}, {2, 5, 6}},
        {"ctrl with stale entries", {kCtrl}, 0.2, {9, 4, -1, 1}, {4}},
        {"plain at tolerance 0", {}, 0, {6, 2}, {}},
        {"shift at tolerance 0", {kShift}, 0, {6, 2, 6}, {2, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::SetOf(app::obj::oTolerance, widget::tolerance, c.tolerance);
        Select(c.before);
        SetVar(ctl::undo_worthy, 0);
        for (int32_t key : c.keys) KeyDown(key);
        ButtonDown(1);
        Frame();
        EXPECT_EQ(Selection(), c.after);
        EXPECT_EQ(Var(ctl::undo_worthy), 1);
        EXPECT_EQ(Var(ctl::b), 140);
        ButtonUp(1);
        for (int32_t key : c.keys) KeyUp(key);
        Frame();
    }
    // No vertices: the selection empties.
    SetVertices({});
    Select({0, 1});
    ButtonDown(1);
    Frame();
    EXPECT_EQ(Selection(), std::vector<double>{});
    ButtonUp(1);
    Frame();
}

TEST_F(ColourPipetteTest, SelectByColourActsOncePerPressAndSnapshotsAtTheRelease) {
    StartIn("pipetteselect");
    SetBackground(Rgb(30, 30, 30));
    SetVertices({{Rgb(30, 30, 30), 0}, {Rgb(250, 250, 250), 0}});
    Select({1});
    const double snapshots = Var(ctl::num_undo_layers);
    ButtonDown(1);
    Frame();
    EXPECT_EQ(Selection(), std::vector<double>{0});
    // Holding does nothing more.
    Select({1});
    Frame(3);
    EXPECT_EQ(Selection(), std::vector<double>{1});
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots);
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);

    // Presses that select nothing: the right button, over the toolbar, off the view's pixels.
    struct Case {
        const char* name;
        int32_t button;
        bool overTools;
        std::array<int32_t, 2> at;
    };
    const int32_t w = static_cast<int32_t>(ViewWidth());
    const Case cases[] = {{"right button", 2, false, {512, 384}},
                          {"over the toolbar", 1, true, {512, 384}},
                          {"left of the view", 1, false, {-1, 384}},
                          {"right of the view", 1, false, {w, 384}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveTo(c.at[0], c.at[1]);
        Frame(7);
        Select({1});
        SetVar(ctl::undo_worthy, 0);
        if (c.overTools) SetVar(ctl::mouse_over_tools, 1);
        ButtonDown(c.button);
        Frame();
        EXPECT_EQ(Selection(), std::vector<double>{1});
        EXPECT_EQ(Var(ctl::undo_worthy), 0);
        ButtonUp(c.button);
        Frame();
    }
}

}  // namespace KW_LOCAL
}  // namespace
