// The dome's sections of the draw event run on their own against a linked application whose
// drawing built-ins record what they are given: the screen cache and the layer statistics, the
// faces, the edges, the sketch lines, the layer rings and the axis cross.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/Code.h"
#include "sprites/DrawColourFunctions.h"
#include "welkinor/controller/ControllerScript.h"
#include "welkinor/controller/draw/DomeDrawNames.h"
#include "welkinor/controller/draw/DrawFrame.h"
#include "welkinor/geometry/GeometryScripts.h"
#include "welkinor/geometry/GlobalVariables.h"
#include "welkinor/link/tests/LinkedApp.h"

namespace {
namespace KW_LOCAL {

using app::Get;
using app::Set;

struct Drawn {
    std::string name;
    std::vector<double> args;
};

std::vector<Drawn>& Record() {
    static std::vector<Drawn> record;
    return record;
}

const char* const kRecorded[] = {
    "d3d_primitive_begin",      "d3d_vertex_colour",           "d3d_primitive_end",
    "d3d_set_hidden",           "d3d_set_zwriteenable",        "d3d_transform_add_translation",
    "d3d_transform_add_rotation_x", "d3d_transform_add_rotation_z", "d3d_transform_set_identity",
    "d3d_model_draw",           "draw_primitive_begin",        "draw_vertex_colour",
    "draw_primitive_end",
};
constexpr size_t kRecordedCount = sizeof(kRecorded) / sizeof(kRecorded[0]);

template <size_t N>
void Recorder(DynValue*, CInstance*, CInstance*, int argc, DynValue* args) {
    Drawn d{kRecorded[N], {}};
    for (int i = 0; i < argc; ++i) d.args.push_back(Arg_GetReal(args, i));
    Record().push_back(d);
}

template <size_t... I>
void AddRecorders(std::index_sequence<I...>, void (*add)(const char*, BuiltinHandler, int)) {
    (add(kRecorded[I], &Recorder<I>, -1), ...);
}

double ViewWidth(int32_t) { return 1024; }
double ViewHeight(int32_t) { return 768; }

std::vector<Drawn> Named(const std::vector<Drawn>& all, const std::string& name) {
    std::vector<Drawn> out;
    for (const Drawn& d : all) {
        if (d.name == name) out.push_back(d);
    }
    return out;
}

std::vector<std::string> Names(const std::vector<Drawn>& all) {
    std::vector<std::string> out;
    for (const Drawn& d : all) out.push_back(d.name);
    return out;
}

class DomeDrawing : public LinkedApp {
protected:
    void InstallBuiltins() override {
        AddRecorders(std::make_index_sequence<kRecordedCount>(), &LinkedApp::AddBuiltin);
        int found = -1;
        if (!Code_Function_Find("colour_get_red", &found)) InitColourFunctions();
    }
    void SetUp() override {
        LinkedApp::SetUp();
        DomeProjection_SetViewReaders(ViewWidth, ViewHeight);
        Record().clear();
        // A controller as the create event leaves it: layers 0 to 5, everything shown.
        Set(m_Self, ctl::min_layer, 0);
        Set(m_Self, ctl::max_layer, 5);
        Set(m_Self, ctl::current_layer, 0);
        Set(m_Self, ctl::cam_dist, 50);
        Set(m_Self, ctl::cam_pitch, 0);
        Set(m_Self, ctl::cam_yaw, 0);
        for (const CompiledNameRef* flag : {&ctl::display_faces, &ctl::display_edges, &ctl::display_sketch,
                                            &ctl::display_layers, &ctl::display_axis}) {
            Set(m_Self, *flag, 1);
        }
        app::SetText(m_Self, ctl::edit_mode, "paint");
        for (const CompiledNameRef* count : {&ctl::num_vertices, &ctl::num_edges, &ctl::num_triangles,
                                             &ctl::num_sketchlines}) {
            Set(m_Self, *count, 0);
        }
    }
    void TearDown() override {
        DomeProjection_SetViewReaders(nullptr, nullptr);
        LinkedApp::TearDown();
    }

    // Runs a section on a frame of its own; answers what it drew. A run-time error ends it.
    std::vector<Drawn> Draw(void (*section)(DrawFrame&), DrawFrame* keep = nullptr) {
        Record().clear();
        StackTraceEntry trace("test", 1);
        DrawFrame own(m_Self, m_Self, trace);
        DrawFrame& f = keep ? *keep : own;
        CatchExit([&] { section(f); });
        return Record();
    }

    void Vertex(double v, double x, double y, double z, double colour, double layer) {
        Set(m_Self, ctl::vertex_x, v, x);
        Set(m_Self, ctl::vertex_y, v, y);
        Set(m_Self, ctl::vertex_z, v, z);
        Set(m_Self, ctl::vertex_color, v, colour);
        Set(m_Self, ctl::vertex_layer, v, layer);
        Set(m_Self, ctl::vertex_group, v, 0);
        if (v >= Get(m_Self, ctl::num_vertices)) Set(m_Self, ctl::num_vertices, v + 1);
    }
    void Triangle(double t, double a, double b, double c) {
        app::Set2(m_Self, ctl::triangle_v, t, 0, a);
        app::Set2(m_Self, ctl::triangle_v, t, 1, b);
        app::Set2(m_Self, ctl::triangle_v, t, 2, c);
        if (t >= Get(m_Self, ctl::num_triangles)) Set(m_Self, ctl::num_triangles, t + 1);
    }
    void Edge(double e, double p, double q) {
        app::Set2(m_Self, ctl::edge_v, e, 0, p);
        app::Set2(m_Self, ctl::edge_v, e, 1, q);
        if (e >= Get(m_Self, ctl::num_edges)) Set(m_Self, ctl::num_edges, e + 1);
    }
    std::vector<double> Array(const CompiledNameRef& variable) { return ArrayNumbers(app::Var(m_Self, variable)); }
    // The camera at the dome's centre looking along x, up along z, with a 60-degree field of view.
    void CameraAlongX() { Run(ksc_Script_convert_3d_set_projection, {0, 0, 0, 1, 0, 0, 0, 0, 1, 60}); }
};

// ---- screen cache and layer statistics ------------------------------------------------------

using ScreenCacheTest = DomeDrawing;

TEST_F(ScreenCacheTest, LayersCountTheirVerticesAndAverageTheirColours) {
    CameraAlongX();
    struct Case {
        double layer, colour;
    };
    const Case vertices[] = {{2, 255},        {2, 16711680}, {5, 65280},    {3, 16777215},
                             {3, 16777215},   {3, 16777215}, {1, 10},       {1, 11},
                             {2.9, 0}};
    for (size_t v = 0; v < std::size(vertices); ++v) {
        Vertex(static_cast<double>(v), 100, static_cast<double>(v), 0, vertices[v].colour, vertices[v].layer);
    }
    EXPECT_NE(app::Var(m_Self, ctl::layer_red)->Kind(), VALUE_ARRAY);
    // Every frame starts from 0: the second frame's means are the first's.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(Draw(Section10_ScreenCache).empty());
        EXPECT_EQ(Array(ctl::layer_vertices), (std::vector<double>{0, 2, 3, 3, 0, 1}));
        EXPECT_EQ(Array(ctl::layer_red), (std::vector<double>{0, 10.5, 85, 255, 0, 0}));
        EXPECT_EQ(Array(ctl::layer_green), (std::vector<double>{0, 0, 0, 255, 0, 255}));
        EXPECT_EQ(Array(ctl::layer_blue), (std::vector<double>{0, 0, 85, 255, 0, 0}));
    }
    // Two layer-2 vertices alone: 255 and 16711680 average to (127.5, 0, 127.5).
    Set(m_Self, ctl::num_vertices, 2);
    Draw(Section10_ScreenCache);
    EXPECT_EQ(Array(ctl::layer_vertices), (std::vector<double>{0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(Array(ctl::layer_red)[2], 127.5);
    EXPECT_EQ(Array(ctl::layer_green)[2], 0);
    EXPECT_EQ(Array(ctl::layer_blue)[2], 127.5);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ScreenCacheTest, VerticesOutsideTheLayersAreLeftOut) {
    CameraAlongX();
    const double layers[] = {7, -1, 2, 40000, NAN, -0.5, 5.5};
    for (size_t v = 0; v < std::size(layers); ++v) Vertex(static_cast<double>(v), 100, 0, 0, 255, layers[v]);
    for (int frame = 0; frame < 3; ++frame) Draw(Section10_ScreenCache);
    EXPECT_TRUE(TakeErrors().empty());
    // -0.5 and 5.5 lie in the elements of layers 0 and 5; the others in none.
    EXPECT_EQ(Array(ctl::layer_vertices), (std::vector<double>{1, 0, 1, 0, 0, 1}));
    EXPECT_EQ(Array(ctl::layer_red), (std::vector<double>{255, 0, 255, 0, 0, 255}));
    EXPECT_EQ(Array(ctl::layer_blue).size(), 6u);
    // The cache holds every vertex all the same.
    EXPECT_EQ(Array(ctl::vertex_d2d).size(), std::size(layers));
}

TEST_F(ScreenCacheTest, CacheHoldsThisFramesProjectionOfEveryVertex) {
    CameraAlongX();
    const double points[][3] = {{100, 0, 0}, {-50, 0, 0}, {80, 30, -20}, {10, -70, 60}};
    for (size_t v = 0; v < std::size(points); ++v) {
        Vertex(static_cast<double>(v), points[v][0], points[v][1], points[v][2], 0, 0);
    }
    Draw(Section10_ScreenCache);
    // Straight ahead: the view's centre, at its distance; behind the camera: a negative depth.
    EXPECT_NEAR(Get(m_Self, ctl::vertex_x2d, 0), 512, 1e-9);
    EXPECT_NEAR(Get(m_Self, ctl::vertex_y2d, 0), 384, 1e-9);
    EXPECT_NEAR(Get(m_Self, ctl::vertex_d2d, 0), 100, 1e-9);
    EXPECT_LT(Get(m_Self, ctl::vertex_d2d, 1), 0);
    for (size_t v = 0; v < std::size(points); ++v) {
        Run(ksc_Script_convert_3d, {points[v][0], points[v][1], points[v][2]});
        EXPECT_EQ(Get(m_Self, ctl::vertex_x2d, static_cast<double>(v)), app::GetGlobal(glb::x_2d)) << v;
        EXPECT_EQ(Get(m_Self, ctl::vertex_y2d, static_cast<double>(v)), app::GetGlobal(glb::y_2d)) << v;
        EXPECT_EQ(Get(m_Self, ctl::vertex_d2d, static_cast<double>(v)), app::GetGlobal(glb::d_2d)) << v;
    }
    // After two vertices are gone the arrays keep their length and the stale entries.
    const std::vector<double> before = Array(ctl::vertex_x2d);
    Set(m_Self, ctl::num_vertices, 2);
    Vertex(0, 100, 50, 0, 0, 0);
    Draw(Section10_ScreenCache);
    const std::vector<double> after = Array(ctl::vertex_x2d);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_EQ(Array(ctl::vertex_d2d).size(), 4u);
    // With no vertex at all only the statistics change.
    Set(m_Self, ctl::num_vertices, 0);
    Draw(Section10_ScreenCache);
    EXPECT_EQ(Array(ctl::vertex_x2d), after);
    EXPECT_EQ(Array(ctl::layer_vertices), (std::vector<double>{0, 0, 0, 0, 0, 0}));
}

TEST_F(ScreenCacheTest, EveryFrameProjectsWithItsOwnCameraAndLeavesTheLastProjection) {
    const double points[][3] = {{100, 0, 0}, {80, 30, -20}, {10, -70, 60}};
    for (size_t v = 0; v < std::size(points); ++v) {
        Vertex(static_cast<double>(v), points[v][0], points[v][1], points[v][2], 0, 0);
    }
    // The camera along x, then turned to look along y, then a vertex moved: each frame's cache is
    // convert_3d of each vertex with that frame's camera, and the pass ends with x_2d, y_2d and
    // d_2d as convert_3d of vertex 0 (the last one projected) leaves them.
    const double cameras[][10] = {{0, 0, 0, 1, 0, 0, 0, 0, 1, 60}, {0, 0, 0, 0, 1, 0, 0, 0, 1, 60},
                                  {0, 0, 0, 0, 1, 0, 0, 0, 1, 60}};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const double* c = cameras[frame];
        Run(ksc_Script_convert_3d_set_projection, {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9]});
        if (frame == 2) Vertex(2, 5, 90, 40, 0, 0);
        Draw(Section10_ScreenCache);
        const double x2d = app::GetGlobal(glb::x_2d), y2d = app::GetGlobal(glb::y_2d), d2d = app::GetGlobal(glb::d_2d);
        for (double v = 2; v >= 0; v -= 1) {
            Run(ksc_Script_convert_3d, {Get(m_Self, ctl::vertex_x, v), Get(m_Self, ctl::vertex_y, v),
                                        Get(m_Self, ctl::vertex_z, v)});
            EXPECT_EQ(Get(m_Self, ctl::vertex_x2d, v), app::GetGlobal(glb::x_2d)) << v;
            EXPECT_EQ(Get(m_Self, ctl::vertex_y2d, v), app::GetGlobal(glb::y_2d)) << v;
            EXPECT_EQ(Get(m_Self, ctl::vertex_d2d, v), app::GetGlobal(glb::d_2d)) << v;
        }
        EXPECT_EQ(x2d, app::GetGlobal(glb::x_2d));
        EXPECT_EQ(y2d, app::GetGlobal(glb::y_2d));
        EXPECT_EQ(d2d, app::GetGlobal(glb::d_2d));
    }
    // Looking along y, vertex 2 moved to (5, 90, 40) lies 90 ahead, left of the centre and above.
    EXPECT_NEAR(Get(m_Self, ctl::vertex_d2d, 2), 90, 1e-9);
    EXPECT_LT(Get(m_Self, ctl::vertex_x2d, 2), 512);
    EXPECT_LT(Get(m_Self, ctl::vertex_y2d, 2), 384);
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- faces -------------------------------------------------------------------------------------

class FacesTest : public DomeDrawing {
protected:
    // current_layer 3; triangle 0's first corner in layer 5, triangle 1's in layer 0 (its other
    // corners in layer 3), triangle 2's in layer 3 (its other corners in layers 0 and 5).
    void ThreeTriangles() {
        Set(m_Self, ctl::current_layer, 3);
        Vertex(0, 10, 20, 30, 255, 5);
        Vertex(1, 40, 50, 60, 65280, 3);
        Vertex(2, 70, 80, 90, 16711680, 3);
        Vertex(3, 1, 2, 3, 16777215, 0);
        Triangle(0, 0, 1, 2);
        Triangle(1, 3, 1, 2);
        Triangle(2, 1, 3, 0);
    }
    // The d3d_vertex_colour arguments of a corner scaled by s.
    std::vector<double> Corner(double v, double s) {
        return {Get(m_Self, ctl::vertex_x, v) * s, Get(m_Self, ctl::vertex_y, v) * s, Get(m_Self, ctl::vertex_z, v) * s,
                Get(m_Self, ctl::vertex_color, v), 1};
    }
    // The list drawn: the begin, the invisible triangle first, then these corners, the end.
    void ExpectTriangleList(const std::vector<Drawn>& drawn, const std::vector<std::vector<double>>& corners) {
        ASSERT_EQ(drawn.size(), 5 + corners.size());
        EXPECT_EQ(drawn.front().name, "d3d_primitive_begin");
        EXPECT_EQ(drawn.front().args, (std::vector<double>{4}));
        for (size_t k = 1; k <= 3; ++k) EXPECT_EQ(drawn[k].args, (std::vector<double>{0, 0, 0, 0, 0})) << k;
        for (size_t k = 0; k < corners.size(); ++k) {
            EXPECT_EQ(drawn[4 + k].name, "d3d_vertex_colour");
            ASSERT_EQ(drawn[4 + k].args.size(), 5u);
            for (size_t a = 0; a < 5; ++a) EXPECT_NEAR(drawn[4 + k].args[a], corners[k][a], 1e-12) << k << ", " << a;
        }
        EXPECT_EQ(drawn.back().name, "d3d_primitive_end");
    }
};

TEST_F(FacesTest, FacesShowWhenDisplayedAndAlwaysForTheColourPicks) {
    ThreeTriangles();
    struct Case {
        double faces;
        const char* mode;  // null: a number
        bool drawn;
    };
    const Case cases[] = {
        {1, "paint", true},   {0, "paint", false},     {0, "pipette", true},  {0, "pipetteselect", true},
        {0, "Pipette", false}, {0, "pipette ", false}, {0, nullptr, false},   {0.9, "paint", false},
        {1, "pipette", true},  {1.5, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.faces) + " " + (c.mode ? c.mode : "(a number)"));
        Set(m_Self, ctl::display_faces, c.faces);
        if (c.mode) {
            app::SetText(m_Self, ctl::edit_mode, c.mode);
        } else {
            Set(m_Self, ctl::edit_mode, 3);
        }
        const std::vector<Drawn> drawn = Draw(Section13_Faces);
        EXPECT_EQ(Named(drawn, "d3d_primitive_begin").size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(drawn.size(), c.drawn ? 14u : 0u);
    }
}

TEST_F(FacesTest, LayersShownScaleEachTriangleByItsFirstCorner) {
    ThreeTriangles();
    // 1.2 for layer 5, 0.7 for layer 0, 1 for the current layer 3.
    ExpectTriangleList(Draw(Section13_Faces), {Corner(0, 1.2), Corner(1, 1.2), Corner(2, 1.2), Corner(3, 0.7),
                                               Corner(1, 0.7), Corner(2, 0.7), Corner(1, 1), Corner(3, 1),
                                               Corner(0, 1)});
    // Ten layers below the current one a triangle collapses onto the centre.
    Set(m_Self, ctl::current_layer, 15);
    const std::vector<Drawn> collapsed = Draw(Section13_Faces);
    ASSERT_EQ(collapsed.size(), 14u);
    EXPECT_EQ(collapsed[4].args, (std::vector<double>{0, 0, 0, 255, 1}));
}

TEST_F(FacesTest, LayersHiddenDrawOnlyTrianglesWhoseFirstCornerIsCurrent) {
    ThreeTriangles();
    Set(m_Self, ctl::display_layers, 0);
    ExpectTriangleList(Draw(Section13_Faces), {Corner(1, 1), Corner(3, 1), Corner(0, 1)});
    // Within the comparison's margin the layer counts as the current one.
    Set(m_Self, ctl::vertex_layer, 3, 3.00000001);
    EXPECT_EQ(Draw(Section13_Faces).size(), 11u);
    // Without triangles the list holds the invisible triangle alone.
    Set(m_Self, ctl::num_triangles, 0);
    ExpectTriangleList(Draw(Section13_Faces), {});
}

TEST_F(FacesTest, EveryFrameDrawsTheVerticesAsTheArraysHoldThem) {
    // Each frame draws the corners as the arrays hold them then: after edits between frames,
    // with a vertex number that has a fraction, with a coordinate or a corner held as a text,
    // and with vertices past the first 32000, which the arrays keep in a row of their own.
    ThreeTriangles();
    Set(m_Self, ctl::display_layers, 0);
    ExpectTriangleList(Draw(Section13_Faces), {Corner(1, 1), Corner(3, 1), Corner(0, 1)});
    struct Case {
        const char* what;
        void (*edit)(CInstance* self);
        std::vector<std::vector<double>> corners;
    };
    const Case cases[] = {
        {"vertex 3 moved and recoloured",
         [](CInstance* self) {
             Set(self, ctl::vertex_x, 3, -7);
             Set(self, ctl::vertex_color, 3, 123);
         },
         {{40, 50, 60, 65280, 1}, {-7, 2, 3, 123, 1}, {10, 20, 30, 255, 1}}},
        {"vertex 0 moved into the current layer", [](CInstance* self) { Set(self, ctl::vertex_layer, 0, 3); },
         {{10, 20, 30, 255, 1}, {40, 50, 60, 65280, 1}, {70, 80, 90, 16711680, 1}, {40, 50, 60, 65280, 1},
          {-7, 2, 3, 123, 1}, {10, 20, 30, 255, 1}}},
        {"the current layer changed", [](CInstance* self) { Set(self, ctl::current_layer, 0); },
         {{-7, 2, 3, 123, 1}, {40, 50, 60, 65280, 1}, {70, 80, 90, 16711680, 1}}},
        {"a corner numbered 2.7", [](CInstance* self) { app::Set2(self, ctl::triangle_v, 1, 1, 2.7); },
         {{-7, 2, 3, 123, 1}, {70, 80, 90, 16711680, 1}, {70, 80, 90, 16711680, 1}}},
        {"a coordinate held as a text",
         [](CInstance* self) {
             DynValue text;
             DynValue_SetUndefinedRaw(&text);
             DynValue_SetString(&text, "-4");
             DynValue_WriteElement(app::Var(self, ctl::vertex_y), &text, 2);
             DynValue_Free(&text);
         },
         {{-7, 2, 3, 123, 1}, {70, -4, 90, 16711680, 1}, {70, -4, 90, 16711680, 1}}},
        {"a corner held as a text",
         [](CInstance* self) {
             DynValue text;
             DynValue_SetUndefinedRaw(&text);
             DynValue_SetString(&text, "1");
             DynValue_WriteElement(app::Var(self, ctl::triangle_v), &text, app::PackedIndex(1, 2));
             DynValue_Free(&text);
         },
         {{-7, 2, 3, 123, 1}, {70, -4, 90, 16711680, 1}, {40, 50, 60, 65280, 1}}},
        {"vertices past the first 32000",
         [](CInstance* self) {
             Set(self, ctl::vertex_y, 2, 80);
             for (double v = 31999; v <= 32001; v += 1) {
                 Set(self, ctl::vertex_x, v, v - 31998);
                 Set(self, ctl::vertex_y, v, 10 * (v - 31998));
                 Set(self, ctl::vertex_z, v, 100 * (v - 31998));
                 Set(self, ctl::vertex_color, v, v);
                 Set(self, ctl::vertex_layer, v, 0);
             }
             app::Set2(self, ctl::triangle_v, 1, 0, 32000);
             app::Set2(self, ctl::triangle_v, 1, 1, 31999);
             app::Set2(self, ctl::triangle_v, 1, 2, 32001);
         },
         {{2, 20, 200, 32000, 1}, {1, 10, 100, 31999, 1}, {3, 30, 300, 32001, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit(m_Self);
        ExpectTriangleList(Draw(Section13_Faces), c.corners);
    }
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- edges -------------------------------------------------------------------------------------

class EdgesTest : public DomeDrawing {
protected:
    // Edges 0 and 2 start in the current layer (edge 0 ends in another); edge 1 starts in
    // another layer and ends in the current one.
    void ThreeEdges() {
        Vertex(0, 1, 2, 3, 0, 0);
        Vertex(1, 4, 5, 6, 16777215, 1);
        Vertex(2, 7, 8, 9, 255, 0);
        Edge(0, 0, 1);
        Edge(1, 1, 2);
        Edge(2, 2, 0);
    }
};

TEST_F(EdgesTest, DepthTestOffAndDepthLimitSetInEveryFrame) {
    ThreeEdges();
    Set(m_Self, ctl::display_edges, 0);
    const double limits[][2] = {{150, 0}, {160, 0}, {300, 140}, {-400, 0}};
    for (const auto& [dist, limit] : limits) {
        Set(m_Self, ctl::cam_dist, dist);
        StackTraceEntry trace("test", 1);
        DrawFrame f(m_Self, m_Self, trace);
        const std::vector<Drawn> drawn = Draw(Section15_Edges, &f);
        ASSERT_EQ(drawn.size(), 1u) << dist;
        EXPECT_EQ(drawn[0].name, "d3d_set_hidden");
        EXPECT_EQ(drawn[0].args, (std::vector<double>{0}));
        EXPECT_EQ(app::Num(f.pick_depth), limit) << dist;
    }
}

TEST_F(EdgesTest, EdgesOfTheCurrentLayerInTintOrBlack) {
    ThreeEdges();
    const std::vector<double> zero{0, 0, 0, 0, 0};
    struct Case {
        double layers;
        std::vector<std::vector<double>> ends;
    };
    const Case cases[] = {
        {1, {zero, zero, {1, 2, 3, 8421504, 0.5}, {4, 5, 6, 25198719, 0.5}, {7, 8, 9, 8421759, 0.5},
             {1, 2, 3, 8421504, 0.5}}},
        {0, {zero, zero, {1, 2, 3, 0, 0.25}, {4, 5, 6, 0, 0.25}, {7, 8, 9, 0, 0.25}, {1, 2, 3, 0, 0.25}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layers);
        Set(m_Self, ctl::display_layers, c.layers);
        const std::vector<Drawn> drawn = Draw(Section15_Edges);
        ASSERT_EQ(drawn.size(), 3 + c.ends.size());
        EXPECT_EQ(drawn[0].name, "d3d_set_hidden");
        EXPECT_EQ(drawn[1].name, "d3d_primitive_begin");
        EXPECT_EQ(drawn[1].args, (std::vector<double>{2}));
        for (size_t k = 0; k < c.ends.size(); ++k) {
            EXPECT_EQ(drawn[2 + k].name, "d3d_vertex_colour");
            EXPECT_EQ(drawn[2 + k].args, c.ends[k]) << k;
        }
        EXPECT_EQ(drawn.back().name, "d3d_primitive_end");
    }
    // Edges are never scaled: a current layer of 1 draws edge 1 at its place.
    Set(m_Self, ctl::current_layer, 1);
    const std::vector<Drawn> drawn = Draw(Section15_Edges);
    ASSERT_EQ(drawn.size(), 7u);
    EXPECT_EQ(drawn[4].args, (std::vector<double>{4, 5, 6, 0, 0.25}));
}

TEST_F(EdgesTest, EveryFrameDrawsTheEndsAsTheArraysHoldThem) {
    ThreeEdges();
    const std::vector<double> zero{0, 0, 0, 0, 0};
    auto ends = [&](std::vector<std::vector<double>> drawnEnds) {
        const std::vector<Drawn> drawn = Draw(Section15_Edges);
        ASSERT_EQ(drawn.size(), 5 + drawnEnds.size());
        for (size_t k = 0; k < drawnEnds.size(); ++k) EXPECT_EQ(drawn[4 + k].args, drawnEnds[k]) << k;
    };
    ends({{1, 2, 3, 8421504, 0.5}, {4, 5, 6, 25198719, 0.5}, {7, 8, 9, 8421759, 0.5}, {1, 2, 3, 8421504, 0.5}});
    // Between frames vertex 1 joins the current layer, vertex 0 is recoloured and moved, and
    // edge 2 ends at vertex 32000, in the arrays' second row.
    Set(m_Self, ctl::vertex_layer, 1, 0);
    Set(m_Self, ctl::vertex_color, 0, 65280);
    Set(m_Self, ctl::vertex_z, 0, -3);
    for (double v = 31999; v <= 32000; v += 1) {
        Set(m_Self, ctl::vertex_x, v, v - 31990);
        Set(m_Self, ctl::vertex_y, v, 0);
        Set(m_Self, ctl::vertex_z, v, 0);
        Set(m_Self, ctl::vertex_color, v, 1);
        Set(m_Self, ctl::vertex_layer, v, 0);
    }
    app::Set2(m_Self, ctl::edge_v, 2, 1, 32000);
    ends({{1, 2, -3, 8486784, 0.5}, {4, 5, 6, 25198719, 0.5}, {4, 5, 6, 25198719, 0.5}, {7, 8, 9, 8421759, 0.5},
          {7, 8, 9, 8421759, 0.5}, {10, 0, 0, 8421505, 0.5}});
    EXPECT_TRUE(TakeErrors().empty());
}

// ---- sketch lines ------------------------------------------------------------------------------

class SketchLinesTest : public DomeDrawing {
protected:
    void Line(double i, double x1, double y1, double z1, double x2, double y2, double z2, double erased) {
        Set(m_Self, ctl::sketch_x1, i, x1);
        Set(m_Self, ctl::sketch_y1, i, y1);
        Set(m_Self, ctl::sketch_z1, i, z1);
        Set(m_Self, ctl::sketch_x2, i, x2);
        Set(m_Self, ctl::sketch_y2, i, y2);
        Set(m_Self, ctl::sketch_z2, i, z2);
        Set(m_Self, ctl::sketch_erased, i, erased);
        if (i >= Get(m_Self, ctl::num_sketchlines)) Set(m_Self, ctl::num_sketchlines, i + 1);
    }
};

TEST_F(SketchLinesTest, LinesNotErasedAreBlackOverTheDome) {
    Line(0, 1, 2, 3, 4, 5, 6, 0);
    Line(1, 7, 7, 7, 8, 8, 8, 1);
    Line(2, 10, 20, 30, 40, 50, 60, 0.5);
    const std::vector<Drawn> drawn = Draw(Section16_SketchLines);
    EXPECT_EQ(Names(drawn), (std::vector<std::string>{"d3d_set_hidden", "d3d_set_zwriteenable", "d3d_primitive_begin",
                                                      "d3d_vertex_colour", "d3d_vertex_colour", "d3d_vertex_colour",
                                                      "d3d_vertex_colour", "d3d_primitive_end", "d3d_set_zwriteenable",
                                                      "d3d_set_hidden"}));
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn[0].args, (std::vector<double>{0}));
    EXPECT_EQ(drawn[1].args, (std::vector<double>{0}));
    EXPECT_EQ(drawn[2].args, (std::vector<double>{2}));
    EXPECT_EQ(drawn[3].args, (std::vector<double>{1, 2, 3, 0, 1}));
    EXPECT_EQ(drawn[4].args, (std::vector<double>{4, 5, 6, 0, 1}));
    EXPECT_EQ(drawn[5].args, (std::vector<double>{10, 20, 30, 0, 1}));
    EXPECT_EQ(drawn[6].args, (std::vector<double>{40, 50, 60, 0, 1}));
    EXPECT_EQ(drawn[8].args, (std::vector<double>{1}));
    EXPECT_EQ(drawn[9].args, (std::vector<double>{0}));
}

TEST_F(SketchLinesTest, HiddenSketchTouchesNoStateAndNoLinesBeginNoList) {
    Line(0, 1, 2, 3, 4, 5, 6, 0);
    for (double shown : {0.0, 0.5}) {
        Set(m_Self, ctl::display_sketch, shown);
        EXPECT_TRUE(Draw(Section16_SketchLines).empty()) << shown;
    }
    Set(m_Self, ctl::display_sketch, 1);
    Set(m_Self, ctl::num_sketchlines, 0);
    EXPECT_EQ(Names(Draw(Section16_SketchLines)), (std::vector<std::string>{"d3d_set_hidden", "d3d_set_zwriteenable",
                                                                            "d3d_set_zwriteenable", "d3d_set_hidden"}));
    // Every line erased: an empty list.
    Set(m_Self, ctl::num_sketchlines, 1);
    Set(m_Self, ctl::sketch_erased, 0, 1);
    EXPECT_EQ(Named(Draw(Section16_SketchLines), "d3d_primitive_begin").size(), 1u);
}

// ---- layer rings -------------------------------------------------------------------------------

class LayerRingsTest : public DomeDrawing {
protected:
    // One ring as drawn: its placing, its two bands and what came after it.
    struct Ring {
        std::vector<double> translation, rotationX, rotationZ;
        struct Band {
            double radius, width, colour, alpha;
        };
        std::vector<Band> bands;
        bool identityAfter = false;
    };

    // Layer 0 holds three vertices of mean colour (255, 128, 0); the other layers are empty.
    void Statistics() {
        for (double i = 0; i <= 5; i += 1) {
            Set(m_Self, ctl::layer_vertices, i, i == 0 ? 3 : 0);
            Set(m_Self, ctl::layer_red, i, i == 0 ? 255 : 0);
            Set(m_Self, ctl::layer_green, i, i == 0 ? 128 : 0);
            Set(m_Self, ctl::layer_blue, i, 0);
        }
    }

    // The rings in the order drawn; a band's radius and width come from the strip's inner and
    // outer points.
    std::vector<Ring> Rings(const std::vector<Drawn>& drawn) {
        std::vector<Ring> rings;
        std::vector<double> distances;
        for (const Drawn& d : drawn) {
            if (d.name == "d3d_transform_add_translation") {
                rings.push_back({});
                rings.back().translation = d.args;
            } else if (rings.empty()) {
                ADD_FAILURE() << d.name << " before any ring";
            } else if (d.name == "d3d_transform_add_rotation_x") {
                rings.back().rotationX = d.args;
            } else if (d.name == "d3d_transform_add_rotation_z") {
                rings.back().rotationZ = d.args;
            } else if (d.name == "draw_primitive_begin") {
                distances.clear();
                rings.back().bands.push_back({0, 0, -1, -1});
            } else if (d.name == "draw_vertex_colour" && !rings.back().bands.empty()) {
                distances.push_back(std::hypot(d.args[0], d.args[1]));
                rings.back().bands.back().colour = d.args[2];
                rings.back().bands.back().alpha = d.args[3];
            } else if (d.name == "draw_primitive_end" && distances.size() >= 2) {
                rings.back().bands.back().radius = (distances[0] + distances[1]) / 2;
                rings.back().bands.back().width = distances[1] - distances[0];
            } else if (d.name == "d3d_transform_set_identity") {
                rings.back().identityAfter = true;
            }
        }
        return rings;
    }
};

TEST_F(LayerRingsTest, NoRingInsideTheLayerSpheres) {
    Statistics();
    // At the starting distance every sphere reaches the camera's distance or beyond.
    for (double current : {0.0, 5.0}) {
        Set(m_Self, ctl::current_layer, current);
        EXPECT_TRUE(Draw(Section17_LayerRings).empty()) << current;
    }
    Set(m_Self, ctl::cam_dist, 200);
    Set(m_Self, ctl::display_layers, 0.5);
    EXPECT_TRUE(Draw(Section17_LayerRings).empty());
}

TEST_F(LayerRingsTest, RingsAreTheOutlinesOfTheLayerSpheres) {
    Statistics();
    Set(m_Self, ctl::cam_dist, 200);
    Set(m_Self, ctl::cam_pitch, 20);
    Set(m_Self, ctl::cam_yaw, -30);
    const std::vector<Drawn> drawn = Draw(Section17_LayerRings);
    EXPECT_TRUE(TakeErrors().empty());
    const std::vector<Ring> rings = Rings(drawn);
    ASSERT_EQ(rings.size(), 6u);
    // The eye stands cam_dist - 100 = 100 behind the centre: rings 0 to 4 lie in front of it,
    // layer 5's behind it.
    for (size_t layer = 0; layer < 6; ++layer) {
        SCOPED_TRACE(layer);
        const Ring& ring = rings[layer];
        const double r = 100 + 10 * static_cast<double>(layer);
        const double d = r * r / 200;
        ASSERT_EQ(ring.translation.size(), 3u);
        EXPECT_EQ(ring.translation[0], 0);
        EXPECT_EQ(ring.translation[1], 0);
        EXPECT_NEAR(ring.translation[2], -d, 1e-9);
        EXPECT_EQ(-ring.translation[2] < 100, layer < 5);
        EXPECT_EQ(ring.rotationX, (std::vector<double>{110}));
        EXPECT_EQ(ring.rotationZ, (std::vector<double>{60}));
        ASSERT_EQ(ring.bands.size(), 2u);
        const bool current = layer == 0;
        const double alpha = current ? 1 : 0.3;
        // The black band first, the layer's colour over it, half as wide.
        EXPECT_NEAR(ring.bands[0].radius, std::sqrt(r * r - d * d), 1e-4);
        EXPECT_NEAR(ring.bands[0].width, current ? 3 : 1.2, 1e-4);
        EXPECT_EQ(ring.bands[0].colour, 0);
        EXPECT_EQ(ring.bands[0].alpha, alpha);
        EXPECT_NEAR(ring.bands[1].radius, ring.bands[0].radius, 1e-4);
        EXPECT_NEAR(ring.bands[1].width, current ? 1.5 : 0.6, 1e-4);
        EXPECT_EQ(ring.bands[1].colour, current ? 255 + 128 * 256 : 0);
        EXPECT_EQ(ring.bands[1].alpha, alpha);
        EXPECT_TRUE(ring.identityAfter);
    }
    EXPECT_NEAR(rings[0].bands[0].radius, 86.60, 0.005);
    // The world transform goes back to the identity after the last ring.
    EXPECT_EQ(drawn.back().name, "d3d_transform_set_identity");
}

TEST_F(LayerRingsTest, LayersWithoutASphereAreSkipped) {
    Statistics();
    struct Case {
        double current, dist;
    };
    // Current layer 15: layer 5's radius is 0, the others' negative. Current layer 20 with the
    // camera at 5: r² - d² would be negative.
    const Case cases[] = {{15, 50}, {15, 400}, {20, 5}, {20, -400}};
    for (const Case& c : cases) {
        Set(m_Self, ctl::current_layer, c.current);
        Set(m_Self, ctl::cam_dist, c.dist);
        EXPECT_TRUE(Draw(Section17_LayerRings).empty()) << c.current << " at " << c.dist;
        EXPECT_TRUE(TakeErrors().empty());
    }
    // Up to nine layers below the current one a layer keeps its ring.
    Set(m_Self, ctl::current_layer, 6);
    Set(m_Self, ctl::cam_dist, 400);
    EXPECT_EQ(Rings(Draw(Section17_LayerRings)).size(), 6u);
    Set(m_Self, ctl::min_layer, 6);
    EXPECT_TRUE(Draw(Section17_LayerRings).empty());
}

// ---- axis cross --------------------------------------------------------------------------------

TEST_F(DomeDrawing, AxisCrossOnlyAboveOneHalf) {
    Set(m_Self, ctl::axismodel, 7);
    const double settings[][2] = {{1, 1}, {0.6, 1}, {0.5, 0}, {0, 0}};
    for (const auto& [axis, drawn] : settings) {
        Set(m_Self, ctl::display_axis, axis);
        const std::vector<Drawn> calls = Draw(Section18_AxisModel);
        ASSERT_EQ(calls.size(), drawn) << axis;
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].args, (std::vector<double>{7, 0, 0, 0, -1}));
        }
    }
}

// ---- the view-size readers ---------------------------------------------------------------------

// A projection with a view-size reader missing stops on a run-time error naming the reader (the
// width is read first), in both directions of the projection.
TEST_F(DomeDrawing, ProjectionWithoutAViewReaderRaisesAnErrorNamingIt) {
    struct Case {
        ViewSizeReader wview, hview;
        const char* error;
    };
    const Case cases[] = {
        {nullptr, nullptr, "DomeProjection::readWView is not installed"},
        {nullptr, ViewHeight, "DomeProjection::readWView is not installed"},
        {ViewWidth, nullptr, "DomeProjection::readHView is not installed"},
    };
    Run(ksc_Script_convert_3d_set_projection, {0, 0, 0, 10, 0, 0, 0, 0, 1, 90});
    for (const Case& c : cases) {
        DomeProjection_SetViewReaders(c.wview, c.hview);
        Run(ksc_Script_convert_3d, {8, 0, 0});
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{c.error});
        Run(ksc_Script_convert_2d, {512, 384});
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{c.error});
    }
    // Installed, both answer without an error: the middle of the view lies straight ahead.
    DomeProjection_SetViewReaders(ViewWidth, ViewHeight);
    Run(ksc_Script_convert_3d, {8, 0, 0});
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(app::GetGlobal(glb::x_2d), 512);
    EXPECT_EQ(app::GetGlobal(glb::y_2d), 384);
}

}  // namespace KW_LOCAL
}  // namespace
