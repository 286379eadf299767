// The local neighbour-link repair that the topology scripts run on the triangles they rewrite.
#include <algorithm>
#include <cmath>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

bool Contains(const std::vector<double>& list, double v) {
    return std::any_of(list.begin(), list.end(), [&](double x) { return Eq(x, v); });
}

// Side m of triangle u joins p and q (in either direction).
bool SideJoins(CInstance* self, double u, double m, double p, double q) {
    const double r = Get2(self, triangle_v, u, m);
    // Side m runs from corner m to the next one; fmod wraps side 2 round to corners 2 and 0.
    const double s = Get2(self, triangle_v, u, std::fmod(m + 1, 3));
    return (Eq(p, r) && Eq(q, s)) || (Eq(p, s) && Eq(q, r));
}

}  // namespace KW_LOCAL
}  // namespace

void SkyMesh_RelinkTriangles(CInstance* self, const std::vector<double>& touched, const std::vector<double>& neighbours) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
    std::vector<double> outer;
    for (double n : neighbours) {
        // The list keeps each outer neighbour once. An entry of -1 must not get through, since
        // these values are used as triangle rows below.
        if (Compiled_EqualReal(n, -1) || Contains(touched, n) || Contains(outer, n)) continue;
        outer.push_back(n);
    }
    for (double o : outer) {
        for (double j = 0; j < 3; j += 1) {
            // Links between two untouched triangles stay, so those sides still count as occupied
            // when partners are sought below.
            if (Contains(touched, Get2(self, triangle_n, o, j))) Set2(self, triangle_n, o, j, -1);
        }
    }
    for (double t : touched) {
        for (double k = 0; k < 3; k += 1) Set2(self, triangle_n, t, k, -1);
    }
    // Touched triangles come first, so a side shared by two of them is matched there before an
    // outer neighbour is tried.
    std::vector<double> candidates = touched;
    candidates.insert(candidates.end(), outer.begin(), outer.end());
    for (double t : touched) {
        for (double k = 0; k < 3; k += 1) {
            // Both directions are written together, so an earlier turn may already have linked
            // this side from its partner.
            if (Compiled_NotEqualReal(Get2(self, triangle_n, t, k), -1)) continue;
            const double p = Get2(self, triangle_v, t, k);
            const double q = Get2(self, triangle_v, t, std::fmod(k + 1, 3));
            bool linked = false;
            for (double m : candidates) {
                if (Eq(m, t)) continue;
                for (double l = 0; l < 3 && !linked; l += 1) {
                    // Taking an occupied side would leave its present partner with a one-way link.
                    // When three touched triangles share one pair of vertices, the first two link
                    // up and the third stays at -1.
                    if (Compiled_NotEqualReal(Get2(self, triangle_n, m, l), -1)) continue;
                    if (!SideJoins(self, m, l, p, q)) continue;
                    Set2(self, triangle_n, t, k, m);
                    Set2(self, triangle_n, m, l, t);
                    linked = true;
                }
                if (linked) break;
            }
        }
    }
}
