// export_png_cube: the dome as a cube map, six square 90° views from the centre laid out as a
// cross in a 4096 × 3072 image: the four views turned about the up axis in the middle row, the
// two turned about the y axis above and below the second column. Back-face culling is off
// while drawing (every triangle is drawn whichever way it faces) and so are depth writes and
// the depth test, so that the lower layers, drawn later, cover the higher ones. The six tiles
// that no view fills keep what a new surface holds (transparent black here). Afterwards depth
// writes, culling and the depth test are on and the world transform is the identity.
#include <string>

#include "welkinor/AppScript.h"
#include "welkinor/files/FileNames.h"
#include "welkinor/files/FileScriptHelpers.h"
#include "welkinor/files/export/DomeDrawModel.h"
#include "welkinor/files/export/ExportNames.h"
#include "welkinor/files/export/ExportScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;

// A view of the cube: the world transform it is drawn under (none for the first) and its tile.
struct CubeView {
    const CompiledNameRef* rotation;  // d3d_transform_set_rotation_z or _y, or null
    double angle;
    double column, row;
};
const CubeView kViews[] = {
    {nullptr, 0, 1, 1},
    {&xp::fn::d3d_transform_set_rotation_z, -90, 0, 1},
    {&xp::fn::d3d_transform_set_rotation_z, 90, 2, 1},
    {&xp::fn::d3d_transform_set_rotation_z, 180, 3, 1},
    {&xp::fn::d3d_transform_set_rotation_y, -90, 1, 0},
    {&xp::fn::d3d_transform_set_rotation_y, 90, 1, 2},
};

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_export_png_cube(CInstance* self, CInstance* other, DynValue* result, int argc,
                                     DynValue** args) {
    using namespace app;
    StackTraceEntry trace("ksc_Script_export_png_cube", 1);
    trace.line = 1;
    const std::string name = ArgText(argc, args, 0);
    const double w = 1024;
    const double h = 1024;
    DomeSurface tile{w, h};
    DomeSurface cross{4 * w, 3 * h};
    if (!DomeSurfaces_Create(self, other, name, &tile, &cross, true)) return result;
    trace.line = 5;
    const double k = h * 0.5 / 100;

    trace.line = 7;
    const double model = DomeDrawModel_Build(self, other, k);

    trace.line = 24;
    CompiledLocal call;
    Call(self, other, &call, xp::fn::d3d_set_culling, 0);
    Call(self, other, &call, xp::fn::d3d_set_zwriteenable, 0);
    Call(self, other, &call, xp::fn::d3d_set_hidden, 0);

    for (const KW_LOCAL::CubeView& view : KW_LOCAL::kViews) {
        trace.line = 28;
        Call(self, other, &call, xp::fn::surface_set_target, tile.id);
        Call(self, other, &call, xp::fn::draw_clear, BuiltinGet(self, bv::background_color));
        trace.line = 30;
        Call(self, other, &call, xp::fn::d3d_set_projection_ext, 0, 0, 0, 1, 0, 0, 0, 0, 1, 90, 1, 1, 2000);
        trace.line = 31;
        if (view.rotation) Call(self, other, &call, *view.rotation, view.angle);
        trace.line = 32;
        Call(self, other, &call, xp::fn::d3d_model_draw, model, 0, 0, 0, -1);
        trace.line = 33;
        if (view.rotation) Call(self, other, &call, xp::fn::d3d_transform_set_identity);
        Call(self, other, &call, xp::fn::surface_reset_target);
        trace.line = 35;
        DomeSurfaces_Paste(self, other, cross, tile, view.column * w, view.row * w);
    }

    trace.line = 40;
    DomeSurfaces_Save(self, other, cross.id, name);
    trace.line = 41;
    Call(self, other, &call, xp::fn::surface_free, tile.id);
    Call(self, other, &call, xp::fn::surface_free, cross.id);
    Call(self, other, &call, xp::fn::d3d_set_zwriteenable, 1);
    Call(self, other, &call, xp::fn::d3d_set_culling, 1);
    Call(self, other, &call, xp::fn::d3d_set_hidden, 1);
    Call(self, other, &call, xp::fn::d3d_model_destroy, model);
    return result;
}
