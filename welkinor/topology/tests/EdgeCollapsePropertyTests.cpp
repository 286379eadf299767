// edge_collapse against the collapse done step by step on a plain copy of the tables, with no
// refusal: after random deletions from the starting dome, random collapses are made exactly when
// that result passes the invariant checker, and then give that result; the others change
// nothing and answer -1.
#include <random>
#include <set>
#include <sstream>

#include "welkinor/topology/TopologyScripts.h"
#include "welkinor/topology/tests/CollapseCopy.h"
#include "welkinor/topology/tests/TopologyFixture.h"

namespace {
namespace KW_LOCAL {

class EdgeCollapseProperty : public TopologyTest {
protected:
    std::mt19937 m_Random;
    size_t Pick(size_t n) { return static_cast<size_t>(m_Random() % n); }

    // The vertices at the rim of a hole: ends of a side with one triangle or of an edge with none.
    static std::vector<double> RimVertices(const SkyMeshState& s) {
        std::set<double> rim;
        for (const auto& ends : s.edges) {
            if (SkyMesh_TrianglesOnPair(s, ends[0], ends[1]) < 2) rim.insert({ends[0], ends[1]});
        }
        return {rim.begin(), rim.end()};
    }

    // An edge at a hole's rim half of the time, any edge otherwise.
    size_t PickEdge(const SkyMeshState& s) {
        const std::vector<double> rim = RimVertices(s);
        if (!rim.empty() && m_Random() % 2) {
            const double v = rim[Pick(rim.size())];
            std::vector<size_t> at;
            for (size_t i = 0; i < s.E(); ++i) {
                if (s.edges[i][0] == v || s.edges[i][1] == v) at.push_back(i);
            }
            if (!at.empty()) return at[Pick(at.size())];
        }
        return Pick(s.E());
    }

    void Delete(const SkyMeshState& s) {
        const unsigned kind = m_Random() % 3;
        if (kind == 0 && s.F() > 0) {
            Run(ksc_Script_triangle_destroy, {static_cast<double>(Pick(s.F()))});
        } else if (kind == 1 && s.E() > 0) {
            Run(ksc_Script_edge_destroy, {static_cast<double>(Pick(s.E()))});
        } else if (s.V() > 0) {
            Run(ksc_Script_vertex_destroy, {static_cast<double>(Pick(s.V()))});
        }
    }
};

TEST_F(EdgeCollapseProperty, TheCollapseAtAHoleClosesIt) {
    StartingDome();
    Run(ksc_Script_triangle_destroy, {27});
    MouseMisses();
    const SkyMeshState before = State();
    const Collapsed expected = CollapseCopy(before, 0);
    ASSERT_EQ(SkyMesh_CheckInvariants(expected.state), std::vector<std::string>{});
    EXPECT_EQ(RunReal(ksc_Script_edge_collapse, {0}), expected.survivor);
    const SkyMeshState after = State();
    EXPECT_EQ(after.F(), 726u);
    EXPECT_EQ(after, expected.state);
    EXPECT_EQ(Faults(), std::vector<std::string>{});
}

TEST_F(EdgeCollapseProperty, RandomCollapsesAfterRandomDeletions) {
    bool performed = false, refused = false;
    for (unsigned seed : {3u, 8u, 21u, 34u, 55u}) {
        SCOPED_TRACE(seed);
        m_Random.seed(seed);
        StartingDome();
        const int deletions = 4 + static_cast<int>(m_Random() % 12);
        for (int i = 0; i < deletions; ++i) Delete(State());
        ASSERT_EQ(Faults(), std::vector<std::string>{});
        for (int step = 0; step < 40 && State().E() > 0; ++step) {
            const SkyMeshState before = State();
            const size_t e = PickEdge(before);
            // The mouse misses the dome, or points exactly at the surviving end: either way the
            // surviving vertex keeps its place and colour.
            const size_t p = static_cast<size_t>(before.edges[e][0]);
            if (m_Random() % 2) {
                MouseMisses();
            } else {
                MouseExactly(before.vx[p], before.vy[p], before.vz[p]);
            }
            const Collapsed expected = CollapseCopy(before, e);
            const bool sound = SkyMesh_CheckInvariants(expected.state).empty();
            std::ostringstream what;
            what << "step " << step << ": edge_collapse(" << e << ") of (" << before.edges[e][0] << ", "
                 << before.edges[e][1] << ")" << (sound ? "" : ", which would break the mesh");
            const double answer = RunReal(ksc_Script_edge_collapse, {static_cast<double>(e)});
            if (sound) {
                ASSERT_EQ(answer, expected.survivor) << what.str();
                ASSERT_EQ(State(), expected.state) << what.str();
                performed = true;
            } else {
                ASSERT_EQ(answer, -1) << what.str();
                ASSERT_EQ(State(), before) << what.str();
                refused = true;
            }
        }
    }
    EXPECT_TRUE(performed);
    EXPECT_TRUE(refused);
}

}  // namespace KW_LOCAL
}  // namespace
