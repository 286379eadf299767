#include "welkinor/files/export/ButtonFrame.h"

#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/CodeEntryCall.h"
#include "welkinor/files/export/ExportNames.h"

namespace app {

namespace {

constexpr double mb_left = 1;
// The sprite index of sButBg1, the buttons' background (37 × 37, origin 2, 2).
constexpr double sButBg1 = 52;

}  // namespace

void ButtonFrame_Create(CInstance* self, CInstance* other, StackTraceEntry& trace, const char* description) {
    trace.line = 1;
    DynValue_SetString(Var(self, xp::widget::description), description);
    trace.line = 2;
    BuiltinSet(self, xp::bv::image_speed, 0);
    trace.line = 3;
    CompiledLocal h, v, call;
    DynValue_SetReal(&h, 0);
    DynValue_SetReal(&v, 0);
    DynValue* argv[] = {&h, &v};
    CodeEntry_Call("ksc_Script_tool_pos_lock", self, other, &call, 2, argv);
}

ButtonFrame ButtonFrame_Test(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal call;
    ButtonFrame frame{BuiltinGet(self, xp::bv::x), BuiltinGet(self, xp::bv::y), 0, 0, false};
    trace.line = 1;
    const double inside = CallReal(self, other, &call, xp::fn::point_in_rectangle, BuiltinGet(self, xp::bv::mouse_x),
                                   BuiltinGet(self, xp::bv::mouse_y), frame.x, frame.y, frame.x + 32, frame.y + 32);
    frame.hover = IsTrue(inside) && std::trunc(GetOf(obj::oController, xp::ctl::mouse_over_tools)) > 0 ? 1 : 0;
    trace.line = 2;
    // Hover is 0 or 1 and so is this product. A button already held when the pointer arrives
    // counts as down, but gives no click.
    frame.down = frame.hover * CallReal(self, other, &call, xp::fn::mouse_check_button, mb_left);
    trace.line = 3;
    frame.clicked =
        Eq(frame.hover, 1) && IsTrue(CallReal(self, other, &call, xp::fn::mouse_check_button_pressed, mb_left));
    return frame;
}

void ButtonFrame_Draw(CInstance* self, CInstance* other, StackTraceEntry& trace, const ButtonFrame& frame) {
    CompiledLocal call;
    const double D = frame.down;
    trace.line = 5;
    // Held at (100, 50), the sprite is drawn from (132, 82) at scale -1, so it extends back over
    // the same square, and the colour becomes 12566463, 191 in each channel. Not held, D = 0
    // leaves position, scale and white unchanged. Hover picks the sprite's frame.
    Call(self, other, &call, xp::fn::draw_sprite_ext, sButBg1, frame.hover, frame.x + 32 * D, frame.y + 32 * D,
         1 - 2 * D, 1 - 2 * D, 0, 16777215 - 4210752 * D, 1);
    trace.line = 6;
    Call(self, other, &call, xp::fn::draw_self);
}

}  // namespace app
