// edge_collapse(e): merges the two ends of edge e into its first end. The triangles on the edge
// go, their outer neighbours are linked to each other, every reference to the second end moves
// to the first, the edge and the duplicate edges the merge makes are removed, and the second end
// is destroyed. When the mouse points at the dome, the surviving vertex moves there and takes a
// colour blended between the two ends by distance.
//
// A collapse is made only when it keeps the mesh sound, judged on what the collapse would
// leave: every triangle keeps three different corners (so at most two triangles may use the
// edge), every link between the remaining triangles stays mutual across one same side, and
// every triangle at the merged vertex still faces in from its new place. Otherwise nothing
// changes and the answer is -1; after a collapse the answer is the surviving vertex's index.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {
using namespace app;
using namespace ctl;

using Triple = std::array<double, 3>;

bool Contains(const std::vector<double>& list, double v) {
    return std::any_of(list.begin(), list.end(), [&](double x) { return Eq(x, v); });
}

Triple LinksOf(CInstance* self, double t) {
    return {Get2(self, triangle_n, t, 0), Get2(self, triangle_n, t, 1), Get2(self, triangle_n, t, 2)};
}

// The corners of triangle t once q has become p (the first corner equal to q).
Triple MergedCorners(CInstance* self, double t, double p, double q) {
    Triple c = {Get2(self, triangle_v, t, 0), Get2(self, triangle_v, t, 1), Get2(self, triangle_v, t, 2)};
    for (double& v : c) {
        if (Eq(v, q)) {
            v = p;
            break;
        }
    }
    return c;
}

// The side of triangle t that lies on the edge (p, q): 0 when corners 0 and 1 are its ends,
// else 1 when corners 1 and 2 are, else 2 when corners 2 and 0 are, else 0.
double SideOnEdge(CInstance* self, double t, double p, double q) {
    const double c0 = Get2(self, triangle_v, t, 0);
    const double c1 = Get2(self, triangle_v, t, 1);
    const double c2 = Get2(self, triangle_v, t, 2);
    auto onEdge = [&](double v) { return Eq(v, p) || Eq(v, q); };
    if (onEdge(c0) && onEdge(c1)) return 0;
    if (onEdge(c1) && onEdge(c2)) return 1;
    if (onEdge(c2) && onEdge(c0)) return 2;
    return 0;
}

// The first of the three links equal to `from` becomes `to`.
void ReplaceFirstLink(Triple& links, double from, double to) {
    for (double& n : links) {
        if (Eq(n, from)) {
            n = to;
            return;
        }
    }
}

// Whether ((P2 − P1) × (P2 − P0)) · (P0 + P1 + P2) > 0 for the corners' positions, where the
// vertex p stands at (px, py, pz).
bool FacesIn(CInstance* self, const Triple& c, double p, double px, double py, double pz) {
    double x[3], y[3], z[3];
    for (int k = 0; k < 3; ++k) {
        const bool moved = Eq(c[k], p);
        x[k] = moved ? px : Get(self, vertex_x, c[k]);
        y[k] = moved ? py : Get(self, vertex_y, c[k]);
        z[k] = moved ? pz : Get(self, vertex_z, c[k]);
    }
    const double ux = x[2] - x[1], uy = y[2] - y[1], uz = z[2] - z[1];
    const double wx = x[2] - x[0], wy = y[2] - y[0], wz = z[2] - z[0];
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double dot = nx * (x[0] + x[1] + x[2]) + ny * (y[0] + y[1] + y[2]) + nz * (z[0] + z[1] + z[2]);
    return dot > 0;
}

// Whether merging q into p, with p then at (px, py, pz), keeps the mesh sound (see the head of
// the file). `tris` are the triangles on the edge. Only the links that the triangle step
// changes, and the triangles at the two ends, can break.
bool CollapseKeepsMeshSound(CInstance* self, double p, double q, const std::vector<double>& tris, double px,
                            double py, double pz) {
    // Triangles on the edge beyond two are not removed and would keep both ends as corners.
    if (tris.size() > 2) return false;

    // The links after the triangle step, for the edge's triangles and the triangles around them.
    std::map<double, Triple> links;
    auto load = [&](double t) {
        if (Ne(t, -1) && !links.count(t)) links[t] = LinksOf(self, t);
    };
    for (double t : tris) {
        load(t);
        for (double n : LinksOf(self, t)) load(n);
    }
    for (double t : tris) {
        const double s = SideOnEdge(self, t, p, q);
        const double f = links[t][static_cast<size_t>(std::fmod(s + 1, 3))];
        const double g = links[t][static_cast<size_t>(std::fmod(s + 2, 3))];
        load(f);
        load(g);
        if (Ne(f, -1)) ReplaceFirstLink(links[f], t, g);
        if (Ne(g, -1)) ReplaceFirstLink(links[g], t, f);
    }
    // Every link of a remaining triangle among them leads to a remaining triangle that links
    // back across the same side.
    for (const auto& [t, own] : links) {
        if (Contains(tris, t)) continue;
        const Triple corners = MergedCorners(self, t, p, q);
        for (size_t k = 0; k < 3; ++k) {
            const double u = own[k];
            if (Eq(u, -1)) continue;
            if (Eq(u, t) || Contains(tris, u)) return false;
            const Triple back = links.count(u) ? links[u] : LinksOf(self, u);
            const Triple across = MergedCorners(self, u, p, q);
            const double a = corners[k], b = corners[(k + 1) % 3];
            bool linked = false;
            for (size_t m = 0; m < 3 && !linked; ++m) {
                const double c = across[m], d = across[(m + 1) % 3];
                linked = ((Eq(c, a) && Eq(d, b)) || (Eq(c, b) && Eq(d, a))) && Eq(back[m], t);
            }
            if (!linked) return false;
        }
    }
    // Every triangle left at the merged vertex faces in.
    for (double t = 0; Lt(t, Get(self, num_triangles)); t += 1) {
        if (Contains(tris, t)) continue;
        const Triple c = MergedCorners(self, t, p, q);
        if (!Eq(c[0], p) && !Eq(c[1], p) && !Eq(c[2], p)) continue;
        if (!FacesIn(self, c, p, px, py, pz)) return false;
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

}  // namespace KW_LOCAL
}  // namespace

DynValue* ksc_Script_edge_collapse(CInstance* self, CInstance* other, DynValue* result, int argc, DynValue** args) {
    using namespace app;
    using namespace ctl;
    using namespace KW_LOCAL;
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
    const double mx = Get(self, mouse_x3d), my = Get(self, mouse_y3d), mz = Get(self, mouse_z3d);
    const bool moves = Compiled_NotEqualReal(mx, 0) || Compiled_NotEqualReal(my, 0) || Compiled_NotEqualReal(mz, 0);
    if (!CollapseKeepsMeshSound(self, p, q, listed, moves ? mx : Get(self, vertex_x, p), moves ? my : Get(self, vertex_y, p),
                                moves ? mz : Get(self, vertex_z, p)))
        return ReturnReal(result, -1);

    // Triangle step: the triangles on the edge go; their outer neighbours meet across the sides
    // that the merge joins.
    trace.line = 8;
    if (Compiled_LessReal(length, 3)) {
        const double count = Get(self, num_triangles);
        std::vector<bool> removal(static_cast<size_t>(std::max(0.0, std::ceil(count))), false);
        for (double t : listed) {
            trace.line = 11;
            removal[static_cast<size_t>(t)] = true;
            const double s = SideOnEdge(self, t, p, q);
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
    if (moves) {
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
