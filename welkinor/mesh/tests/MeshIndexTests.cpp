// The mesh's lookups (SkyMeshIndex) against plain scans of the tables: random editing sessions
// of triangle creations, edge flips (which rewrite rows in place), removals of triangles, edges
// and vertices one by one and of many triangles or vertices at once (as the delete brush removes
// them), neighbour rebuilds, whole table loads (as undo and file loading write them) and single
// elements written by code that does not tell the lookups, with the lookups open for runs of
// edits as a brush frame opens them and kept between the runs. After every edit the lookups
// list exactly the rows a scan finds, every query answers as the scan over the tables answers,
// and the tables equal those of the same session run with the lookups never open.
#include <optional>
#include <random>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshIndex.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/TriangleBatchRemoval.h"
#include "welkinor/mesh/tests/SkyModelGame.h"
#include "welkinor/topology/TopologyScripts.h"

namespace {
namespace KW_LOCAL {

// The queries as their definitions state them, over a plain copy of the tables.
std::vector<double> ScanEdgeTriangles(const SkyMeshState& s, size_t e) {
    std::vector<double> found;
    for (size_t t = 0; t < s.F(); ++t) {
        const auto& c = s.corners[t];
        auto holds = [&](double v) { return c[0] == v || c[1] == v || c[2] == v; };
        if (holds(s.edges[e][0]) && holds(s.edges[e][1])) found.push_back(static_cast<double>(t));
    }
    if (found.empty()) found = {-1, -1, -1};
    return found;
}

double ScanLine(const SkyMeshState& s, double a, double b) {
    for (size_t e = 0; e < s.E(); ++e) {
        if ((s.edges[e][0] == a && s.edges[e][1] == b) || (s.edges[e][0] == b && s.edges[e][1] == a)) {
            return static_cast<double>(e);
        }
    }
    return -1;
}

bool ScanTriangleExists(const SkyMeshState& s, double a, double b, double c) {
    for (const auto& corner : s.corners) {
        bool all = true;
        for (const double w : corner) all = all && (w == a || w == b || w == c);
        if (all) return true;
    }
    return false;
}

bool ScanTrapped(const SkyMeshState& s, double v) {
    if (v < 0) return false;
    size_t count = 0;
    for (size_t e = 0; e < s.E(); ++e) {
        if (s.edges[e][0] != v && s.edges[e][1] != v) continue;
        if (ScanEdgeTriangles(s, e).size() != 2) return false;
        count += 1;
    }
    return count > 0;
}

class MeshIndexTest : public SkyModelGame {
protected:
    // A small dome: vertices spread over latitudes and longitudes.
    void Dome(int vertices) {
        ClearModel();
        for (int i = 0; i < vertices; ++i) AddDomeVertex(10 + (i * 37) % 70, (i * 83) % 360);
    }

    // One random edit, its choices drawn from `random`.
    void Edit(std::mt19937& random, std::vector<SkyMeshState>& saved, bool lookupsOpen) {
        const SkyMeshState s = State();
        auto pick = [&](size_t n) { return static_cast<double>(std::uniform_int_distribution<size_t>(0, n - 1)(random)); };
        const int kind = std::uniform_int_distribution<int>(0, 17)(random);
        if (kind <= 5 && s.V() >= 3) {
            Run(ksc_Script_vertices_create_triangle, {pick(s.V()), pick(s.V()), pick(s.V())});
        } else if (kind == 6 && s.F() > 0) {
            Run(ksc_Script_triangle_destroy, {pick(s.F())});
        } else if (kind == 7 && s.E() > 0) {
            Run(ksc_Script_edge_destroy, {pick(s.E())});
        } else if (kind == 8 && s.E() > 0) {
            Run(ksc_Script_edge_destroy_quick, {pick(s.E())});
        } else if (kind == 9 && s.V() > 5) {
            Run(ksc_Script_vertex_destroy, {pick(s.V())});
        } else if (kind == 10) {
            Run(ksc_Script_triangles_update_neighbors_and_edges);
        } else if (kind == 11 && !lookupsOpen && !saved.empty()) {
            Load(saved[static_cast<size_t>(pick(saved.size()))]);  // an undo step or a file
        } else if (kind == 12 && s.V() < 16) {
            AddDomeVertex(pick(80), pick(360));
        } else if ((kind == 13 || kind == 14) && s.E() > 0) {
            Run(ksc_Script_edge_flip, {pick(s.E())});
        } else if (kind == 15 && s.F() > 0) {
            std::vector<SkyMeshRemovedTriangle> removed;
            for (size_t t = 0; t < s.F(); ++t) {
                if (pick(4) == 0) removed.push_back({static_cast<double>(t), s.corners[t]});
            }
            // The removal renumbers the lookups it uses in place of building them again.
            const SkyMeshIndex* used = SkyMeshIndex_Checked(m_Self);
            ASSERT_NE(used, nullptr);
            ASSERT_TRUE(SkyMesh_RemoveTrianglesWithFreeSides(m_Self, removed));
            ASSERT_TRUE(used->Mirrors(m_Self));
            ASSERT_NO_FATAL_FAILURE(ExpectListsOfScan(*used, "after the removal"));
        } else if (kind == 17 && !lookupsOpen && s.V() > 5) {
            // The rows naming some vertices removed and the other vertices renumbered in order, as
            // the delete brush's removal of vertices leaves them (the vertex rows themselves stay,
            // which the lookups do not read), and the lookups told.
            const SkyMeshIndex* used = SkyMeshIndex_Checked(m_Self);
            ASSERT_NE(used, nullptr);
            std::vector<bool> kept(s.V());
            std::vector<double> renumbered(s.V(), -1);
            double next = 0;
            for (size_t v = 0; v < s.V(); ++v) {
                kept[v] = pick(4) != 0;
                if (kept[v]) renumbered[v] = next++;
            }
            SkyMeshState r = s;
            r.edges.clear(), r.corners.clear(), r.links.clear();
            auto now = [&](double v) { return renumbered[static_cast<size_t>(v)]; };
            for (const auto& e : s.edges) {
                if (now(e[0]) >= 0 && now(e[1]) >= 0) r.edges.push_back({now(e[0]), now(e[1])});
            }
            for (const auto& c : s.corners) {
                if (now(c[0]) < 0 || now(c[1]) < 0 || now(c[2]) < 0) continue;
                r.corners.push_back({now(c[0]), now(c[1]), now(c[2])});
                r.links.push_back({-1, -1, -1});
            }
            Load(r);
            SkyMeshIndex_VerticesRemoved(m_Self, kept);
            ASSERT_TRUE(used->Mirrors(m_Self));
            ASSERT_NO_FATAL_FAILURE(ExpectListsOfScan(*used, "after the vertices' removal"));
        } else if (kind == 16 && !lookupsOpen && s.F() > 0) {
            // A corner rewritten where the lookups do not hear of it, the counts unchanged.
            app::Set2(m_Self, ctl::triangle_v, pick(s.F()), pick(3), pick(s.V()));
        }
        if (std::uniform_int_distribution<int>(0, 9)(random) == 0) saved.push_back(State());
    }

    // Every query over the current tables against the scans; the lookups against a scan.
    void ExpectAnswersOfScan(const std::string& where) {
        const SkyMeshState s = State();
        const double vertices = static_cast<double>(s.V()) + 2;
        for (size_t e = 0; e < s.E(); ++e) {
            ASSERT_EQ(RunArray(ksc_Script_edge_get_triangles, {static_cast<double>(e)}), ScanEdgeTriangles(s, e))
                << where << " edge " << e;
        }
        for (double a = -1; a < vertices; a += 1) {
            ASSERT_EQ(RunReal(ksc_Script_vertex_is_trapped, {a}), ScanTrapped(s, a) ? 1 : 0) << where << " v " << a;
            for (double b = -1; b < vertices; b += 1) {
                const double line = ScanLine(s, a, b);
                ASSERT_EQ(RunReal(ksc_Script_vertices_get_line, {a, b}), line) << where << " " << a << "," << b;
                ASSERT_EQ(RunReal(ksc_Script_edge_exists, {a, b}), line != -1 ? 1 : 0) << where;
                for (double c = b; c < vertices; c += 3) {
                    ASSERT_EQ(RunReal(ksc_Script_triangle_exists, {a, b, c}), ScanTriangleExists(s, a, b, c) ? 1 : 0)
                        << where << " " << a << "," << b << "," << c;
                }
            }
        }
        if (const SkyMeshIndex* index = SkyMeshIndex_For(m_Self)) ExpectListsOfScan(*index, where);
    }

    // The lookups' lists against a scan of the tables.
    void ExpectListsOfScan(const SkyMeshIndex& index, const std::string& where) {
        const SkyMeshState s = State();
        const double vertices = static_cast<double>(s.V()) + 2;
        for (double v = 0; v < vertices; v += 1) {
            std::vector<int32_t> edges, triangles;
            for (size_t e = 0; e < s.E(); ++e) {
                if (s.edges[e][0] == v || s.edges[e][1] == v) edges.push_back(static_cast<int32_t>(e));
            }
            for (size_t t = 0; t < s.F(); ++t) {
                const auto& c = s.corners[t];
                if (c[0] == v || c[1] == v || c[2] == v) triangles.push_back(static_cast<int32_t>(t));
            }
            ASSERT_EQ(index.EdgesAt(static_cast<int32_t>(v)), edges) << where << " v " << v;
            ASSERT_EQ(index.TrianglesAt(static_cast<int32_t>(v)), triangles) << where << " v " << v;
        }
    }
};

TEST_F(MeshIndexTest, RandomSessionsAnswerAsTheScanAndLeaveTheSameTables) {
    constexpr int kSteps = 120;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // The session, run once with the lookups never open and once with them open for runs
        // of edits (a frame ends between runs; tables are loaded only between frames).
        std::vector<SkyMeshState> plain;
        for (const bool withLookups : {false, true}) {
            Dome(10);
            std::mt19937 random(seed);
            std::vector<SkyMeshState> saved{State()};
            std::optional<SkyMeshIndexScope> lookups;
            bool open = false;
            for (int step = 0; step < kSteps; ++step) {
                const bool frameEnds = std::uniform_int_distribution<int>(0, 2)(random) == 0;
                if (frameEnds) {
                    lookups.reset();
                    open = false;
                }
                Edit(random, saved, open);
                if (frameEnds) {
                    if (withLookups) lookups.emplace(m_Self, true);
                    open = true;
                }
                if (!withLookups) {
                    plain.push_back(State());
                    continue;
                }
                const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
                ASSERT_EQ(State(), plain[static_cast<size_t>(step)]) << where;
                ASSERT_NO_FATAL_FAILURE(ExpectAnswersOfScan(where));
            }
            lookups.reset();
            ASSERT_NO_FATAL_FAILURE(ExpectAnswersOfScan("closed"));
        }
    }
}

TEST_F(MeshIndexTest, QuestionsTheLookupsCannotKeyGoToTheScan) {
    Dome(6);
    SkyMeshState s = State();
    s.edges = {{0, 1}, {1, 2}, {2, 0}, {3, 4}};
    s.corners = {{0, 1, 2}, {1, 0, 5}};
    s.links = {{-1, -1, -1}, {-1, -1, -1}};
    Load(s);
    const SkyMeshIndexScope lookups(m_Self, true);
    ASSERT_NE(SkyMeshIndex_For(m_Self), nullptr);
    // Within the epsilon of a vertex number, the value comparison finds it.
    EXPECT_EQ(RunReal(ksc_Script_vertices_get_line, {1.00000000001, 2}), 1);
    EXPECT_EQ(RunReal(ksc_Script_triangle_exists, {2, 0.99999999999, 0}), 1);
    EXPECT_EQ(RunReal(ksc_Script_edge_exists, {3.5, 4}), 0);
    // A corner that is no whole number: the lookups step aside for the whole tables.
    app::Set2(m_Self, ctl::triangle_v, 1, 2, 4.00000000001);
    SkyMeshIndex_Forget(m_Self);
    EXPECT_EQ(SkyMeshIndex_For(m_Self), nullptr);
    EXPECT_EQ(RunReal(ksc_Script_triangle_exists, {0, 1, 4}), 1);
    // An epsilon that joins neighbouring numbers (a difference below it counts as none), and
    // one that finds no number equal even to itself.
    app::Set2(m_Self, ctl::triangle_v, 1, 2, 5);
    SkyMeshIndex_Forget(m_Self);
    const double epsilon = g_MathEpsilon;
    struct Case {
        double epsilon, exists, line;
    };
    for (const Case c : {Case{1.5, 1, 0}, Case{0, 0, -1}}) {
        g_MathEpsilon = c.epsilon;
        EXPECT_EQ(SkyMeshIndex_For(m_Self), nullptr) << c.epsilon;
        EXPECT_EQ(RunReal(ksc_Script_triangle_exists, {0, 1, 4}), c.exists) << c.epsilon;
        EXPECT_EQ(RunReal(ksc_Script_vertices_get_line, {1, 2}), c.line) << c.epsilon;
    }
    g_MathEpsilon = epsilon;
    EXPECT_NE(SkyMeshIndex_For(m_Self), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
