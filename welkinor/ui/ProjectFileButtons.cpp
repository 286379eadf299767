// The four project-file buttons in the top row of the toolbar: New starts a fresh sky, Load
// opens a project file, Save writes the sky to one, and Load last autosave reopens the file the
// autosave writes. Each is the common button; its action runs on the controller inside the
// draw event of the click.
//
// New empties the selection, which model_init leaves alone: it named vertices of the sky that
// is gone, and a vertex beyond the fresh sky's would make the project saved next one that Load
// refuses.
//
// The sky is replaced only by a load that worked: the project's name, the caption, the undo
// snapshot and the redo count follow a load only when load_sky answers 1, so a file it refuses
// (with its own message naming the file) leaves the editor as it was, but for the folder the
// next Load dialog starts in. Save clears ask_if_save only when save_sky wrote the file, so
// quitting after a failed save still offers to save.
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/edit/EditNames.h"
#include "welkinor/edit/EditScripts.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/FileScripts.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/ui/CommonButton.h"
#include "welkinor/ui/WidgetScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

using Action = void (*)(CInstance* self, CInstance* other, StackTraceEntry& trace);

// is_string(path) && string_length(path) != 0: the dialog gave a name.
bool NameGiven(CInstance* self, CInstance* other, DynValue* path) {
    CompiledLocal call;
    if (!IsTrue(CallValues(self, other, &call, filefn::is_string, path))) return false;
    return Ne(Compiled_Real(CallValues(self, other, &call, filefn::string_length, path)), 0);
}

// variable = function(path), for filename_path and filename_name.
void SetFromPath(CInstance* self, CInstance* other, const CompiledNameRef& variable, const CompiledNameRef& function,
                 DynValue* path) {
    CompiledLocal call;
    CallValues(self, other, &call, function, path);
    Compiled_WriteSlot(self, Compiled_RefSlot(variable), &call);
}

// window_set_caption(modelname)
void ShowTheProjectName(CInstance* self, CInstance* other) {
    CompiledLocal call;
    CallValues(self, other, &call, filefn::window_set_caption, Var(self, project::modelname));
}

// The script called with the file's name; whether it answered 1.
bool RunWithFile(CompiledScriptFunction script, CInstance* self, CInstance* other, DynValue* path) {
    CompiledLocal result;
    DynValue* argv[] = {path};
    script(self, other, &result, 1, argv);
    return Eq(Compiled_Real(&result), 1);
}

// After a load, from trace line `line` on: undo_worthy = 0; undo_add_layer(); num_redo_layers = 0.
// The loaded sky becomes a snapshot on top of the history, so one undo brings back the sky from
// before.
void SnapshotTheLoadedSky(CInstance* self, CInstance* other, StackTraceEntry& trace, int32_t line) {
    CompiledLocal call;
    trace.line = line;
    Set(self, ctl::undo_worthy, 0);
    trace.line = line + 1;
    CallScript(ksc_Script_undo_add_layer, self, other, &call);
    trace.line = line + 2;
    Set(self, ctl::num_redo_layers, 0);
}

void NewSky(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal call;
    trace.line = 4;
    CallScript(ksc_Script_model_init, self, other, &call);
    Set(self, ctl::num_selected_vertices, 0);
    trace.line = 5;
    CallScript(ksc_Script_undo_add_layer, self, other, &call);
    trace.line = 6;
    Set(self, ctl::num_redo_layers, 0);
}

void LoadProject(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal filter, proposed, caption, path, call;
    trace.line = 4;
    DynValue_SetString(&filter, "sky editor file|*.welk");
    DynValue_SetString(&proposed, "sky.welk");
    DynValue_SetString(&caption, "Load sky from file");
    CallValues(self, other, &path, filefn::get_open_filename_ext, &filter, &proposed, Var(self, project::directory),
               &caption);
    trace.line = 5;
    if (!NameGiven(self, other, &path)) return;
    if (!IsTrue(CallValues(self, other, &call, filefn::file_exists, &path))) return;
    trace.line = 6;
    SetFromPath(self, other, project::directory, filefn::filename_path, &path);
    trace.line = 7;
    if (!RunWithFile(ksc_Script_load_sky, self, other, &path)) return;
    trace.line = 8;
    SetFromPath(self, other, project::modelname, filefn::filename_name, &path);
    trace.line = 9;
    ShowTheProjectName(self, other);
    SnapshotTheLoadedSky(self, other, trace, 10);
}

void SaveProject(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal extension, empty, proposed, filter, path;
    trace.line = 4;
    CallValues(self, other, &extension, filefn::filename_ext, Var(self, project::modelname));
    DynValue_SetString(&empty, "");
    CallValues(self, other, &proposed, filefn::string_replace, Var(self, project::modelname), &extension, &empty);
    trace.line = 5;
    DynValue_SetString(&filter, "sky editor file(.welk)|*.welk");
    CallValues(self, other, &path, filefn::get_save_filename, &filter, &proposed);
    trace.line = 6;
    if (!NameGiven(self, other, &path)) return;
    trace.line = 7;
    SetFromPath(self, other, project::directory, filefn::filename_path, &path);
    trace.line = 8;
    SetFromPath(self, other, project::modelname, filefn::filename_name, &path);
    trace.line = 9;
    ShowTheProjectName(self, other);
    trace.line = 10;
    if (!RunWithFile(ksc_Script_save_sky, self, other, &path)) return;
    trace.line = 11;
    Set(self, ctl::ask_if_save, 0);
}

void LoadAutosave(CInstance* self, CInstance* other, StackTraceEntry& trace) {
    CompiledLocal question, name, call;
    trace.line = 4;
    DynValue_SetString(&question, "Are you sure you want to load the last autosave?");
    if (!IsTrue(CallValues(self, other, &call, filefn::show_question, &question))) return;
    trace.line = 5;
    DynValue_SetString(&name, AutosaveFileName(self).c_str());
    if (!IsTrue(CallValues(self, other, &call, filefn::file_exists, &name))) return;
    trace.line = 6;
    if (!RunWithFile(ksc_Script_load_sky, self, other, &name)) return;
    SnapshotTheLoadedSky(self, other, trace, 7);
}

// The draw event: the common button, and on a click the action with the controller as self.
void FileButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, Action action) {
    const ButtonState b = PlainButtonState(self, other, trace, 32);
    if (b.clicked) {
        With(self, other, obj::oController,
             [&](CInstance* controller, CInstance* caller) { action(controller, caller, trace); });
    }
    trace.line = 20;
    DrawPlainButton(self, other, b);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButNew_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButNew_Create_0", 1);
    ButtonCreate(self, other, trace, "New sky", 0, 0);
}
void ksc_Object_oButNew_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButNew_Draw_0", 1);
    KW_LOCAL::FileButtonDraw(self, other, trace, KW_LOCAL::NewSky);
}

void ksc_Object_oButLoad_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButLoad_Create_0", 1);
    ButtonCreate(self, other, trace, "Load sky", 0, 0);
}
void ksc_Object_oButLoad_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButLoad_Draw_0", 1);
    KW_LOCAL::FileButtonDraw(self, other, trace, KW_LOCAL::LoadProject);
}

void ksc_Object_oButSave_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButSave_Create_0", 1);
    ButtonCreate(self, other, trace, "Save sky", 0, 0);
}
void ksc_Object_oButSave_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButSave_Draw_0", 1);
    KW_LOCAL::FileButtonDraw(self, other, trace, KW_LOCAL::SaveProject);
}

void ksc_Object_oButLoadAutosave_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButLoadAutosave_Create_0", 1);
    ButtonCreate(self, other, trace, "Load last autosave", 0, 0);
}
void ksc_Object_oButLoadAutosave_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButLoadAutosave_Draw_0", 1);
    KW_LOCAL::FileButtonDraw(self, other, trace, KW_LOCAL::LoadAutosave);
}
