/*
 * Decides whether the edge and triangle tables can take more rows, and tells the user when they
 * cannot. The room check runs the fit test and, if it fails, shows a message built from the totals
 * the sky would have reached. Nothing here changes the mesh, so a caller has to ask before it
 * appends rows.
 */
#include "welkinor/mesh/MeshLimit.h"

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

constexpr double kRows = static_cast<double>(kSkyTableRows);

std::string Whole(double n) { return std::to_string(static_cast<long long>(n)); }

}  // namespace KW_LOCAL
}  // namespace

bool SkyMesh_Fits(CInstance* self, double edges, double triangles) {
    using namespace app;
    using namespace ctl;
    // These are row counts, not row numbers, so a total equal to the limit still fits.
    return Get(self, num_edges) + edges <= KW_LOCAL::kRows && Get(self, num_triangles) + triangles <= KW_LOCAL::kRows;
}

std::string SkyMesh_TooLargeMessage(const std::string& refused, double edges, double triangles) {
    using namespace KW_LOCAL;
    std::string counts;
    if (edges > kRows) counts = Whole(edges) + " edges";
    // Takes totals, not additions, and names just those over the limit: 67,146 edges with 500
    // triangles mentions the edges alone.
    if (triangles > kRows) counts += (counts.empty() ? "" : " and ") + Whole(triangles) + " triangles";
    return refused + ": the sky would hold " + counts + " (the editor holds at most " + Whole(kRows) + ")";
}

void SkyMesh_TellTooLarge(CInstance* self, CInstance* other, const std::string& refused, double edges,
                          double triangles) {
    using namespace app;
    using namespace ctl;
    CompiledLocal message, call;
    const std::string text =
        SkyMesh_TooLargeMessage(refused, Get(self, num_edges) + edges, Get(self, num_triangles) + triangles);
    DynValue_SetString(&message, text.c_str());
    CallValues(self, other, &call, fn::show_message, static_cast<DynValue*>(&message));
}

bool SkyMesh_RoomFor(CInstance* self, CInstance* other, const std::string& refused, double edges, double triangles) {
    if (SkyMesh_Fits(self, edges, triangles)) return true;
    SkyMesh_TellTooLarge(self, other, refused, edges, triangles);
    return false;
}

bool SkyMesh_TriangleFits(CInstance* self, CInstance* other, double a, double b, double c, double* edges) {
    using namespace app;
    *edges = 3;
    if (SkyMesh_Fits(self, *edges, 1)) return true;
    CompiledLocal call;
    *edges = 0;
    const double sides[3][2] = {{a, b}, {b, c}, {c, a}};
    for (const auto& side : sides) {
        // Reached when three more edges are too many. At 67,107 edges with two sides already
        // present, this counts 1, and 67,108 fits.
        if (!IsTrue(CallScript(ksc_Script_edge_exists, self, other, &call, side[0], side[1]))) *edges += 1;
    }
    return SkyMesh_Fits(self, *edges, 1);
}
