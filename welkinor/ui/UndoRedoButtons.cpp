// The undo and redo buttons in the bottom row of the toolbar: a click steps one snapshot back
// (undo) or forth (redo) while that step is possible, and the icon shows frame 1 exactly while it
// is. The newest snapshot is the sky as shown, so undo needs two of them; redo needs an undone
// one. The same test guards the click, made on the controller at the moment of the click, and
// chooses the frame, made after it, so the clicked button shows the new state in the same frame.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetNames.h"
#include "welkinor/ui/WidgetScript.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// The draw event of both: the step is possible while the controller's `count` is above `least`
// (num_undo_layers > 1 for undo, num_redo_layers > 0 for redo).
void StepButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, const CompiledNameRef& count,
                    double least, CompiledScriptFunction step) {
    const ButtonState b = PlainButtonState(self, other, trace, 32);
    if (b.clicked) {
        With(self, other, obj::oController, [&](CInstance* controller, CInstance* caller) {
            trace.line = 4;
            if (Gt(Get(controller, count), least)) {
                trace.line = 5;
                CompiledLocal call;
                CallScript(step, controller, caller, &call);
            }
        });
    }
    trace.line = 7;
    SetBuiltin(self, bv::image_index, Gt(Of(obj::oController, count), least) ? 1 : 0);
    trace.line = 8;
    DrawPlainButton(self, other, b);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButUndo_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButUndo_Create_0", 1);
    ButtonCreate(self, other, trace, "Undo  Ctrl Z", 1, 1);
}
void ksc_Object_oButUndo_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButUndo_Draw_0", 1);
    KW_LOCAL::StepButtonDraw(self, other, trace, ctl::num_undo_layers, 1, ksc_Script_undo);
}

void ksc_Object_oButRedo_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButRedo_Create_0", 1);
    ButtonCreate(self, other, trace, "Redo  Ctrl Y", 1, 1);
}
void ksc_Object_oButRedo_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButRedo_Draw_0", 1);
    KW_LOCAL::StepButtonDraw(self, other, trace, ctl::num_redo_layers, 0, ksc_Script_redo);
}
