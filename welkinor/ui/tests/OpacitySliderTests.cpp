// The opacity and tolerance sliders: the value from the pointer, the knob and the sample, the
// press that hands the picker to a brush, and where the tolerance slider lies shown and hidden.
#include <gtest/gtest.h>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/WidgetScripts.h"
#include "welkinor/ui/tests/ColourWidgetsGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sOpacity;
using app::spr::sTolerance;

constexpr double kWhite = 16777215;
constexpr double kRed = 255;
constexpr int32_t kOpacity1X = 792, kOpacity2X = 912, kOpacityY = 24;
constexpr int32_t kToleranceX = 864, kToleranceY = 732;

class OpacitySliders : public ColourWidgets {
protected:
    // The knob and the sample a slider drew this frame: draw_self, the knob, the sample.
    void ExpectDrawn(int32_t id, double sprite, double x, double y, double knobX, double colour, double alpha) {
        const std::vector<DrawCall> drawn = DrawnBy(id);
        ASSERT_EQ(drawn.size(), 3u) << id;
        EXPECT_EQ(drawn[0].function, "draw_self");
        EXPECT_EQ(drawn[1].function, "draw_sprite");
        EXPECT_EQ(drawn[1].arguments, (std::vector<double>{sprite, 1, knobX, y})) << id;
        EXPECT_EQ(drawn[2].function, "draw_sprite_ext");
        EXPECT_EQ(drawn[2].arguments, (std::vector<double>{sprite, 2, x, y, 1, 1, 0, colour, alpha})) << id;
    }
    void UpdateGui(double width, double height) {
        SetWindowSize(width, height);
        CompiledLocal result;
        const int code = CatchExit([&] { ksc_Script_update_gui(Controller(), Controller(), &result, 0, nullptr); });
        ASSERT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    }
};

TEST_F(OpacitySliders, TheLeftOpacityFollowsThePointerOverSixtyTwoPixels) {
    // The sliders draw before the palette (same depth, later placed): from the second frame on
    // their samples show the palette's brushes.
    Step(At(500, 400));
    Step(At(500, 400));
    ExpectDrawn(kOpacity1, sOpacity, kOpacity1X, kOpacityY, kOpacity1X + 62, 0, 1);
    ExpectDrawn(kOpacity2, sOpacity, kOpacity2X, kOpacityY, kOpacity2X + 16, kWhite, 0.25);  // 15.5 to even
    const struct {
        int32_t dx;
        double opacity, knob;
    } moves[] = {
        {31, 0.5, 31}, {62, 1, 62}, {90, 1, 62}, {-20, 0, 0}, {10, 10.0 / 62, 10},
    };
    Step(Press(kOpacity1X + 20, kOpacityY));
    for (const auto& m : moves) {
        Step(Hold(kOpacity1X + m.dx, 300));
        EXPECT_EQ(Ctl("brush_opacity1"), m.opacity) << "at x + " << m.dx;
        ExpectDrawn(kOpacity1, sOpacity, kOpacity1X, kOpacityY, kOpacity1X + m.knob, 0, m.opacity);
    }
    Step(At(kOpacity1X + 31, 300));
    EXPECT_EQ(Ctl("brush_opacity1"), 0.5);
    EXPECT_EQ(Var(Instance(kOpacity1), "active"), 0);
    Step(At(kOpacity1X + 50, kOpacityY));
    EXPECT_EQ(Ctl("brush_opacity1"), 0.5);
    EXPECT_EQ(Ctl("brush_opacity2"), 0.25);
    EXPECT_TRUE(TakeErrors().empty());
}

// A press on the right opacity slider makes the picker edit the right brush's colour; dragging
// the slider changes no colour.
TEST_F(OpacitySliders, APressHandsThePickerToThatBrush) {
    Step(At(500, 400));
    Step(Press(kOpacity2X + 8, kOpacityY));
    EXPECT_EQ(Palette("last"), 1);
    EXPECT_EQ(Hue(), 0);  // from the right brush's white
    EXPECT_EQ(Saturation(), 0);
    EXPECT_EQ(Value(), 255);
    Step(Hold(kOpacity2X + 40, kOpacityY));
    Step(At(kOpacity2X + 40, kOpacityY));
    EXPECT_EQ(Ctl("brush_opacity2"), 40.0 / 62);
    EXPECT_EQ(Ctl("brush_color2"), kWhite);
    EXPECT_EQ(Cell(1), kWhite);

    // The field's top-right corner at hue 0: red, into cell 1 and the right brush.
    Drag(632 + 10, 48 + 10, 632 + 75, 48);
    EXPECT_EQ(Cell(1), kRed);
    EXPECT_EQ(Ctl("brush_color2"), kRed);
    EXPECT_EQ(Ctl("brush_color1"), 0);
    ExpectDrawn(kOpacity2, sOpacity, kOpacity2X, kOpacityY, kOpacity2X + 40, kRed, 40.0 / 62);

    // Back to the left brush: the picker takes its black.
    Step(Press(kOpacity1X + 62, kOpacityY));
    EXPECT_EQ(Palette("last"), 0);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Cell(1), kRed);
    EXPECT_EQ(Cell(0), 0);
    EXPECT_EQ(Palette("current_color_l"), 0);
    EXPECT_EQ(Palette("current_color_r"), 1);
    Step(At(500, 400));

    // With the gate shut a press changes nothing.
    SetVar(Controller(), "mouse_over_tools", 0);
    Step(Press(kOpacity2X + 8, kOpacityY));
    Step(Hold(kOpacity2X + 60, kOpacityY));
    EXPECT_EQ(Palette("last"), 0);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Var(Instance(kOpacity2), "active"), 0);
    EXPECT_EQ(Ctl("brush_opacity2"), 40.0 / 62);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(OpacitySliders, TheToleranceShowsOnlyWithTheSelectByColourTool) {
    CInstance* tolerance = Instance(kTolerance);
    SetText(Controller(), "edit_mode", "pipetteselect");
    Step(At(500, 400));
    EXPECT_EQ(Builtin(tolerance, "x"), kToleranceX);
    ExpectDrawn(kTolerance, sTolerance, kToleranceX, kToleranceY, kToleranceX + 12, kWhite, 0.2);
    Drag(kToleranceX, kToleranceY, kToleranceX + 31, kToleranceY);
    EXPECT_EQ(Var(tolerance, "tolerance"), 0.5);
    ExpectDrawn(kTolerance, sTolerance, kToleranceX, kToleranceY, kToleranceX + 31, kWhite, 0.5);

    // Any other tool: nothing drawn, the slider out of the view, beyond the room's edge.
    SetText(Controller(), "edit_mode", "paint");
    Step(At(500, 400));
    EXPECT_TRUE(DrawnBy(kTolerance).empty());
    EXPECT_EQ(Builtin(tolerance, "x"), kToleranceX + 200);
    EXPECT_TRUE(TakeErrors().empty());
}

// Hidden, neither the tolerance slider nor Apply lies inside the view, whatever its width: the
// pointer there is on the dome, and a press there reaches no widget.
TEST_F(OpacitySliders, HiddenSlidersAndApplyStayOutsideTheView) {
    const struct {
        double width, height;
        int32_t x, y;  // where the widget would be
        const char* what;
    } places[] = {
        {1024, 768, 984, 48, "Apply"},
        {1280, 1024, 984 + 256, 48, "Apply"},
        {1280, 1024, 1064, 988, "the tolerance, 200 pixels right of its start"},
        {1900, 1200, 1064, 1164, "the tolerance, 200 pixels right of its start"},
    };
    for (const auto& p : places) {
        UpdateGui(p.width, p.height);
        Step(At(500, 400));
        const double hit = CallBuiltin("collision_point", {double(p.x), double(p.y), app::obj::oToolParent, 0, 1});
        EXPECT_EQ(hit, -4) << p.what << " at " << p.width << " x " << p.height;
        EXPECT_GE(Builtin(Instance(kTolerance), "x") - 5, p.width) << p.width;
        EXPECT_GE(Builtin(Instance(kHSVApply), "x") - 37, p.width) << p.width;
        // A press there starts no drag.
        Step(Press(p.x, p.y));
        Step(At(p.x, p.y));
        EXPECT_EQ(Var(Instance(kTolerance), "active"), 0);
        EXPECT_EQ(Var(Instance(kTolerance), "tolerance"), 0.2);
    }
    // In their own modes they are back where they belong. The tolerance slider keeps its x from
    // the room while the bottom row moves right with the window's edge: at 1280 x 1024 its left
    // end lies under the Redo button (832, 972), so it is found in the middle of its travel.
    UpdateGui(1280, 1024);
    SetText(Controller(), "edit_mode", "pipetteselect");
    Step(At(500, 400));
    EXPECT_EQ(Builtin(Instance(kTolerance), "x"), kToleranceX);
    EXPECT_EQ(Builtin(Instance(kTolerance), "y"), kToleranceY + 256);
    EXPECT_EQ(CallBuiltin("collision_point", {kToleranceX + 31.0, kToleranceY + 256.0, app::obj::oToolParent, 0, 1}),
              kTolerance);
    SetText(Controller(), "edit_mode", "hsv");
    Step(At(500, 400));
    EXPECT_EQ(CallBuiltin("collision_point", {984 + 256.0, 48, app::obj::oToolParent, 0, 1}), kHSVApply);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
