// User primitives: vertex limits, incomplete primitives, texture values and mapping into
// texture-page entries.
#include <gtest/gtest.h>

#include "Graphics2DFixture.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Texture.h"

namespace {
namespace KW_LOCAL {

class UserPrimitiveTest : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        BeginFrame(0xFF000000u);
        GR_SetColour(0xFFFFFFu);
    }
    void Triangle(float x1, float y1, float x2, float y2, float x3, float y3) {
        GR_Primitive_Vertex(x1, y1);
        GR_Primitive_Vertex(x2, y2);
        GR_Primitive_Vertex(x3, y3);
    }
};

TEST_F(UserPrimitiveTest, TheVertexAfterTheLimitIsIgnored) {
    GR_Primitive_Begin(PR_POINTLIST, -1);
    for (int i = 0; i < 1002; ++i) GR_Primitive_Vertex(static_cast<float>(i % 64) + 0.5f, 0.5f);
    EXPECT_EQ(GR_Primitive_VertexCount(), 1001);
    GR_Primitive_Begin(PR_POINTLIST, -1);
    EXPECT_EQ(GR_Primitive_VertexCount(), 0);
}

TEST_F(UserPrimitiveTest, TooFewVerticesOrABadKindDrawNothing) {
    const uint64_t calls = DrawCalls();
    GR_Primitive_Begin(PR_TRIANGLELIST, -1);
    GR_Primitive_Vertex(0, 0);
    GR_Primitive_Vertex(10, 0);
    GR_Primitive_End();
    GR_Primitive_Begin(9, -1);
    Triangle(0, 0, 10, 0, 0, 10);
    GR_Primitive_End();
    EXPECT_EQ(DrawCalls(), calls);
    EXPECT_TRUE(PixelsNot(0xFF000000u).empty());
}

TEST_F(UserPrimitiveTest, APartialTriangleDoesNotShiftTheNextTriangleInTheBatch) {
    // Four vertices of a triangle list: one triangle and one vertex too many.
    GR_Primitive_Begin(PR_TRIANGLELIST, -1);
    Triangle(0, 0, 8, 0, 0, 8);
    GR_Primitive_Vertex(60, 40);
    GR_Primitive_End();
    // A second triangle list joins the same request.
    GR_Primitive_Begin(PR_TRIANGLELIST, -1);
    Triangle(30, 30, 40, 30, 30, 40);
    GR_Primitive_End();
    EXPECT_EQ(DrawCalls(), 1u);
    EXPECT_EQ(Pixel(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(31, 31), 0xFFFFFFFFu);
    // Nothing was drawn towards the stray vertex.
    EXPECT_EQ(Pixel(50, 35), 0xFF000000u);
    EXPECT_EQ(Pixel(45, 39), 0xFF000000u);
}

TEST_F(UserPrimitiveTest, ColouredVerticesUseTheirOwnAlpha) {
    GR_Primitive_Begin(PR_TRIANGLESTRIP, -1);
    GR_Primitive_Vertex_Colour(0, 0, 0x0000FFu, 1.0);
    GR_Primitive_Vertex_Colour(20, 0, 0x0000FFu, 1.0);
    GR_Primitive_Vertex_Colour(0, 20, 0x0000FFu, 1.0);
    GR_Primitive_Vertex_Colour(20, 20, 0x0000FFu, 1.0);
    GR_Primitive_End();
    EXPECT_EQ(Pixel(10, 10), 0xFFFF0000u);
}

TEST_F(UserPrimitiveTest, AValueThatIsNeitherTextureNorEntryIsFatal) {
    for (double value : {5000.0, 16384.0, 16385.0, -2.0, 3.0}) {
        s_LastError.clear();
        EXPECT_THROW(GR_Primitive_Begin(PR_TRIANGLELIST, value), FatalError) << value;
        EXPECT_EQ(s_LastError, "Illegal texture supplied.") << value;
    }
    // A valid index and none are accepted.
    const int32_t index = MakeTexture(2, 2, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    EXPECT_NO_THROW(GR_Primitive_Begin(PR_TRIANGLELIST, index));
    EXPECT_NO_THROW(GR_Primitive_Begin(PR_TRIANGLELIST, -1));
}

TEST_F(UserPrimitiveTest, TextureCoordinatesMapIntoAnEntry) {
    // A 4 x 4 page: the left half red, the right half green.
    std::vector<uint32_t> page(16);
    for (int i = 0; i < 16; ++i) page[static_cast<size_t>(i)] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    const int32_t index = MakeTexture(4, 4, page);
    // The entry covers the right half of the page.
    TexturePageEntry entry{2, 0, 2, 4, 0, 0, 2, 4, 2, 4, static_cast<int16_t>(index)};
    const int64_t handle = TPE_Handle(&entry);
    ASSERT_GE(handle, kTextureEntryHandleBase);
    GR_SetInterpolation(false);
    GR_Primitive_Begin(PR_TRIANGLESTRIP, static_cast<double>(handle));
    GR_Primitive_Vertex_Texture(0, 0, 0, 0);
    GR_Primitive_Vertex_Texture(16, 0, 1, 0);
    GR_Primitive_Vertex_Texture(0, 16, 0, 1);
    GR_Primitive_Vertex_Texture(16, 16, 1, 1);
    GR_Primitive_End();
    // u 0..1 runs over the entry only: every pixel is green.
    EXPECT_EQ(Pixel(1, 8), 0xFF00FF00u);
    EXPECT_EQ(Pixel(14, 8), 0xFF00FF00u);
}

}  // namespace KW_LOCAL
}  // namespace
