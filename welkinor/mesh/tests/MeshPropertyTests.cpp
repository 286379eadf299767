// Random sequences of creations, removals, edge flips, edge collapses and subdivisions from the
// starting mesh: after every operation the mesh must be sound, the counts must change by what
// the operation should do to them, and the triangles that survive a removal must be the same
// triangles (by their corner positions). A collapse moves the surviving vertex to the mouse's
// dome point (here the edge's midpoint on the sphere) and is refused where that would turn a
// triangle away from the centre; a flip ignores the quadrilateral's shape, and where it turns a
// triangle away it is checked for every other invariant and then undone.
#include <cmath>
#include <random>
#include <sstream>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/tests/SkyModelGame.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {

using Shape = std::array<double, 9>;

std::vector<Shape> Shapes(const SkyMeshState& s) {
    std::vector<Shape> out;
    for (const auto& c : s.corners) {
        Shape p{};
        for (int k = 0; k < 3; ++k) {
            const size_t v = static_cast<size_t>(c[k]);
            p[3 * k] = s.vx[v];
            p[3 * k + 1] = s.vy[v];
            p[3 * k + 2] = s.vz[v];
        }
        out.push_back(p);
    }
    return out;
}

bool HasCorner(const std::array<double, 3>& c, double v) { return c[0] == v || c[1] == v || c[2] == v; }

// The plane through three dome vertices keeps clear of the centre (so "facing in" is decided).
bool PlaneClearOfCentre(const SkyMeshState& s, size_t a, size_t b, size_t c) {
    const double ux = s.vx[b] - s.vx[a], uy = s.vy[b] - s.vy[a], uz = s.vz[b] - s.vz[a];
    const double wx = s.vx[c] - s.vx[a], wy = s.vy[c] - s.vy[a], wz = s.vz[c] - s.vz[a];
    const double nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length < 1e-6) return false;
    return std::fabs(nx * s.vx[a] + ny * s.vy[a] + nz * s.vz[a]) / length > 5;
}

class MeshPropertyTest : public SkyModelGame {
protected:
    std::mt19937 m_Random;
    std::set<VertexPair> m_WithoutEdge;
    // Set by a flip, which may turn triangles away from the centre.
    bool m_MayTurnAway = false;

    bool TouchesSideWithoutEdge(double v) const {
        for (const VertexPair& p : m_WithoutEdge) {
            if (p.first == v || p.second == v) return true;
        }
        return false;
    }

    size_t Pick(size_t n) { return static_cast<size_t>(m_Random() % n); }

    // One random operation; answers its description. Checks the counts and the survivors.
    std::string Step(const SkyMeshState& before) {
        std::ostringstream what;
        const size_t V = before.V(), E = before.E(), F = before.F();
        size_t expectV = V, expectE = E, expectF = F;
        std::vector<Shape> survivors = Shapes(before);
        bool checkSurvivors = true;
        m_MayTurnAway = false;
        const unsigned kind = m_Random() % 100;
        if (kind >= 66 && F > 0 && E > 0) return TopologyStep(before, kind);
        if (kind < 50 || F == 0 || E == 0) {
            // Creation: three dome vertices, or the two ends of an edge and one more vertex.
            double a = 0, b = 0, c = 0;
            bool usable = false;
            for (int attempt = 0; attempt < 50 && !usable; ++attempt) {
                if (kind < 20 && E > 0) {
                    const auto& e = before.edges[Pick(E)];
                    a = e[0];
                    b = e[1];
                } else {
                    a = static_cast<double>(Pick(V));
                    b = static_cast<double>(Pick(V));
                }
                c = static_cast<double>(Pick(V));
                usable = a != b && b != c && c != a &&
                         PlaneClearOfCentre(before, static_cast<size_t>(a), static_cast<size_t>(b), static_cast<size_t>(c));
            }
            if (kind % 10 == 9) c = a;  // now and then an unusable corner
            what << "vertices_create_triangle(" << a << ", " << b << ", " << c << ")";
            Run(ksc_Script_vertices_create_triangle, {a, b, c});
            if (a != b && b != c && c != a) {
                expectF += 1;
                for (const VertexPair& p : {PairOf(a, b), PairOf(b, c), PairOf(c, a)}) {
                    bool present = false;
                    for (const auto& e : before.edges) present |= PairOf(e[0], e[1]) == p;
                    expectE += present ? 0 : 1;
                    m_WithoutEdge.erase(p);
                }
            }
            checkSurvivors = false;
        } else if (kind < 55) {
            const double t = static_cast<double>(Pick(F));
            what << "triangle_destroy(" << t << ")";
            Run(ksc_Script_triangle_destroy, {t});
            expectF -= 1;
            survivors.erase(survivors.begin() + static_cast<long>(t));
        } else if (kind < 60) {
            const double e = static_cast<double>(Pick(E));
            const auto ends = before.edges[static_cast<size_t>(e)];
            const int on = SkyMesh_TrianglesOnPair(before, ends[0], ends[1]);
            what << "edge_destroy(" << e << ") with " << on << " triangles";
            Run(ksc_Script_edge_destroy, {e});
            expectE -= 1;
            if (on == 3) {
                m_WithoutEdge.insert(PairOf(ends[0], ends[1]));
            } else {
                expectF -= static_cast<size_t>(on);
                std::vector<Shape> kept;
                for (size_t t = 0; t < F; ++t) {
                    if (!(HasCorner(before.corners[t], ends[0]) && HasCorner(before.corners[t], ends[1])))
                        kept.push_back(survivors[t]);
                }
                survivors = kept;
            }
        } else if (kind < 63) {
            // Often an edge next to a side that already lost its edge, so that a triangle can
            // lose the edges of both its sides at one vertex.
            double e = static_cast<double>(Pick(E));
            if (!m_WithoutEdge.empty() && m_Random() % 2) {
                auto pair = m_WithoutEdge.begin();
                std::advance(pair, static_cast<long>(Pick(m_WithoutEdge.size())));
                std::vector<double> near;
                for (size_t i = 0; i < E; ++i) {
                    const auto& ends = before.edges[i];
                    if (ends[0] == pair->first || ends[1] == pair->first || ends[0] == pair->second ||
                        ends[1] == pair->second)
                        near.push_back(static_cast<double>(i));
                }
                if (!near.empty()) e = near[Pick(near.size())];
            }
            const auto ends = before.edges[static_cast<size_t>(e)];
            what << "edge_destroy_quick(" << e << ")";
            Run(ksc_Script_edge_destroy_quick, {e});
            expectE -= 1;
            if (SkyMesh_TrianglesOnPair(before, ends[0], ends[1]) > 0) m_WithoutEdge.insert(PairOf(ends[0], ends[1]));
        } else {
            // Often an end of a side that lost its edge: its triangles may outlive its edges.
            double v = static_cast<double>(Pick(V));
            if (!m_WithoutEdge.empty() && m_Random() % 2) {
                auto pair = m_WithoutEdge.begin();
                std::advance(pair, static_cast<long>(Pick(m_WithoutEdge.size())));
                v = static_cast<double>(m_Random() % 2 ? pair->first : pair->second);
            }
            what << "vertex_destroy(" << v << ")";
            Run(ksc_Script_vertex_destroy, {v});
            expectV -= 1;
            for (const auto& e : before.edges) expectE -= (e[0] == v || e[1] == v) ? 1 : 0;
            std::vector<Shape> kept;
            for (size_t t = 0; t < F; ++t) {
                if (HasCorner(before.corners[t], v)) {
                    expectF -= 1;
                } else {
                    kept.push_back(survivors[t]);
                }
            }
            survivors = kept;
            std::set<VertexPair> renumbered;
            for (const VertexPair& p : m_WithoutEdge) {
                if (p.first == v || p.second == v) continue;
                renumbered.insert({p.first - (p.first > v), p.second - (p.second > v)});
            }
            m_WithoutEdge = renumbered;
        }

        const SkyMeshState after = State();
        EXPECT_EQ(after.V(), expectV) << what.str();
        EXPECT_EQ(after.E(), expectE) << what.str();
        EXPECT_EQ(after.F(), expectF) << what.str();
        EXPECT_EQ(after.Euler() - before.Euler(),
                  (static_cast<long>(expectV) - static_cast<long>(V)) - (static_cast<long>(expectE) - static_cast<long>(E)) +
                      (static_cast<long>(expectF) - static_cast<long>(F)))
            << what.str();
        if (checkSurvivors) {
            EXPECT_EQ(Shapes(after), survivors) << what.str();
        }
        return what.str();
    }

    // A flip, a collapse or a subdivision (kind 66 to 99).
    std::string TopologyStep(const SkyMeshState& before, unsigned kind) {
        std::ostringstream what;
        const size_t V = before.V(), E = before.E(), F = before.F();
        long dV = 0, dE = 0, dF = 0;
        bool unchanged = false;
        if (kind < 78) {
            const double e = static_cast<double>(Pick(E));
            const auto ends = before.edges[static_cast<size_t>(e)];
            const int on = SkyMesh_TrianglesOnPair(before, ends[0], ends[1]);
            what << "edge_flip(" << e << ") with " << on << " triangles";
            const double flipped = RunReal(ksc_Script_edge_flip, {e});
            if (on != 2) {
                EXPECT_EQ(flipped, 0) << what.str();
            }
            unchanged = flipped == 0;
            if (!unchanged) {
                // The flip does not look at the quadrilateral's shape: on a folded or flat one a
                // new triangle may face out (edge beautifying judges the shape before flipping).
                m_MayTurnAway = true;
                const auto now = State().edges[static_cast<size_t>(e)];
                EXPECT_NE(PairOf(now[0], now[1]), PairOf(ends[0], ends[1])) << what.str();
                EXPECT_EQ(SkyMesh_TrianglesOnPair(State(), now[0], now[1]), 2) << what.str();
            }
        } else if (kind < 90) {
            // An edge whose ends have every side's edge (the count of merged edges is then known).
            double e = static_cast<double>(Pick(E));
            for (int attempt = 0; attempt < 20; ++attempt) {
                const auto ends = before.edges[static_cast<size_t>(e)];
                if (!TouchesSideWithoutEdge(ends[0]) && !TouchesSideWithoutEdge(ends[1])) break;
                e = static_cast<double>(Pick(E));
            }
            const auto ends = before.edges[static_cast<size_t>(e)];
            const double p = ends[0], q = ends[1];
            if (TouchesSideWithoutEdge(p) || TouchesSideWithoutEdge(q)) return "no collapse";
            const size_t ip = static_cast<size_t>(p), iq = static_cast<size_t>(q);
            const double mx = before.vx[ip] + before.vx[iq], my = before.vy[ip] + before.vy[iq],
                         mz = before.vz[ip] + before.vz[iq];
            const double l = std::sqrt(mx * mx + my * my + mz * mz);
            Set(ctl::mouse_x3d, l > 0 ? 100 * mx / l : 0);
            Set(ctl::mouse_y3d, l > 0 ? 100 * my / l : 0);
            Set(ctl::mouse_z3d, l > 0 ? 100 * mz / l : 0);
            what << "edge_collapse(" << e << ") of (" << p << ", " << q << ")";
            const double survivor = RunReal(ksc_Script_edge_collapse, {e});
            unchanged = survivor == -1;
            if (!unchanged) {
                EXPECT_EQ(survivor, p > q ? p - 1 : p) << what.str();
                const int on = SkyMesh_TrianglesOnPair(before, p, q);
                EXPECT_LE(on, 2) << what.str();
                std::set<double> aroundP, aroundQ;
                for (const auto& edge : before.edges) {
                    if (edge[0] == p) aroundP.insert(edge[1]);
                    if (edge[1] == p) aroundP.insert(edge[0]);
                    if (edge[0] == q) aroundQ.insert(edge[1]);
                    if (edge[1] == q) aroundQ.insert(edge[0]);
                }
                long merged = 0;
                for (double x : aroundQ) merged += aroundP.count(x) ? 1 : 0;
                dV = -1;
                dF = -on;
                dE = -1 - merged;
                std::set<VertexPair> renumbered;
                for (const VertexPair& pair : m_WithoutEdge) {
                    renumbered.insert({pair.first - (pair.first > q), pair.second - (pair.second > q)});
                }
                m_WithoutEdge = renumbered;
            }
        } else if (kind < 95) {
            const double t = static_cast<double>(Pick(F));
            what << "triangle_subdivide(" << t << ")";
            Run(ksc_Script_triangle_subdivide, {t});
            dV = 1;
            dE = 3;
            dF = 2;
        } else {
            const double e = static_cast<double>(Pick(E));
            const auto ends = before.edges[static_cast<size_t>(e)];
            const int on = SkyMesh_TrianglesOnPair(before, ends[0], ends[1]);
            std::set<double> opposite;
            for (const auto& c : before.corners) {
                if (!HasCorner(c, ends[0]) || !HasCorner(c, ends[1])) continue;
                for (double v : c) {
                    if (v != ends[0] && v != ends[1]) opposite.insert(v);
                }
            }
            what << "edge_subdivide(" << e << ") with " << on << " triangles";
            Run(ksc_Script_edge_subdivide, {e});
            dV = 1;
            dE = 1 + static_cast<long>(opposite.size());
            dF = on;
        }
        const SkyMeshState after = State();
        if (unchanged) {
            EXPECT_EQ(after, before) << what.str();
        } else {
            EXPECT_EQ(static_cast<long>(after.V()), static_cast<long>(V) + dV) << what.str();
            EXPECT_EQ(static_cast<long>(after.E()), static_cast<long>(E) + dE) << what.str();
            EXPECT_EQ(static_cast<long>(after.F()), static_cast<long>(F) + dF) << what.str();
        }
        return what.str();
    }

    // After a step: the mesh is sound. A flip that turned triangles away from the centre is
    // checked for everything else and undone.
    void CheckAfter(const SkyMeshState& before, const std::set<VertexPair>& withoutEdgeBefore, int step,
                    const std::string& what) {
        InvariantOptions options;
        options.sidesWithoutEdge = m_WithoutEdge;
        std::vector<std::string> faults = SkyMesh_CheckInvariants(State(), options);
        if (m_MayTurnAway) {
            const size_t all = faults.size();
            std::erase_if(faults, [](const std::string& f) { return f.find("does not face in") != std::string::npos; });
            if (faults.empty() && all > 0) {
                Load(before);
                m_WithoutEdge = withoutEdgeBefore;
            }
        }
        ASSERT_EQ(faults, std::vector<std::string>{}) << "step " << step << ": " << what;
    }
};

TEST_F(MeshPropertyTest, RandomSequencesKeepTheMeshSound) {
    for (unsigned seed : {11u, 23u, 37u, 41u}) {
        SCOPED_TRACE(seed);
        m_Random.seed(seed);
        m_WithoutEdge.clear();
        Run(ksc_Script_model_init);
        Project();
        for (int step = 0; step < 120; ++step) {
            const SkyMeshState before = State();
            const std::set<VertexPair> withoutEdgeBefore = m_WithoutEdge;
            std::string what;
            const int exit = CatchExit([&] { what = Step(before); });
            ASSERT_EQ(exit, -12345) << "step " << step << " ended the run: " << m_Guard->MainText();
            CheckAfter(before, withoutEdgeBefore, step, what);
            if (HasFailure()) return;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

namespace {
namespace KW_LOCAL {

// A few vertices on the upper cap and empty tables: creation meets existing sides far more
// often, so sides with three triangles and repeated triangles come and go.
TEST_F(MeshPropertyTest, RandomSequencesOnAFewVerticesKeepTheMeshSound) {
    for (unsigned seed : {5u, 17u, 29u}) {
        SCOPED_TRACE(seed);
        m_Random.seed(seed);
        m_WithoutEdge.clear();
        ClearModel();
        for (int step = 0; step < 200; ++step) {
            while (State().V() < 8) AddDomeVertex(40 + static_cast<double>(m_Random() % 45), m_Random() % 360);
            const SkyMeshState before = State();
            const std::set<VertexPair> withoutEdgeBefore = m_WithoutEdge;
            std::string what;
            const int exit = CatchExit([&] { what = Step(before); });
            ASSERT_EQ(exit, -12345) << "step " << step << " ended the run: " << m_Guard->MainText();
            CheckAfter(before, withoutEdgeBefore, step, what);
            if (HasFailure()) return;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
