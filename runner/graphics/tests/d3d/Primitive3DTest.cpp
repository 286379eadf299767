// 3-D primitives: vertex colours, culling, partial submits of long strips, and vertices that
// have nowhere to go.
#include <gtest/gtest.h>

#include "D3DFixture.h"
#include "graphics/Primitive3D.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

class Primitive3DTest : public D3DTest {
protected:
    void SetUp() override {
        D3DTest::SetUp();
        Start3D();
    }
    void ColourTriangle(double colour, double alpha) {
        Call("d3d_primitive_begin", {PR_TRIANGLELIST});
        Call("d3d_vertex_colour", {4, 4, 0, colour, alpha});
        Call("d3d_vertex_colour", {40, 4, 0, colour, alpha});
        Call("d3d_vertex_colour", {4, 40, 0, colour, alpha});
        Call("d3d_primitive_end");
    }
};

TEST_F(Primitive3DTest, AVertexOfItsOwnColourHasTheLowestBitOfRedSet) {
    const struct {
        double colour;
        uint32_t pixel;
    } cases[] = {
        {254.0, 0xFFFF0000u},    // red 254 reads back 255
        {kGrey, 0xFF818080u},    // grey: red 129
        {kBlue, 0xFF0100FFu},
    };
    for (const auto& c : cases) {
        ColourTriangle(c.colour, 1.0);
        EXPECT_EQ(Pixel(10, 10), c.pixel) << c.colour;
    }
}

TEST_F(Primitive3DTest, AVertexWithoutAColourTakesTheDrawColourWithBitZeroCleared) {
    GR_SetColour(0xFFFFFFu);
    Triangle(4, 4, 40, 4, 4, 40);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFEu);
}

TEST_F(Primitive3DTest, CullingRemovesTrianglesThatRunCounterClockwiseOnScreen) {
    GR_SetColour(0xFFFFFFu);
    Call("d3d_set_culling", {1});
    Triangle(2, 2, 30, 2, 2, 30);     // clockwise on the screen (y grows downwards)
    Triangle(34, 2, 34, 30, 62, 2);   // counter-clockwise
    EXPECT_EQ(Pixel(6, 6), 0xFFFFFFFEu);
    EXPECT_EQ(Pixel(38, 6), 0xFF000000u);
    Call("d3d_set_culling", {0});
    Triangle(34, 2, 34, 30, 62, 2);
    EXPECT_EQ(Pixel(38, 6), 0xFFFFFFFEu);
}

TEST_F(Primitive3DTest, ALineStripGoesOnAcrossTheFullArray) {
    // Vertices 0 to 999 sit on one point; only the segment from vertex 999 to vertex 1000,
    // which spans the partial submit, reaches across the screen.
    GR_SetColour(0xFFFFFFu);
    Call("d3d_primitive_begin", {PR_LINESTRIP});
    for (int i = 0; i < 1000; ++i) Call("d3d_vertex", {2.0, 10.5, 0});
    Call("d3d_vertex", {62.0, 10.5, 0});
    Call("d3d_primitive_end");
    for (int x : {10, 30, 58}) EXPECT_EQ(Pixel(x, 10), 0xFFFFFFFEu) << x;
}

TEST_F(Primitive3DTest, ATriangleStripKeepsItsWindingAcrossTheFullArray) {
    // Triangles 0 to 997 have no area; triangle 998 (vertices 998, 999 and 1000) is clockwise
    // and must survive culling after the partial submit.
    GR_SetColour(0xFFFFFFu);
    Call("d3d_set_culling", {1});
    Call("d3d_primitive_begin", {PR_TRIANGLESTRIP});
    for (int i = 0; i < 999; ++i) Call("d3d_vertex", {10, 10, 0});
    Call("d3d_vertex", {50, 10, 0});
    Call("d3d_vertex", {10, 40, 0});
    Call("d3d_primitive_end");
    EXPECT_EQ(Pixel(20, 15), 0xFFFFFFFEu);
}

TEST_F(Primitive3DTest, ATriangleFanKeepsItsCentreAcrossTheFullArray) {
    GR_SetColour(0xFFFFFFu);
    Call("d3d_primitive_begin", {PR_TRIANGLEFAN});
    Call("d3d_vertex", {4, 4, 0});
    for (int i = 0; i < 999; ++i) Call("d3d_vertex", {40, 4, 0});
    Call("d3d_vertex", {4, 40, 0});
    Call("d3d_primitive_end");
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFEu);
}

TEST_F(Primitive3DTest, VerticesWithoutABeginOrUnderABadKindAreNeverDrawn) {
    // Before any begin: many more vertices than the array holds.
    for (int i = 0; i < 2500; ++i) GR_D3D_AddVertex(static_cast<float>(i % 64), 10.0f, 0.0f);
    EXPECT_LE(g_Primitive3D.count, kPrimitive3DCapacity);
    GR_D3D_PrimitiveEnd();
    for (double kind : {0.0, 7.0, -1.0}) {
        Call("d3d_primitive_begin", {kind});
        for (int i = 0; i < 2500; ++i) GR_D3D_AddVertex(static_cast<float>(i % 64), static_cast<float>(i % 48), 0.0f);
        EXPECT_LE(g_Primitive3D.count, kPrimitive3DCapacity);
        Call("d3d_primitive_end");
    }
    EXPECT_EQ(DrawCalls(), 0u);
    EXPECT_TRUE(PixelsNot(0xFF000000u).empty());
}

TEST_F(Primitive3DTest, ListsAreCutToWholePrimitives) {
    // A triangle list with a stray fourth vertex, then another list that the batch joins: the
    // stray vertex must not shift the second triangle.
    GR_SetColour(0xFFFFFFu);
    Call("d3d_primitive_begin", {PR_TRIANGLELIST});
    for (double v : {2.0, 20.0}) Call("d3d_vertex", {v, 2, 0});
    Call("d3d_vertex", {2, 20, 0});
    Call("d3d_vertex", {60, 46, 0});
    Call("d3d_primitive_end");
    Triangle(40, 2, 60, 2, 40, 20);
    EXPECT_EQ(DrawCalls(), 1u);
    EXPECT_EQ(Pixel(4, 4), 0xFFFFFFFEu);
    EXPECT_EQ(Pixel(42, 4), 0xFFFFFFFEu);
    EXPECT_EQ(Pixel(58, 30), 0xFF000000u);
}

TEST_F(Primitive3DTest, TexturesNameAnIndexOrNothing) {
    const int32_t texture = MakeTexture(2, 2, {0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u});
    const struct {
        double value;
        uint32_t pixel;
    } cases[] = {
        {static_cast<double>(texture), 0xFF00FF00u},
        {-1.0, 0xFFFFFFFFu},
        {5000.0, 0xFFFFFFFFu},   // neither a texture nor an entry: no texture, no error
        {16385.0, 0xFFFFFFFFu},
        {-7.0, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        Call("d3d_primitive_begin_texture", {PR_TRIANGLELIST, c.value});
        Call("d3d_vertex_texture_colour", {4, 4, 0, 0, 0, kWhite, 1});
        Call("d3d_vertex_texture_colour", {40, 4, 0, 1, 0, kWhite, 1});
        Call("d3d_vertex_texture_colour", {4, 40, 0, 0, 1, kWhite, 1});
        Call("d3d_primitive_end");
        EXPECT_EQ(Pixel(10, 10), c.pixel) << c.value;
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(Primitive3DTest, TextureCoordinatesMapIntoAnEntry) {
    // A 4 x 4 page, the left half red and the right half green; the entry is the right half.
    std::vector<uint32_t> page(16);
    for (int i = 0; i < 16; ++i) page[static_cast<size_t>(i)] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    const int32_t index = MakeTexture(4, 4, page);
    TexturePageEntry entry{2, 0, 2, 4, 0, 0, 2, 4, 2, 4, static_cast<int16_t>(index)};
    const int64_t handle = TPE_Handle(&entry);
    ASSERT_GE(handle, kTextureEntryHandleBase);
    GR_SetInterpolation(false);
    Call("d3d_primitive_begin_texture", {PR_TRIANGLESTRIP, static_cast<double>(handle)});
    Call("d3d_vertex_texture_colour", {0, 0, 0, 0, 0, kWhite, 1});
    Call("d3d_vertex_texture_colour", {16, 0, 0, 1, 0, kWhite, 1});
    Call("d3d_vertex_texture_colour", {0, 16, 0, 0, 1, kWhite, 1});
    Call("d3d_vertex_texture_colour", {16, 16, 0, 1, 1, kWhite, 1});
    Call("d3d_primitive_end");
    EXPECT_EQ(Pixel(1, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(14, 8), 0xFF00FF00u);
}

}  // namespace KW_LOCAL
}  // namespace
