// The controller's game-end event: when there may be unsaved changes, the question whether to
// save, the save dialog (the project's name proposed, opening in the last folder), the chosen
// folder kept in nubiform.ini, and the project written with save_sky. When save_sky reports
// that it could not write the file, the question comes again, so that the work is not lost
// with the window; No, or Cancel in the dialog, closes without saving.
#include "welkinor/controller/ControllerEvents.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/link/CodeEntries.h"

void ksc_Object_oController_Other_3(CInstance* self, CInstance* other) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Object_oController_Other_3", 1);
    CompiledLocal call, f;
    trace.line = 1;
    if (!IsTrue(GetOr0(self, ask_if_save))) return;
    for (;;) {
        trace.line = 2;
        TextLocal question("SKY EDITOR:#Do you want to save your work before quitting?");
        if (!IsTrue(Compiled_Real(CallValues(self, other, &call, fn::show_question, &question)))) return;
        trace.line = 3;
        TextLocal filter("sky editor file(.welk)|*.welk"), caption("Save sky to file");
        f = *CallValues(self, other, &call, fn::get_save_filename_ext, &filter, Var(self, modelname),
                        Var(self, directory), &caption);
        trace.line = 4;
        if (!IsTrue(Compiled_Real(CallValues(self, other, &call, fn::is_string, &f))) ||
            Compiled_EqualReal(Compiled_Real(CallValues(self, other, &call, fn::string_length, &f)), 0)) {
            return;
        }
        trace.line = 5;
        SetValue(self, directory, CallValues(self, other, &call, fn::filename_path, &f));
        trace.line = 6;
        SetValue(self, modelname, CallValues(self, other, &call, fn::filename_name, &f));
        trace.line = 7;
        CallValues(self, other, &call, fn::window_set_caption, Var(self, modelname));
        trace.line = 8;
        TextLocal ini("nubiform.ini"), general("General"), key("directory");
        CallValues(self, other, &call, fn::ini_open, &ini);
        trace.line = 9;
        CallValues(self, other, &call, fn::ini_write_string, &general, &key, Var(self, directory));
        trace.line = 10;
        Call(self, other, &call, fn::ini_close);
        trace.line = 11;
        if (IsTrue(Compiled_Real(CallEntryValues(entry::save_sky, self, other, &call, &f)))) return;
    }
}
