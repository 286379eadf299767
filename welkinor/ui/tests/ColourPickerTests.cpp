// The colour picker and the palette: the create events, the first frame's cells and brushes, a
// drag along the strip and in the field (its values, markers, the edited cell and the brush),
// the presses that do nothing, and a pick in the palette for either button.
#include <gtest/gtest.h>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/tests/ColourWidgetsGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sCurRainbow;
using app::spr::sCurValue;
using app::spr::sSelectedColor;
using app::spr::sValue;

constexpr double kWhite = 16777215;
constexpr double kGreen = 65280;
constexpr int32_t kRainbowX = 624, kRainbowY = 16;
constexpr int32_t kValueX = 632, kValueY = 48;
constexpr int32_t kPaletteX = 848, kPaletteY = 48;

class ColourPicker : public ColourWidgets {};

TEST_F(ColourPicker, CreateEventsSetTheTooltipsTheStartValuesAndTheAnchors) {
    const struct {
        int32_t id;
        const char* description;
        double hlock, vlock;
        bool frameFrozen;
    } widgets[] = {
        {kRainbow, "Color hue", 1, 0, true},
        {kValue, "Color saturation and value", 1, 0, false},
        {kColor, "Paint color", 1, 0, false},
        {kPalette, "Color palette", 1, 0, false},
        {kOpacity1, "LMB color opacity", 1, 0, true},
        {kOpacity2, "RMB color opacity", 1, 0, true},
        {kTolerance, "Selection color tolerance", 1, 1, true},
        {kButHSV, "Manipulate colors", 1, 0, true},
        {kHSVApply, "Apply color manipulation", 1, 0, true},
    };
    for (const auto& w : widgets) {
        CInstance* i = Instance(w.id);
        ASSERT_NE(i, nullptr) << w.description;
        EXPECT_EQ(Text(i, "description"), w.description);
        EXPECT_EQ(Var(i, "hlock"), w.hlock) << w.description;
        EXPECT_EQ(Var(i, "vlock"), w.vlock) << w.description;
        EXPECT_EQ(Var(i, "xlock"), Builtin(i, "xstart") - 1024) << w.description;
        EXPECT_EQ(Var(i, "ylock"), w.vlock ? Builtin(i, "ystart") - 768 : Builtin(i, "ystart")) << w.description;
        EXPECT_EQ(Builtin(i, "image_speed") == 0, w.frameFrozen) << w.description;
    }
    for (const ModeSlider& s : kModeSliders) {
        CInstance* i = Instance(s.id);
        ASSERT_NE(i, nullptr) << s.object;
        EXPECT_EQ(Text(i, "description"), s.description);
        EXPECT_EQ(Var(i, "value"), 0.5) << s.object;
        EXPECT_EQ(Var(i, "active"), 0) << s.object;
        EXPECT_EQ(Builtin(i, "image_speed"), 0) << s.object;
        EXPECT_EQ(Var(i, "xlock"), s.x - 1024) << s.object;
        EXPECT_EQ(Var(i, "ylock"), s.y) << s.object;
    }
    EXPECT_EQ(Hue(), 0);
    EXPECT_EQ(Saturation(), 0);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Var(Instance(kTolerance), "tolerance"), 0.2);
    EXPECT_EQ(Palette("num_colors"), 40);
    EXPECT_EQ(Palette("current_color_l"), 0);
    EXPECT_EQ(Palette("current_color_r"), 1);
    EXPECT_EQ(Palette("last"), 0);
    EXPECT_EQ(Var(Instance(kButHSV), "is_active"), 0);
}

// Nothing loads the picker before the first frame: its black goes into cell 0, the left brush.
TEST_F(ColourPicker, TheFirstFrameMakesTheLeftBrushBlackAndTheRightOneWhite) {
    Step(At(500, 400));
    const struct {
        int32_t cell;
        double colour;
    } cells[] = {
        {0, 0},         {1, kWhite},
        {2, 5987212},   // hue 0, saturation 90, value 140: (140, 91, 91)
        {3, 5724081},   // hue 0, saturation 130, value 177: (177, 87, 87)
        {4, 9085142},   // hue 12.63, saturation 90, value 214: (214, 160, 138)
        {9, 5744049},   // hue 37.89, saturation 130, value 177: (177, 165, 87)
        {39, 9590705},  // hue 227.37, saturation 130, value 177: (177, 87, 146)
    };
    for (const auto& c : cells) EXPECT_EQ(Cell(c.cell), c.colour) << "cell " << c.cell;
    EXPECT_EQ(Ctl("brush_color1"), 0);
    EXPECT_EQ(Ctl("brush_color2"), kWhite);

    // The swatch is black, the hue marker at the strip's left end, the cross-hair at the
    // field's bottom-left corner.
    const std::vector<DrawCall> swatch = Calls(kColor, "draw_sprite_ext");
    ASSERT_EQ(swatch.size(), 1u);
    EXPECT_EQ(swatch[0].arguments, (std::vector<double>{app::spr::sColor, 0, 712, 56, 1, 1, 0, 0, 1}));
    const std::vector<DrawCall> hueMarker = Calls(kRainbow, "draw_sprite");
    ASSERT_EQ(hueMarker.size(), 1u);
    EXPECT_EQ(hueMarker[0].arguments, (std::vector<double>{sCurRainbow, 0, kRainbowX, kRainbowY}));
    const std::vector<DrawCall> fieldSprites = Calls(kValue, "draw_sprite");
    ASSERT_EQ(fieldSprites.size(), 2u);
    EXPECT_EQ(fieldSprites[0].arguments, (std::vector<double>{sValue, 1, kValueX, kValueY}));
    EXPECT_EQ(fieldSprites[1].arguments, (std::vector<double>{sCurValue, 0, kValueX, kValueY + 75}));

    // The cells: one triangle list of 240 vertices, cell 9 (column 1, row 1) in its square.
    const std::vector<DrawCall> palette = DrawnBy(kPalette);
    ASSERT_GE(palette.size(), 243u);
    EXPECT_EQ(palette[1].function, "draw_primitive_begin");
    EXPECT_EQ(palette[1].arguments, std::vector<double>{4});
    EXPECT_EQ(palette[242].function, "draw_primitive_end");
    const double l = kPaletteX + 16, t = kPaletteY + 16, c = Cell(9);
    const double corners[6][2] = {{l, t}, {l + 16, t}, {l + 16, t + 16}, {l, t}, {l + 16, t + 16}, {l, t + 16}};
    for (int v = 0; v < 6; ++v) {
        const DrawCall& vertex = palette[2 + 9 * 6 + static_cast<size_t>(v)];
        EXPECT_EQ(vertex.function, "draw_vertex_colour");
        EXPECT_EQ(vertex.arguments, (std::vector<double>{corners[v][0], corners[v][1], c, 1})) << "vertex " << v;
    }
    // LEFT on cell 0, RIGHT on cell 1.
    ASSERT_EQ(palette.size(), 245u);
    EXPECT_EQ(palette[243].arguments, (std::vector<double>{sSelectedColor, 0, kPaletteX, kPaletteY}));
    EXPECT_EQ(palette[244].arguments, (std::vector<double>{sSelectedColor, 1, kPaletteX + 16, kPaletteY}));
    EXPECT_TRUE(TakeErrors().empty());
}

// The strip and the field follow a drag that began on them, wherever the pointer goes; the
// edited cell (0), the left brush and the swatch take the picker's colour in the same frame.
TEST_F(ColourPicker, DraggingTheStripAndTheFieldSetsTheColourOfTheLeftBrush) {
    Step(At(500, 400));
    const struct {
        int32_t dx;
        double hue, marker;
    } strip[] = {
        {50, 85, 50}, {-20, 0, 0}, {150, 255, 150}, {400, 255, 150}, {75, 127.5, 75},
    };
    Step(Press(kRainbowX + 10, kRainbowY + 8));
    for (const auto& s : strip) {
        Step(Hold(kRainbowX + s.dx, 300));
        EXPECT_EQ(Hue(), s.hue) << "at x + " << s.dx;
        const std::vector<DrawCall> marker = Calls(kRainbow, "draw_sprite");
        ASSERT_EQ(marker.size(), 1u);
        EXPECT_EQ(marker[0].arguments[2], kRainbowX + s.marker) << "at x + " << s.dx;
    }
    Step(At(kRainbowX + 50, 300));  // the release: the last value, then the drag ends
    EXPECT_EQ(Hue(), 85);
    EXPECT_EQ(Var(Instance(kRainbow), "active"), 0);
    Step(At(kRainbowX + 100, kRainbowY + 8));
    EXPECT_EQ(Hue(), 85);

    const struct {
        int32_t dx, dy;
        double saturation, value;
        int32_t markerX, markerY;
    } field[] = {
        {0, 0, 0, 255, 0, 0},          {75, 75, 255, 0, 75, 75},   {90, -30, 255, 255, 75, 0},
        {-9, 120, 0, 0, 0, 75},        {30, 45, 102, 102, 30, 45}, {75, 0, 255, 255, 75, 0},
    };
    Step(Press(kValueX + 40, kValueY + 40));
    for (const auto& f : field) {
        Step(Hold(kValueX + f.dx, kValueY + f.dy));
        EXPECT_EQ(Saturation(), f.saturation) << f.dx << ", " << f.dy;
        EXPECT_EQ(Value(), f.value) << f.dx << ", " << f.dy;
        const std::vector<DrawCall> marker = Calls(kValue, "draw_sprite");
        ASSERT_EQ(marker.size(), 2u);
        EXPECT_EQ(marker[1].arguments[2], kValueX + f.markerX) << f.dx << ", " << f.dy;
        EXPECT_EQ(marker[1].arguments[3], kValueY + f.markerY) << f.dx << ", " << f.dy;
    }
    Step(At(kValueX + 75, kValueY));
    EXPECT_EQ(Var(Instance(kValue), "active"), 0);

    // Hue 85 at full saturation and value: pure green, in cell 0, the left brush and the swatch.
    EXPECT_EQ(Cell(0), kGreen);
    EXPECT_EQ(Ctl("brush_color1"), kGreen);
    EXPECT_EQ(Ctl("brush_color2"), kWhite);
    const std::vector<DrawCall> swatch = Calls(kColor, "draw_sprite_ext");
    ASSERT_EQ(swatch.size(), 1u);
    EXPECT_EQ(swatch[0].arguments[7], kGreen);

    // The field: sValue's frame 0 inside its border, white on the left, the pure hue on the right.
    const std::vector<DrawCall> drawn = DrawnBy(kValue);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0].function, "draw_primitive_begin_texture");
    EXPECT_EQ(drawn[0].arguments, (std::vector<double>{6, sValue * 1000.0 + 0}));
    const double a = 2.0 / 79, b = 77.0 / 79, x = kValueX, y = kValueY;
    const std::vector<double> vertices[4] = {
        {x, y, a, a, kWhite, 1}, {x + 75, y, b, a, kGreen, 1}, {x + 75, y + 75, b, b, kGreen, 1},
        {x, y + 75, a, b, kWhite, 1}};
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(drawn[1 + v].function, "draw_vertex_texture_color");
        EXPECT_EQ(drawn[1 + v].arguments, vertices[v]) << "vertex " << v;
    }
    EXPECT_EQ(drawn[5].function, "draw_primitive_end");
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ColourPicker, ARightPressOrAShutGateStartsNoDrag) {
    Step(At(500, 400));
    // A right press on the strip and on the field.
    Step(RightPress(kRainbowX + 50, kRainbowY + 8));
    Step(RightHold(kRainbowX + 100, kRainbowY + 8));
    Step(RightPress(kValueX + 75, kValueY));
    Step(RightHold(kValueX + 70, kValueY));
    // A left press with the gate shut, and the drag it would have been.
    SetVar(Controller(), "mouse_over_tools", 0);
    Step(Press(kRainbowX + 50, kRainbowY + 8));
    Step(Hold(kRainbowX + 100, kRainbowY + 8));
    Step(Press(kValueX + 75, kValueY));
    Step(Hold(kValueX + 70, kValueY));
    EXPECT_EQ(Hue(), 0);
    EXPECT_EQ(Saturation(), 0);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(Var(Instance(kRainbow), "active"), 0);
    EXPECT_EQ(Var(Instance(kValue), "active"), 0);
    EXPECT_EQ(Ctl("brush_color1"), 0);
}

// A right press on a cell picks it for the right brush and hands the picker to it; a drag in
// the picker then recolours that cell and the right brush.
TEST_F(ColourPicker, ARightPickHandsThePickerToTheRightBrush) {
    Step(At(500, 400));
    const double nine = Cell(9);  // (177, 165, 87): hue 37, saturation 130, value 177
    Step(RightPress(kPaletteX + 16 + 8, kPaletteY + 16 + 8));
    EXPECT_EQ(Palette("current_color_r"), 9);
    EXPECT_EQ(Palette("current_color_l"), 0);
    EXPECT_EQ(Palette("last"), 1);
    EXPECT_EQ(Hue(), 37);
    EXPECT_EQ(Saturation(), 130);
    EXPECT_EQ(Value(), 177);
    EXPECT_EQ(Ctl("brush_color2"), Cell(9));
    EXPECT_EQ(Cell(9), nine);  // its whole hue, saturation and value give it back
    Step(At(500, 400));
    EXPECT_EQ(Palette("active"), 0);

    Drag(kRainbowX + 10, kRainbowY + 8, kRainbowX + 50, 300);
    Drag(kValueX + 10, kValueY + 10, kValueX + 75, kValueY);
    EXPECT_EQ(Cell(9), kGreen);
    EXPECT_EQ(Ctl("brush_color2"), kGreen);
    EXPECT_EQ(Cell(0), 0);
    EXPECT_EQ(Ctl("brush_color1"), 0);
    // RIGHT now marks cell 9.
    const std::vector<DrawCall> markers = Calls(kPalette, "draw_sprite");
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[1].arguments, (std::vector<double>{sSelectedColor, 1, kPaletteX + 16, kPaletteY + 16}));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ColourPicker, ThePointedCellKeepsTheEdgesInTheLastColumnAndRow) {
    Step(At(500, 400));
    const struct {
        int32_t dx, dy;
        double cell;
    } picks[] = {
        {0, 0, 0},    {15, 15, 0},  {16, 0, 1},   {128, 8, 7},  {127, 79, 39},
        {40, 80, 39}, {0, 80, 39}, {128, 80, 39}, {60, 33, 19},
    };
    for (const auto& p : picks) {
        Step(Press(kPaletteX + p.dx, kPaletteY + p.dy));
        EXPECT_EQ(Palette("current_color_l"), p.cell) << "at x + " << p.dx << ", y + " << p.dy;
        EXPECT_EQ(Palette("last"), 0);
        Step(At(500, 400));
    }
    // Held across the cells, the pick follows the pointer; a press on the frame picks nothing
    // until the held pointer reaches a cell.
    Step(Press(kPaletteX - 4, kPaletteY - 4));
    EXPECT_EQ(Palette("current_color_l"), 19);
    EXPECT_EQ(Palette("active"), 1);
    Step(Hold(kPaletteX + 20, kPaletteY + 4));
    EXPECT_EQ(Palette("current_color_l"), 1);
    Step(Hold(kPaletteX + 36, kPaletteY + 4));
    EXPECT_EQ(Palette("current_color_l"), 2);
    // Both buttons held: the left one picks.
    Step({kPaletteX + 52, kPaletteY + 4, true, false, true, true});
    EXPECT_EQ(Palette("current_color_l"), 3);
    EXPECT_EQ(Palette("current_color_r"), 1);
    Step(At(500, 400));
    EXPECT_EQ(Palette("active"), 0);
    // A white cell stays white through the round trip.
    Step(Press(kPaletteX + 20, kPaletteY + 4));
    EXPECT_EQ(Cell(1), kWhite);
    EXPECT_EQ(Ctl("brush_color1"), kWhite);
    EXPECT_EQ(Ctl("brush_color2"), kWhite);

    // With the gate shut, neither a press nor a held button over the cells picks.
    Step(At(500, 400));
    SetVar(Controller(), "mouse_over_tools", 0);
    Step(Press(kPaletteX + 100, kPaletteY + 40));
    Step(RightPress(kPaletteX + 100, kPaletteY + 40));
    EXPECT_EQ(Palette("current_color_l"), 1);
    EXPECT_EQ(Palette("current_color_r"), 1);
    EXPECT_EQ(Palette("active"), 0);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
