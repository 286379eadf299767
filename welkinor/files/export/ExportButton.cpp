// oButExport, the toolbar's export button, and the Spyro export button oButExport2 that the
// room never places. A click on the export button asks for a file name under six filter
// entries, moves the controller's `directory` to the chosen folder and exports the sky by the
// name's extension, compared exactly and in this order: ".d3d" an engine model (made here),
// ".ply", ".fbx", ".obj", ".png" a panorama and ".PNG" a cube map. An extension that is none of
// the six exports nothing and says so. Cancel changes nothing. The project's name, the
// caption, `ask_if_save` and the undo history stay as they were.
#include <string>

#include "graphics/Model3D.h"
#include "welkinor/AppScript.h"
#include "welkinor/ResourceIndexes.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/CodeEntryCall.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"
#include "welkinor/files/export/ExportText.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/ui/CommonButton.h"

namespace {
namespace KW_LOCAL {
using namespace app;

constexpr const char* kExportFilter =
    "Wavefront(.obj)|*.obj|Kilnworks model(.d3d)|*.d3d|Stanford(.ply)|*.ply|Autodesk FBX(.fbx)|*.fbx|"
    "PNG panorama image(.png)|*.png|PNG cube map(.png)|*.PNG";
constexpr double pr_trianglelist = 4;

// A text value as a local.
void SetText(DynValue* local, const std::string& text) { DynValue_SetString(local, text.c_str()); }
// A value's text ("" for a value that is not one).
std::string TextOf(const DynValue* value) {
    const char* text = value->Kind() == VALUE_STRING ? DynValue_GetText(value) : nullptr;
    return text ? text : "";
}

// The engine-model export: one triangle list of three vertices per triangle in the order of
// triangle_v, at the dome positions as stored, texture (0, 0), the vertex colour and alpha 1,
// written as d3d_model_save writes a model.
void ExportModel(CInstance* self, CInstance* other, StackTraceEntry& trace, const std::string& path) {
    CompiledLocal call;
    trace.line = 20;
    const double m = CallReal(self, other, &call, xp::fn::d3d_model_create);
    trace.line = 21;
    Call(self, other, &call, xp::fn::d3d_model_primitive_begin, m, pr_trianglelist);
    const double T = Get(self, ctl::num_triangles);
    for (double t = 0; Lt(t, T); t += 1) {
        for (double k = 0; k < 3; k += 1) {
            trace.line = 25;
            const double v = Get2(self, ctl::triangle_v, t, k);
            Call(self, other, &call, xp::fn::d3d_model_vertex_texture_colour, m, Get(self, ctl::vertex_x, v),
                 Get(self, ctl::vertex_y, v), Get(self, ctl::vertex_z, v), 0, 0, Get(self, ctl::vertex_color, v), 1);
        }
    }
    trace.line = 29;
    Call(self, other, &call, xp::fn::d3d_model_primitive_end, m);
    trace.line = 30;
    if (const Model3D* model = Model_Get(static_cast<int64_t>(m))) {
        const std::vector<char> text = Model_FileText(model);
        ExportFile_Write(self, other, path, std::string(text.begin(), text.end()));
    }
    trace.line = 31;
    Call(self, other, &call, xp::fn::d3d_model_destroy, m);
}

// export_*(path) run inside a with-block over the controller.
void RunExport(CInstance* self, CInstance* other, CompiledScriptFunction script, DynValue* path) {
    With(self, other, obj::oController, [&](CInstance* controller, CInstance* caller) {
        CompiledLocal result;
        DynValue* argv[] = {path};
        script(controller, caller, &result, 1, argv);
    });
}

// The action, on the controller.
void ExportFromController(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButExport_Draw_0", 8);
    CompiledLocal filter, proposed, caption, empty, extension, path, call;
    trace.line = 8;
    SetText(&filter, kExportFilter);
    SetText(&caption, "Export sky as a 3d model");
    SetText(&empty, "");
    CallValues(self, other, &extension, filefn::filename_ext, Var(self, project::modelname));
    CallValues(self, other, &proposed, filefn::string_replace, Var(self, project::modelname),
               static_cast<DynValue*>(&extension), static_cast<DynValue*>(&empty));
    CallValues(self, other, &path, xp::fn::get_save_filename_ext, static_cast<DynValue*>(&filter),
               static_cast<DynValue*>(&proposed), Var(self, project::directory), static_cast<DynValue*>(&caption));

    trace.line = 9;
    if (!IsTrue(CallValues(self, other, &call, filefn::is_string, static_cast<DynValue*>(&path)))) return;
    if (Eq(Compiled_Real(CallValues(self, other, &call, filefn::string_length, static_cast<DynValue*>(&path))), 0)) {
        return;
    }

    trace.line = 11;
    CallValues(self, other, &call, filefn::filename_path, static_cast<DynValue*>(&path));
    Compiled_WriteSlot(self, Compiled_RefSlot(project::directory), &call);

    trace.line = 13;
    CallValues(self, other, &extension, filefn::filename_ext, static_cast<DynValue*>(&path));
    const std::string e = TextOf(&extension);
    const std::string name = TextOf(&path);
    if (e == ".d3d") {
        ExportModel(self, other, trace, name);
    } else if (e == ".ply") {
        trace.line = 35;
        RunExport(self, other, ksc_Script_export_ply, &path);
    } else if (e == ".fbx") {
        trace.line = 37;
        RunExport(self, other, ksc_Script_export_fbx, &path);
    } else if (e == ".obj") {
        trace.line = 39;
        RunExport(self, other, ksc_Script_export_obj, &path);
    } else if (e == ".png") {
        trace.line = 41;
        RunExport(self, other, ksc_Script_export_png, &path);
    } else if (e == ".PNG") {
        trace.line = 43;
        RunExport(self, other, ksc_Script_export_png_cube, &path);
    } else {
        trace.line = 45;
        ShowFileFault(self, other, "Nothing was exported to " + name,
                      "The name must end in .d3d, .ply, .fbx, .obj, .png (a panorama) or .PNG (a cube map).");
    }
}

// The Spyro export's action, on the controller.
void ExportSpyroFromController(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButExport2_Draw_0", 8);
    CompiledLocal filter, proposed, caption, path, call;
    trace.line = 8;
    SetText(&filter, ".sky");
    SetText(&proposed, "skybox.sky");
    SetText(&caption, "Export sky as Spyro skybox");
    CallValues(self, other, &path, xp::fn::get_save_filename_ext, static_cast<DynValue*>(&filter),
               static_cast<DynValue*>(&proposed), Var(self, project::directory), static_cast<DynValue*>(&caption));
    trace.line = 9;
    CompiledLocal empty;
    SetText(&empty, "");
    if (Compiled_Equal(&path, &empty)) return;
    trace.line = 11;
    CallValues(self, other, &call, filefn::filename_path, static_cast<DynValue*>(&path));
    Compiled_WriteSlot(self, Compiled_RefSlot(project::directory), &call);
    trace.line = 12;
    DynValue* argv[] = {&path};
    CodeEntry_Call("ksc_Script_export_sky_spyro", self, other, &call, 1, argv);
}

}  // namespace KW_LOCAL
}  // namespace

void ExportButton_Click(CInstance* self, CInstance* other) {
    using namespace app;
    With(self, other, obj::oController, KW_LOCAL::ExportFromController);
}

void SpyroExportButton_Click(CInstance* self, CInstance* other) {
    using namespace app;
    With(self, other, obj::oController, KW_LOCAL::ExportSpyroFromController);
}

namespace {
namespace KW_LOCAL {

// The draw event of both: the common button, the click's action, the background and the icon.
void ExportButtonDraw(CInstance* self, CInstance* other, StackTraceEntry& trace, void (*click)(CInstance*, CInstance*)) {
    const ButtonState b = PlainButtonState(self, other, trace, 32);
    trace.line = 4;
    if (b.clicked) click(self, other);
    trace.line = 5;
    DrawPlainButton(self, other, b);
}

}  // namespace KW_LOCAL
}  // namespace

void ksc_Object_oButExport_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButExport_Create_0", 1);
    ButtonCreate(self, other, trace, "Export sky", 0, 0);
}

void ksc_Object_oButExport_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButExport_Draw_0", 1);
    KW_LOCAL::ExportButtonDraw(self, other, trace, ExportButton_Click);
}

void ksc_Object_oButExport2_Create_0(CInstance* self, CInstance* other) {
    using namespace app;
    StackTraceEntry trace("ksc_Object_oButExport2_Create_0", 1);
    ButtonCreate(self, other, trace, "Export sky", 0, 0);
}

void ksc_Object_oButExport2_Draw_0(CInstance* self, CInstance* other) {
    StackTraceEntry trace("ksc_Object_oButExport2_Draw_0", 1);
    KW_LOCAL::ExportButtonDraw(self, other, trace, SpyroExportButton_Click);
}
