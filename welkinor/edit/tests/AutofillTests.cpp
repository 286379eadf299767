// autofill_vertices. The test game's screen is the dome seen from above the pole: a vertex
// (x, y, z) shows at (512 + x, 384 + y) at depth z. The square's corners lie at latitude 60,
// longitudes 0, 90, 180 and 270: on screen (50, 0), (0, 50), (−50, 0), (0, −50) from the centre.
#include <algorithm>
#include <cmath>
#include <random>

#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/mesh/MeshIndex.h"

namespace {
namespace KW_LOCAL {

class Autofill : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        SetMouse(512, 384);
        Set(ctl::brush_radius, 100);
    }
    void Square() {
        ClearModel();
        for (double longitude : {0, 90, 180, 270}) AddDomeVertex(60, longitude);
    }
    // A vertex that shows at (dx, dy) from the centre, on the upper half of the dome.
    double VertexAt(double dx, double dy) {
        const double r = std::sqrt(dx * dx + dy * dy);
        return AddDomeVertex(std::acos(r / 100) * 180 / M_PI, std::atan2(dy, dx) * 180 / M_PI);
    }
    double Fill(const std::vector<double>& list, AutofillExistence existence = AutofillExistence::ListedTriangles) {
        CompiledLocal array, result;
        for (size_t i = 0; i < list.size(); ++i) app::SetAt(&array, static_cast<double>(i), list[i]);
        if (existence == AutofillExistence::ScanPerCandidate) return Autofill_Vertices(m_Self, m_Self, &array, existence);
        DynValue* argv[1] = {&array};
        ksc_Script_autofill_vertices(m_Self, m_Self, &result, 1, argv);
        EXPECT_EQ(result.Kind(), VALUE_REAL);
        return result.real;
    }
    // The corners of the last triangle.
    Corners Last() { return State().corners.back(); }
};

TEST_F(Autofill, FourSquareCornersTakeTwoCallsAndThenNothing) {
    Square();
    EXPECT_EQ(Fill({0, 1, 2, 3}), 1);
    EXPECT_TRUE(SameCorners(Last(), {0, 1, 2}));
    EXPECT_TRUE(AllFaults().empty());
    // (0, 1, 3) crosses the first triangle's side 0-2; (0, 2, 3) shares that side and is made.
    EXPECT_EQ(Fill({0, 1, 2, 3}), 1);
    EXPECT_TRUE(SameCorners(Last(), {0, 2, 3}));
    EXPECT_TRUE(AllFaults().empty());
    const SkyMeshState full = State();
    EXPECT_EQ(Fill({0, 1, 2, 3}), 0);
    EXPECT_EQ(State(), full);
}

TEST_F(Autofill, ListedVerticesInsideRejectACandidateOthersDoNot) {
    Square();
    const double inside = VertexAt(10, 20);  // inside (0, 1, 2) and (0, 1, 3)
    EXPECT_EQ(Fill({0, 1, 2, inside}), 1);
    EXPECT_TRUE(SameCorners(Last(), {0, 1, inside}));
    EXPECT_TRUE(AllFaults().empty());

    Square();
    VertexAt(10, 20);
    EXPECT_EQ(Fill({0, 1, 2}), 1);
    EXPECT_TRUE(SameCorners(Last(), {0, 1, 2}));
    EXPECT_TRUE(AllFaults().empty());
}

TEST_F(Autofill, FewerThanThreeDistinctVerticesMakeNothing) {
    Square();
    const SkyMeshState before = State();
    for (const std::vector<double>& list : std::vector<std::vector<double>>{{}, {2}, {0, 1}, {0, 1, 0, 1}, {3, 3, 3}}) {
        EXPECT_EQ(Fill(list), 0) << list.size();
        EXPECT_EQ(State(), before);
    }
}

TEST_F(Autofill, OnlyTrianglesOfTheCurrentLayerInFrontAndUnderTheBrushStandInTheWay) {
    enum Change { Nothing, SecondCornerLayer, FirstCornerLayer, CurrentLayer, DepthLimit, BrushAway };
    struct Case {
        const char* what;
        Change change;
        Corners made;  // by the second call
    };
    const Case cases[] = {
        {"in the way", Nothing, {0, 2, 3}},
        {"its second corner in another layer", SecondCornerLayer, {0, 2, 3}},
        {"its first corner in another layer", FirstCornerLayer, {0, 1, 3}},
        {"in another layer than the current one", CurrentLayer, {0, 1, 3}},
        {"behind the depth limit", DepthLimit, {0, 1, 3}},
        {"away from the brush", BrushAway, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(ctl::current_layer, 0);
        Set(ctl::cam_dist, 50);
        SetMouse(512, 384);
        Square();
        ASSERT_EQ(Fill({0, 1, 2, 3}), 1);
        const Corners first = Last();
        switch (c.change) {
            case Nothing: break;
            case SecondCornerLayer: app::Set(m_Self, ctl::vertex_layer, first[1], 1); break;
            case FirstCornerLayer: app::Set(m_Self, ctl::vertex_layer, first[0], 1); break;
            case CurrentLayer: Set(ctl::current_layer, 2); break;
            case DepthLimit: Set(ctl::cam_dist, 300); break;
            case BrushAway: SetMouse(900, 384); break;
        }
        EXPECT_EQ(Fill({0, 1, 2, 3}), 1);
        EXPECT_TRUE(SameCorners(Last(), c.made));
    }
}

TEST_F(Autofill, TheListedTrianglesGiveWhatATriangleExistsScanPerCandidateGives) {
    // Holes in the upper half of the starting dome, lists of the vertices near points of it in
    // shuffled order, and one call of each form on the same mesh, with the mesh's lookups shut
    // (every question a scan of the tables) and open, as the draw event opens them for the call.
    StartingDome();
    std::mt19937 random(36);
    for (int hole = 0; hole < 40; ++hole) {
        const double t = std::uniform_int_distribution<int>(0, static_cast<int>(Get(ctl::num_triangles)) - 1)(random);
        if (app::Get(m_Self, ctl::vertex_z, app::Get2(m_Self, ctl::triangle_v, t, 0)) > 20) Run(ksc_Script_triangle_destroy, {t});
    }
    const SkyMeshState holed = State();
    int made = 0;
    for (int trial = 0; trial < 30; ++trial) {
        const double mx = std::uniform_real_distribution<double>(-70, 70)(random);
        const double my = std::uniform_real_distribution<double>(-70, 70)(random);
        std::vector<double> list;
        for (size_t v = 0; v < holed.V(); ++v) {
            if (holed.d2d[v] > 0 && std::hypot(holed.x2d[v] - 512 - mx, holed.y2d[v] - 384 - my) < 30) list.push_back(v);
        }
        std::shuffle(list.begin(), list.end(), random);
        if (list.size() > 8) list.resize(8);
        SetMouse(512 + mx, 384 + my);
        Set(ctl::brush_radius, 30);
        Load(holed);
        const double plain = Fill(list, AutofillExistence::ScanPerCandidate);
        const SkyMeshState byScan = State();
        for (const bool lookupsOpen : {false, true}) {
            for (const AutofillExistence existence : {AutofillExistence::ListedTriangles, AutofillExistence::ScanPerCandidate}) {
                if (!lookupsOpen && existence == AutofillExistence::ScanPerCandidate) continue;
                Load(holed);
                const SkyMeshIndexScope lookups(m_Self, lookupsOpen);
                EXPECT_EQ(Fill(list, existence), plain) << trial << " " << lookupsOpen;
                EXPECT_EQ(State(), byScan) << trial << " " << lookupsOpen;
            }
        }
        made += plain == 1;
    }
    EXPECT_GT(made, 0);
}

}  // namespace KW_LOCAL
}  // namespace
