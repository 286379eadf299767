// The two brush size buttons near the top right of the view: while the left button is held on
// one, the controller's brush_radius grows by a tenth (or shrinks by a tenth) every frame, as
// long as it is still below 140 (above 5). At the limit the button loses its hover and stops.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr double kLargestBrush = 140;
constexpr double kSmallestBrush = 5;

// The draw event: the common button with a 20 x 20 rectangle that repeats while held. `roomLeft`
// is whether the brush radius may still change in the button's direction.
void BrushSizeDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, double factor,
                   bool (*roomLeft)(double radius)) {
    CompiledLocal call;
    const double x = Builtin(self, bv::x);
    const double y = Builtin(self, bv::y);
    trace.line = 1;
    const bool inside = PointerOnButton(self, other, x, y, 20) &&
                        roomLeft(Of(obj::oController, ctl::brush_radius));
    const double hover = inside ? 1 : 0;
    trace.line = 2;
    const double down = hover * LeftButtonHeld(self, other);
    trace.line = 3;
    if (IsTrue(hover) && IsTrue(LeftButtonHeld(self, other))) {
        With(self, other, obj::oController, [&](CInstance* controller, CInstance*) {
            trace.line = 4;
            Set(controller, ctl::brush_radius, Get(controller, ctl::brush_radius) * factor);
        });
    }
    trace.line = 6;
    DrawButtonBackground(self, other, spr::sButBrushBg, hover, x, y, kBrushButtonBgSize, down);
    trace.line = 7;
    Call(self, other, &call, fn::draw_self);
}

bool BelowLargest(double radius) { return Lt(radius, kLargestBrush); }
bool AboveSmallest(double radius) { return Gt(radius, kSmallestBrush); }

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButBrushBig_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButBrushBig_Create_0", 1);
    ButtonCreate(self, other, trace, "Increase brush size", 1, 0);
}
void ksc_Object_oButBrushBig_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButBrushBig_Draw_0", 1);
    KW_LOCAL::BrushSizeDraw(self, other, trace, 1.1, KW_LOCAL::BelowLargest);
}

void ksc_Object_oButBrushSmall_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButBrushSmall_Create_0", 1);
    ButtonCreate(self, other, trace, "Decrease brush size", 1, 0);
}
void ksc_Object_oButBrushSmall_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButBrushSmall_Draw_0", 1);
    KW_LOCAL::BrushSizeDraw(self, other, trace, 0.9, KW_LOCAL::AboveSmallest);
}
