// add_vertex, on the screen camera of ScreenEditTest: the fixtures place triangles by their
// screen corners exactly.
#include <cmath>

#include "core/Builtins.h"
#include "welkinor/edit/tests/EditFixture.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/mesh/MeshLimit.h"
#include "welkinor/mesh/tests/TestGameLink.h"

namespace {
namespace KW_LOCAL {

// The screen triangle A (512, 384), B (512, 344), C (552, 384), facing in.
constexpr double kA[2] = {512, 384}, kB[2] = {512, 344}, kC[2] = {552, 384};

class VertexCreationTest : public ScreenEditTest {
protected:
    // The triangle ABC with its corners coloured, linked and with its edges.
    void ScreenTriangle(double ca = 16777215, double cb = 16777215, double cc = 16777215) {
        ScreenVertex(kA[0], kA[1], ca);
        ScreenVertex(kB[0], kB[1], cb);
        ScreenVertex(kC[0], kC[1], cc);
        Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
    }
    // A click at the pixel (sx, sy) whose dome point is (96, y, z) of that pixel; answers the
    // script's result (NaN when it sets none).
    double Click(double sx, double sy) {
        SetMouse(sx, sy);
        MouseExactly(96, (sx - 512) / 4, (384 - sy) / 4);
        return AddVertex();
    }
    double AddVertex() {
        CompiledLocal result;
        ksc_Script_add_vertex(m_Self, m_Self, &result, 0, nullptr);
        return result.Kind() == VALUE_REAL ? result.real : NAN;
    }
    double Color(double v) { return app::Get(m_Self, ctl::vertex_color, v); }
};

TEST_F(VertexCreationTest, ASplitKeepsTheTriangleAndRelinksItsNeighbours) {
    const double a = ScreenVertex(kA[0], kA[1]), b = ScreenVertex(kB[0], kB[1]), c = ScreenVertex(kC[0], kC[1]);
    const double d = ScreenVertex(472, 364), e = ScreenVertex(552, 344), f = ScreenVertex(532, 404);
    // Triangle 1 is the one clicked; 0, 2 and 3 lie across its sides 0, 1 and 2.
    for (Corners t : std::vector<Corners>{{b, a, d}, {a, b, c}, {c, b, e}, {a, c, f}}) {
        Run(ksc_Script_vertices_create_triangle, {t[0], t[1], t[2]});
    }
    ASSERT_EQ(State().links, (std::vector<Corners>{{1, -1, -1}, {0, 2, 3}, {1, -1, -1}, {1, -1, -1}}));
    const SkyMeshState before = State();

    EXPECT_EQ(Click(522, 374), 1);
    const SkyMeshState s = State();
    const double w = 6;
    EXPECT_EQ(s.V(), before.V() + 1);
    EXPECT_EQ(s.corners, (std::vector<Corners>{{b, a, d}, {a, b, w}, {c, b, e}, {a, c, f}, {b, c, w}, {c, a, w}}));
    EXPECT_EQ(s.links, (std::vector<Corners>{{1, -1, -1}, {0, 4, 5}, {4, -1, -1}, {5, -1, -1}, {2, 5, 1}, {3, 1, 4}}));
    EXPECT_EQ(s.E(), before.E() + 3);
    EXPECT_EQ(std::vector(s.edges.end() - 3, s.edges.end()),
              (std::vector<std::array<double, 2>>{{a, w}, {b, w}, {c, w}}));
    EXPECT_EQ(std::vector<double>({s.vx[6], s.vy[6], s.vz[6]}), std::vector<double>({96, 2.5, 2.5}));
    EXPECT_EQ(s.group[6], 0);
    EXPECT_TRUE(AllFaults().empty());
    // The relevant and selected lists are not touched.
    EXPECT_EQ(s.relevant, before.relevant);
    EXPECT_EQ(s.selected, before.selected);
}

TEST_F(VertexCreationTest, CornerAAndSidesABAndACAreInsideSideBCIsNot) {
    struct Case {
        const char* what;
        double sx, sy;
        bool split;
    };
    const Case cases[] = {
        {"inside", 520, 370, true},
        {"corner A", 512, 384, true},
        {"side AB", 512, 364, true},
        {"side AC", 532, 384, true},
        {"corner B", 512, 344, false},
        {"side BC", 532, 364, false},
        {"outside", 600, 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearModel();
        ScreenTriangle();
        // The new vertex goes to a point inside the triangle whatever the pixel, so that the
        // mesh stays sound when the click on a corner or side splits the triangle.
        SetMouse(c.sx, c.sy);
        MouseExactly(96, 2, 3.5);
        const double result = AddVertex();
        // Off the triangle the script adds a lone vertex and sets no result.
        EXPECT_EQ(result == 1, c.split);
        EXPECT_EQ(std::isnan(result), !c.split);
        const SkyMeshState s = State();
        EXPECT_EQ(s.V(), 4u);
        EXPECT_EQ(s.F(), c.split ? 3u : 1u);
        EXPECT_EQ(s.E(), c.split ? 6u : 3u);
        EXPECT_TRUE(AllFaults().empty()) << AllFaults().front();
    }
}

TEST_F(VertexCreationTest, TheNewVertexTakesTheTrianglesColourBlendedWithThePaint) {
    // Corner colours: A black, B red 200, C blue 200. At (522, 374) C's share is 0.25 and the
    // position between AC and BC 1/3: red 200 / 3 → 67, then × 0.75 → 50; blue 200 × 0.25 = 50.
    struct Case {
        const char* what;
        double sx, sy, opacity, layer;
        double color;
    };
    const double paint = 0x123456;
    const Case cases[] = {
        {"opacity 0: the triangle's colour", 522, 374, 0, 0, 50 + 50 * 65536},
        {"opacity 1: the paint", 522, 374, 1, 0, paint},
        {"opacity 0 at corner A: A's colour", 512, 384, 0, 0, 0},
        {"empty sky: the paint whatever the opacity", 700, 100, 0, 3, paint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearModel();
        ScreenTriangle(0, 200, 200 * 65536);
        Set(ctl::brush_color1, paint);
        Set(ctl::brush_opacity1, c.opacity);
        Set(ctl::current_layer, c.layer);
        Click(c.sx, c.sy);
        EXPECT_EQ(Color(3), c.color);
        EXPECT_EQ(app::Get(m_Self, ctl::vertex_layer, 3), c.layer);
        EXPECT_EQ(app::Get(m_Self, ctl::vertex_group, 3), 0);
    }
}

TEST_F(VertexCreationTest, OnlyTrianglesOfTheLayerWhollyInFrontOfTheCameraAreSplit) {
    struct Case {
        const char* what;
        double layerA, layerBC, camDist, depthC;  // depthC < 0: corner C behind the camera
        bool split;
    };
    const Case cases[] = {
        {"all in the current layer", 0, 0, 50, 96, true},
        {"first corner in another layer", 1, 0, 50, 96, false},
        {"only the first corner in the current layer", 0, 1, 50, 96, true},
        {"a corner behind the camera", 0, 0, 50, -96, false},
        {"zoomed out: the triangle nearer than the threshold 140", 0, 0, 300, 96, false},
        {"zoomed out less: threshold 90", 0, 0, 250, 96, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearModel();
        ScreenVertex(kA[0], kA[1]);
        ScreenVertex(kB[0], kB[1]);
        // Behind the camera, C shows mirrored through the centre at (472, 384).
        ScreenVertex(c.depthC > 0 ? kC[0] : 472, kC[1], 16777215, c.depthC);
        Run(ksc_Script_vertices_create_triangle, {0, 1, 2});
        ASSERT_TRUE(Faults().empty()) << Faults().front();
        app::Set(m_Self, ctl::vertex_layer, 0, c.layerA);
        app::Set(m_Self, ctl::vertex_layer, 1, c.layerBC);
        app::Set(m_Self, ctl::vertex_layer, 2, c.layerBC);
        Set(ctl::cam_dist, c.camDist);
        // Inside the screen triangle either way.
        const double result = c.depthC > 0 ? Click(520, 370) : Click(505, 375);
        EXPECT_EQ(result == 1, c.split);
        EXPECT_EQ(State().F(), c.split ? 3u : 1u);
        EXPECT_TRUE(Faults().empty()) << Faults().front();
    }
}

// The scan projects each triangle's corners in turn until one lies behind the camera, and stops
// at the triangle under the pointer: x_2d, y_2d and d_2d hold the projection of the last corner it
// reached, as convert_3d of that vertex leaves them, whether the vertex is placed alone, splits a
// triangle or is refused at the table limit; without a triangle in the layer they are untouched.
TEST_F(VertexCreationTest, TheScanLeavesTheLastCornerReachedProjected) {
    struct Case {
        const char* what;
        double sx, sy;      // the click
        double hit;         // the triangle under it, or -1
        double layerOfT3;   // the last triangle's first corner's layer
        double depthOfT3B;  // the last triangle's second corner's depth (negative: behind)
        bool atLimit;       // the edge table two rows short of its limit
        double lastReached; // vertex, or -1 for none
    };
    // Triangles: T0 vertices 0-2, T1 3-5, T2 6-8, T3 9-11, side by side along the screen's x.
    const Case cases[] = {
        {"in T1: the scan stops at its third corner", 430, 380, 1, 0, 96, false, 5},
        {"in T2, T3 behind", 530, 380, 2, 0, -96, false, 8},
        {"over empty sky: T3's second corner behind ends it", 512, 700, -1, 0, -96, false, 10},
        {"over empty sky: T3 wholly in front", 512, 700, -1, 0, 96, false, 11},
        {"over empty sky: T3 in another layer, T2 the last reached", 512, 700, -1, 1, 96, false, 8},
        {"in T0 at the table limit: refused", 330, 380, 0, 0, 96, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearModel();
        for (int t = 0; t < 4; ++t) {
            const double x = 300 + 100 * t;
            ScreenVertex(x, 400);
            ScreenVertex(x + 50, 400, 16777215, t == 3 ? c.depthOfT3B : 96);
            ScreenVertex(x + 25, 350);
            for (double k = 0; k < 3; ++k) app::Set2(m_Self, ctl::triangle_v, t, k, 3 * t + k);
            for (double k = 0; k < 3; ++k) app::Set2(m_Self, ctl::triangle_n, t, k, -1);
        }
        Set(ctl::num_triangles, 4);
        app::Set(m_Self, ctl::vertex_layer, 9, c.layerOfT3);
        Set(ctl::num_edges, c.atLimit ? static_cast<double>(kSkyTableRows - 2) : 0);
        double expected[3] = {-7, -7, -7};
        if (c.lastReached >= 0) {
            const double v = c.lastReached;
            Run(ksc_Script_convert_3d, {app::Get(m_Self, ctl::vertex_x, v), app::Get(m_Self, ctl::vertex_y, v),
                                        app::Get(m_Self, ctl::vertex_z, v)});
            expected[0] = app::GetGlobal(glb::x_2d), expected[1] = app::GetGlobal(glb::y_2d);
            expected[2] = app::GetGlobal(glb::d_2d);
        }
        for (const CompiledNameRef* g : {&glb::x_2d, &glb::y_2d, &glb::d_2d}) app::SetGlobal(*g, -7);
        const size_t messages = TestGame_ShownMessages().size();
        const double vertices = Get(ctl::num_vertices);
        Click(c.sx, c.sy);
        EXPECT_EQ(app::GetGlobal(glb::x_2d), expected[0]);
        EXPECT_EQ(app::GetGlobal(glb::y_2d), expected[1]);
        EXPECT_EQ(app::GetGlobal(glb::d_2d), expected[2]);
        const bool refused = c.atLimit && c.hit >= 0;
        EXPECT_EQ(TestGame_ShownMessages().size(), messages + (refused ? 1 : 0));
        EXPECT_EQ(Get(ctl::num_vertices), vertices + (refused ? 0 : 1));
        EXPECT_EQ(Get(ctl::num_triangles), 4 + (c.hit >= 0 && !refused ? 2 : 0));
    }
}

// A screen test that admits every point, so that the colour weights of a triangle without
// area on the screen are reached (the runner's point_in_triangle admits none).
void AnyPointInTriangle(DynValue* result, CInstance*, CInstance*, int, DynValue*) { DynValue_SetReal(result, 1); }

TEST_F(VertexCreationTest, AColourWeightThatIsNotFiniteCountsAsZero) {
    int any = -1;
    if (!Code_Function_Find("test_any_point_in_triangle", &any)) {
        Function_Add("test_any_point_in_triangle", AnyPointInTriangle, 8, 0);
        Code_Function_Find("test_any_point_in_triangle", &any);
    }
    const int32_t bound = fn::point_in_triangle.id;
    fn::point_in_triangle.id = any;
    struct Case {
        const char* what;
        double b[3];  // B's position: the fixtures are edge-on to the camera, so not facing in
        double color;
    };
    // A red 200 at (512, 384), C blue 200; B green 200.
    const Case cases[] = {
        // A and B on one pixel: both weights are 0/0, so the colour is A's.
        {"A and B on one pixel", {192, 0, 0}, 200},
        // C on the line AB: C's share divides by 0 and counts as 0; the click lies 0.45 of
        // the way from A to B: red 110, green 90.
        {"C on the line AB", {96, 10, 0}, 110 + 90 * 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearModel();
        ScreenVertex(kA[0], kA[1], 200);
        ScreenVertex(0, 0, 200 * 256);
        app::Set(m_Self, ctl::vertex_x, 1, c.b[0]);
        app::Set(m_Self, ctl::vertex_y, 1, c.b[1]);
        app::Set(m_Self, ctl::vertex_z, 1, c.b[2]);
        ScreenVertex(592, 384, 200 * 65536);
        app::Set2(m_Self, ctl::triangle_v, 0, 0, 0);
        app::Set2(m_Self, ctl::triangle_v, 0, 1, 1);
        app::Set2(m_Self, ctl::triangle_v, 0, 2, 2);
        for (int k = 0; k < 3; ++k) app::Set2(m_Self, ctl::triangle_n, 0, k, -1);
        Set(ctl::num_triangles, 1);
        Set(ctl::brush_opacity1, 0);
        EXPECT_EQ(Click(530, 380), 1);
        EXPECT_EQ(Color(3), c.color);
    }
    fn::point_in_triangle.id = bound;
}

}  // namespace KW_LOCAL
}  // namespace
