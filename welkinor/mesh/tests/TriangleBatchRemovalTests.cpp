// The delete brush's removal of many triangles at once against the removal one by one through
// the mesh scripts (triangle_destroy, then each side's edge by vertices_get_line,
// edge_get_triangles and edge_destroy): the same tables, neighbour links and relevant list, on
// the starting sky and on untidy meshes (sides of three triangles, repeated edges, links that
// do not link back, stale relevant entries).
#include <random>

#include "welkinor/AppScript.h"
#include "welkinor/mesh/MeshScripts.h"
#include "welkinor/mesh/SkyModelNames.h"
#include "welkinor/mesh/TriangleBatchRemoval.h"
#include "welkinor/mesh/tests/SkyModelGame.h"

namespace {
namespace KW_LOCAL {

class TriangleBatchRemovalTest : public SkyModelGame {
protected:
    std::vector<SkyMeshRemovedTriangle> Chosen(const SkyMeshState& s, std::mt19937& random, int percent) {
        std::vector<SkyMeshRemovedTriangle> removed;
        for (size_t t = 0; t < s.F(); ++t) {
            if (std::uniform_int_distribution<int>(0, 99)(random) >= percent) continue;
            removed.push_back({static_cast<double>(t), s.corners[t]});
        }
        return removed;
    }

    void RemoveOneByOne(const std::vector<SkyMeshRemovedTriangle>& removed) {
        double gone = 0;
        for (const SkyMeshRemovedTriangle& r : removed) {
            Run(ksc_Script_triangle_destroy, {r.row - gone});
            gone += 1;
            for (int k = 0; k < 3; ++k) {
                const double p = r.corners[static_cast<size_t>(k)];
                const double q = r.corners[static_cast<size_t>((k + 1) % 3)];
                const double e = RunReal(ksc_Script_vertices_get_line, {p, q});
                if (e != -1 && RunArray(ksc_Script_edge_get_triangles, {e})[0] == -1) Run(ksc_Script_edge_destroy, {e});
            }
        }
    }

    // Nine vertices and thirty random triangles, with repeated edges, links to any row or to none,
    // relevant entries old and new.
    SkyMeshState UntidySky(std::mt19937& random) {
        ClearModel();
        for (int i = 0; i < 9; ++i) AddDomeVertex(10 + (i * 29) % 70, (i * 71) % 360);
        auto pick = [&](int n) { return static_cast<double>(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        for (int i = 0; i < 30; ++i) Run(ksc_Script_vertices_create_triangle, {pick(9), pick(9), pick(9)});
        SkyMeshState start = State();
        const int triangles = static_cast<int>(start.F());
        for (int i = 0; i < 3 && start.E() > 0; ++i) start.edges.push_back(start.edges[static_cast<size_t>(pick(static_cast<int>(start.E())))]);
        for (auto& link : start.links) {
            for (double& n : link) {
                if (pick(4) == 0) n = pick(triangles + 1) - 1;
            }
        }
        start.relevant = {pick(9), -1, pick(9)};
        return start;
    }

    // Both removals from the same tables; answers whether the quick one applied.
    bool ExpectSameOutcome(const SkyMeshState& start, const std::vector<SkyMeshRemovedTriangle>& removed,
                           const std::string& where) {
        Load(start);
        RemoveOneByOne(removed);
        const SkyMeshState expected = State();
        Load(start);
        const bool quick = SkyMesh_RemoveTrianglesWithFreeSides(m_Self, removed);
        if (!quick) RemoveOneByOne(removed);
        EXPECT_EQ(State(), expected) << where;
        return quick;
    }
};

TEST_F(TriangleBatchRemovalTest, StartingSkyAsOneByOne) {
    Run(ksc_Script_model_init);
    SkyMeshState start = State();
    start.relevant = {3, -1, 17};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        for (const int percent : {1, 10, 50, 100}) {
            const std::string where = "seed " + std::to_string(seed) + " " + std::to_string(percent) + "%";
            EXPECT_TRUE(ExpectSameOutcome(start, Chosen(start, random, percent), where));
        }
    }
}

TEST_F(TriangleBatchRemovalTest, UntidyMeshesAsOneByOne) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const SkyMeshState start = UntidySky(random);
        const std::string where = "seed " + std::to_string(seed);
        EXPECT_TRUE(ExpectSameOutcome(start, Chosen(start, random, 40), where));
    }
}

// Removals in a row on skies of very different sizes: what one removal's look-ups held leaves no
// trace in the next one's outcome.
TEST_F(TriangleBatchRemovalTest, RemovalsInARowOnLargeAndSmallSkiesAsOneByOne) {
    Run(ksc_Script_model_init);
    const SkyMeshState large = State();
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        const SkyMeshState small = UntidySky(random);
        const SkyMeshState skies[] = {large, small, large, small};
        for (size_t i = 0; i < std::size(skies); ++i) {
            const std::string where = "seed " + std::to_string(seed) + " sky " + std::to_string(i);
            EXPECT_TRUE(ExpectSameOutcome(skies[i], Chosen(skies[i], random, 30), where));
        }
    }
}

TEST_F(TriangleBatchRemovalTest, TablesItDoesNotModelAreLeftAsTheyWere) {
    Run(ksc_Script_model_init);
    const SkyMeshState sky = State();
    struct Case {
        const char* name;
        void (*spoil)(SkyMeshState&);
    };
    const Case cases[] = {
        {"link not whole", [](SkyMeshState& s) { s.links[4][1] = 2.5; }},
        {"link past the rows", [](SkyMeshState& s) { s.links[4][1] = static_cast<double>(s.F()); }},
        {"corner not whole", [](SkyMeshState& s) { s.corners[7][0] += 0.25; }},
        {"relevant entry not whole", [](SkyMeshState& s) { s.relevant = {1.5}; }},
    };
    for (const Case& c : cases) {
        SkyMeshState start = sky;
        c.spoil(start);
        Load(start);
        const SkyMeshState loaded = State();
        const std::vector<SkyMeshRemovedTriangle> removed{{3, start.corners[3]}, {9, start.corners[9]}};
        EXPECT_FALSE(SkyMesh_RemoveTrianglesWithFreeSides(m_Self, removed)) << c.name;
        EXPECT_EQ(State(), loaded) << c.name;
    }
}

}  // namespace KW_LOCAL
}  // namespace
