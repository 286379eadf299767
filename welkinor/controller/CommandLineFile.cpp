// The end of the start-up, in the first begin step: the project or Spyro sky file named by
// parameter 1 of the command line, and the first undo snapshot.
//
// The parameter is taken when it is longer than one character and does not name the program
// itself (".exe"); it may lie in any folder, and its path need not contain the program's name
// ("Welkinor"): the first argument is the file the user chose to open with the editor, and
// projects live in the user's own folders, whose names have nothing to do with the editor's.
// A ".welk" file is loaded with load_sky, and only when load_sky answers that it loaded the file
// do its name become the project's name and the window caption (a file it refuses leaves the
// starting dome, "untitled.welk", and load_sky's own message). A ".sky" file is tested with
// spyro_sky_get_type and imported with the loader of its kind, then linked; one of no known
// kind is refused with "Invalid sky file", and the start-up takes no snapshot then, nor when the
// import itself refuses the file (a damaged sector, a sky too large): closing the untouched dome
// asks nothing. Extensions are compared exactly, case included.
//
// The user named the file: like a file picked in an open dialog, it is read where it lies,
// whatever the folder (the file areas would refuse a name outside the save and program folders).
#include "storage/LoadSave.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/StartupSteps.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/link/CodeEntries.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

void ReadWhereItLies(const DynValue* name) {
    if (name->Kind() != VALUE_STRING) return;
    if (const char* text = DynValue_GetText(name)) LoadSave_MarkPickedForOpen(text);
}

}  // namespace KW_LOCAL
}  // namespace

bool Controller_OpenCommandLineFile(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    using namespace app;
    using namespace ctl;
    CompiledLocal call, p, ext;
    trace.line = 4;
    if (!Compiled_GreaterReal(CallReal(self, other, &call, fn::parameter_count), 1)) return true;
    trace.line = 5;
    p = *Call(self, other, &call, fn::parameter_string, 1);
    trace.line = 6;
    TextLocal exe(".exe");
    if (!Compiled_GreaterReal(Compiled_Real(CallValues(self, other, &call, fn::string_length, &p)), 1)) return true;
    if (!Compiled_EqualReal(Compiled_Real(CallValues(self, other, &call, fn::string_count, &exe, &p)), 0)) return true;
    trace.line = 8;
    ext = *CallValues(self, other, &call, fn::filename_ext, &p);
    if (TextIs(&ext, ".welk")) {
        KW_LOCAL::ReadWhereItLies(&p);
        trace.line = 9;
        if (IsTrue(Compiled_Real(CallEntryValues(entry::load_sky, self, other, &call, &p)))) {
            trace.line = 10;
            SetValue(self, modelname, CallValues(self, other, &call, fn::filename_name, &p));
            trace.line = 11;
            CallValues(self, other, &call, fn::window_set_caption, Var(self, modelname));
        }
        return true;
    }
    trace.line = 14;
    if (!TextIs(&ext, ".sky")) return true;
    KW_LOCAL::ReadWhereItLies(&p);
    trace.line = 15;
    const double type = Compiled_Real(CallEntryValues(entry::spyro_sky_get_type, self, other, &call, &p));
    trace.line = 16;
    if (Compiled_EqualReal(type, 0)) {
        trace.line = 17;
        TextLocal invalid("Invalid sky file");
        CallValues(self, other, &call, fn::show_message, &invalid);
        trace.line = 18;
        return false;
    }
    trace.line = 20;
    double imported = 0;
    if (Compiled_EqualReal(type, 1)) {
        imported = Compiled_Real(CallEntryValues(entry::load_spyro1_sky, self, other, &call, &p));
    } else if (Compiled_EqualReal(type, 2)) {
        trace.line = 21;
        imported = Compiled_Real(CallEntryValues(entry::load_spyro2_sky, self, other, &call, &p));
    } else {
        return true;
    }
    // A file the import refused (its own message said why) stops the start-up as one of no
    // known kind does: the starting dome stays untouched, with no snapshot to offer saving.
    if (!IsTrue(imported)) return false;
    Controller_LinkImportedSky(self, other, trace);
    return true;
}

void Controller_FinishStartup(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    using namespace app;
    using namespace ctl;
    CompiledLocal call;
    trace.line = 3;
    if (!Controller_OpenCommandLineFile(self, other, trace)) return;
    trace.line = 30;
    CallScript(ksc_Script_undo_add_layer, self, other, &call);
    trace.line = 31;
    Set(self, undo_worthy, 0);
}
