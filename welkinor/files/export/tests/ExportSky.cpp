/*
 * Builds test skies by writing the controller's variables directly, then runs export scripts on
 * that same controller. The append functions take the present count as the new index and raise the
 * count last, so after a clear the first vertex and the first triangle get index 0. Corner indexes
 * are stored unchecked, so the caller must pass those of vertices that exist.
 */
#include "welkinor/files/export/tests/ExportSky.h"

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyMeshState.h"

void ExportSky_Clear(CInstance* controller) {
    using namespace ctl;
    SkyMesh_Write(controller, SkyMeshState{});
    app::Set(controller, min_layer, 0);
    app::Set(controller, max_layer, 5);
}

void ExportSky_Starting(CInstance* controller) {
    using namespace ctl;
    app::Set(controller, num_selected_vertices, 0);
    app::Set(controller, brush_group, 0);
    CompiledLocal result;
    ksc_Script_model_init(controller, controller, &result, 0, nullptr);
}

double ExportSky_AddVertex(CInstance* controller, double x, double y, double z, double colour, double layer) {
    using namespace ctl;
    const double i = app::Get(controller, num_vertices);
    app::Set(controller, vertex_x, i, x);
    app::Set(controller, vertex_y, i, y);
    app::Set(controller, vertex_z, i, z);
    app::Set(controller, vertex_color, i, colour);
    app::Set(controller, vertex_group, i, 0);
    app::Set(controller, vertex_layer, i, layer);
    app::Set(controller, num_vertices, i + 1);
    return i;
}

double ExportSky_AddTriangle(CInstance* controller, double a, double b, double c) {
    using namespace ctl;
    const double t = app::Get(controller, num_triangles);
    const double corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        app::Set2(controller, triangle_v, t, k, corners[k]);
        // Overwrites whatever an earlier sky left at this index.
        app::Set2(controller, triangle_n, t, k, -1);
    }
    app::Set(controller, num_triangles, t + 1);
    return t;
}

double ExportSky_AddPatch(CInstance* controller, const double (&corners)[3][3], double colour, double layer) {
    double v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = ExportSky_AddVertex(controller, corners[k][0], corners[k][1], corners[k][2], colour, layer);
    }
    // With four vertices already there, v holds 4, 5 and 6, and the triangle keeps that order.
    return ExportSky_AddTriangle(controller, v[0], v[1], v[2]);
}

void ExportSky_Run(CompiledScriptFunction script, CInstance* controller, const std::string& name) {
    // argv points at this local, which lives until the script returns. The result is dropped, so a
    // test judges a run by the file and the messages.
    CompiledLocal argument, result;
    DynValue_SetString(&argument, name.c_str());
    DynValue* argv[] = {&argument};
    script(controller, controller, &result, 1, argv);
}
