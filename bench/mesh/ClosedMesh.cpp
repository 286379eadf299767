/*
 * Sets up one shared controller instance and fills its variables with a latitude-longitude sphere
 * of radius 100. The link tables are bound and the variable slots counted once, before the
 * instance is made; each build then runs the model's init script on that instance and writes over
 * its vertices and triangles. Vertex order must match the indices ClosedMeshTriangles computes.
 */
#include "bench/mesh/ClosedMesh.h"

#include <algorithm>
#include <cmath>

#include "core/Code.h"
#include "core/CompiledCode.h"
#include "core/Instance.h"
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {

CompiledLinkInfo* BenchLink(CompiledLinkInfo* info) {
    info->variableRefs = SkyModel_VariableRefs();
    info->functionRefs = SkyModel_FunctionRefs();
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

CInstance* BenchController() {
    static CInstance* controller = [] {
        InitMathFunctions();
        Compiled_SetLinkProvider(KW_LOCAL::BenchLink);
        Compiled_TakeLink();
        Code_BindReferences();
        int32_t slots = 0;
        // The table ends with a null entry. The count comes from the highest id, not the number of
        // entries, so gaps in the ids still get slots.
        for (CompiledNameRef* const* r = SkyModel_VariableRefs(); *r; ++r)
            slots = std::max(slots, (*r)->id - VARIABLE_ID_BASE + 1);
        g_InstanceVariableCount = slots;
        auto* instance = new CInstance(0, 0, 100000, 0, false);
        app::Set(instance, ctl::num_selected_vertices, 0);
        return instance;
    }();
    return controller;
}

void BuildClosedMesh(CInstance* self, int triangles) {
    using namespace ctl;
    using app::Set;
    using app::Set2;
    CompiledLocal result;
    ksc_Script_model_init(self, self, &result, 0, nullptr);
    if (triangles == 728) return;
    // For 10000 this gives 50 rings of 100; 44000 gives 110 rings of 200. The division rounds
    // down, so other counts should be multiples of 400.
    const int columns = triangles == 10000 ? 100 : 200;
    const int rings = triangles / (2 * columns);  // two fans and rings − 1 bands of cells
    double v = 0;
    Set(self, vertex_x, v, 0), Set(self, vertex_y, v, 0), Set(self, vertex_z, v, 100), v += 1;
    for (int r = 0; r < rings; ++r) {
        // Dividing by rings + 1 keeps every ring off the poles: 50 rings run from about 86.5 to
        // -86.5 degrees.
        const double latitude = 90 - 180.0 * (r + 1) / (rings + 1);
        for (int c = 0; c < columns; ++c, v += 1) {
            const double longitude = 360.0 * c / columns;
            Set(self, vertex_x, v, 100 * std::cos(latitude * M_PI / 180) * std::cos(longitude * M_PI / 180));
            Set(self, vertex_y, v, 100 * std::cos(latitude * M_PI / 180) * std::sin(longitude * M_PI / 180));
            Set(self, vertex_z, v, 100 * std::sin(latitude * M_PI / 180));
        }
    }
    Set(self, vertex_x, v, 0), Set(self, vertex_y, v, 0), Set(self, vertex_z, v, -100), v += 1;
    // v has counted both poles too: 5002 vertices for 10000 triangles.
    Set(self, num_vertices, v);
    double t = 0;
    auto add = [&](double a, double b, double c) {
        Set2(self, triangle_v, t, 0, a);
        Set2(self, triangle_v, t, 1, b);
        Set2(self, triangle_v, t, 2, c);
        t += 1;
    };
    ClosedMeshTriangles(columns, rings, add);
    Set(self, num_triangles, t);
}

