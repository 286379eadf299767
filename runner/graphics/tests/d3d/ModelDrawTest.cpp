// Drawing models: recording per texture, recolouring, replaying nothing on later draws, the
// position and states around a draw, and the triangles a draw leaves out when they cannot be
// seen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "D3DFixture.h"
#include "DeviceSpy.h"
#include "graphics/Model3D.h"
#include "graphics/Primitive3D.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

namespace {
namespace KW_LOCAL {

class ModelDrawTest : public D3DTest {
protected:
    void SetUp() override {
        D3DTest::SetUp();
        Start3D();
    }
    // A model of one triangle list (4, 4), (40, 4), (4, 40) through one vertex built-in.
    double TriangleModel(const char* vertex, std::vector<double> extra = {}) {
        const double m = CallReal("d3d_model_create");
        Call("d3d_model_primitive_begin", {m, PR_TRIANGLELIST});
        for (auto [x, y] : {std::pair{4, 4}, {40, 4}, {4, 40}}) {
            std::vector<A> args = {m, x, y, 0};
            for (double e : extra) args.push_back(e);
            Call(vertex, args);
        }
        Call("d3d_model_primitive_end", {m});
        return m;
    }
    GraphicsRecorder* Recorder(double m, size_t i = 0) {
        Model3D* model = Model_Get(static_cast<int64_t>(m));
        return model != nullptr && i < model->recorders.size() ? model->recorders[i].get() : nullptr;
    }
};

TEST_F(ModelDrawTest, VerticesWithoutAColourFollowTheDrawColour) {
    const double m = TriangleModel("d3d_model_vertex");
    GR_SetColour(0x0000FFu);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
    GR_SetColour(0xFF0000u);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_EQ(Pixel(10, 10), 0xFF0000FEu);
    EXPECT_EQ(Model_Get(static_cast<int64_t>(m))->recorders.size(), 1u);
}

TEST_F(ModelDrawTest, VerticesWithTheirOwnColourKeepIt) {
    const double m = TriangleModel("d3d_model_vertex_colour", {kGrey, 1});
    for (uint32_t drawColour : {0x0000FFu, 0xFF0000u}) {
        GR_SetColour(drawColour);
        Call("d3d_model_draw", {m, 0, 0, 0, -1});
        EXPECT_EQ(Pixel(10, 10), 0xFF818080u) << drawColour;
    }
}

TEST_F(ModelDrawTest, AStripIsRecordedAsTrianglesThatKeepItsWinding) {
    // Three triangles, all clockwise on the screen as a strip draws them.
    const std::pair<int, int> strip[] = {{2, 30}, {2, 2}, {20, 30}, {20, 2}, {38, 30}};
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_primitive_begin", {m, PR_TRIANGLESTRIP});
    for (auto [x, y] : strip) Call("d3d_model_vertex", {m, x, y, 0});
    Call("d3d_model_primitive_end", {m});
    GR_SetColour(0xFFFFFFu);
    Call("d3d_set_culling", {1});
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    ASSERT_NE(Recorder(m), nullptr);
    EXPECT_EQ(Recorder(m)->triangles.size(), 9u);
    // Every triangle survives culling, and the pixels are those of the strip drawn directly.
    for (auto [x, y] : {std::pair{4, 20}, {15, 8}, {24, 25}}) EXPECT_EQ(Pixel(x, y), 0xFFFFFFFEu) << x << "," << y;
    const std::vector<uint32_t> model = ReadBackBuffer();
    BeginFrame(0xFF000000u);
    Start3D();
    Call("d3d_primitive_begin", {PR_TRIANGLESTRIP});
    for (auto [x, y] : strip) Call("d3d_vertex", {x, y, 0});
    Call("d3d_primitive_end");
    EXPECT_EQ(ReadBackBuffer(), model);
}

TEST_F(ModelDrawTest, RedrawingWithOneTextureReplaysNothing) {
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_block", {m, 2, 2, 0, 20, 20, 10, 1, 1});
    Call("d3d_model_primitive_begin", {m, PR_LINELIST});
    Call("d3d_model_vertex", {m, 30, 40.5, 0});
    Call("d3d_model_vertex", {m, 60, 40.5, 0});
    Call("d3d_model_primitive_end", {m});
    Call("d3d_model_primitive_begin", {m, PR_POINTLIST});
    Call("d3d_model_vertex", {m, 50.5, 10.5, 0});
    Call("d3d_model_primitive_end", {m});
    GR_SetColour(0xFFFFFFu);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    // A primitive in progress would be reset by a replay.
    GR_D3D_PrimitiveBegin(PR_TRIANGLESTRIP, -1);
    GR_D3D_AddVertex(1, 1, 1);
    const uint64_t before = DrawCalls();
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_LE(DrawCalls() - before, 3u);
    EXPECT_EQ(g_Primitive3D.count, 1);
    EXPECT_EQ(g_Primitive3D.kind, PR_TRIANGLESTRIP);
    EXPECT_EQ(Model_Get(static_cast<int64_t>(m))->recorders.size(), 1u);
    for (auto [x, y] : {std::pair{10, 10}, {40, 40}, {50, 10}}) EXPECT_EQ(Pixel(x, y), 0xFFFFFFFEu) << x << "," << y;
}

TEST_F(ModelDrawTest, EachTextureArgumentGetsItsOwnRecorder) {
    const int32_t texture = MakeTexture(2, 2, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u});
    const double m = TriangleModel("d3d_model_vertex_texture_colour", {0, 0, kWhite, 1});
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
    Call("d3d_model_draw", {m, 0, 0, 0, texture});
    EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
    Call("d3d_model_draw", {m, 0, 0, 0, 5000});   // no such texture: drawn without one
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(Model_Get(static_cast<int64_t>(m))->recorders.size(), 3u);
    // A texture freed after the draw that recorded it is drawn as none.
    Texture_Free(texture);
    Call("d3d_model_draw", {m, 0, 0, 0, texture});
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
}

TEST_F(ModelDrawTest, ADrawMovesTheWorldForItselfOnly) {
    const double m = TriangleModel("d3d_model_vertex");
    GR_SetColour(0xFFFFFFu);
    Call("d3d_transform_set_scaling", {0.5, 0.5, 1});
    const GfxMatrix world = g_View.store[MK_WORLD];
    GR_SetRepeat(false);
    Call("d3d_model_draw", {m, 60, 40, 0, -1});
    // Translated first, then the world: the triangle lands at (32, 22) and half its size.
    EXPECT_EQ(Pixel(34, 24), 0xFFFFFFFEu);
    EXPECT_EQ(Pixel(10, 10), 0xFF000000u);
    EXPECT_EQ(std::memcmp(&world, &g_View.store[MK_WORLD], sizeof(world)), 0);
    EXPECT_FALSE(GR_GetRepeat());
    // The batch starts again after the direct draw.
    Call("d3d_transform_set_identity");
    Triangle(50, 2, 62, 2, 50, 14);
    EXPECT_EQ(Pixel(52, 4), 0xFFFFFFFEu);
}

TEST_F(ModelDrawTest, ClearingForgetsCommandsAndRecorders) {
    const double m = TriangleModel("d3d_model_vertex");
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    Call("d3d_model_clear", {m});
    EXPECT_TRUE(Model_Get(static_cast<int64_t>(m))->commands.empty());
    EXPECT_TRUE(Model_Get(static_cast<int64_t>(m))->recorders.empty());
    BeginFrame(0xFF000000u);
    Start3D();
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    EXPECT_TRUE(PixelsNot(0xFF000000u).empty());
}

TEST_F(ModelDrawTest, ModelsTakeTheLowestFreeSlotAndBadIndexesDoNothing) {
    EXPECT_EQ(CallReal("d3d_model_create"), 0.0);
    EXPECT_EQ(CallReal("d3d_model_create"), 1.0);
    EXPECT_EQ(CallReal("d3d_model_create"), 2.0);
    Call("d3d_model_destroy", {0.6});   // rounded: model 1
    EXPECT_EQ(Model_Get(1), nullptr);
    EXPECT_EQ(CallReal("d3d_model_create"), 1.0);
    for (double bad : {-1.0, 3.0, 1e30}) {
        Call("d3d_model_vertex", {bad, 1, 2, 3});
        Call("d3d_model_draw", {bad, 0, 0, 0, -1});
        Call("d3d_model_clear", {bad});
        Call("d3d_model_destroy", {bad});
    }
    for (int64_t i = 0; i < 3; ++i) EXPECT_TRUE(Model_Get(i)->commands.empty());
    EXPECT_TRUE(Errors().empty());
}

// A triangle of a model: three corners and one colour.
struct ModelTriangle {
    std::array<std::array<double, 3>, 3> corner;
    double colour;
};

// Triangles of 10 x 10 on a grid from -30 to 94 across and -30 to 78 down (the screen is
// 64 x 48), overlapping their neighbours, turned both ways, in many colours; and slivers just
// outside each edge of the screen, by less than a pixel.
std::vector<ModelTriangle> FlatGrid() {
    std::vector<ModelTriangle> triangles;
    double colour = 40;
    for (double y = -30; y <= 78; y += 8) {
        for (double x = -30; x <= 94; x += 7) {
            const bool turned = static_cast<int>(x + y) % 2 == 0;
            triangles.push_back({{{{x, y, 0}, {x + (turned ? 0 : 10), y + 10, 0}, {x + (turned ? 10 : 0), y + 10, 0}}},
                                 colour});
            colour = std::fmod(colour * 7919 + 12345, 16777216);
        }
    }
    triangles.push_back({{{{64.2, 10, 0}, {70, 12, 0}, {64.3, 30, 0}}}, kRed});
    triangles.push_back({{{{-6, 10, 0}, {-0.3, 12, 0}, {-5, 30, 0}}}, kRed});
    triangles.push_back({{{{10, -0.2, 0}, {30, -6, 0}, {20, -0.4, 0}}}, kRed});
    triangles.push_back({{{{10, 48.3, 0}, {30, 55, 0}, {20, 48.2, 0}}}, kRed});
    return triangles;
}

// Triangles on spheres round the eye at the origin: of radius 50 all round (behind the eye
// too), of radius 150 (past the far plane at 100) and of radius 1.5 (across the near plane at
// 1), each about a tenth of its radius wide, in many colours.
std::vector<ModelTriangle> AllRound() {
    std::vector<ModelTriangle> triangles;
    double colour = 99;
    const int n = 400;
    for (int i = 0; i < n; ++i) {
        const double radius = i % 10 == 0 ? 150 : i % 10 == 1 ? 1.5 : 50;
        // Points spread over the sphere: latitudes evenly in sine, longitudes by the golden angle.
        const double z = 1 - 2 * (i + 0.5) / n, r = std::sqrt(1 - z * z), a = i * 2.399963229728653;
        const std::array<double, 3> d = {r * std::cos(a), r * std::sin(a), z};
        // Two directions across d.
        const std::array<double, 3> u = {-d[1], d[0], 0};
        const double ul = std::hypot(u[0], u[1]) + 1e-9;
        const std::array<double, 3> e = {u[0] / ul, u[1] / ul, 0};
        const std::array<double, 3> f = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
        const double s = radius * 0.1;
        ModelTriangle t;
        for (int k = 0; k < 3; ++k) {
            const double c = std::cos(k * 2.0943951023931953), w = std::sin(k * 2.0943951023931953);
            for (int j = 0; j < 3; ++j) t.corner[k][j] = radius * d[j] + s * (c * e[j] + w * f[j]);
        }
        t.colour = colour;
        colour = std::fmod(colour * 7919 + 12345, 16777216);
        triangles.push_back(t);
    }
    return triangles;
}

struct HiddenPartCase {
    const char* view;
    const char* projection;  // the built-in that sets it, and its arguments
    std::vector<A> arguments;
    std::vector<ModelTriangle> triangles;
    double x, y, z;  // where the model is drawn
    // Whether the triangle, moved to where it is drawn, lies beyond the view by far more than
    // a pixel (a bound: a triangle this says nothing of may lie beyond too).
    std::function<bool(const ModelTriangle&)> farBeyond;
};

// Whether every corner of the triangle passes the test.
bool Every(const ModelTriangle& t, const std::function<bool(const std::array<double, 3>&)>& test) {
    return test(t.corner[0]) && test(t.corner[1]) && test(t.corner[2]);
}

// A model of many triangles, only some of them in view, drawn at a position: the pixels are
// those of its triangles drawn one by one through the immediate 3-D primitives, which send every
// vertex, and the triangles that lie far outside the view are not sent. Without a depth test,
// what is drawn later covers what was drawn earlier in both.
TEST_F(ModelDrawTest, TrianglesOutOfViewAreNotSentAndChangeNoPixel) {
    const HiddenPartCase cases[] = {
        {"the screen in pixels", "d3d_set_projection_ortho", {0, 0, kWidth, kHeight, 0}, FlatGrid(), 2, 1, 0,
         [](const ModelTriangle& t) {
             return Every(t, [](auto& p) { return p[0] + 2 > kWidth + 3; }) || Every(t, [](auto& p) { return p[0] + 2 < -3; }) ||
                    Every(t, [](auto& p) { return p[1] + 1 > kHeight + 3; }) || Every(t, [](auto& p) { return p[1] + 1 < -3; });
         }},
        {"a strip one unit wide", "d3d_set_projection_ortho", {20, 0, 1, kHeight, 0}, FlatGrid(), 0, 0, 0,
         [](const ModelTriangle& t) {
             return Every(t, [](auto& p) { return p[0] > 21.1; }) || Every(t, [](auto& p) { return p[0] < 19.9; });
         }},
        {"a camera looking along x from inside", "d3d_set_projection_ext",
         {0, 0, 0, 1, 0, 0, 0, 0, 1, 60, double(kWidth) / kHeight, 1, 100}, AllRound(), 0, 0, 0,
         [](const ModelTriangle& t) {
             return Every(t, [](auto& p) { return p[0] < 0.9; }) || Every(t, [](auto& p) { return p[0] > 100.5; });
         }},
    };
    for (const HiddenPartCase& c : cases) {
        SCOPED_TRACE(c.view);
        const auto prepare = [&] {
            BeginFrame(0xFF000000u);
            Start3D();
            Call("d3d_set_hidden", {0});
            Call("d3d_set_culling", {0});
            Call(c.projection, c.arguments);
        };
        prepare();
        const double m = CallReal("d3d_model_create");
        Call("d3d_model_primitive_begin", {m, PR_TRIANGLELIST});
        for (const ModelTriangle& t : c.triangles) {
            for (const auto& p : t.corner) Call("d3d_model_vertex_colour", {m, p[0], p[1], p[2], t.colour, 1});
        }
        Call("d3d_model_primitive_end", {m});
        int64_t sent = 0;
        {
            DeviceSpy spy;
            Call("d3d_model_draw", {m, c.x, c.y, c.z, -1});
            sent = spy.verticesSent;
        }
        const std::vector<uint32_t> model = ReadBackBuffer();

        prepare();
        Call("d3d_transform_set_translation", {c.x, c.y, c.z});
        for (const ModelTriangle& t : c.triangles) {
            Call("d3d_primitive_begin", {PR_TRIANGLELIST});
            for (const auto& p : t.corner) Call("d3d_vertex_colour", {p[0], p[1], p[2], t.colour, 1});
            Call("d3d_primitive_end");
        }
        const std::vector<uint32_t> whole = ReadBackBuffer();
        Call("d3d_transform_set_identity");
        Call("d3d_model_destroy", {m});

        size_t shown = 0;
        for (uint32_t p : whole) shown += p != 0xFF000000u;
        EXPECT_GT(shown, 0u);
        EXPECT_TRUE(model == whole);
        int64_t beyond = 0;
        for (const ModelTriangle& t : c.triangles) beyond += c.farBeyond(t) ? 1 : 0;
        EXPECT_GT(beyond, 0);
        EXPECT_GT(sent, 0);
        EXPECT_LE(sent, 3 * (static_cast<int64_t>(c.triangles.size()) - beyond));
        EXPECT_TRUE(Errors().empty());
    }
}

}  // namespace KW_LOCAL
}  // namespace
