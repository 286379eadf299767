// scr_autosave: the last statement of the controller's step. Every tenth undo snapshot the sky
// is saved to "autosave.welk" in the working folder, which the save-area mapping puts in the
// save area. A multiple of 10 reached again after undoing saves only once the history has
// passed the last autosave; the mark moves whether or not the file could be written, so a
// failed autosave is not tried again on every step. Of the autosaves that fail, only the first
// of the editor's run is told (autosave_fault_told), not one at every tenth edit.
#include <cmath>
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/FileScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Whether a failed autosave was told already in this run (the variable is set only then).
bool FaultTold(CInstance* self) {
    const DynValue* told = Var(self, autosave_fault_told);
    return told->Kind() == VALUE_REAL && IsTrue(told->real);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_scr_autosave(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    StackTraceEntry trace("ksc_Script_scr_autosave", 1);
    trace.line = 1;
    if (!Gt(Get(self, num_undo_layers), Get(self, last_autosave))) return result;
    trace.line = 2;
    if (!Eq(std::fmod(Get(self, num_undo_layers), 10), 0)) return result;
    trace.line = 4;
    SaveSkyFault fault;
    if (!SaveSky_Write(self, other, AutosaveFileName(self), &fault) && !KW_LOCAL::FaultTold(self)) {
        ShowFileFault(self, other, fault.headline, fault.detail);
        Set(self, autosave_fault_told, 1);
    }
    trace.line = 5;
    Set(self, last_autosave, Get(self, num_undo_layers));
    return result;
}
