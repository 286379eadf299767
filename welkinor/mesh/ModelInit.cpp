// model_init: throws the current mesh away and builds the starting dome, a sphere of radius
// 100 in 14 latitude bands and 28 longitude steps (366 vertices, 1092 edges, 728 triangles).
#include "storage/MathFunctions.h"
#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

// Appends one vertex of the starting mesh: white, group 0, the default layer.
void AppendStartVertex(CInstance* self, double x, double y, double z) {
    // The old count is the new vertex's row in each table; it is raised last, once the row is
    // filled.
    const double v = Get(self, num_vertices);
    Set(self, vertex_x, v, x);
    Set(self, vertex_y, v, y);
    Set(self, vertex_z, v, z);
    Set(self, vertex_color, v, 16777215);
    Set(self, vertex_group, v, 0);
    Set(self, vertex_layer, v, Get(self, default_layer));
    Set(self, num_vertices, v + 1);
}

// Stores corners only. The neighbour links and edges are derived from them after the last triangle
// is in place.
void AppendStartTriangle(CInstance* self, double a, double b, double c) {
    const double t = Get(self, num_triangles);
    Set2(self, triangle_v, t, 0, a);
    Set2(self, triangle_v, t, 1, b);
    Set2(self, triangle_v, t, 2, c);
    Set(self, num_triangles, t + 1);
}

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_model_init(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    StackTraceEntry trace("ksc_Script_model_init", 1);
    trace.line = 1;
    Set(self, radius, 100);
    Set(self, vsteps, 14);
    Set(self, hsteps, 28);
    trace.line = 4;
    // Setting the counts to 0 is what empties the mesh: rows at or beyond a count are not live,
    // and the appends below overwrite them from row 0.
    Set(self, num_vertices, 0);
    Set(self, num_edges, 0);
    Set(self, num_relevant_vertices, 0);
    Set(self, num_triangles, 0);
    Set(self, min_layer, 0);
    Set(self, default_layer, 0);
    Set(self, max_layer, 5);
    // Reads default_layer back, so it must come after that is set.
    Set(self, current_layer, Get(self, default_layer));

    // Vertices, latitude by latitude from the pole at z = 100; a pole is one vertex.
    trace.line = 12;
    // The step 180 / 14 has no exact binary value, so j may end slightly off 90. The end test
    // therefore goes through the value comparison. Without the last pass the second pole, vertex
    // 365, would be missing although the last fan names it.
    for (double j = -90; Compiled_LessEqualReal(j - 90, 0); j += 180 / Get(self, vsteps)) {
        trace.line = 13;
        // For latitude j, a scales the ring's radius (0 at a pole, 1 at the equator) and b its
        // height.
        const double a = Math_LengthDirX(1, static_cast<float>(j));
        const double b = Math_LengthDirY(1, static_cast<float>(j));
        for (double i = 0; Compiled_LessReal(i - 360, 0); i += 360 / Get(self, hsteps)) {
            trace.line = 16;
            const double c = Math_LengthDirX(1, static_cast<float>(i));
            const double d = Math_LengthDirY(1, static_cast<float>(i));
            const double r = Get(self, radius);
            AppendStartVertex(self, r * a * c, r * a * d, r * b);
            trace.line = 20;
            // A second vertex at a pole would coincide with the first and shift the row numbers
            // the triangle formulas below count on: pole 0, rings 1 to 364, pole 365.
            if (Compiled_EqualReal(Math_Abs(j) - 90, 0)) break;
        }
    }

    // Triangles, band by band: a fan at each pole, two triangles per cell in between.
    trace.line = 23;
    const double vs = Get(self, vsteps);
    const double hs = Get(self, hsteps);
    for (double r = 0; Compiled_LessReal(r - vs, 0); r += 1) {
        for (double c = 0; Compiled_LessReal(c - hs, 0); c += 1) {
            trace.line = 25;
            // Wraps the last column to the first to close the seam: c = 27 gives c1 = 0.
            const double c1 = std::fmod(c + 1, hs);
            // A and B are the first vertices of the rings that bound band r; for r = 1 they are 1
            // and 29.
            const double A = (r - 1) * hs + 1;
            const double B = r * hs + 1;
            if (Compiled_EqualReal(r, 0)) {
                trace.line = 29;
                AppendStartTriangle(self, 0, 1 + c, 1 + c1);
            } else if (Compiled_EqualReal(r, vs - 1)) {
                trace.line = 31;
                // The pole is vertex 365 and the last ring starts at 337, so c = 0 gives 365, 338,
                // 337. Here c1 comes before c to keep the same winding as the other bands.
                AppendStartTriangle(self, (vs - 1) * hs + 1, (vs - 2) * hs + 1 + c1, (vs - 2) * hs + 1 + c);
            } else {
                trace.line = 33;
                // The two triangles share the diagonal from B + c to A + c1. For r = 1, c = 0 they
                // are 1, 29, 2 and 29, 30, 2.
                AppendStartTriangle(self, A + c, B + c, A + c1);
                AppendStartTriangle(self, B + c, B + c1, A + c1);
            }
        }
    }

    // Neighbours and edges.
    trace.line = 37;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        Set2(self, triangle_n, t, 0, -1);
        Set2(self, triangle_n, t, 1, -1);
        Set2(self, triangle_n, t, 2, -1);
    }
    trace.line = 42;
    // The 728 triangles have 2184 sides, each shared by two, which makes 1092 edges. That is far
    // below the table limit, so the pass runs without asking SkyMesh_RebuildFits.
    if (SkyMesh_SortedRebuildApplies(self)) {
        SkyMesh_RebuildLinksSorted(self, other);
    } else {
        SkyMesh_RebuildLinksByScan(self, other);
    }
    return result;
}
