// The tool buttons: a click chooses the tool (and, for three of them, where the colour pipette
// returns), the current tool's button shows held wherever the pointer is, and six icons follow
// the modifier keys.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/InstanceCommands.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/tests/ToolbarGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sButBg1;

struct Tool {
    int32_t id;
    const char* object;
    const char* mode;
    double pipetteReturn;  // -1: the button leaves pipette_create alone
    int32_t x, y;
    double sprite;
    enum { Fixed, Modifiers, ShiftOnly } frame;
};

const Tool kTools[] = {
    {100007, "oButPaint", "paint", 0, 976, 200, app::spr::sCurPaint, Tool::Fixed},
    {100044, "oButMove", "movebrush", -1, 976, 556, app::spr::sCurMove, Tool::Fixed},
    {100048, "oButSketchPencil", "sketch", -1, 16, 488, app::spr::sSketchPencil, Tool::Fixed},
    {100013, "oButPipette", "pipette", -1, 936, 200, app::spr::sCurPipette, Tool::Fixed},
    {100028, "oButPipetteSelection", "pipetteselect", -1, 976, 716, app::spr::sCurPipetteSelection, Tool::Modifiers},
    {100027, "oButGradient", "gradient", 2, 896, 200, app::spr::sCurGradient, Tool::Modifiers},
    {100008, "oButDelete", "delete", -1, 976, 476, app::spr::sCurDelete, Tool::ShiftOnly},
    {100047, "oButCollapseEdge", "collapse edge", -1, 976, 516, app::spr::sCollapseEdge, Tool::Fixed},
    {100009, "oButCreate", "create", 1, 976, 240, app::spr::sCurCreate, Tool::Fixed},
    {100010, "oButFill", "fill", -1, 976, 320, app::spr::sCurFill, Tool::Fixed},
    {100050, "oButAutofill", "autofill", -1, 976, 360, app::spr::sAutofill, Tool::Fixed},
    {100051, "oButBeautify", "beautify", -1, 976, 400, app::spr::sCurBeautify, Tool::Fixed},
    {100011, "oButGrab", "move", -1, 976, 596, app::spr::sCurGrab, Tool::Modifiers},
    {100023, "oButGrabRotate", "rotate", -1, 976, 636, app::spr::sCurGrabRotate, Tool::Modifiers},
    {100022, "oButGrabScale", "scale", -1, 976, 676, app::spr::sCurGrabScale, Tool::Modifiers},
    {100016, "oButFlip", "flip", -1, 976, 280, app::spr::sCurFlip, Tool::Fixed},
    {100024, "oButGroup", "group", -1, 816, 716, app::spr::sCurGroup, Tool::Fixed},
};

class ToolButtons : public OpenToolbar {
protected:
    void Click(const Tool& t) {
        Frame(Press(t.x + 16, t.y + 16));
        Frame(At(t.x + 16, t.y + 16));
    }
    // The icon a tool button drew: its own sprite at the middle of the button, and the frame.
    double IconFrame(const Tool& t) {
        const DrawCall icon = IconOf(t.id);
        EXPECT_EQ(icon.function, "draw_sprite") << t.object;
        if (icon.arguments.size() != 4) return -1;
        EXPECT_EQ(icon.arguments[0], t.sprite) << t.object;
        EXPECT_EQ(icon.arguments[2], t.x + 16) << t.object;
        EXPECT_EQ(icon.arguments[3], t.y + 16) << t.object;
        return icon.arguments[1];
    }
};

TEST_F(ToolButtons, AtStartThePaintButtonIsHeldWhereverThePointerIs) {
    for (const Pointer& p : {At(0, 0), At(500, 400), Hold(500, 400)}) {
        Frame(p);
        for (const Tool& t : kTools) {
            const Background want = t.id == 100007 ? Held(sButBg1, t.x, t.y, 32) : Plain(sButBg1, t.x, t.y);
            EXPECT_EQ(BackgroundOf(t.id), want) << t.object;
            EXPECT_EQ(IconFrame(t), 0) << t.object;
        }
    }
    // A tool name is a text: a number in edit_mode matches no button, nor does another case.
    for (const char* mode : {"Paint", "paint ", ""}) {
        SetText(Controller(), "edit_mode", mode);
        Frame(At(0, 0));
        EXPECT_EQ(BackgroundOf(100007), Plain(sButBg1, 976, 200)) << "'" << mode << "'";
    }
    SetVar(Controller(), "edit_mode", 0);
    Frame(At(0, 0));
    for (const Tool& t : kTools) EXPECT_EQ(BackgroundOf(t.id), Plain(sButBg1, t.x, t.y)) << t.object;
}

TEST_F(ToolButtons, AClickChoosesTheToolAndOnlyThreeSetWhereThePipetteReturns) {
    CInstance* c = Controller();
    for (const Tool& t : kTools) {
        const double pipetteBefore = Var(c, "pipette_create");
        Click(t);
        EXPECT_EQ(Text(c, "edit_mode"), t.mode) << t.object;
        EXPECT_EQ(Var(c, "pipette_create"), t.pipetteReturn >= 0 ? t.pipetteReturn : pipetteBefore) << t.object;
        // Its button now shows held with the pointer elsewhere, every other one plain.
        Frame(At(500, 400));
        for (const Tool& o : kTools) {
            const Background want = o.id == t.id ? Held(sButBg1, o.x, o.y, 32) : Plain(sButBg1, o.x, o.y);
            EXPECT_EQ(BackgroundOf(o.id), want) << o.object << " after a click on " << t.object;
        }
    }
}

TEST_F(ToolButtons, ThePipetteReturnFollowsPaintCreateAndGradientOnly) {
    CInstance* c = Controller();
    const auto tool = [](const char* object) -> const Tool& {
        for (const Tool& t : kTools)
            if (std::string(t.object) == object) return t;
        throw std::runtime_error(object);
    };
    const struct {
        const char* object;
        const char* mode;
        double pipette;
    } clicks[] = {
        {"oButGradient", "gradient", 2}, {"oButFlip", "flip", 2}, {"oButCreate", "create", 1},
        {"oButDelete", "delete", 1},     {"oButPaint", "paint", 0}, {"oButFlip", "flip", 0},
    };
    for (const auto& k : clicks) {
        Click(tool(k.object));
        EXPECT_EQ(Text(c, "edit_mode"), k.mode) << k.object;
        EXPECT_EQ(Var(c, "pipette_create"), k.pipette) << k.object;
    }
    // With "flip" current a press on the dome changes neither, whether the gate is open (the
    // flip button then takes the press as its own and writes "flip" again) or shut.
    SetVar(c, "pipette_create", 1);
    for (double gate : {1.0, 0.0}) {
        SetVar(c, "mouse_over_tools", gate);
        Frame(Press(500, 400));
        Frame(At(500, 400));
        EXPECT_EQ(Text(c, "edit_mode"), "flip");
        EXPECT_EQ(Var(c, "pipette_create"), 1);
    }
}

TEST_F(ToolButtons, SixIconsFollowTheModifierKeys) {
    CInstance* c = Controller();
    const struct {
        double shiftcontrol;
        double modifiers, deleteFrame;  // frames of the five three-frame icons and of oButDelete
    } keys[] = {{1, 1, 1}, {2, 2, 0}, {0, 0, 0}};
    for (const auto& k : keys) {
        SetVar(c, "shiftcontrol", k.shiftcontrol);
        Frame(At(0, 0));
        for (const Tool& t : kTools) {
            const double want = t.frame == Tool::Modifiers ? k.modifiers : t.frame == Tool::ShiftOnly ? k.deleteFrame : 0;
            EXPECT_EQ(IconFrame(t), want) << t.object << " with shiftcontrol " << k.shiftcontrol;
        }
    }
}

// oButLayers has no place in room0 and nothing creates it; made by hand it behaves like the
// others, anchored to the left and bottom edges.
TEST_F(ToolButtons, TheUnplacedLayersButtonIsAToolButtonToo) {
    CInstance* b = nullptr;
    const int code = CatchExit([&] { b = Command_CreateInstance(app::obj::oButLayers, 100, 300); });
    ASSERT_EQ(code, -12345) << ::testing::PrintToString(TakeErrors());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Text(b, "description"), "Polygon layers");
    EXPECT_EQ(Var(b, "hlock"), 0);
    EXPECT_EQ(Var(b, "vlock"), 1);
    EXPECT_EQ(Var(b, "ylock"), 300 - 768);
    Frame(Press(116, 316));
    EXPECT_EQ(Text(Controller(), "edit_mode"), "layers");
    EXPECT_EQ(Var(Controller(), "pipette_create"), 0);
    EXPECT_EQ(BackgroundOf(b->m_ID), Held(sButBg1, 100, 300, 32));
    const DrawCall icon = IconOf(b->m_ID);
    EXPECT_EQ(icon.arguments, (std::vector<double>{app::spr::sCurLayers, 0, 116, 316}));
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
