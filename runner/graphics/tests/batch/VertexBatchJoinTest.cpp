// When requests join into one draw call and when they split, under each storage method,
// and that what is drawn is what was asked for.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "graphics/GRTexture.h"
#include "graphics/Primitives2D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Runs each test once per storage method and measures draw calls against a count taken at the end
// of SetUp.
class BatchJoinTest : public GraphicsTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
        Graphics_SetVertexBufferMethod(GetParam());
        ASSERT_TRUE(Start_Frame());
        // Opaque black is the background the tests expect wherever nothing was drawn. The flush
        // comes before the count is read, so work pending from the setup is not charged to a test.
        GR_D3D_Clear(0xFF000000u, 1.0f, GFX_CLEAR_TARGET);
        GraphicsFlush();
        m_Calls = g_pGfxDevice->DrawCallCount();
    }
    void TearDown() override {
        End_Frame(false);
        GraphicsTest::TearDown();
    }
    uint64_t CallsSinceSetUp() {
        // Draws the open batch so that it is counted. Calling this therefore ends the batch, and
        // later requests cannot join it.
        GraphicsFlush();
        return g_pGfxDevice->DrawCallCount() - m_Calls;
    }
    // Puts n white points on pixels (0, 1) to (n - 1, 1). The stride is 16 even with a texture, so
    // texture and layout can be varied separately. A failed ASSERT leaves only this helper, not
    // the test that called it.
    void Points(int32_t n, GRTexture* texture = nullptr) {
        auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_POINTLIST, texture, 16, n));
        ASSERT_NE(v, nullptr);
        for (int32_t i = 0; i < n; ++i) v[i] = {static_cast<float>(i) + 0.5f, 1.5f, 0.0f, 0xFFFFFFFFu};  // pixel centres
    }
    uint64_t m_Calls = 0;
};

// Both points land on the same pixel, so the call count is what shows the join; the pixel shows
// that something was drawn.
TEST_P(BatchJoinTest, TwoPointRequestsMakeOneDrawCall) {
    Points(1);
    Points(1);
    EXPECT_EQ(CallsSinceSetUp(), 1u);
    EXPECT_EQ(Pixel(0, 1), 0xFFFFFFFFu);
}

// The two requests are alike in texture, layout and states, so the primitive type alone keeps them
// apart. Run together, eight strip vertices would also form triangles linking the two quads.
TEST_P(BatchJoinTest, StripsNeverJoin) {
    for (int i = 0; i < 2; ++i) {
        auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLESTRIP, nullptr, 16, 4));
        ASSERT_NE(v, nullptr);
        v[0] = {0, 0, 0, 0xFFFFFFFFu};
        v[1] = {4, 0, 0, 0xFFFFFFFFu};
        v[2] = {0, 4, 0, 0xFFFFFFFFu};
        v[3] = {4, 4, 0, 0xFFFFFFFFu};
    }
    EXPECT_EQ(CallsSinceSetUp(), 2u);
}

TEST_P(BatchJoinTest, WideLinesReachTheDeviceAsFansOfFourEachADrawCall) {
    // (2, y)-(30, y), 4 wide, with the one-pixel offset: the rectangle x 3 to 31, y - 1 to y + 3,
    // which lights the pixels x 3 to 30 and y - 1 to y + 2.
    struct Line {
        float y;
        uint32_t colour;  // as scripts give it, 0xBBGGRR
        uint32_t pixel;   // as read back, 0xAARRGGBB
    } const lines[] = {{4.0f, 0x0000FFu, 0xFFFF0000u}, {12.0f, 0x00FF00u, 0xFF00FF00u}, {20.0f, 0xFF0000u, 0xFF0000FFu}};
    const uint64_t requests = g_VertexPool.drawCalls;
    for (const Line& l : lines) GR_Draw_Line_Width_Colour(2.0f, l.y, 30.0f, l.y, 4.0f, l.colour, l.colour);
    // The device's own count and the pool's counter are checked separately, and both must rise by
    // one for each line.
    EXPECT_EQ(CallsSinceSetUp(), 3u);
    EXPECT_EQ(g_VertexPool.drawCalls - requests, 3u);
    for (const Line& l : lines) {
        const auto y = static_cast<int32_t>(l.y);
        SCOPED_TRACE(y);
        // Two opposite corners must be lit and the pixels just past the right and bottom edges
        // must not. For y = 4 that is (3, 3) and (30, 6) lit, (31, 4) and (16, 7) black.
        EXPECT_EQ(Pixel(3, y - 1), l.pixel);
        EXPECT_EQ(Pixel(30, y + 2), l.pixel);
        EXPECT_EQ(Pixel(31, y), 0xFF000000u);
        EXPECT_EQ(Pixel(16, y + 3), 0xFF000000u);
    }
}

TEST_P(BatchJoinTest, AlphaTestOnAndOffBeforeADrawLetsQuadsJoin) {
    BatchRect(0, 0, 8, 8, 0xFFFF0000u);
    // No vertices are requested between the two calls, so the state at the second quad equals that
    // at the first and nothing forces a split.
    GR_SetAlphaTest(true);
    GR_SetAlphaTest(false);
    BatchRect(8, 0, 16, 8, 0xFF00FF00u);
    EXPECT_EQ(CallsSinceSetUp(), 1u);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 4), 0xFF00FF00u);
}

TEST_P(BatchJoinTest, AStateChangeSplitsAndTheFirstBatchKeepsTheOldStates) {
    BatchRect(0, 0, 8, 8, 0xFFFF0000u);
    // With all channels masked the second quad still costs a draw call but leaves its pixels
    // black. Had the first quad been drawn late, under the new mask, (4, 4) would be black too.
    GR_SetColourWriteMask(false, false, false, false);
    BatchRect(8, 0, 16, 8, 0xFF00FF00u);
    EXPECT_EQ(CallsSinceSetUp(), 2u);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);
    EXPECT_EQ(Pixel(12, 4), 0xFF000000u);
    GR_SetColourWriteMask(true, true, true, true);
}

TEST_P(BatchJoinTest, DifferentTexturesOrLayoutsSplit) {
    GRTexture* a = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    GRTexture* b = GR_D3D_CreateTexture(4, 4, 0, TEXKIND_A8R8G8B8);
    Points(1, a);
    Points(1, b);
    Points(1, b);
    // Same texture as the request before but 24 bytes a vertex, so the layout alone splits here.
    // The three calls are a, the two joined requests for b, and this one.
    ASSERT_NE(Graphics_AllocVerts(PR_POINTLIST, b, 24, 1), nullptr);
    EXPECT_EQ(CallsSinceSetUp(), 3u);
    GR_D3D_FreeTexture(a);
    GR_D3D_FreeTexture(b);
}

TEST_P(BatchJoinTest, GivenBackVerticesAreNotDrawn) {
    auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 6));
    ASSERT_NE(v, nullptr);
    const BatchVertex16 quad[6] = {{0, 0, 0, 0xFFFFFFFFu},   {16, 0, 0, 0xFFFFFFFFu}, {16, 16, 0, 0xFFFFFFFFu},
                                   {16, 16, 0, 0xFFFFFFFFu}, {0, 16, 0, 0xFFFFFFFFu}, {0, 0, 0, 0xFFFFFFFFu}};
    std::copy(quad, quad + 6, v);
    // Gives back the last three of the six vertices, which leaves the triangle (0, 0), (16, 0),
    // (16, 16).
    Graphics_UnallocVerts(3);
    // Read before the flush, since the triangles are counted when the batch is drawn.
    const int64_t triangles = g_VertexPool.triangles;
    GraphicsFlush();
    EXPECT_EQ(g_VertexPool.triangles, triangles + 1);
    EXPECT_EQ(Pixel(14, 2), 0xFFFFFFFFu);  // first triangle (upper right)
    EXPECT_EQ(Pixel(2, 14), 0xFF000000u);  // second one given back
}

TEST_P(BatchJoinTest, ARequestWithoutWholePrimitivesNeverLeaksIntoTheNextBatch) {
    // Two vertices of a triangle list draw nothing...
    auto* stray = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLELIST, nullptr, 16, 2));
    ASSERT_NE(stray, nullptr);
    stray[0] = {40, 0, 0, 0xFF0000FFu};
    stray[1] = {63, 47, 0, 0xFF0000FFu};
    // ...and the next batch (another type) draws exactly its own triangle.
    auto* v = static_cast<BatchVertex16*>(Graphics_AllocVerts(PR_TRIANGLEFAN, nullptr, 16, 3));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, 0, 0xFFFFFFFFu};
    v[1] = {16, 0, 0, 0xFFFFFFFFu};
    v[2] = {0, 16, 0, 0xFFFFFFFFu};
    GraphicsFlush();
    const std::vector<uint32_t> pixels = ReadBackBuffer();
    EXPECT_EQ(pixels[2 * kWidth + 2], 0xFFFFFFFFu);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // The fan's long edge runs along x + y = 16, so these pixels lie clear of it. A stray
            // vertex at (40, 0) or (63, 47) joined to the fan would light some of them.
            if (x + y >= 17) {
                ASSERT_EQ(pixels[static_cast<size_t>(y) * kWidth + x], 0xFF000000u) << x << "," << y;
            }
        }
    }
}

TEST_P(BatchJoinTest, TexturedQuadSamplesTheBatchTexture) {
    GRTexture* texture = GR_D3D_CreateTexture(2, 2, 0, TEXKIND_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    // Every texel is the same opaque blue and the vertices are white, so the result does not
    // depend on filtering or on the exact texture coordinates.
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};
    ASSERT_TRUE(GR_D3D_UploadPixels(texture, 0, 2, 2, texels));
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLESTRIP, texture, 24, 4));
    ASSERT_NE(v, nullptr);
    v[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
    v[1] = {8, 0, 0, 0xFFFFFFFFu, 1, 0};
    v[2] = {0, 8, 0, 0xFFFFFFFFu, 0, 1};
    v[3] = {8, 8, 0, 0xFFFFFFFFu, 1, 1};
    // There is no flush before this read; the test relies on Pixel to get the batch drawn. The
    // texture binding is checked after it for that reason, and before the texture is freed.
    EXPECT_EQ(Pixel(4, 4), 0xFF0000FFu);
    EXPECT_EQ(g_pGfxDevice->GetTexture(0), texture->m_pTexture);
    GR_D3D_FreeTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(Methods, BatchJoinTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             // Gives names such as Method0. The test framework accepts only
                             // letters, digits and underscores here, and the names must differ.
                             return "Method" + std::to_string(info.param);
                         });

}  // namespace KW_LOCAL
}  // namespace
