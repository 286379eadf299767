// edge_collapse(e): merges the two ends of edge e into its first end. The triangles on the edge
// go, their outer neighbours are linked to each other, every reference to the second end moves
// to the first, the edge and the duplicate edges the merge makes are removed, and the second end
// is destroyed. When the mouse points at the dome, the surviving vertex moves there and takes a
// colour blended between the two ends by distance.
//
// A collapse is made only when it keeps the mesh sound: the edge carries at most two
// triangles, the vertices that both ends are joined to are exactly the opposite corners of those
// triangles, and no triangle would turn into a copy of another. Otherwise nothing changes and the
// answer is -1; after a collapse the answer is the surviving vertex's index.
#include <algorithm>
#include <cmath>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

using namespace app;
using namespace ctl;

namespace {

bool Contains(const std::vector<double>& list, double v) {
    return std::any_of(list.begin(), list.end(), [&](double x) { return Eq(x, v); });
}

bool IsCorner(CInstance* self, double t, double v) {
    return Eq(Get2(self, triangle_v, t, 0), v) || Eq(Get2(self, triangle_v, t, 1), v) ||
           Eq(Get2(self, triangle_v, t, 2), v);
}

// The vertices joined to v by an edge or by a side of a triangle (a side may have lost its
// edge to a removal).
std::vector<double> Neighbours(CInstance* self, double v) {
    std::vector<double> out;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        const double e0 = Get2(self, edge_v, i, 0);
        const double e1 = Get2(self, edge_v, i, 1);
        if (Eq(e0, v) && !Contains(out, e1)) out.push_back(e1);
        if (Eq(e1, v) && !Contains(out, e0)) out.push_back(e0);
    }
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        if (!IsCorner(self, t, v)) continue;
        for (double k = 0; k < 3; k += 1) {
            const double w = Get2(self, triangle_v, t, k);
            if (Ne(w, v) && !Contains(out, w)) out.push_back(w);
        }
    }
    return out;
}

// Whether merging q into p keeps the mesh sound (see the head of the file).
bool CollapseKeepsMeshSound(CInstance* self, CInstance* other, double p, double q, const std::vector<double>& tris) {
    if (tris.size() > 2) return false;
    std::vector<double> opposite;
    for (double t : tris) {
        for (double k = 0; k < 3; k += 1) {
            const double v = Get2(self, triangle_v, t, k);
            if (Ne(v, p) && Ne(v, q)) {
                if (Contains(opposite, v)) return false;
                opposite.push_back(v);
            }
        }
    }
    if (opposite.size() != tris.size()) return false;
    const std::vector<double> aroundP = Neighbours(self, p);
    std::vector<double> shared;
    for (double v : Neighbours(self, q)) {
        if (Ne(v, p) && Contains(aroundP, v)) shared.push_back(v);
    }
    if (shared.size() != opposite.size()) return false;
    for (double v : shared) {
        if (!Contains(opposite, v)) return false;
    }
    // A triangle (q, x, y) becomes (p, x, y): refused when that triangle exists already.
    CompiledLocal call;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        if (!IsCorner(self, t, q) || IsCorner(self, t, p)) continue;
        std::vector<double> rest;
        for (double k = 0; k < 3; k += 1) {
            const double v = Get2(self, triangle_v, t, k);
            if (Ne(v, q)) rest.push_back(v);
        }
        if (rest.size() == 2 && IsTrue(CallScript(ksc_Script_triangle_exists, self, other, &call, p, rest[0], rest[1]))) {
            return false;
        }
    }
    return true;
}

void RemoveEdgeRow(CInstance* self, double i) {
    Set(self, num_edges, Get(self, num_edges) - 1);
    for (double j = i; Lt(j, Get(self, num_edges)); j += 1) {
        Set2(self, edge_v, j, 0, Get2(self, edge_v, j + 1, 0));
        Set2(self, edge_v, j, 1, Get2(self, edge_v, j + 1, 1));
    }
}

}  // namespace

DynValue* ksc_Script_edge_collapse(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    StackTraceEntry trace("ksc_Script_edge_collapse", 1);
    CompiledLocal tris, call;
    trace.line = 1;
    const double e = Arg(argc, args, 0);
    double p = Get2(self, edge_v, e, 0);
    const double q = Get2(self, edge_v, e, 1);
    trace.line = 4;
    CallScript(ksc_Script_edge_get_triangles, self, other, &tris, e);
    const double length = Compiled_Real(CallValues(self, other, &call, fn::array_length_1d, &tris));
    std::vector<double> listed;
    for (double i = 0; Lt(i, length); i += 1) {
        if (Compiled_NotEqualReal(At(&tris, i), -1)) listed.push_back(At(&tris, i));
    }
    trace.line = 6;
    if (!CollapseKeepsMeshSound(self, other, p, q, listed)) return ReturnReal(result, -1);

    // Triangle step: the triangles on the edge go; their outer neighbours meet across the sides
    // that the merge joins.
    trace.line = 8;
    if (Compiled_LessReal(length, 3)) {
        const double count = Get(self, num_triangles);
        std::vector<bool> removal(static_cast<size_t>(std::max(0.0, std::ceil(count))), false);
        for (double t : listed) {
            trace.line = 11;
            removal[static_cast<size_t>(t)] = true;
            double s = 0;
            const double c0 = Get2(self, triangle_v, t, 0);
            const double c1 = Get2(self, triangle_v, t, 1);
            const double c2 = Get2(self, triangle_v, t, 2);
            auto onEdge = [&](double v) { return Eq(v, p) || Eq(v, q); };
            if (onEdge(c0) && onEdge(c1)) {
                s = 0;
            } else if (onEdge(c1) && onEdge(c2)) {
                s = 1;
            } else if (onEdge(c2) && onEdge(c0)) {
                s = 2;
            }
            trace.line = 20;
            const double f = Get2(self, triangle_n, t, std::fmod(s + 1, 3));
            const double g = Get2(self, triangle_n, t, std::fmod(s + 2, 3));
            if (Compiled_NotEqualReal(f, -1)) {
                for (double k = 0; k < 3; k += 1) {
                    if (Eq(Get2(self, triangle_n, f, k), t)) {
                        Set2(self, triangle_n, f, k, g);
                        break;
                    }
                }
            }
            if (Compiled_NotEqualReal(g, -1)) {
                for (double k = 0; k < 3; k += 1) {
                    if (Eq(Get2(self, triangle_n, g, k), t)) {
                        Set2(self, triangle_n, g, k, f);
                        break;
                    }
                }
            }
        }
        // Remove the flagged triangles, keeping order; d is a row's index before any removal.
        trace.line = 36;
        double i = 0;
        double d = 0;
        while (Lt(i, Get(self, num_triangles))) {
            if (d < static_cast<double>(removal.size()) && removal[static_cast<size_t>(d)]) {
                Set(self, num_triangles, Get(self, num_triangles) - 1);
                const double n = Get(self, num_triangles);
                for (double j = 0; Compiled_LessEqualReal(j, n); j += 1) {
                    for (double k = 0; k < 3; k += 1) {
                        if (Compiled_GreaterReal(Get2(self, triangle_n, j, k), i)) {
                            Set2(self, triangle_n, j, k, Get2(self, triangle_n, j, k) - 1);
                        }
                    }
                }
                for (double j = i; Lt(j, n); j += 1) {
                    for (double k = 0; k < 3; k += 1) {
                        Set2(self, triangle_n, j, k, Get2(self, triangle_n, j + 1, k));
                        Set2(self, triangle_v, j, k, Get2(self, triangle_v, j + 1, k));
                    }
                }
            } else {
                i += 1;
            }
            d += 1;
        }
    }

    // Vertex step: the survivor moves to the mouse's point on the dome, if any, and every
    // reference to the second end moves to it.
    trace.line = 58;
    const double mx = Get(self, mouse_x3d), my = Get(self, mouse_y3d), mz = Get(self, mouse_z3d);
    if (Compiled_NotEqualReal(mx, 0) || Compiled_NotEqualReal(my, 0) || Compiled_NotEqualReal(mz, 0)) {
        trace.line = 59;
        const double d1 = CallReal(self, other, &call, fn::point_distance_3d, Get(self, vertex_x, p), Get(self, vertex_y, p),
                                   Get(self, vertex_z, p), mx, my, mz);
        const double d2 = CallReal(self, other, &call, fn::point_distance_3d, Get(self, vertex_x, q), Get(self, vertex_y, q),
                                   Get(self, vertex_z, q), mx, my, mz);
        const double amount = Compiled_EqualReal(d1 + d2, 0) ? 0.5 : d1 / (d1 + d2);
        trace.line = 62;
        Set(self, vertex_color, p,
            CallReal(self, other, &call, fn::merge_color, Get(self, vertex_color, p), Get(self, vertex_color, q), amount));
        Set(self, vertex_x, p, mx);
        Set(self, vertex_y, p, my);
        Set(self, vertex_z, p, mz);
    }
    trace.line = 67;
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        for (double k = 0; k < 3; k += 1) {
            if (Eq(Get2(self, triangle_v, t, k), q)) {
                Set2(self, triangle_v, t, k, p);
                break;
            }
        }
    }
    trace.line = 74;
    for (double i = 0; Lt(i, Get(self, num_edges)); i += 1) {
        if (Eq(Get2(self, edge_v, i, 0), q)) {
            Set2(self, edge_v, i, 0, p);
        } else if (Eq(Get2(self, edge_v, i, 1), q)) {
            Set2(self, edge_v, i, 1, p);
        }
    }

    // Edge step: the edge itself, then of two edges that now join the same pair the lower one.
    trace.line = 81;
    RemoveEdgeRow(self, e);
    double i = 0;
    while (Lt(i, Get(self, num_edges))) {
        const double a = Get2(self, edge_v, i, 0);
        const double b = Get2(self, edge_v, i, 1);
        bool duplicate = false;
        if (Eq(a, p) || Eq(b, p)) {
            for (double j = 0; Lt(j, Get(self, num_edges)) && !duplicate; j += 1) {
                if (Eq(j, i)) continue;
                const double c = Get2(self, edge_v, j, 0);
                const double d = Get2(self, edge_v, j, 1);
                duplicate = (Eq(c, a) || Eq(d, a)) && (Eq(c, b) || Eq(d, b));
            }
        }
        if (duplicate) {
            RemoveEdgeRow(self, i);
        } else {
            i += 1;
        }
    }

    trace.line = 100;
    if (Gt(p, q)) p -= 1;
    CallScript(ksc_Script_vertex_destroy, self, other, &call, q);
    return ReturnReal(result, p);
}
