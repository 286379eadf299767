// The controller's key-press events: Z turns the flag cam_inside over (nothing else reads it),
// and space has an event without statements.
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"

void ksc_Object_oController_KeyPress_90(CInstance* self, CInstance*) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Object_oController_KeyPress_90", 1);
    trace.line = 1;
    if (IsTrue(GetOr0(self, cam_inside))) {
        trace.line = 2;
        Set(self, cam_inside, 0);
    } else {
        trace.line = 4;
        Set(self, cam_inside, 1);
    }
}

void ksc_Object_oController_KeyPress_32(CInstance*, CInstance*) {
    StackTraceEntry trace("ksc_Object_oController_KeyPress_32", 1);
}
