// The selection menu (oMenu): six selection commands in rows over oButSelect, each row the
// command's name on the left and its shortcut on the right. Releasing the left button over a
// row leaves the row's number in the controller's select_menu, which the controller carries
// out in its next draw event, and closes the menu. Its tooltip reads "Select ..." until the
// pointer reaches a row, then that row's description.
#include <iterator>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/CommandScripts.h"
#include "welkinor/ui/MenuRows.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// Each text is the command's name, one space and its shortcut, which begins with "Ctrl".
constexpr MenuRow kRows[] = {
    {"Select all Ctrl A", "Select all vertices"},
    {"Deselect all Ctrl A", "Deselect all vertices"},
    {"Select more Ctrl Numpad +", "Expand the selected area along connected vertices"},
    {"Select less Ctrl Numpad -", "Expand the unselected area along connected vertices"},
    {"Select linked Ctrl L", "Select all vertices connected to the current selection"},
    {"Select inverse Ctrl I", "Selected becomes unselected, unselected becomes selected"},
};

// The text alignments fa_left and fa_right.
constexpr double fa_left = 0;
constexpr double fa_right = 2;

// oController.select_menu = row.
void Choose(CInstance*, CInstance*, StackTraceEntry& trace, double row) {
    trace.line = 9;
    SetOf(obj::oController, command::select_menu, row);
}

// The row's text split at "Ctrl": the name up to the character before the space in front of it,
// 2 pixels inside the row's left end; the shortcut from "Ctrl" on, its right end 2 pixels inside
// the row's right end.
void RowText(CInstance* self, CInstance* other, StackTraceEntry& trace, double row, double left, double top) {
    CompiledLocal call, option, ctrl, p, start, length, name, shortcut, hundred;
    MenuOption(self, row, &option);
    trace.line = 25;
    DynValue_SetString(&ctrl, "Ctrl");
    CallValues(self, other, &p, cmdfn::string_pos, &ctrl, &option);
    trace.line = 26;
    start = DynValue_Real(0);
    length = DynValue_Real(Compiled_Real(&p) - 2);
    CallValues(self, other, &name, cmdfn::string_copy, &option, &start, &length);
    MenuDrawText(self, other, left, top, &name);
    trace.line = 27;
    Call(self, other, &call, cmdfn::draw_set_halign, fa_right);
    trace.line = 28;
    hundred = DynValue_Real(100);
    CallValues(self, other, &shortcut, cmdfn::string_copy, &option, &p, &hundred);
    MenuDrawText(self, other, left + 176, top, &shortcut);
    trace.line = 29;
    Call(self, other, &call, cmdfn::draw_set_halign, fa_left);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oMenu_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oMenu_Create_0", 1);
    MenuCreate(self, other, trace, "Select ...", KW_LOCAL::kRows, static_cast<int>(std::size(KW_LOCAL::kRows)), 1, 1);
}

void ksc_Object_oMenu_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oMenu_Draw_0", 1);
    MenuDraw(self, other, trace, KW_LOCAL::Choose, KW_LOCAL::RowText);
}
