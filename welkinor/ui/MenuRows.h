// What the selection menu and the camera menu share: rows of sMenuBar stacked downward from
// the menu's x, y, each row a text and a tooltip; the menu stands centred over the button that
// created it, its collision box stretched over all its rows, and closes once the pointer gate
// shuts or the left button is released over a row, which chooses that row.
#pragma once
#include "core/CompiledCode.h"

namespace app {

// A row's text (option) and tooltip (desc).
struct MenuRow {
    const char* option;
    const char* desc;
};

// A menu's create event: description = its text; num_options = the number of rows; option[i]
// and desc[i] in turn; y = y − num_options × 20; x = x − 90; tool_pos_lock(h, v);
// image_yscale = num_options.
void MenuCreate(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description,
                const MenuRow* rows, int count, double h, double v);

// What a menu does with a chosen row (run with the menu as self, before it destroys itself),
// and how it draws a row's text with its left end at (left, top) in the row's colour.
using MenuChoose = void (*)(CInstance* self, CInstance* other, StackTraceEntry& trace, double row);
using MenuRowText = void (*)(CInstance* self, CInstance* other, StackTraceEntry& trace, double row, double left,
                             double top);

// A menu's draw event: the menu destroys itself when the controller's mouse_over_tools is not
// above 0.5 and still draws this frame; each row is hovered while the pointer is on its
// 181 × 20 rectangle (borders inside), which puts the row's desc into description, and a
// release of the left button there chooses it and destroys the menu; the row's bar is frame 1
// of sMenuBar while hovered, else 0, its text white while hovered, else black.
void MenuDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, MenuChoose choose, MenuRowText text);

// option[row] of the menu, a text.
void MenuOption(CInstance* self, double row, DynValue* text);

// draw_text(left, top, text).
void MenuDrawText(CInstance* self, CInstance* other, double left, double top, DynValue* text);

}  // namespace app
