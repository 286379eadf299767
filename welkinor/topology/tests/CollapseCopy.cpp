/*
 * Collapses an edge on a by-value copy of the mesh tables, so the caller's state stays as it was.
 * Triangles go first, while their corners still tell p from q; then q is rewritten to p and
 * repeated edges are dropped. Vertex numbers stay in the old numbering until q's row leaves the
 * vertex tables at the end, and the returned survivor is given in the new one.
 */
#include "welkinor/topology/tests/CollapseCopy.h"

#include <utility>

Collapsed CollapseCopy(SkyMeshState s, size_t e) {
    auto HasCorner = [](const std::array<double, 3>& c, double v) { return c[0] == v || c[1] == v || c[2] == v; };
    const double p = s.edges[e][0], q = s.edges[e][1];
    std::vector<double> tris;
    for (size_t t = 0; t < s.F(); ++t) {
        if (HasCorner(s.corners[t], p) && HasCorner(s.corners[t], q)) tris.push_back(static_cast<double>(t));
    }
    if (!tris.empty() && tris.size() < 3) {
        std::vector<bool> removal(s.F(), false);
        for (double t : tris) {
            const size_t it = static_cast<size_t>(t);
            removal[it] = true;
            const auto& c = s.corners[it];
            auto onEdge = [&](double v) { return v == p || v == q; };
            // Side k joins corners k and k + 1. For corners (x, p, q) the side is 1, so the outer
            // neighbours are read from links 2 and 0.
            const int side = onEdge(c[0]) && onEdge(c[1]) ? 0 : onEdge(c[1]) && onEdge(c[2]) ? 1 : onEdge(c[2]) && onEdge(c[0]) ? 2 : 0;
            const double f = s.links[it][static_cast<size_t>((side + 1) % 3)];
            const double g = s.links[it][static_cast<size_t>((side + 2) % 3)];
            // Each outer neighbour takes the other in place of t; if one of them is -1, the
            // other's side becomes open.
            for (auto [from, to] : {std::pair{f, g}, std::pair{g, f}}) {
                if (from == -1) continue;
                for (double& n : s.links[static_cast<size_t>(from)]) {
                    if (n == t) {
                        n = to;
                        break;
                    }
                }
            }
        }
        // Here d counts rows in the old numbering and i in the shrinking tables. With rows 2 and 5
        // marked, the second erase happens at d = 5 and i = 4.
        size_t i = 0, d = 0;
        while (i < s.F()) {
            if (removal[d]) {
                for (auto& links : s.links)
                    for (double& n : links)
                        if (n > static_cast<double>(i)) n -= 1;
                s.corners.erase(s.corners.begin() + static_cast<long>(i));
                s.links.erase(s.links.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
            ++d;
        }
    }
    for (auto& c : s.corners) {
        for (double& v : c) {
            if (v == q) {
                v = p;
                break;
            }
        }
    }
    for (auto& ends : s.edges) {
        if (ends[0] == q) {
            ends[0] = p;
        } else if (ends[1] == q) {
            ends[1] = p;
        }
    }
    s.edges.erase(s.edges.begin() + static_cast<long>(e));
    for (size_t i = 0; i < s.E();) {
        const double a = s.edges[i][0], b = s.edges[i][1];
        bool duplicate = false;
        // Only edges at p can have become duplicates. Of equal edges at rows 4 and 9, row 4 is
        // erased and the later one survives.
        if (a == p || b == p) {
            for (size_t j = 0; j < s.E() && !duplicate; ++j) {
                if (j == i) continue;
                const auto& other = s.edges[j];
                duplicate = (other[0] == a || other[1] == a) && (other[0] == b || other[1] == b);
            }
        }
        if (duplicate) {
            s.edges.erase(s.edges.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // q goes; the vertices above it move down one place.
    const size_t iq = static_cast<size_t>(q);
    for (std::vector<double>* table : {&s.vx, &s.vy, &s.vz, &s.color, &s.group, &s.layer, &s.x2d, &s.y2d, &s.d2d}) {
        if (iq < table->size()) table->erase(table->begin() + static_cast<long>(iq));
    }
    auto renumber = [&](double& v) {
        if (v > q) v -= 1;
    };
    for (auto& c : s.corners)
        for (double& v : c) renumber(v);
    for (auto& ends : s.edges)
        for (double& v : ends) renumber(v);
    for (double& v : s.relevant) v = v == q ? -1 : v > q ? v - 1 : v;
    // q must be erased before the renumbering, which turns q + 1 into q.
    std::erase(s.selected, q);
    for (double& v : s.selected) renumber(v);
    return {s, p > q ? p - 1 : p};
}
