// The selection and camera menus: their rows and where they stand, the row a release of the left
// button chooses, what they draw, their tooltip, the box stretched over all rows, closing when
// the pointer gate shuts, and the camera presets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Builtins.h"
#include "core/Code.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/tests/CommandGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::obj::oCameraMenu;
using app::obj::oMenu;
using app::spr::sMenuBar;

// The points the tests press on the two buttons. The corners below follow from them: each menu
// starts 90 to the left (760 - 90 = 670, 184 - 90 = 94) and its 20-high rows end at y 716, so six
// rows start at 716 - 120 = 596 and eight at 716 - 160 = 556.
constexpr int32_t kSelectX = 760, kSelectY = 732, kCameraX = 184, kCameraY = 732;
// The selection menu's top-left corner under the button at its room place; the camera menu's.
constexpr int32_t kMenuX = 670, kMenuY = 596, kCameraMenuX = 94, kCameraMenuY = 556;

// What one menu row must hold. The option is the whole string the instance stores; the selection
// menu draws it in two parts, so name and shortcut joined by a space must give the option again.
// The camera menu draws the option itself and leaves both parts empty.
struct Row {
    const char* option;
    const char* name;      // the selection menu's left text
    const char* shortcut;  // and its right text
    const char* desc;
};
// The order is part of the expectation: a row's index here is the value select_menu takes when
// that row is chosen.
const Row kSelectionRows[] = {
    {"Select all Ctrl A", "Select all", "Ctrl A", "Select all vertices"},
    {"Deselect all Ctrl A", "Deselect all", "Ctrl A", "Deselect all vertices"},
    {"Select more Ctrl Numpad +", "Select more", "Ctrl Numpad +", "Expand the selected area along connected vertices"},
    {"Select less Ctrl Numpad -", "Select less", "Ctrl Numpad -", "Expand the unselected area along connected vertices"},
    {"Select linked Ctrl L", "Select linked", "Ctrl L", "Select all vertices connected to the current selection"},
    {"Select inverse Ctrl I", "Select inverse", "Ctrl I", "Selected becomes unselected, unselected becomes selected"},
};
// Also in row order; the preset cases further down name these rows by index.
const Row kCameraRows[] = {
    {"Look along horizon", "", "", "Aligns the camera to look along the ground plane"},
    {"Look straight down", "", "", "Aligns the camera to look straight down"},
    {"Look straight up", "", "", "Aligns the camera to look straight up"},
    {"Look from center", "", "", "Moves the camera to the center of the sky"},
    {"Look along X", "", "", "Aligns the camera to look along the positive direction of X axis"},
    {"Look along -X", "", "", "Aligns the camera to look along the negative direction of X axis"},
    {"Look along Y", "", "", "Aligns the camera to look along the positive direction of Y axis"},
    {"Look along -Y", "", "", "Aligns the camera to look along the negative direction of Y axis"},
};

class Menus : public CommandGame {
protected:
    void SetUp() override {
        CommandGame::SetUp();
        c_ = Controller();
    }
    // A click on the button opens its menu, which stays open over the button.
    CInstance* OpenSelectionMenu() {
        // The release at y 732 lies below the last row, which ends at 715, so it chooses nothing
        // and the menu survives the click.
        ClickAt(kSelectX, kSelectY);
        return Only(oMenu);
    }
    CInstance* OpenCameraMenu() {
        ClickAt(kCameraX, kCameraY);
        return Only(oCameraMenu);
    }
    // Closes every menu: the pointer gate shut for a step.
    void CloseMenus() {
        // The shut step marks the menus destroyed. The gate is then opened again and a second step
        // run, so that the next case starts with working buttons and the old instances gone.
        SetVar(c_, "mouse_over_tools", 0);
        Step();
        SetVar(c_, "mouse_over_tools", 1);
        Step();
    }
    // collision_point(x, y, oToolParent, false, true) from the controller.
    double ToolbarAt(double x, double y) {
        // The function is looked up by name and called with the controller as both self and other.
        // The answer is the id of the instance hit, or -4 when there is none.
        int id = -1;
        EXPECT_TRUE(Code_Function_Find("collision_point", &id));
        DynValue values[5] = {DynValue_Real(x), DynValue_Real(y), DynValue_Real(app::obj::oToolParent),
                              DynValue_Real(0), DynValue_Real(1)};
        DynValue* argv[5] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
        CompiledLocal result;
        Function_CallByIndex(c_, c_, &result, 5, id, argv);
        return DynValue_ToReal(&result);
    }

    // The instance's calls this step, one by one.
    void ExpectDrawn(int32_t id, const std::vector<DrawCall>& expected) {
        // The size check has to be fatal, since the loop indexes both lists with the same k. It
        // leaves only this helper: the calling test goes on.
        const std::vector<DrawCall> drawn = DrawnBy(id);
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
            EXPECT_EQ(drawn[k].function, expected[k].function) << k;
            EXPECT_EQ(drawn[k].arguments, expected[k].arguments) << k << " " << drawn[k].function;
            EXPECT_EQ(drawn[k].text, expected[k].text) << k;
        }
    }

    CInstance* c_ = nullptr;
};

// Both menus are opened by the table's initializers, which run in order, so the selection menu
// must outlive the click on the camera button for its pointer to be usable in the loop.
TEST_F(Menus, TheCreateEventsFillTheRowsAndStretchTheBoxOverThem) {
    const struct {
        const char* menu;
        CInstance* instance;
        const Row* rows;
        int32_t count;
        const char* description;
        double hlock, vlock, x, y;
    } menus[] = {
        {"oMenu", OpenSelectionMenu(), kSelectionRows, 6, "Select ...", 1, 1, kMenuX, kMenuY},
        {"oCameraMenu", OpenCameraMenu(), kCameraRows, 8, "", 0, 1, kCameraMenuX, kCameraMenuY},
    };
    for (const auto& m : menus) {
        ASSERT_NE(m.instance, nullptr) << m.menu;
        EXPECT_EQ(Var(m.instance, "num_options"), m.count) << m.menu;
        for (int32_t i = 0; i < m.count; ++i) {
            EXPECT_EQ(TextElement(m.instance, "option", i), m.rows[i].option) << m.menu << " row " << i;
            EXPECT_EQ(TextElement(m.instance, "desc", i), m.rows[i].desc) << m.menu << " row " << i;
        }
        EXPECT_EQ(Text(m.instance, "description"), m.description) << m.menu;
        EXPECT_EQ(Position(m.instance), std::make_pair(m.x, m.y)) << m.menu;
        EXPECT_EQ(Builtin(m.instance, "image_yscale"), m.count) << m.menu;
        EXPECT_EQ(Var(m.instance, "hlock"), m.hlock) << m.menu;
        EXPECT_EQ(Var(m.instance, "vlock"), m.vlock) << m.menu;
        // A locked axis keeps the distance from the far edge, 1024 across or 768 down: the
        // selection menu gets 670 - 1024 = -354 and 596 - 768 = -172. With hlock 0 the camera menu
        // keeps its plain x, 94.
        EXPECT_EQ(Var(m.instance, "xlock"), m.hlock ? m.x - 1024 : m.x) << m.menu;
        EXPECT_EQ(Var(m.instance, "ylock"), m.y - 768) << m.menu;
        // The pointer gate and the tooltip find the menu over its last row, nothing below it
        // (the widgets nearby lie further right).
        const double id = m.instance->m_ID;
        EXPECT_EQ(ToolbarAt(m.x, m.y), id) << m.menu;
        // Pins the stretched box to the pixel: with six rows from 596, y 715 still hits the menu
        // and 716 misses it.
        EXPECT_EQ(ToolbarAt(m.x + 26, m.y + 20 * m.count - 1), id) << m.menu;
        EXPECT_EQ(ToolbarAt(m.x + 26, m.y + 20 * m.count), -4) << m.menu;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// The row is (y - 596) / 20 rounded down: 636 and 655 both give 2, 656 gives 3 and 715 gives 5.
// Across, both borders count, so x 850 is inside and 851 is not. Where the press happened doesn't
// matter, only where the left button comes up.
TEST_F(Menus, TheReleaseOfTheLeftButtonOverARowChoosesIt) {
    const struct {
        const char* what;
        bool fromButton;            // pressed on the button (else on row 1 of an open menu)
        int32_t x, y;               // the release
        int32_t button;             // 1 left, 2 right
        double chosen;              // -1: none, the menu stays open
    } cases[] = {
        {"dragged from the button to row 2's top", true, 700, 636, 1, 2},
        {"dragged from the button to row 2's bottom", true, 700, 655, 1, 2},
        {"row 3's top", true, 700, 656, 1, 3},
        {"row 0 at the left border", true, kMenuX, kMenuY, 1, 0},
        {"row 0 at the right border", true, kMenuX + 180, kMenuY + 5, 1, 0},
        {"row 5's bottom", true, 800, 715, 1, 5},
        {"right of the rows", true, kMenuX + 181, kMenuY + 5, 1, -1},
        {"below the rows, on the button", true, 760, 716, 1, -1},
        {"pressed on row 1, released on row 4", false, 700, 680, 1, 4},
        {"pressed on row 1, released off the rows", false, 660, 680, 1, -1},
        {"the right button on row 3", false, 700, 670, 2, -1},
    };
    for (const auto& c : cases) {
        // A chosen row stays in select_menu after the step, so it is reset here; otherwise an
        // earlier case's choice could pass for this one's.
        SetVar(c_, "select_menu", -1);
        if (c.fromButton) {
            PressAt(kSelectX, kSelectY, c.button);
        } else {
            OpenSelectionMenu();
            // y 620 is in row 1, so a menu that acted on the press would show up as a wrong
            // choice.
            PressAt(700, 620, c.button);
        }
        MoveTo(c.x, c.y);
        ReleaseAt(c.x, c.y, c.button);
        EXPECT_EQ(Var(c_, "select_menu"), c.chosen) << c.what;
        // The menu goes in the same step as the choice: Live skips instances already marked
        // destroyed.
        EXPECT_EQ(Live(oMenu).size(), c.chosen < 0 ? 1u : 0u) << c.what;
        CloseMenus();
        // Fatal because a menu left over would spoil the count of one that Only expects in the
        // following cases.
        ASSERT_TRUE(Live(oMenu).empty()) << c.what;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Menus, TheSelectionMenuDrawsNameAndShortcutAndLightsTheRowUnderThePointer) {
    CInstance* menu = OpenSelectionMenu();
    ASSERT_NE(menu, nullptr);
    MoveTo(700, kMenuY + 20 + 10);  // row 1
    std::vector<DrawCall> expected;
    for (int32_t i = 0; i < 6; ++i) {
        // h is 1 for the lit row alone. It serves as the bar's frame and scales the text colour:
        // 16777215 (white) on the lit row, 0 (black) on the others.
        const double h = i == 1 ? 1 : 0, top = kMenuY + 20 * i;
        expected.push_back({"draw_sprite", menu->m_ID, {double(sMenuBar), h, kMenuX, top}, ""});
        expected.push_back({"draw_set_colour", menu->m_ID, {h * 16777215}, ""});
        expected.push_back({"draw_text", menu->m_ID, {kMenuX + 2, top - 2, 0}, kSelectionRows[i].name});
        // The shortcut is aligned right, ending 2 short of the row's 180 width. The alignment must
        // go back to 0 after it, or the next row's name would be drawn leftwards from its x.
        expected.push_back({"draw_set_halign", menu->m_ID, {2}, ""});
        expected.push_back({"draw_text", menu->m_ID, {kMenuX + 178, top - 2, 0}, kSelectionRows[i].shortcut});
        expected.push_back({"draw_set_halign", menu->m_ID, {0}, ""});
    }
    ExpectDrawn(menu->m_ID, expected);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Menus, TheCameraMenuDrawsEachRowWhole) {
    CInstance* menu = OpenCameraMenu();
    ASSERT_NE(menu, nullptr);
    // The top border belongs to the row below it: 556 + 140 = 696 lights row 7, not row 6.
    MoveTo(100, kCameraMenuY + 20 * 7);  // row 7's top border
    std::vector<DrawCall> expected;
    for (int32_t i = 0; i < 8; ++i) {
        const double h = i == 7 ? 1 : 0, top = kCameraMenuY + 20 * i;
        expected.push_back({"draw_sprite", menu->m_ID, {double(sMenuBar), h, kCameraMenuX, top}, ""});
        expected.push_back({"draw_set_colour", menu->m_ID, {h * 16777215}, ""});
        // One string per row, so no alignment calls are expected; an extra call would fail the
        // size check in ExpectDrawn.
        expected.push_back({"draw_text", menu->m_ID, {kCameraMenuX + 2, top - 2, 0}, kCameraRows[i].option});
    }
    ExpectDrawn(menu->m_ID, expected);
    EXPECT_TRUE(TakeErrors().empty());
}

// A description changes only when the pointer reaches a row. Moving off the rows, here back onto
// the button, keeps the last text, and moving over one menu leaves the other's alone.
TEST_F(Menus, TheTooltipIsTheLastRowThePointerReached) {
    CInstance* select = OpenSelectionMenu();
    CInstance* camera = OpenCameraMenu();
    ASSERT_NE(select, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Text(select, "description"), "Select ...");
    EXPECT_EQ(Text(camera, "description"), "");
    MoveTo(700, kMenuY + 3 * 20 + 4);
    EXPECT_EQ(Text(select, "description"), kSelectionRows[3].desc);
    MoveTo(kSelectX, kSelectY);
    EXPECT_EQ(Text(select, "description"), kSelectionRows[3].desc);
    // 556 + 100 + 19 = 675 is the last pixel line of row 5.
    MoveTo(100, kCameraMenuY + 5 * 20 + 19);
    EXPECT_EQ(Text(camera, "description"), kCameraRows[5].desc);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(Menus, WhenThePointerGateShutsEachMenuIsDrawnOnceMoreAndGoes) {
    CInstance* select = OpenSelectionMenu();
    CInstance* camera = OpenCameraMenu();
    ASSERT_NE(select, nullptr);
    ASSERT_NE(camera, nullptr);
    // The ids are copied now because the instances are removed by the later step, after which the
    // pointers must not be read.
    const int32_t selectId = select->m_ID, cameraId = camera->m_ID;
    // Another widget under the pointer keeps them open.
    MoveTo(344 + 16, 716 + 16);
    EXPECT_EQ(Live(oMenu).size(), 1u);
    EXPECT_EQ(Live(oCameraMenu).size(), 1u);
    SetVar(c_, "mouse_over_tools", 0);
    MoveTo(500, 300);
    // The menus still draw all their rows in the step that closes them, though they already count
    // as destroyed when it ends. Only the next step draws nothing.
    EXPECT_EQ(CallsOf(selectId, "draw_sprite").size(), 6u);
    EXPECT_EQ(CallsOf(cameraId, "draw_sprite").size(), 8u);
    EXPECT_TRUE(Live(oMenu).empty());
    EXPECT_TRUE(Live(oCameraMenu).empty());
    Step();
    EXPECT_TRUE(DrawnBy(selectId).empty());
    EXPECT_TRUE(DrawnBy(cameraId).empty());
    EXPECT_EQ(Instance(selectId), nullptr);
    // Closing through the gate is not a choice, so no row is reported.
    EXPECT_EQ(Var(c_, "select_menu"), -1);
    EXPECT_TRUE(TakeErrors().empty());
}

// The expected direction follows from the angles: lx = cos(yaw) * cos(pitch), ly = -sin(yaw) *
// cos(pitch), lz = -sin(pitch). Rows 0 to 2 set the pitch and keep the yaw, row 3 changes only the
// distance (250 to 50), and rows 4 to 7 set both angles. Row 3 at pitch 20 and yaw 180 gives (-cos
// 20, 0, -sin 20), with M_PI / 9 being 20 degrees.
TEST_F(Menus, EachCameraPresetSetsItsAnglesOrDistanceAndTheViewingDirection) {
    constexpr double kKept = 1e9;  // a start value the preset must leave alone
    const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
    const struct {
        int32_t row;
        double pitch, yaw, dist;  // at the start
        double toPitch, toYaw, toDist;
        double lx, ly, lz;
    } cases[] = {
        {0, 45, 30, 50, 0, 30, 50, c30, -s30, 0},
        {1, 0, 30, 50, 90, 30, 50, 0, 0, -1},
        {2, 0, 30, 50, -90, 30, 50, 0, 0, 1},
        {3, 20, 180, 250, 20, 180, 50, -std::cos(M_PI / 9), 0, -std::sin(M_PI / 9)},
        {4, 60, 30, 50, 0, 0, 50, 1, 0, 0},
        {5, 60, 30, 50, 0, 180, 50, -1, 0, 0},
        {6, 60, 30, 50, 0, 90, 50, 0, -1, 0},
        {7, 60, 30, 50, 0, 270, 50, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SetVar(c_, "cam_pitch", c.pitch);
        SetVar(c_, "cam_yaw", c.yaw);
        SetVar(c_, "cam_dist", c.dist);
        // 1e9 is far from any direction component, so the checks below pass only if the preset
        // wrote all three.
        for (const char* l : {"cam_lx", "cam_ly", "cam_lz"}) SetVar(c_, l, kKept);
        // Pressed on the button and dragged up onto the row.
        PressAt(kCameraX, kCameraY);
        const int32_t y = kCameraMenuY + 20 * c.row + 10;
        MoveTo(150, y);
        // Passing over a row with the button held must not apply it yet.
        EXPECT_EQ(Var(c_, "cam_pitch"), c.pitch) << "row " << c.row << " before the release";
        ReleaseAt(150, y);
        EXPECT_EQ(Var(c_, "cam_pitch"), c.toPitch) << "row " << c.row;
        EXPECT_EQ(Var(c_, "cam_yaw"), c.toYaw) << "row " << c.row;
        EXPECT_EQ(Var(c_, "cam_dist"), c.toDist) << "row " << c.row;
        // Compared with a tolerance because the sines and cosines of angles such as 90 or 180
        // degrees do not come out as exact zeros; the angles and the distance are compared
        // exactly.
        EXPECT_NEAR(Var(c_, "cam_lx"), c.lx, 1e-6) << "row " << c.row;
        EXPECT_NEAR(Var(c_, "cam_ly"), c.ly, 1e-6) << "row " << c.row;
        EXPECT_NEAR(Var(c_, "cam_lz"), c.lz, 1e-6) << "row " << c.row;
        EXPECT_TRUE(Live(oCameraMenu).empty()) << "row " << c.row;
    }
    // The right button never applies a preset, and a release off the rows leaves the menu.
    OpenCameraMenu();
    SetVar(c_, "cam_pitch", 45);
    // y 586 is in row 1, which would set the pitch to 90, so a pitch still at 45 shows that the
    // right button did nothing. The left release that follows is at x 294, past the right border
    // at 274.
    ClickAt(150, kCameraMenuY + 30, 2);
    ReleaseAt(kCameraMenuX + 200, kCameraMenuY + 30);
    EXPECT_EQ(Var(c_, "cam_pitch"), 45);
    EXPECT_EQ(Live(oCameraMenu).size(), 1u);
    EXPECT_TRUE(TakeErrors().empty());
}

// Looking straight down leaves a direction of (0, 0, -1), which holds no heading. The horizon
// preset can bring the view back to 30 degrees only because the first preset left cam_yaw
// untouched.
TEST_F(Menus, ADownLookThenTheHorizonComesBackToTheHeading) {
    SetVar(c_, "cam_yaw", 30);
    SetVar(c_, "cam_pitch", 10);
    for (int32_t row : {1, 0}) {
        // Each choice closes the menu, so it is opened anew for every row.
        OpenCameraMenu();
        PressAt(150, kCameraMenuY + 20 * row + 5);
        ReleaseAt(150, kCameraMenuY + 20 * row + 5);
    }
    EXPECT_EQ(Var(c_, "cam_yaw"), 30);
    EXPECT_EQ(Var(c_, "cam_pitch"), 0);
    EXPECT_NEAR(Var(c_, "cam_lx"), std::cos(M_PI / 6), 1e-6);
    EXPECT_NEAR(Var(c_, "cam_ly"), -std::sin(M_PI / 6), 1e-6);
    EXPECT_EQ(Var(c_, "cam_lz"), 0);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
