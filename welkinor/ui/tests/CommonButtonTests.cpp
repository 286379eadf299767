// The common button as every family draws it: the hit rectangle with its borders, the pointer
// gate, the hover and held looks of the background, and a press that has to start inside.
#include <gtest/gtest.h>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sButBg1;
using app::spr::sButBrushBg;

class CommonButton : public OpenToolbar {};

// One button of each family, each at its room place: the looks as the pointer and the left
// button go. Actions aside (each family's tests have them), the background is the same drawing.
TEST_F(CommonButton, TheRectangleWithItsBordersDecidesTheLook) {
    const struct {
        const char* what;
        int32_t id;
        double x, y, size, sprite, side;  // side: the rectangle's width and height
    } buttons[] = {
        {"toggle oButDisplayFaces", 100006, 424, 716, 32, sButBg1, 32},
        {"tool oButFill", 100010, 976, 320, 32, sButBg1, 32},
        {"layer oButLayerDown", 100046, 16, 676, 32, sButBg1, 32},
        {"file oButLoadAutosave", 100054, 280, 8, 32, sButBg1, 32},
        {"undo oButUndo", 100019, 536, 716, 32, sButBg1, 32},
        {"export oButExport", 100021, 152, 8, 32, sButBg1, 32},
        {"brush oButBrushSmall", 100026, 992, 112, 22, sButBrushBg, 20},
    };
    for (const auto& b : buttons) {
        const int32_t x = static_cast<int32_t>(b.x), y = static_cast<int32_t>(b.y), side = static_cast<int32_t>(b.side);
        const struct {
            Pointer pointer;
            Background look;
        } cases[] = {
            {At(x - 1, y + 16), Plain(b.sprite, b.x, b.y)},
            {At(x, y), Hovered(b.sprite, b.x, b.y)},
            {At(x + side, y + side), Hovered(b.sprite, b.x, b.y)},  // the far borders are inside
            {At(x + side + 1, y + 16), Plain(b.sprite, b.x, b.y)},
            {At(x + 16, y + side + 1), Plain(b.sprite, b.x, b.y)},
            {Hold(x + 4, y + 4), Held(b.sprite, b.x, b.y, b.size)},
            {Hold(x + side + 2, y + 4), Plain(b.sprite, b.x, b.y)},  // held outside: plain
        };
        for (const auto& c : cases) {
            Frame(c.pointer);
            EXPECT_EQ(BackgroundOf(b.id), c.look) << b.what << " with the pointer at " << c.pointer.x << ", "
                                                  << c.pointer.y << (c.pointer.held ? " held" : "");
        }
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// Pressing on a toggle flips it; leaving it with the button still held shows the plain look at
// once, and the release away from it does nothing.
TEST_F(CommonButton, LeavingWhileHeldRestoresThePlainLookAndTheReleaseDoesNothing) {
    CInstance* c = Controller();
    Frame(Press(344 + 10, 716 + 10));  // oButDisplayEdges
    EXPECT_EQ(Var(c, "display_edges"), 0);
    EXPECT_EQ(BackgroundOf(100004), Held(sButBg1, 344, 716, 32));
    Frame(Hold(344 + 40, 716 + 10));
    EXPECT_EQ(BackgroundOf(100004), Plain(sButBg1, 344, 716));
    Frame(At(344 + 40, 716 + 10));
    EXPECT_EQ(Var(c, "display_edges"), 0);
    // The release back over the button does nothing either: only a press acts.
    Frame(Hold(344 + 10, 716 + 10));
    Frame(At(344 + 10, 716 + 10));
    EXPECT_EQ(Var(c, "display_edges"), 0);
}

// While the controller's gate is shut no button reacts to the pointer, but the current tool's
// button still shows held.
TEST_F(CommonButton, WithTheGateShutNothingReactsButTheCurrentToolShowsHeld) {
    CInstance* c = Controller();
    SetVar(c, "mouse_over_tools", 0);
    const struct {
        int32_t id;
        double x, y;
    } pressed[] = {{100016, 976, 280}, {100004, 344, 716}, {100045, 16, 636}};
    for (const auto& p : pressed) {
        Frame(Press(static_cast<int32_t>(p.x) + 16, static_cast<int32_t>(p.y) + 16));
        EXPECT_EQ(BackgroundOf(p.id), Plain(sButBg1, p.x, p.y)) << p.id;
        EXPECT_EQ(BackgroundOf(100007), Held(sButBg1, 976, 200, 32)) << "oButPaint";
    }
    Frame(Hold(992 + 5, 80 + 5));  // oButBrushBig, held
    EXPECT_EQ(BackgroundOf(100025), Plain(sButBrushBg, 992, 80));
    EXPECT_EQ(Text(c, "edit_mode"), "paint");
    EXPECT_EQ(Var(c, "display_edges"), 1);
    EXPECT_EQ(Var(c, "current_layer"), 0);
    EXPECT_EQ(Var(c, "brush_radius"), 15);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
