// The display toggles flip their flag once per press and show it in the frame of the click;
// the brush size buttons step the radius every frame they are held, within their limits.
#include <gtest/gtest.h>

#include <cmath>

#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

class DisplayAndBrush : public OpenToolbar {
protected:
    // The frame a toggle's icon shows: its image_index when it drew itself with draw_self.
    double IconFrame(int32_t id) {
        EXPECT_EQ(IconOf(id).function, "draw_self") << id;
        return Builtin(Instance(id), "image_index");
    }
};

const struct Toggle {
    int32_t id;
    const char* flag;
    int32_t x, y;
} kToggles[] = {
    {100004, "display_edges", 344, 716},   {100005, "display_points", 384, 716},
    {100037, "display_selection", 304, 716}, {100006, "display_faces", 424, 716},
    {100049, "display_sketch", 16, 528},   {100055, "display_layers", 16, 716},
    {100063, "display_axis", 240, 716},
};

TEST_F(DisplayAndBrush, EachToggleFlipsItsOwnFlagOncePerPressAndShowsItAtOnce) {
    CInstance* c = Controller();
    Frame(At(0, 0));
    for (const Toggle& t : kToggles) EXPECT_EQ(IconFrame(t.id), 0) << t.flag << " at start";

    for (const Toggle& t : kToggles) {
        Frame(Press(t.x + 16, t.y + 16));
        EXPECT_EQ(Var(c, t.flag), 0) << t.flag;
        EXPECT_EQ(IconFrame(t.id), 1) << t.flag << " in the frame of the click";
        for (const Toggle& o : kToggles) {
            if (o.id == t.id) continue;
            // Flags already flipped stay 0, later ones 1: only the pressed toggle acts.
            EXPECT_EQ(Var(c, o.flag), &o < &t ? 0 : 1) << o.flag << " after a click on " << t.flag;
        }
        // Held on: no second flip.
        Frame(Hold(t.x + 16, t.y + 16));
        Frame(Hold(t.x + 16, t.y + 16));
        EXPECT_EQ(Var(c, t.flag), 0) << t.flag << " held";
        Frame(At(t.x + 16, t.y + 16));
    }
    // A second click on each sets it back.
    for (const Toggle& t : kToggles) {
        Frame(Press(t.x + 16, t.y + 16));
        EXPECT_EQ(Var(c, t.flag), 1) << t.flag;
        EXPECT_EQ(IconFrame(t.id), 0) << t.flag;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// A flag set anywhere else shows in the icon by the next frame.
TEST_F(DisplayAndBrush, TheIconFollowsTheFlagWhoeverSetsIt) {
    SetVar(Controller(), "display_axis", 0);
    Frame(At(0, 0));
    EXPECT_EQ(IconFrame(100063), 1);
    SetVar(Controller(), "display_axis", 1);
    Frame(At(0, 0));
    EXPECT_EQ(IconFrame(100063), 0);
}

constexpr int32_t kBigX = 992, kBigY = 80, kSmallX = 992, kSmallY = 112;

TEST_F(DisplayAndBrush, HeldBrushButtonsStepTheRadiusUntilTheLimit) {
    const struct {
        const char* what;
        int32_t id, x, y;
        double factor;
        int steps;
    } buttons[] = {{"bigger", 100025, kBigX, kBigY, 1.1, 24}, {"smaller", 100026, kSmallX, kSmallY, 0.9, 11}};
    for (const auto& b : buttons) {
        CInstance* c = Controller();
        SetVar(c, "brush_radius", 15);
        // The frame of the press steps too; then every frame the button stays held.
        int steps = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const double before = Var(c, "brush_radius");
            Frame(frame == 0 ? Press(b.x + 10, b.y + 10) : Hold(b.x + 10, b.y + 10));
            if (Var(c, "brush_radius") != before) ++steps;
        }
        EXPECT_EQ(steps, b.steps) << b.what;
        EXPECT_NEAR(Var(c, "brush_radius"), 15 * std::pow(b.factor, b.steps), 1e-9) << b.what;
        // At the limit the button shows no hover and no held look.
        EXPECT_EQ(BackgroundOf(b.id), Plain(app::spr::sButBrushBg, b.x, b.y)) << b.what;
        Frame(At(0, 0));
    }
}

TEST_F(DisplayAndBrush, AtTheLargestRadiusOnlyTheSmallerButtonWorks) {
    CInstance* c = Controller();
    const double largest = 15 * std::pow(1.1, 24);
    SetVar(c, "brush_radius", largest);
    EXPECT_NEAR(largest, 147.75, 0.005);
    Frame(At(kBigX + 10, kBigY + 10));
    EXPECT_EQ(BackgroundOf(100025), Plain(app::spr::sButBrushBg, kBigX, kBigY));
    Frame(Press(kBigX + 10, kBigY + 10));
    EXPECT_EQ(Var(c, "brush_radius"), largest);
    Frame(At(kSmallX + 10, kSmallY + 10));
    EXPECT_EQ(BackgroundOf(100026), Hovered(app::spr::sButBrushBg, kSmallX, kSmallY));
    Frame(Press(kSmallX + 10, kSmallY + 10));
    EXPECT_DOUBLE_EQ(Var(c, "brush_radius"), largest * 0.9);
    // Leaving with the button held stops the change at once.
    Frame(Hold(kSmallX + 30, kSmallY + 10));
    Frame(Hold(kSmallX + 30, kSmallY + 10));
    EXPECT_DOUBLE_EQ(Var(c, "brush_radius"), largest * 0.9);
    // The icon is the button's own sprite, drawn over the background.
    EXPECT_EQ(IconOf(100025).function, "draw_self");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
