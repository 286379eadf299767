// Section 29, the selection commands, from keys pressed in this frame or from the selection
// menu's choice (select_menu, 0 to 5; -1 for none):
//     keypad + (any modifier) or menu 2: select_more      keypad - or menu 3: select_less
//     Ctrl+L, Shift+L or menu 4: select_linked
//     Ctrl+A or menu 0: deselect all when anything is selected, else select the current layer
//     Shift+A: select the current layer          menu 1: deselect all (no undo snapshot)
//     Ctrl+I or menu 5: the current layer's vertices that are not selected
//     Ctrl+digit d: group d's vertices leave the selection (in every layer)
//     Shift+digit d: group d's vertices of the current layer join it
// A menu choice counts as Ctrl. Keys act only while neither the left nor the right button is
// held; a menu choice acts even then, except while a grab runs (left held in "move", "rotate",
// "scale"): it waits in select_menu until the button is up (section 30 keeps it), since a
// changed selection would give the grab's vertices other vertices' start positions. Commands
// that rebuild the selection leave it in increasing vertex order without repeats.
//
// A key command's snapshot waits for the key's release (the step event takes it). A menu
// choice's click was released before the command acts, so its snapshot is taken here, at once:
// left to the next release, a Ctrl+Z in between would undo the edit before the command, and the
// snapshot taken when Z was let go would record that undone mesh over the redo history.
#include <optional>

#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StrokeSnapshot.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/edit/EditScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double vk_add = 107;
constexpr double vk_subtract = 109;

bool MenuIs(CInstance* self, double option) { return Compiled_EqualReal(Get(self, select_menu), option); }

// The current layer's vertices appended to the selection in increasing order; lines from
// `line` on: the loop, the layer test, the store, the count.
void AppendCurrentLayer(DrawFrame& f, int32_t line) {
    CInstance* self = f.self;
    for (double v = 0;; v += 1) {
        f.trace.line = line;
        if (!Lt(v, Get(self, num_vertices))) break;
        f.trace.line = line + 1;
        if (!Eq(Get(self, vertex_layer, v), Get(self, current_layer))) continue;
        f.trace.line = line + 2;
        Set(self, selected_vertex, Get(self, num_selected_vertices), v);
        f.trace.line = line + 3;
        Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
    }
}

// The selection rebuilt from a mark per vertex: every vertex's mark set by the first rule, the
// selected vertices' marks changed by the second (or left, when it answers nothing), and the
// marked vertices appended in increasing order to an emptied selection. Lines from `line` on:
// the first loop and its rule, the second loop and its rule, the emptying, the last loop, its
// test, the store, the count.
template <typename FirstRule, typename SecondRule>
void Rebuild(DrawFrame& f, int32_t line, FirstRule first, SecondRule second) {
    CInstance* self = f.self;
    for (double v = 0;; v += 1) {
        f.trace.line = line;
        if (!Lt(v, Get(self, num_vertices))) break;
        f.trace.line = line + 1;
        SetAt(&f.vert_selected, v, first(v) ? 1 : 0);
    }
    for (double k = 0;; k += 1) {
        f.trace.line = line + 2;
        if (!Lt(k, Get(self, num_selected_vertices))) break;
        f.trace.line = line + 3;
        const double s = Get(self, selected_vertex, k);
        // An entry naming no vertex of the mesh has no mark: the rebuild drops it.
        if (ToIndex(s) < 0 || !Lt(s, Get(self, num_vertices))) continue;
        const std::optional<bool> mark = second(s);
        if (mark.has_value()) SetAt(&f.vert_selected, s, *mark ? 1 : 0);
    }
    f.trace.line = line + 4;
    Set(self, num_selected_vertices, 0);
    for (double v = 0;; v += 1) {
        f.trace.line = line + 5;
        if (!Lt(v, Get(self, num_vertices))) break;
        f.trace.line = line + 6;
        if (!IsTrue(At(&f.vert_selected, v))) continue;
        f.trace.line = line + 7;
        Set(self, selected_vertex, Get(self, num_selected_vertices), v);
        f.trace.line = line + 8;
        Set(self, num_selected_vertices, Get(self, num_selected_vertices) + 1);
    }
}

bool InCurrentLayer(CInstance* self, double v) { return Eq(Get(self, vertex_layer, v), Get(self, current_layer)); }

// The first digit key pressed, 0 to 9, or -1; the loop stores `line` before each test.
double FirstDigitPressed(DrawFrame& f, const Input& in, int32_t line) {
    for (double d = 0; d < 10; d += 1) {
        f.trace.line = line;
        if (in.DigitPressed(d)) return d;
    }
    return -1;
}

// The commands with Ctrl held, or chosen in the menu.
void CtrlCommands(DrawFrame& f, const Input& in) {
    CInstance* self = f.self;
    f.trace.line = 1118;
    if (in.KeyPressed('L') || MenuIs(self, 4)) {
        f.trace.line = 1119;
        CallScript(ksc_Script_select_linked, self, f.other, &f.call);
        f.trace.line = 1120;
        Set(self, undo_worthy, 1);
    } else if (f.trace.line = 1122, in.KeyPressed('A') || MenuIs(self, 0)) {
        f.trace.line = 1123;
        if (Compiled_GreaterReal(Get(self, num_selected_vertices), 0)) {
            f.trace.line = 1124;
            Set(self, num_selected_vertices, 0);
        } else {
            AppendCurrentLayer(f, 1126);
        }
        f.trace.line = 1131;
        Set(self, undo_worthy, 1);
    } else if (f.trace.line = 1133, in.KeyPressed('I') || MenuIs(self, 5)) {
        Rebuild(
            f, 1134, [&](double v) { return InCurrentLayer(self, v); },
            [](double) { return std::optional<bool>(false); });
        f.trace.line = 1143;
        Set(self, undo_worthy, 1);
    } else if (const double d = FirstDigitPressed(f, in, 1145); d >= 0) {
        Rebuild(
            f, 1147, [](double) { return false; },
            [&](double s) { return Ne(Get(self, vertex_group, s), d) ? std::optional<bool>(true) : std::nullopt; });
        f.trace.line = 1156;
        Set(self, undo_worthy, 1);
    }
}

// The commands with Shift held.
void ShiftCommands(DrawFrame& f, const Input& in) {
    CInstance* self = f.self;
    f.trace.line = 1161;
    if (in.KeyPressed('L')) {
        f.trace.line = 1162;
        CallScript(ksc_Script_select_linked, self, f.other, &f.call);
        f.trace.line = 1163;
        Set(self, undo_worthy, 1);
    } else if (f.trace.line = 1165, in.KeyPressed('A')) {
        f.trace.line = 1166;
        Set(self, num_selected_vertices, 0);
        AppendCurrentLayer(f, 1167);
        f.trace.line = 1171;
        Set(self, undo_worthy, 1);
    } else if (const double d = FirstDigitPressed(f, in, 1173); d >= 0) {
        Rebuild(
            f, 1175, [&](double v) { return Eq(Get(self, vertex_group, v), d) && InCurrentLayer(self, v); },
            [](double) { return std::optional<bool>(true); });
        f.trace.line = 1184;
        Set(self, undo_worthy, 1);
    }
}

}  // namespace KW_LOCAL
}  // namespace

void Section29_SelectionCommands(DrawFrame& f) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    CInstance* self = f.self;
    const Input in{self, f.other, &f.call};
    f.trace.line = 1104;
    if (GrabInProgress(self, in)) return;
    if ((in.Button(mb_left) || in.Button(mb_right)) && MenuIs(self, -1)) return;
    const bool menuChoice = !MenuIs(self, -1);
    f.trace.line = 1106;
    if (MenuIs(self, 1)) {
        f.trace.line = 1107;
        Set(self, num_selected_vertices, 0);
    }
    f.trace.line = 1109;
    if (in.KeyPressed(vk_add) || MenuIs(self, 2)) {
        f.trace.line = 1110;
        CallScript(ksc_Script_select_more, self, f.other, &f.call);
        f.trace.line = 1111;
        Set(self, undo_worthy, 1);
    } else if (f.trace.line = 1113, in.KeyPressed(vk_subtract) || MenuIs(self, 3)) {
        f.trace.line = 1114;
        CallScript(ksc_Script_select_less, self, f.other, &f.call);
        f.trace.line = 1115;
        Set(self, undo_worthy, 1);
    } else if (f.trace.line = 1117, Compiled_EqualReal(Get(self, shiftcontrol), 2) || !MenuIs(self, -1)) {
        CtrlCommands(f, in);
    } else if (f.trace.line = 1160, Compiled_EqualReal(Get(self, shiftcontrol), 1)) {
        ShiftCommands(f, in);
    }
    if (menuChoice && Compiled_EqualReal(GetOr0(self, undo_worthy), 1)) {
        TakeStrokeSnapshot(self, f.other, &f.call, f.trace, 1186, 0);
    }
}
