// The controller's begin step: in the first one the end of the start-up (the command-line
// file and the first snapshot); in every one, a re-layout of the toolbar (update_gui) when the
// window's size changed since the last begin step.
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StartupSteps.h"
#include "welkinor/link/CodeEntries.h"

void ksc_Object_oController_Step_1(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Object_oController_Step_1", 1);
    CompiledLocal call;
    trace.line = 1;
    if (IsTrue(GetOr0(self, startup_open_pending))) {
        trace.line = 2;
        Set(self, startup_open_pending, 0);
        Controller_FinishStartup(self, other, trace);
    }
    trace.line = 34;
    if (Ne(CallReal(self, other, &call, fn::window_get_height), Get(self, window_h_prev)) ||
        Ne(CallReal(self, other, &call, fn::window_get_width), Get(self, window_w_prev))) {
        trace.line = 35;
        CallEntry(entry::update_gui, self, other, &call);
    }
    trace.line = 37;
    Set(self, window_h_prev, CallReal(self, other, &call, fn::window_get_height));
    trace.line = 38;
    Set(self, window_w_prev, CallReal(self, other, &call, fn::window_get_width));
}
