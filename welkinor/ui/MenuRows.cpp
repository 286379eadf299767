/*
 * Builds a pop-up menu from a table of rows and runs it from its draw event. MenuCreate must come
 * first: it copies the rows into the instance's option and desc arrays and sets num_options, which
 * MenuDraw loops over each frame. MenuDraw does the hit test and draws the bars, and leaves the
 * action and the text to the two callbacks; MenuOption and MenuDrawText are there to fetch and
 * draw a row's text.
 */
#include "welkinor/ui/MenuRows.h"

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace app {

namespace {
namespace KW_LOCAL {

// sMenuBar: 180 × 20, origin at the top-left corner; the menu stands centred over the point
// its button created it at.
constexpr double kRowHeight = 20;
constexpr double kRowRight = 180;
constexpr double kHalfWidth = 90;

// array[index] = "text" for a variable of the running instance.
void SetTextAt(CInstance* self, const CompiledNameRef& variable, double index, const char* text) {
    CompiledLocal value;
    DynValue_SetString(&value, text);
    Compiled_WriteElement(Var(self, variable), PackedIndex(0, index), &value);
}

}  // namespace KW_LOCAL
}  // namespace

void MenuCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description,
                const MenuRow* rows, int count, double h, double v) {
    using namespace KW_LOCAL;
    CompiledLocal call;
    trace.line = 1;
    SetText(self, widget::description, description);
    trace.line = 2;
    Set(self, menu::num_options, count);
    for (int i = 0; i < count; ++i) {
        // Each row takes two trace lines: row 0 has 3 and 4, row 1 has 5 and 6, so with 4 rows the
        // steps after the loop start at 11.
        trace.line = 3 + 2 * i;
        SetTextAt(self, menu::option, i, rows[i].option);
        trace.line = 4 + 2 * i;
        SetTextAt(self, menu::desc, i, rows[i].desc);
    }
    const int after = 3 + 2 * count;
    trace.line = after;
    // Moves the menu up by its full height, so that its last row ends at the old y: 4 rows at y
    // 500 start at 420. tool_pos_lock runs after both moves and so finds the final place.
    SetBuiltin(self, bv::y, Builtin(self, bv::y) - Get(self, menu::num_options) * kRowHeight);
    trace.line = after + 1;
    SetBuiltin(self, bv::x, Builtin(self, bv::x) - kHalfWidth);
    trace.line = after + 2;
    CallScript(ksc_Script_tool_pos_lock, self, other, &call, h, v);
    trace.line = after + 3;
    // Stretches the collision box of one 20-pixel bar over all rows, 80 pixels for 4. The bars
    // themselves keep their size, as draw_sprite ignores image_yscale.
    SetBuiltin(self, menu::image_yscale, Get(self, menu::num_options));
}

void MenuDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, MenuChoose choose, MenuRowText text) {
    using namespace KW_LOCAL;
    CompiledLocal call;
    trace.line = 1;
    if (!IsTrue(Of(obj::oController, ctl::mouse_over_tools))) {
        trace.line = 2;
        // Destroying the instance does not end the event, so the loop below still tests and draws
        // the rows in this frame.
        Call(self, other, &call, cmdfn::instance_destroy);
    }
    for (double i = 0; Lt(i, Get(self, menu::num_options)); i += 1) {
        const double x = Builtin(self, bv::x);
        const double top = Builtin(self, bv::y) + kRowHeight * i;
        trace.line = 5;
        double h = 0;
        trace.line = 6;
        // The borders count as inside, hence the - 1: a row at 100 covers 100 to 119 and the next
        // starts at 120. Without it a release at 120 would choose both rows.
        if (PointerInRect(self, other, x, top, x + kRowRight, top + kRowHeight - 1)) {
            h = 1;
            trace.line = 7;
            CompiledLocal desc;
            Compiled_ReadElement(&desc, Var(self, menu::desc), PackedIndex(0, i));
            // The tooltip keeps the text of the row last hovered; nothing here puts the menu's own
            // text back.
            DynValue_Assign(Var(self, widget::description), &desc);
            trace.line = 8;
            if (IsTrue(CallReal(self, other, &call, cmdfn::mouse_check_button_released, mb_left))) {
                choose(self, other, trace, i);
                trace.line = 20;
                Call(self, other, &call, cmdfn::instance_destroy);
            }
        }
        trace.line = 23;
        Call(self, other, &call, fn::draw_sprite, spr::sMenuBar, h, x, top);
        trace.line = 24;
        // The draw colour is global and outlasts the call, so it is set for each row before its
        // text.
        Call(self, other, &call, cmdfn::draw_set_colour, h * 16777215);
        text(self, other, trace, i, x + 2, top - 2);
    }
}

void MenuOption(CInstance* self, double row, DynValue* text) {
    Compiled_ReadElement(text, Var(self, menu::option), PackedIndex(0, row));
}

void MenuDrawText(CInstance* self, CInstance* other, double left, double top, DynValue* text) {
    // The text is already a DynValue, so the two coordinates are wrapped as well and all three go
    // through CallValues.
    CompiledLocal call, l, t;
    l = DynValue_Real(left);
    t = DynValue_Real(top);
    CallValues(self, other, &call, cmdfn::draw_text, &l, &t, text);
}

}  // namespace app
