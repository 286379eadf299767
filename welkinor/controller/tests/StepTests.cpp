// The begin step and the step: the modifier state, the Ctrl shortcuts, the snapshot at a
// release, the digit keys, the colour widgets, the re-layout on a new window size and the
// autosave.
#include "welkinor/controller/tests/EditorRun.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/WithLoop.h"
#include "core/tests/support/WaitFor.h"
#include "platform/window/OSWindow.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/link/CodeEntries.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t vk_shift = 16, vk_control = 17;

class StepTest : public EditorRun {
protected:
    void StartEditor() {
        ASSERT_TRUE(Start()) << Log();
        Frame();
        TakeCalls();
    }
    // An edit as a tool makes it: a vertex's colour changed and the snapshot asked for.
    void Edit(double colour) {
        app::Set(Controller(), ctl::vertex_color, 0, colour);
        SetVar(ctl::undo_worthy, 1);
    }
    void Select(std::initializer_list<double> vertices) {
        SetVar(ctl::num_selected_vertices, 0);
        for (double v : vertices) {
            app::Set(Controller(), ctl::selected_vertex, Var(ctl::num_selected_vertices), v);
            SetVar(ctl::num_selected_vertices, Var(ctl::num_selected_vertices) + 1);
        }
    }
    std::vector<double> Selection() {
        std::vector<double> s;
        for (double i = 0; i < Var(ctl::num_selected_vertices); ++i) s.push_back(Var(ctl::selected_vertex, i));
        return s;
    }
    static int Count(const std::vector<std::string>& calls, const std::string& name) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), name));
    }
    // The y of every colour widget (oPaintPar and the objects derived from it).
    std::vector<double> ColourWidgetYs() {
        std::vector<double> ys;
        CInstance* self = Controller();
        CInstance* other = Controller();
        WithIterator it;
        if (WithIterator_Begin(&it, &self, &other, app::obj::oPaintPar) > 0) {
            do {
                ys.push_back(app::BuiltinReal(self, bv::y));
            } while (WithIterator_Next(&it, &self));
        }
        WithIterator_End(&it, &self, &other);
        return ys;
    }
};

TEST_F(StepTest, ShiftWinsOverCtrl) {
    StartEditor();
    const struct {
        std::vector<int32_t> held;
        double shiftcontrol;
    } cases[] = {{{}, 0}, {{vk_shift}, 1}, {{vk_control}, 2}, {{vk_shift, vk_control}, 1}};
    for (const auto& c : cases) {
        for (int32_t k : c.held) KeyDown(k);
        Frame();
        EXPECT_EQ(Var(ctl::shiftcontrol), c.shiftcontrol) << c.held.size();
        for (int32_t k : c.held) KeyUp(k);
        Frame();
    }
}

TEST_F(StepTest, CopyAndPasteTakeCtrlAloneAndNoButton) {
    StartEditor();
    const double vertices = Var(ctl::num_vertices);
    Select({0, 1});
    // With Shift too, Ctrl+C copies nothing.
    Tap({vk_shift, vk_control, 'C'});
    EXPECT_EQ(Var(ctl::num_copy_vertices), 0);
    Tap({vk_control, 'C'});
    EXPECT_EQ(Var(ctl::num_copy_vertices), 2);
    // C and V in one step: only the copy.
    Select({0, 1, 2});
    Tap({vk_control, 'C', 'V'});
    EXPECT_EQ(Var(ctl::num_copy_vertices), 3);
    EXPECT_EQ(Var(ctl::num_vertices), vertices);
    // A mouse button held, the middle one too, blocks the paste.
    ButtonDown(3);
    Tap({vk_control, 'V'});
    ButtonUp(3);
    Frame();
    EXPECT_EQ(Var(ctl::num_vertices), vertices);
    // The paste marks the edit; the release of V stores it.
    const double snapshots = Var(ctl::num_undo_layers);
    KeyDown(vk_control);
    KeyDown('V');
    Frame();
    EXPECT_EQ(Var(ctl::num_vertices), vertices + 3);
    EXPECT_EQ(Var(ctl::undo_worthy), 1);
    KeyUp('V');
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    KeyUp(vk_control);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), snapshots + 1);
}

TEST_F(StepTest, ReleaseAfterAnEditTakesOneSnapshot) {
    StartEditor();
    // A release without a pending edit takes none.
    Tap({'Q'});
    EXPECT_EQ(Var(ctl::num_undo_layers), 1);
    SetVar(ctl::num_redo_layers, 3);
    Edit(1);
    Tap({'Q'});
    EXPECT_EQ(Var(ctl::num_undo_layers), 2);
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    EXPECT_EQ(Var(ctl::undo_worthy), 0);
    // A mouse button's release does it too.
    Edit(2);
    ButtonDown(2);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), 2);
    ButtonUp(2);
    Frame();
    EXPECT_EQ(Var(ctl::num_undo_layers), 3);
}

TEST_F(StepTest, CtrlZAndCtrlYStepThroughTheSnapshots) {
    StartEditor();
    const double original = Var(ctl::vertex_color, 0);
    Tap({vk_control, 'Z'});
    EXPECT_EQ(Var(ctl::num_undo_layers), 1) << "one snapshot: nothing to undo";
    EXPECT_EQ(Var(ctl::num_redo_layers), 0);
    Edit(1);
    Tap({'Q'});
    Edit(2);
    Tap({'Q'});
    ASSERT_EQ(Var(ctl::num_undo_layers), 3);
    // Not while a mouse button is held (the middle one, which turns the view and edits nothing;
    // the left one would paint the vertices under the pointer).
    ButtonDown(3);
    Tap({vk_control, 'Z'});
    ButtonUp(3);
    Frame();
    EXPECT_EQ(Var(ctl::vertex_color, 0), 2);
    const struct {
        int32_t key;
        double colour, undo, redo;
    } steps[] = {{'Z', 1, 2, 1}, {'Z', original, 1, 2}, {'Z', original, 1, 2}, {'Y', 1, 2, 1},
                 {'Y', 2, 3, 0}, {'Y', 2, 3, 0}};
    for (const auto& s : steps) {
        Tap({vk_control, s.key});
        EXPECT_EQ(Var(ctl::vertex_color, 0), s.colour) << static_cast<char>(s.key);
        EXPECT_EQ(Var(ctl::num_undo_layers), s.undo);
        EXPECT_EQ(Var(ctl::num_redo_layers), s.redo);
    }
    // Z and Y in one step: only the undo.
    Tap({vk_control, 'Z', 'Y'});
    EXPECT_EQ(Var(ctl::num_undo_layers), 2);
    EXPECT_EQ(Var(ctl::num_redo_layers), 1);
}

TEST_F(StepTest, DigitKeysSelectAGroupOfTheCurrentLayer) {
    StartEditor();
    CInstance* c = Controller();
    // Group 5: vertices 3 and 7 in layer 0, vertex 8 in layer 1; group 2: vertex 4.
    app::Set(c, ctl::vertex_group, 3, 5);
    app::Set(c, ctl::vertex_group, 7, 5);
    app::Set(c, ctl::vertex_group, 8, 5);
    app::Set(c, ctl::vertex_layer, 8, 1);
    app::Set(c, ctl::vertex_group, 4, 2);
    // Two digits at once: the higher group is the selection left.
    Tap({'2', '5'});
    EXPECT_EQ(Selection(), (std::vector<double>{3, 7}));
    EXPECT_EQ(Var(ctl::undo_worthy), 0) << "the release of the digits stored the selection";
    EXPECT_EQ(Var(ctl::num_undo_layers), 2);
    // A group without a vertex in the layer empties the selection and asks for no snapshot.
    Tap({'6'});
    EXPECT_TRUE(Selection().empty());
    EXPECT_EQ(Var(ctl::num_undo_layers), 2);
    // Any modifier: the digits do nothing.
    Select({1});
    Tap({vk_shift, '5'});
    Tap({vk_control, '5'});
    EXPECT_EQ(Selection(), std::vector<double>{1});
    // With "group" the lowest pressed digit becomes the brush's group.
    SetText(ctl::edit_mode, "group");
    Tap({'5', '2'});
    EXPECT_EQ(Var(ctl::brush_group), 2);
    EXPECT_EQ(Selection(), std::vector<double>{1});
}

// A grab keeps each selected vertex's start position by its place in the selection: the
// digits leave the selection alone while the left button is held in a grab tool.
TEST_F(StepTest, DigitKeysWaitForTheEndOfAGrab) {
    StartEditor();
    app::Set(Controller(), ctl::vertex_group, 3, 5);
    for (const char* mode : {"move", "rotate", "scale"}) {
        SCOPED_TRACE(mode);
        SetText(ctl::edit_mode, mode);
        Select({1, 2});
        ButtonDown(1);
        Tap({'5'});
        EXPECT_EQ(Selection(), (std::vector<double>{1, 2}));
        ButtonUp(1);
        Frame();
        Tap({'5'});
        EXPECT_EQ(Selection(), std::vector<double>{3});
    }
    // Another tool's stroke does not hold the digits back.
    SetText(ctl::edit_mode, "paint");
    Select({1});
    ButtonDown(1);
    Tap({'5'});
    ButtonUp(1);
    Frame();
    EXPECT_EQ(Selection(), std::vector<double>{3});
}

TEST_F(StepTest, StrokeListsAreEmptiedBetweenStrokes) {
    StartEditor();
    // No vertex for the brushes to reach: only the step event changes the counts.
    SetVar(ctl::num_vertices, 0);
    const struct {
        const char* mode;
        int32_t button;
        bool paintKept, fillKept;
    } cases[] = {{"paint", 1, true, false}, {"paint", 2, true, false}, {"paint", 0, false, false},
                 {"fill", 1, false, true},  {"fill", 0, false, true},  {"delete", 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.button));
        SetText(ctl::edit_mode, c.mode);
        if (c.button) ButtonDown(c.button);
        Frame();
        SetVar(ctl::num_painted_v, 4);
        SetVar(ctl::num_fill_v, 2);
        Frame();
        EXPECT_EQ(Var(ctl::num_painted_v), c.paintKept ? 4 : 0);
        EXPECT_EQ(Var(ctl::num_fill_v), c.fillKept ? 2 : 0);
        if (c.button) {
            ButtonUp(c.button);
            Frame();
            EXPECT_EQ(Var(ctl::num_fill_v), 0) << "the release empties the fill picks";
        }
    }
}

// tool_update_location stood in for: it puts the widget at y 40, its anchored place here.
TEST_F(StepTest, ColourWidgetsLeaveTheViewForToolsWithoutColour) {
    StandInFor(app::entry::tool_update_location,
               [](CInstance* widget, int, DynValue**, DynValue*) { app::SetBuiltin(widget, bv::y, 40); });
    StartEditor();
    const struct {
        const char* mode;
        double y;
    } cases[] = {{"delete", -460}, {"delete", -460}, {"paint", 40},  {"pipetteselect", -460},
                 {"pipette", 40},  {"gradient", 40}, {"create", 40}, {"move", -460}, {"Paint", -460}};
    for (const auto& c : cases) {
        SetText(ctl::edit_mode, c.mode);
        Frame();
        const std::vector<double> ys = ColourWidgetYs();
        ASSERT_EQ(ys.size(), 10u);
        for (double y : ys) EXPECT_EQ(y, c.y) << c.mode;
    }
}

TEST_F(StepTest, ColourWidgetsSitAboveTheirAnchoredPlaces) {
    StartEditor();
    const std::vector<double> anchored = ColourWidgetYs();
    SetText(ctl::edit_mode, "delete");
    Frame(3);
    std::vector<double> up = ColourWidgetYs();
    ASSERT_EQ(up.size(), anchored.size());
    for (size_t i = 0; i < up.size(); ++i) EXPECT_EQ(up[i], anchored[i] - 500) << i;
    SetText(ctl::edit_mode, "paint");
    Frame();
    EXPECT_EQ(ColourWidgetYs(), anchored);
}

TEST_F(StepTest, NewWindowSizeLaysTheToolbarOutOnce) {
    StartEditor();
    Frame(3);
    EXPECT_EQ(Count(TakeCalls(), "update_gui"), 0);
    // The user's resize: the window layer's size changes at once.
    OSWindow_SetSize(1100, 800);
    int calls = 0;
    kwtest::WaitFor([] { return Var(ctl::window_w_prev) == 1100; },
                    [&] {
                        Frame();
                        calls += Count(TakeCalls(), "update_gui");
                    });
    Frame(3);
    calls += Count(TakeCalls(), "update_gui");
    EXPECT_EQ(Var(ctl::window_w_prev), 1100);
    EXPECT_EQ(Var(ctl::window_h_prev), 800);
    EXPECT_EQ(calls, 1);
}

TEST_F(StepTest, AutosaveIsOfferedEveryStep) {
    StartEditor();
    Frame(4);
    EXPECT_EQ(Count(TakeCalls(), "scr_autosave"), 4);
}

TEST_F(StepTest, EveryTenthSnapshotIsSavedAside) {
    StartEditor();
    const std::string autosave = AutosavePath();
    const auto snapshotTo = [&](double n) {
        while (Var(ctl::num_undo_layers) < n) {
            Edit(Var(ctl::num_undo_layers));
            Tap({'Q'});
        }
    };
    snapshotTo(9);
    EXPECT_TRUE(ReadWholeFile(autosave).empty());
    snapshotTo(10);
    EXPECT_FALSE(ReadWholeFile(autosave).empty());
    ::unlink(autosave.c_str());
    snapshotTo(19);
    EXPECT_TRUE(ReadWholeFile(autosave).empty()) << "not again before the 20th";
    snapshotTo(20);
    EXPECT_FALSE(ReadWholeFile(autosave).empty());
}

}  // namespace KW_LOCAL
}  // namespace
