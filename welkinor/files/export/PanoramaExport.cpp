// export_png: the dome as a 4096 × 1024 panorama. Each of the 4096 columns is one draw of the
// dome model, turned to the column's yaw, with an orthographic projection into a surface one
// pixel wide; the strip is then drawn into the panorama at its column. Depth writes and the
// depth test are off while drawing, so what the model holds later covers what it holds
// earlier; back-face culling stays as the caller left it (the editor leaves it on). The first
// column starts from the world transform in force (the editor leaves the identity). Afterwards
// depth writes and the depth test are on, the world transform is the identity and `pitch` 0.
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/DomeDrawModel.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"

DynValue* ksc_Script_export_png(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_export_png", 1);
    trace.line = 1;
    const std::string name = ArgText(argc, args, 0);
    DomeSurface panorama{4096, 1024};
    DomeSurface strip{1, 1024};
    if (!DomeSurfaces_Create(self, other, name, &panorama, &strip, false)) return result;
    trace.line = 3;
    const double k = 1024 * 0.5 / 100;

    trace.line = 5;
    const double model = DomeDrawModel_Build(self, other, k);

    trace.line = 22;
    CompiledLocal call;
    Call(self, other, &call, xp::fn::d3d_set_zwriteenable, 0);
    Call(self, other, &call, xp::fn::d3d_set_hidden, 0);

    for (double i = 0; i < 4096; i += 1) {
        trace.line = 26;
        const double a = i / 4096 * 360;
        Set(self, xp::ctl::pitch, 0);
        trace.line = 28;
        Call(self, other, &call, xp::fn::surface_set_target, strip.id);
        Call(self, other, &call, xp::fn::draw_clear, BuiltinGet(self, bv::background_color));
        trace.line = 30;
        Call(self, other, &call, xp::fn::d3d_set_projection_ortho, 0, 0, 1, 1024, 0);
        trace.line = 31;
        Call(self, other, &call, xp::fn::d3d_transform_add_rotation_x, -90);
        Call(self, other, &call, xp::fn::d3d_transform_add_rotation_y, a);
        Call(self, other, &call, xp::fn::d3d_transform_add_translation, 0.5, 512, 0);
        trace.line = 34;
        Call(self, other, &call, xp::fn::d3d_model_draw, model, 0, 0, 0, -1);
        trace.line = 35;
        Call(self, other, &call, xp::fn::surface_reset_target);
        Call(self, other, &call, xp::fn::d3d_transform_set_identity);
        trace.line = 37;
        DomeSurfaces_Paste(self, other, panorama, strip, i, Get(self, xp::ctl::pitch));
    }

    trace.line = 43;
    DomeSurfaces_Save(self, other, panorama.id, name);
    trace.line = 44;
    Call(self, other, &call, xp::fn::surface_free, panorama.id);
    Call(self, other, &call, xp::fn::surface_free, strip.id);
    Call(self, other, &call, xp::fn::d3d_set_zwriteenable, 1);
    Call(self, other, &call, xp::fn::d3d_set_hidden, 1);
    Call(self, other, &call, xp::fn::d3d_model_destroy, model);
    return result;
}
