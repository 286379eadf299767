// The seven command buttons: select and camera open their menus, solve repairs the mesh, copy
// and paste use the geometry clipboard, the background colour button takes the left brush
// colour for the room's background and the palette button rebuilds the palette from the sky.
//
// Each is the common button centred on its place (the 32-pixel square from x - 16, y - 16) and
// acts on the held left button: its command runs in every frame the button is held down on
// it, between the background and the icon. Paste acts only in the frame of the press, the
// background colour only in a frame in which a mouse button went down. The select and camera
// buttons are inert while their menu exists, so a press opens one menu and goes on as a drag
// on it.
//
// The background colour belongs to the project file, so a click that changes it marks the
// project as changed (quitting then asks to save); it still takes no undo step.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/ui/CommandNames.h"
#include "welkinor/ui/CommandScripts.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The mouse button constant mb_right.
constexpr double mb_right = 2;

// A button that no menu makes inert.
constexpr int32_t kNoMenu = -1;

struct CommandButtonState {
    double x, y;
    double hover, down;
};

// Lines 1 to 3 of a command button's draw event: H = the pointer on the square centred on the
// button, the gate open and (for the select and camera buttons) no menu of the button's own;
// D = H × the left button held; the background over the square.
CommandButtonState CommandButtonBegin(CInstance* self, CInstance* other, StackTraceEntry& trace, int32_t menu) {
    CompiledLocal call;
    CommandButtonState b{Builtin(self, bv::x), Builtin(self, bv::y), 0, 0};
    trace.line = 1;
    const bool on = PointerInRect(self, other, b.x - 16, b.y - 16, b.x + 16, b.y + 16) && PointerGateOpen() &&
                    (menu == kNoMenu || !IsTrue(CallReal(self, other, &call, cmdfn::instance_exists, menu)));
    b.hover = on ? 1 : 0;
    trace.line = 2;
    b.down = b.hover * LeftButtonHeld(self, other);
    trace.line = 3;
    DrawButtonBackground(self, other, spr::sButBg1, b.hover, b.x - 16, b.y - 16, kButtonBgSize, b.down);
    return b;
}

// The last line: the icon, the button's own sprite at x, y.
void CommandButtonIcon(CInstance* self, CInstance* other, StackTraceEntry& trace, int line) {
    CompiledLocal call;
    trace.line = line;
    Call(self, other, &call, fn::draw_self);
}

bool MouseButtonPressed(CInstance* self, CInstance* other, double button) {
    CompiledLocal call;
    return IsTrue(CallReal(self, other, &call, fn::mouse_check_button_pressed, button));
}

// The select and camera buttons: held, they open their menu just above themselves.
void MenuButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, int32_t menu) {
    CompiledLocal call;
    const CommandButtonState b = CommandButtonBegin(self, other, trace, menu);
    if (IsTrue(b.down)) {
        trace.line = 4;
        Call(self, other, &call, cmdfn::instance_create, b.x, b.y - 16, menu);
    }
    CommandButtonIcon(self, other, trace, 5);
}

// The copy and paste buttons: the icon shows frame 1 while the controller's count is above 0,
// and only then does the button run its script with the controller (paste: only in the frame
// of the press).
void ClipboardButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, const CompiledNameRef& count,
                         CompiledScriptFunction script, bool onPressOnly) {
    CompiledLocal call;
    const CommandButtonState b = CommandButtonBegin(self, other, trace, kNoMenu);
    trace.line = 4;
    if (Gt(Of(obj::oController, count), 0)) {
        trace.line = 5;
        SetBuiltin(self, bv::image_index, 1);
        if (IsTrue(b.down) && (!onPressOnly || LeftButtonPressed(self, other))) {
            With(self, other, app::obj::oController, [&](CInstance* controller, CInstance* caller) {
                trace.line = 6;
                CallScript(script, controller, caller, &call);
            });
        }
    } else {
        trace.line = 8;
        SetBuiltin(self, bv::image_index, 0);
    }
    CommandButtonIcon(self, other, trace, 9);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButSelect_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButSelect_Create_0", 1);
    ButtonCreate(self, other, trace, "Select ...", 1, 1);
}
void ksc_Object_oButSelect_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButSelect_Draw_0", 1);
    KW_LOCAL::MenuButtonDraw(self, other, trace, app::obj::oMenu);
}

void ksc_Object_oButCamera_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButCamera_Create_0", 1);
    ButtonCreate(self, other, trace, "Set camera position ...", 0, 1);
}
void ksc_Object_oButCamera_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButCamera_Draw_0", 1);
    KW_LOCAL::MenuButtonDraw(self, other, trace, app::obj::oCameraMenu);
}

void ksc_Object_oCurSolve_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oCurSolve_Create_0", 1);
    ButtonCreate(self, other, trace, "Attempt to solve errors", 0, 0);
}
// The repair ends with a message box, after which the runner has cleared the mouse state: the
// next frame reads the button as released, so one press repairs once.
void ksc_Object_oCurSolve_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oCurSolve_Draw_0", 1);
    CompiledLocal call;
    const CommandButtonState b = CommandButtonBegin(self, other, trace, kNoMenu);
    if (IsTrue(b.down)) {
        trace.line = 4;
        CallScript(ksc_Script_solve_errors, self, other, &call);
    }
    CommandButtonIcon(self, other, trace, 5);
}

void ksc_Object_oButCopy_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButCopy_Create_0", 1);
    ButtonCreate(self, other, trace, "Copy selection  Ctrl C", 0, 0);
}
// Held, the clipboard is rebuilt from the selection in every frame: the same clipboard as one
// frame's copy.
void ksc_Object_oButCopy_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButCopy_Draw_0", 1);
    KW_LOCAL::ClipboardButtonDraw(self, other, trace, ctl::num_selected_vertices, ksc_Script_selection_to_clipboard, false);
}

void ksc_Object_oButPaste_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButPaste_Create_0", 1);
    ButtonCreate(self, other, trace, "Paste geometry from clipboard  Ctrl V", 0, 0);
}
// One paste per press, in the frame the press begins; each appends one more copy.
void ksc_Object_oButPaste_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButPaste_Draw_0", 1);
    KW_LOCAL::ClipboardButtonDraw(self, other, trace, ctl::num_copy_vertices, ksc_Script_paste_from_clipboard, true);
}

void ksc_Object_oButBgColour_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButBgColour_Create_0", 1);
    ButtonCreate(self, other, trace, "Set Background colour", 1, 0);
}
// The colour is taken when the left button goes down on the button, and again when the right
// button goes down while the left is held there; a right click alone does nothing.
void ksc_Object_oButBgColour_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oButBgColour_Draw_0", 1);
    const CommandButtonState b = CommandButtonBegin(self, other, trace, kNoMenu);
    trace.line = 4;
    if (IsTrue(b.down) && (MouseButtonPressed(self, other, mb_left) || MouseButtonPressed(self, other, mb_right))) {
        trace.line = 5;
        const double colour = Of(obj::oController, ctl::brush_color1);
        if (Ne(Builtin(self, bv::background_color), colour)) {
            trace.line = 6;
            SetOf(obj::oController, ctl::ask_if_save, 1);
        }
        trace.line = 7;
        SetBuiltin(self, bv::background_color, colour);
    }
    trace.line = 9;
    SetBuiltin(self, bv::image_index, 0);
    CommandButtonIcon(self, other, trace, 10);
}

void ksc_Object_oButPaletteFromSky_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButPaletteFromSky_Create_0", 1);
    ButtonCreate(self, other, trace, "Generate palette form sky", 1, 0);
}
// Held, the palette is rebuilt in every frame; the same sky gives the same palette.
void ksc_Object_oButPaletteFromSky_Draw_0(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Object_oButPaletteFromSky_Draw_0", 1);
    CompiledLocal call;
    const CommandButtonState b = CommandButtonBegin(self, other, trace, kNoMenu);
    if (IsTrue(b.down)) {
        trace.line = 4;
        CallScript(ksc_Script_palette_from_sky, self, other, &call);
    }
    trace.line = 6;
    SetBuiltin(self, bv::image_index, 0);
    CommandButtonIcon(self, other, trace, 7);
}
