// The vertices each shape writes into the batch: kinds, counts, offsets and colours.
#include <gtest/gtest.h>

#include <cmath>

#include "Graphics2DFixture.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"

namespace {
namespace KW_LOCAL {

class ShapeVerticesTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        Graphics_SetVertexBufferMethod(2);  // one block: the pending vertices can be read
        BeginFrame();
        GR_SetColour(0x00FF00u);
    }
    // The pending request's type and layout.
    void ExpectBatch(int32_t type, uint32_t kind, uint32_t count) {
        EXPECT_EQ(g_Batch.type, type);
        EXPECT_EQ(g_Batch.kind, kind);
        EXPECT_EQ(g_Batch.vertexCount, count);
    }
};

TEST_F(ShapeVerticesTest, PointsAndLinesAreShiftedByOnePixelAndCarryTheDepth) {
    g_DrawState.currentDepth = 7.0f;  // as the 3-D mode's depth setter leaves it
    GR_Draw_Point(3.0f, 4.0f);
    ExpectBatch(PR_POINTLIST, 16, 1);
    auto v = PendingVertices<BatchVertex16>();
    EXPECT_FLOAT_EQ(v[0].x, 4.0f);
    EXPECT_FLOAT_EQ(v[0].y, 5.0f);
    EXPECT_FLOAT_EQ(v[0].z, 7.0f);
    EXPECT_EQ(v[0].colour, 0xFF00FF00u);
    GraphicsFlush();
    GR_Draw_Line_Colour(0, 0, 10, 0, 0x0000FFu, 0xFF0000u);
    ExpectBatch(PR_LINELIST, 16, 2);
    v = PendingVertices<BatchVertex16>();
    EXPECT_FLOAT_EQ(v[1].x, 11.0f);
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
    g_DrawState.currentDepth = 0.0f;
}

TEST_F(ShapeVerticesTest, CirclesUseThePrecision) {
    struct Case {
        bool outline;
        int32_t type;
        uint32_t count;
    };
    for (const Case& c : {Case{false, PR_TRIANGLELIST, 72}, Case{true, PR_LINESTRIP, 25}}) {
        GraphicsFlush();
        GR_Draw_Circle(20, 20, 5, c.outline);
        ExpectBatch(c.type, 16, c.count);
        const auto v = PendingVertices<BatchVertex16>();
        // Centre (21, 21): the offset; the first edge point lies r to the right.
        const size_t edge = c.outline ? 0 : 1;
        EXPECT_FLOAT_EQ(v[edge].x, 26.0f);
        EXPECT_FLOAT_EQ(v[edge].y, 21.0f);
        if (!c.outline) {
            EXPECT_FLOAT_EQ(v[0].x, 21.0f);
        }
    }
}

TEST_F(ShapeVerticesTest, ReversedRectanglesDrawTheSame) {
    for (bool outline : {false, true}) {
        GraphicsFlush();
        GR_Draw_Rectangle(0, 0, 10, 10, outline);
        const auto a = PendingVertices<BatchVertex24>();
        GraphicsFlush();
        GR_Draw_Rectangle(10, 10, 0, 0, outline);
        const auto b = PendingVertices<BatchVertex24>();
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_FLOAT_EQ(a[i].x, b[i].x);
            EXPECT_FLOAT_EQ(a[i].y, b[i].y);
        }
    }
    // Filled: only the right and bottom edges carry the offset.
    GraphicsFlush();
    GR_Draw_Rectangle(0, 0, 10, 10, false);
    ExpectBatch(PR_TRIANGLELIST, 24, 6);
    const auto v = PendingVertices<BatchVertex24>();
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 11.0f);
    EXPECT_FLOAT_EQ(v[2].y, 11.0f);
}

TEST_F(ShapeVerticesTest, ColouredRectanglesReachElevenPointZeroOne) {
    GR_SetAlpha(0.5);
    GR_Draw_Rectangle_Colour(0, 0, 10, 10, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu, false);
    ExpectBatch(PR_TRIANGLEFAN, 24, 5);
    const auto v = PendingVertices<BatchVertex24>();
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(v[2].x, 11.01f);
    EXPECT_FLOAT_EQ(v[2].y, 11.01f);
    EXPECT_EQ(v[0].colour, 0x7FFF0000u);
    EXPECT_EQ(v[1].colour, 0x7F00FF00u);
    EXPECT_EQ(v[2].colour, 0x7F0000FFu);
    EXPECT_EQ(v[4].colour, v[0].colour);
    GraphicsFlush();
    GR_Draw_Rectangle_Colour(0, 0, 10.5f, 10, 0, 0, 0, 0, true);
    ExpectBatch(PR_LINESTRIP, 24, 5);
    EXPECT_FLOAT_EQ(PendingVertices<BatchVertex24>()[1].x, 11.5f);  // not whole: unchanged
}

TEST_F(ShapeVerticesTest, WideLinesAreQuadsAndNothingWhenBothEndsMeet) {
    GR_Draw_Line_Width(0, 0, 10, 0, 4);
    ExpectBatch(PR_TRIANGLEFAN, 16, 4);
    const auto v = PendingVertices<BatchVertex16>();
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 3.0f);
    EXPECT_FLOAT_EQ(v[2].x, 11.0f);
    EXPECT_FLOAT_EQ(v[2].y, -1.0f);
    GraphicsFlush();
    const uint64_t calls = DrawCalls();
    GR_Draw_Line_Width(5, 5, 5, 5, 4);
    GR_Draw_Line_Width_Colour(5, 5, 5, 5, 4, 0, 0);
    EXPECT_EQ(DrawCalls(), calls);
}

TEST_F(ShapeVerticesTest, ArrowHeadsAreNoLongerThanTheLine) {
    GR_Draw_Arrow(0, 0, 10, 0, 50);
    // The shaft (line list) is followed by the head (a triangle of a different layout).
    ExpectBatch(PR_TRIANGLELIST, 24, 3);
    const auto head = PendingVertices<BatchVertex24>();
    EXPECT_NEAR(head[0].x, 0.0f, 1e-5);
    EXPECT_NEAR(head[0].y, 10.0f / 3.0f, 1e-5);
    EXPECT_FLOAT_EQ(head[1].x, 10.0f);
    EXPECT_NEAR(head[2].y, -10.0f / 3.0f, 1e-5);
    GraphicsFlush();
    const uint64_t calls = DrawCalls();
    GR_Draw_Arrow(3, 3, 3, 3, 5);
    EXPECT_EQ(DrawCalls(), calls);
}

TEST_F(ShapeVerticesTest, RoundedRectanglesHavePrecisionPlusSixVertices) {
    GR_Draw_RoundRect(0, 0, 20, 10, 4, 4, false);
    ExpectBatch(PR_TRIANGLEFAN, 24, 30);
    auto v = PendingVertices<BatchVertex24>();
    EXPECT_FLOAT_EQ(v[0].x, 11.005f);  // the centre of (1, 1) to (21.01, 11.01)
    EXPECT_FLOAT_EQ(v[29].x, v[1].x);
    EXPECT_FLOAT_EQ(v[29].y, v[1].y);
    // The first arc is the bottom-right corner.
    EXPECT_GT(v[1].x, v[0].x);
    EXPECT_GT(v[7].y, v[0].y);
    GraphicsFlush();
    GR_Draw_RoundRect(0, 0, 20, 10, 4, 4, true);
    ExpectBatch(PR_LINESTRIP, 24, 30);
    v = PendingVertices<BatchVertex24>();
    EXPECT_FLOAT_EQ(v[0].x, v[1].x);  // the centre replaced by the first arc point
}

TEST_F(ShapeVerticesTest, HealthBarsColourByAmount) {
    struct Case {
        float amount;
        uint32_t expectedDevice;  // the filled part's colour
        uint32_t requests;        // rectangles drawn (each a fan of 5)
    };
    // min red, mid green, max blue.
    const Case cases[] = {{0.0f, 0, 2}, {150.0f, 0xFF0000FFu, 4}, {50.0f, 0xFF00FF00u, 4}, {25.0f, 0xFF808000u, 4}};
    for (const Case& c : cases) {
        GraphicsFlush();
        const uint64_t calls = DrawCalls();
        GR_Draw_Healthbar(0, 0, 20, 4, c.amount, 0x404040u, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0, true, true);
        if (c.amount > 0.0f) {
            // The last request is the border; the one before it is the filled part.
            EXPECT_EQ(PendingVertices<BatchVertex24>()[0].colour, 0xFF000000u);
        }
        EXPECT_EQ(DrawCalls() - calls, c.requests) << c.amount;
    }
    // The filled part by itself: no back, no border.
    GraphicsFlush();
    GR_Draw_Healthbar(0, 0, 20, 4, 25.0f, 0, 0x0000FFu, 0x00FF00u, 0xFF0000u, 0, false, false);
    EXPECT_EQ(PendingVertices<BatchVertex24>()[0].colour, 0xFF808000u);
    EXPECT_FLOAT_EQ(PendingVertices<BatchVertex24>()[1].x, 6.01f);  // 20 * 25 / 100 + 1, whole
    GraphicsFlush();
    GR_Draw_Healthbar(0, 0, 20, 40, 25.0f, 0, 0x0000FFu, 0x00FF00u, 0xFF0000u, 3, false, false);
    EXPECT_FLOAT_EQ(PendingVertices<BatchVertex24>()[0].y, 30.0f);  // from the bottom
}

TEST_F(ShapeVerticesTest, TrianglesCloseTheirOutlineWithTheFirstCorner) {
    GR_Draw_Triangle_Colour(0, 0, 10, 0, 0, 10, 0x0000FFu, 0x00FF00u, 0xFF0000u, true);
    ExpectBatch(PR_LINESTRIP, 24, 4);
    auto v = PendingVertices<BatchVertex24>();
    EXPECT_FLOAT_EQ(v[1].x, 10.0f);  // no offset
    EXPECT_FLOAT_EQ(v[3].x, v[0].x);
    EXPECT_EQ(v[3].colour, 0xFFFF0000u);
    EXPECT_EQ(v[2].colour, 0xFF0000FFu);
    GraphicsFlush();
    GR_Draw_Triangle(0, 0, 10, 0, 0, 10, false);
    ExpectBatch(PR_TRIANGLELIST, 24, 3);
}

TEST_F(ShapeVerticesTest, ButtonsBevelLightAndDarkAndSwapWhenDown) {
    for (bool up : {true, false}) {
        GraphicsFlush();
        GR_Draw_Button(0, 0, 20, 10, up);
        // Two bevel triangles and the face join one triangle list of 12 vertices.
        ExpectBatch(PR_TRIANGLELIST, 24, 12);
        const auto v = PendingVertices<BatchVertex24>();
        const uint32_t light = 0xFFFFFFFFu, dark = 0xFF808080u;
        EXPECT_EQ(v[0].colour, up ? light : dark);
        EXPECT_EQ(v[3].colour, up ? dark : light);
        EXPECT_EQ(v[6].colour, 0xFF00FF00u);  // the face in the draw colour
        EXPECT_FLOAT_EQ(v[6].x, 2.0f);
        EXPECT_FLOAT_EQ(v[8].x, 19.0f);  // 20 - 2 + 1
        EXPECT_FLOAT_EQ(v[8].y, 9.0f);
    }
}

}  // namespace KW_LOCAL
}  // namespace
