// Drawing models: recording per texture, recolouring, replaying nothing on later draws, and
// the position and states around a draw.
#include <gtest/gtest.h>

#include <cstring>

#include "D3DFixture.h"
#include "graphics/Model3D.h"
#include "graphics/Primitive3D.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"
#include "graphics/View.h"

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
