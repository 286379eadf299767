// The command buttons: their looks centred on their places, the menus they open, and each
// command as the held left button runs it: solve once per press (the message box clears the
// button), copy only with a selection, paste once per press, the background colour on a
// press of a mouse button (marking the project changed), the palette rebuilt alike however long
// the button is held.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/WidgetScripts.h"
#include "welkinor/ui/tests/ColourWidgetsGame.h"
#include "welkinor/ui/tests/CommandGame.h"

namespace toolbar_test {
namespace {
namespace KW_LOCAL {

using app::spr::sButBg1;

struct Button {
    const char* object;
    int32_t id;
    int32_t x, y;
};
constexpr Button kSelect{"oButSelect", 100056, 760, 732};
constexpr Button kCamera{"oButCamera", 100060, 184, 732};
constexpr Button kSolve{"oCurSolve", 100057, 336, 24};
constexpr Button kCopy{"oButCopy", 100058, 400, 24};
constexpr Button kPaste{"oButPaste", 100059, 440, 24};
constexpr Button kBgColour{"oButBgColour", 100061, 808, 112};
constexpr Button kPaletteFromSky{"oButPaletteFromSky", 100062, 808, 72};

constexpr double kRoomColour = 12632256;

class CommandButtons : public CommandGame {
protected:
    void SetUp() override {
        CommandGame::SetUp();
        c_ = Controller();
    }
    // The button's background this step: plain, hovered or held over the square centred on it.
    Background PlainAt(const Button& b) { return Plain(sButBg1, b.x - 16, b.y - 16); }
    Background HoveredAt(const Button& b) { return Hovered(sButBg1, b.x - 16, b.y - 16); }
    Background HeldAt(const Button& b) { return Held(sButBg1, b.x - 16, b.y - 16, 32); }
    // The frame of the icon it drew this step with draw_self.
    double IconFrame(const Button& b) {
        const DrawCall icon = IconOf(b.id);
        EXPECT_EQ(icon.function, "draw_self") << b.object;
        return Builtin(Instance(b.id), "image_index");
    }
    void Select(const std::vector<double>& vertices) {
        SetVar(c_, "num_selected_vertices", static_cast<double>(vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i)
            SetElement(c_, "selected_vertex", static_cast<int32_t>(i), vertices[i]);
    }
    std::vector<double> Selection() {
        std::vector<double> s;
        for (int32_t i = 0; i < static_cast<int32_t>(Var(c_, "num_selected_vertices")); ++i)
            s.push_back(Element(c_, "selected_vertex", i));
        return s;
    }
    // The left brush made this colour as the user makes it, in the picker: from the next draw
    // on the palette stores it into the left brush's cell and the controller's brush_color1.
    void PickLeftBrush(double colour) {
        SetVar(Instance(kRainbow), "hue", CallBuiltin("color_get_hue", {colour}));
        SetVar(Instance(kValue), "saturation", CallBuiltin("color_get_saturation", {colour}));
        SetVar(Instance(kValue), "value", CallBuiltin("color_get_value", {colour}));
    }
    std::vector<double> Palette() {
        std::vector<double> colours;
        for (int32_t i = 0; i < 40; ++i) colours.push_back(Element(Instance(kPalette), "color", i));
        return colours;
    }

    CInstance* c_ = nullptr;
};

TEST_F(CommandButtons, TheSquareCentredOnTheButtonWithItsBordersDecidesTheLook) {
    for (const Button& b : {kSelect, kCamera, kSolve, kCopy, kPaste, kBgColour, kPaletteFromSky}) {
        const struct {
            int32_t x, y;
            bool hovered;
        } moves[] = {
            {b.x - 17, b.y, false}, {b.x - 16, b.y - 16, true}, {b.x + 16, b.y + 16, true},
            {b.x + 17, b.y, false}, {b.x, b.y + 17, false},
        };
        for (const auto& m : moves) {
            MoveTo(m.x, m.y);
            EXPECT_EQ(BackgroundOf(b.id), m.hovered ? HoveredAt(b) : PlainAt(b))
                << b.object << " with the pointer at " << m.x << ", " << m.y;
            // The icon is the button's own sprite at its place, drawn over the background.
            EXPECT_EQ(IconOf(b.id).function, "draw_self") << b.object;
        }
        PressAt(b.x, b.y);
        EXPECT_EQ(BackgroundOf(b.id), HeldAt(b)) << b.object;
        ReleaseAt(b.x, b.y);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, APressOnSelectOpensOneMenuAndTheButtonRestsWhileItIsOpen) {
    PressAt(kSelect.x, kSelect.y);
    EXPECT_EQ(BackgroundOf(kSelect.id), HeldAt(kSelect));
    CInstance* menu = Only(app::obj::oMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Position(menu), std::make_pair(670.0, 596.0));
    EXPECT_EQ(Builtin(menu, "image_yscale"), 6);
    for (int held = 0; held < 3; ++held) {
        MoveTo(kSelect.x, kSelect.y);
        EXPECT_EQ(Live(app::obj::oMenu).size(), 1u);
        EXPECT_EQ(BackgroundOf(kSelect.id), PlainAt(kSelect));
    }
    // The release over the button chooses nothing; the menu stays, and so does a press on the
    // button while it is open.
    ReleaseAt(kSelect.x, kSelect.y);
    ClickAt(kSelect.x, kSelect.y);
    EXPECT_EQ(Only(app::obj::oMenu), menu);
    EXPECT_EQ(Var(c_, "select_menu"), -1);
    EXPECT_EQ(BackgroundOf(kSelect.id), PlainAt(kSelect));
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, CameraOpensItsMenuBesideAnOpenSelectionMenu) {
    ClickAt(kSelect.x, kSelect.y);
    ClickAt(kCamera.x, kCamera.y);
    CInstance* menu = Only(app::obj::oCameraMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Position(menu), std::make_pair(94.0, 556.0));
    EXPECT_EQ(Builtin(menu, "image_yscale"), 8);
    EXPECT_EQ(Live(app::obj::oMenu).size(), 1u);
    // Each button rests only while its own menu is open.
    ClickAt(kCamera.x, kCamera.y);
    EXPECT_EQ(Live(app::obj::oCameraMenu).size(), 1u);
    EXPECT_EQ(BackgroundOf(kCamera.id), PlainAt(kCamera));
    MoveTo(kSelect.x, kSelect.y);
    EXPECT_EQ(BackgroundOf(kSelect.id), PlainAt(kSelect));
    EXPECT_TRUE(TakeErrors().empty());
}

// A scripted answerer with a transcript; the transcript's lines.
class SolveButton : public CommandButtons {
protected:
    void SetUp() override {
        CommandButtons::SetUp();
        Dialogs_Set(Dialogs_CreateScripted("", dir_.Path("shown.txt")));
    }
    std::vector<std::string> Shown() {
        std::vector<std::string> lines;
        std::ifstream in(dir_.Path("shown.txt"));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    kwtest::TempFolder dir_{"welkinor_solve_"};
};

TEST_F(SolveButton, HeldThirtyFramesOnASoundMeshItRepairsOnceAndSaysSo) {
    const double undos = Var(c_, "num_undo_layers");
    const double vertices = Var(c_, "num_vertices"), triangles = Var(c_, "num_triangles");
    PressAt(kSolve.x, kSolve.y);
    // The button stays down, but the message box cleared what the window knew of it.
    for (int frame = 1; frame < 30; ++frame) Step();
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("message\t", 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("\tNo errors detected!\t"), std::string::npos) << shown[0];
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 1);
    EXPECT_EQ(Var(c_, "num_vertices"), vertices);
    EXPECT_EQ(Var(c_, "num_triangles"), triangles);
    EXPECT_EQ(BackgroundOf(kSolve.id), HoveredAt(kSolve));
    // The next press repairs again.
    ClickAt(kSolve.x, kSolve.y);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos + 2);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, CopyShowsAndTakesOnlyASelection) {
    // A clipboard from before, and nothing selected: the click leaves it.
    SetVar(c_, "num_copy_vertices", 2);
    SetElement(c_, "copy_vertex_x", 0, 7);
    MoveTo(kCopy.x, kCopy.y);
    EXPECT_EQ(IconFrame(kCopy), 0);
    ClickAt(kCopy.x, kCopy.y);
    EXPECT_EQ(IconFrame(kCopy), 0);
    EXPECT_EQ(Var(c_, "num_copy_vertices"), 2);
    EXPECT_EQ(Element(c_, "copy_vertex_x", 0), 7);
    // With a selection the icon shows it, and a press copies; holding copies the same.
    Select({5, 3, 4});
    MoveTo(kCopy.x, kCopy.y);
    EXPECT_EQ(IconFrame(kCopy), 1);
    PressAt(kCopy.x, kCopy.y);
    for (int frame = 0; frame < 10; ++frame) Step();
    ReleaseAt(kCopy.x, kCopy.y);
    EXPECT_EQ(Var(c_, "num_copy_vertices"), 3);
    const double copied[] = {5, 3, 4};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Element(c_, "copy_vertex_x", i), Element(c_, "vertex_x", static_cast<int32_t>(copied[i]))) << i;
    // The frame follows the selection whoever changes it.
    Select({});
    MoveTo(100, 100);
    EXPECT_EQ(IconFrame(kCopy), 0);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, PasteAddsOneCopyPerPressAndSelectsIt) {
    const double n = Var(c_, "num_vertices");
    MoveTo(kPaste.x, kPaste.y);
    EXPECT_EQ(IconFrame(kPaste), 0);
    ClickAt(kPaste.x, kPaste.y);
    EXPECT_EQ(Var(c_, "num_vertices"), n);
    // Copy three vertices with the copy button.
    Select({10, 11, 12});
    ClickAt(kCopy.x, kCopy.y);
    MoveTo(kPaste.x, kPaste.y);
    EXPECT_EQ(IconFrame(kPaste), 1);
    SetVar(c_, "undo_worthy", 0);
    // Held for thirty frames: one copy.
    PressAt(kPaste.x, kPaste.y);
    for (int frame = 1; frame < 30; ++frame) Step();
    ReleaseAt(kPaste.x, kPaste.y);
    EXPECT_EQ(Var(c_, "num_vertices"), n + 3);
    EXPECT_EQ(Selection(), (std::vector<double>{n, n + 1, n + 2}));
    EXPECT_EQ(Var(c_, "undo_worthy"), 1);
    // A second click: a second copy on the same place.
    ClickAt(kPaste.x, kPaste.y);
    EXPECT_EQ(Var(c_, "num_vertices"), n + 6);
    EXPECT_EQ(Selection(), (std::vector<double>{n + 3, n + 4, n + 5}));
    for (int32_t i = 0; i < 3; ++i) {
        const double original = Element(c_, "vertex_x", 10 + i);
        EXPECT_EQ(Element(c_, "vertex_x", static_cast<int32_t>(n) + i), original) << i;
        EXPECT_EQ(Element(c_, "vertex_x", static_cast<int32_t>(n) + 3 + i), original) << i;
    }
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, BackgroundColourTakesTheLeftBrushOnAPressAndMarksTheProjectChanged) {
    const double undos = Var(c_, "num_undo_layers");
    EXPECT_EQ(Builtin(c_, "background_color"), kRoomColour);
    // The left brush as the palette's first draw leaves it: the picker's black.
    Step();
    EXPECT_EQ(Var(c_, "brush_color1"), 0);
    SetVar(c_, "ask_if_save", 0);
    const auto expect = [&](const char* after, double background, double askIfSave) {
        EXPECT_EQ(Builtin(c_, "background_color"), background) << after;
        EXPECT_EQ(Var(c_, "ask_if_save"), askIfSave) << after;
        EXPECT_EQ(IconFrame(kBgColour), 0) << after;
    };
    ClickAt(kBgColour.x, kBgColour.y, 2);
    expect("a right click alone", kRoomColour, 0);
    ClickAt(kBgColour.x, kBgColour.y);
    expect("a left click", 0, 1);
    SetVar(c_, "ask_if_save", 0);
    ClickAt(kBgColour.x, kBgColour.y);
    expect("a left click that changes nothing", 0, 0);
    // Held, the button takes the colour only in a frame in which a mouse button goes down.
    PressAt(kBgColour.x, kBgColour.y);
    PickLeftBrush(255);
    for (int frame = 0; frame < 3; ++frame) Step();
    ASSERT_EQ(Var(c_, "brush_color1"), 255);
    expect("the left button held", 0, 0);
    PressAt(kBgColour.x, kBgColour.y, 2);
    expect("the right button going down while the left is held", 255, 1);
    ReleaseAt(kBgColour.x, kBgColour.y, 2);
    ReleaseAt(kBgColour.x, kBgColour.y);
    SetVar(c_, "ask_if_save", 0);
    PickLeftBrush(65280);
    Step();
    ASSERT_EQ(Var(c_, "brush_color1"), 65280);
    ClickAt(kBgColour.x, kBgColour.y, 2);
    expect("a right click alone with another brush", 255, 0);
    EXPECT_EQ(Var(c_, "num_undo_layers"), undos);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, HoldingPaletteFromSkyGivesThePaletteOfOneClick) {
    // A sky of a few colours.
    const double colours[] = {255, 65280, 16711680, 8421504};
    for (int32_t v = 0; v < static_cast<int32_t>(Var(c_, "num_vertices")); ++v)
        SetElement(c_, "vertex_color", v, colours[v % 4]);
    const std::vector<double> before = Palette();
    ClickAt(kPaletteFromSky.x, kPaletteFromSky.y);
    const std::vector<double> clicked = Palette();
    EXPECT_NE(clicked, before);
    std::vector<double> sorted(clicked.begin(), clicked.begin() + 4);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{255, 65280, 8421504, 16711680}));
    for (int32_t i = 0; i < 40; ++i) SetElement(Instance(kPalette), "color", i, 1000 + i);
    PressAt(kPaletteFromSky.x, kPaletteFromSky.y);
    for (int frame = 1; frame < 30; ++frame) Step();
    ReleaseAt(kPaletteFromSky.x, kPaletteFromSky.y);
    EXPECT_EQ(Palette(), clicked);
    EXPECT_EQ(IconFrame(kPaletteFromSky), 0);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(CommandButtons, AtTwelveEightyByTenTwentyFourTheButtonsKeepTheirEdges) {
    SetWindowSize(1280, 1024);
    CompiledLocal result;
    ASSERT_EQ(CatchExit([&] { ksc_Script_update_gui(c_, c_, &result, 0, nullptr); }), -12345);
    const struct {
        Button button;
        double x, y;
    } placed[] = {
        {kSelect, 1016, 988}, {kCamera, 184, 988},  {kBgColour, 1064, 112}, {kPaletteFromSky, 1064, 72},
        {kSolve, 336, 24},    {kCopy, 400, 24},     {kPaste, 440, 24},
    };
    for (const auto& p : placed)
        EXPECT_EQ(Position(Instance(p.button.id)), std::make_pair(p.x, p.y)) << p.button.object;
    // The selection menu opens over the button where it stands now.
    PressAt(1016, 988);
    CInstance* menu = Only(app::obj::oMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Position(menu), std::make_pair(926.0, 852.0));
    ReleaseAt(1016, 988);
    PressAt(184, 988);
    CInstance* camera = Only(app::obj::oCameraMenu);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(Position(camera), std::make_pair(94.0, 812.0));
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace toolbar_test
