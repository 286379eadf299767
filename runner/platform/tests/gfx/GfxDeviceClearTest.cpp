#include <cstring>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

TEST_F(GfxDeviceTest, ClearReadsBackInBlueGreenRedAlphaOrder) {
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0xFF00FF00, 1.0f, 0));
    std::vector<uint8_t> bytes(kWidth * kHeight * 4);
    ASSERT_TRUE(m_Device->ReadPixels(m_Device->BackBuffer(), 0, 0, kWidth, kHeight, bytes.data(), kWidth * 4));
    for (size_t i = 0; i < bytes.size(); i += 4) {
        ASSERT_EQ(bytes[i + 0], 0x00) << i;
        ASSERT_EQ(bytes[i + 1], 0xFF) << i;
        ASSERT_EQ(bytes[i + 2], 0x00) << i;
        ASSERT_EQ(bytes[i + 3], 0xFF) << i;
    }
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0x80112233, 1.0f, 0));
    uint8_t pixel[4];
    ASSERT_TRUE(m_Device->ReadPixels(m_Device->BackBuffer(), 5, 7, 1, 1, pixel, 4));
    EXPECT_EQ(pixel[0], 0x33);
    EXPECT_EQ(pixel[1], 0x22);
    EXPECT_EQ(pixel[2], 0x11);
    EXPECT_EQ(pixel[3], 0x80);
}

TEST_F(GfxDeviceTest, ClearHonoursTheViewportButNotTheWriteMasks) {
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    m_Device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    ASSERT_TRUE(m_Device->SetViewport(GfxViewport{10, 5, 20, 8, 0.0f, 1.0f}));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFFFF0000, 0.0f, 0));

    // The colour went only into the viewport.
    std::vector<uint32_t> px = Read();
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            bool inside = x >= 10 && x < 30 && y >= 5 && y < 13;
            ASSERT_EQ(px[y * kWidth + x], inside ? 0xFFFF0000u : kBlack) << x << "," << y;
        }
    }
    // The depth went there too: a draw at any depth now fails the test inside the
    // viewport and passes outside it.
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0xF);
    ASSERT_TRUE(m_Device->SetViewport(GfxViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f}));
    Use2D();
    m_Device->SetRenderState(GFX_RS_ZENABLE, 1);
    m_Device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
    FillRect(0, 0, kWidth, kHeight, 0xFF00FF00);
    px = Read();
    EXPECT_EQ(px[6 * kWidth + 12], 0xFFFF0000u);
    EXPECT_EQ(px[20 * kWidth + 40], 0xFF00FF00u);
}

// The window keeps no depth-stencil buffer of its own. Drawing without depth or stencil tests
// leaves the back buffer in the window; the first draw that tests them takes it out, with the
// frame drawn so far and the depth and stencil the last whole clear gave them.
TEST_F(GfxDeviceTest, TheFirstDepthOrStencilTestFindsTheFrameAndTheLastWholeClear) {
    // With the 2-D view a room depth z lies at (z + 15999) / 31999 in the depth buffer.
    constexpr float kBehindHalf = 5000.0f, kBeforeHalf = -5000.0f;
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, kBlack, 0.5f, 3));
    Use2D();
    FillRect(0, 0, 8, 16, 0xFF0000FF);
    if (BackBufferInWindowWanted()) {
        EXPECT_TRUE(m_Device->KeepBackBufferInWindow(true));
    }

    m_Device->SetRenderState(GFX_RS_ZENABLE, 1);
    m_Device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
    FillRect(0, 0, kWidth, 4, 0xFF00FF00, kBehindHalf);
    FillRect(0, 4, kWidth, 8, 0xFF00FF00, kBeforeHalf);
    m_Device->SetRenderState(GFX_RS_ZENABLE, 0);
    m_Device->SetRenderState(GFX_RS_STENCILENABLE, 1);
    m_Device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    m_Device->SetRenderState(GFX_RS_STENCILREF, 3);
    FillRect(0, 8, kWidth, 12, 0xFFFF0000);
    m_Device->SetRenderState(GFX_RS_STENCILREF, 2);
    FillRect(0, 12, kWidth, 16, 0xFFFF0000);
    m_Device->SetRenderState(GFX_RS_STENCILENABLE, 0);

    const std::vector<uint32_t> px = Read();
    const struct {
        uint32_t x, y, colour;
    } kExpected[] = {
        {2, 2, 0xFF0000FF},  {20, 2, kBlack},       // behind the cleared depth: nothing drawn
        {2, 6, 0xFF00FF00},  {20, 6, 0xFF00FF00},   // before it
        {2, 10, 0xFFFF0000}, {20, 10, 0xFFFF0000},  // the stencil holds 3
        {2, 14, 0xFF0000FF}, {20, 14, kBlack},      // and not 2
    };
    for (const auto& e : kExpected) EXPECT_EQ(px[e.y * kWidth + e.x], e.colour) << e.x << "," << e.y;
}

// A long triangle list goes to the library in pieces; every triangle is drawn, also when the
// quads do not start on a whole six.
TEST_F(GfxDeviceTest, ALongTriangleListDrawsEveryTriangle) {
    for (const bool leadingTriangle : {false, true}) {
        SCOPED_TRACE(leadingTriangle ? "after one triangle" : "quads only");
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        Use2D();
        // One pixel a quad, row by row: 700 quads are 4,200 vertices.
        constexpr uint32_t kQuads = 700;
        std::vector<Vertex16> v;
        if (leadingTriangle) {
            v.insert(v.end(), {{60, 40, 0, 0xFFFFFFFF}, {64, 40, 0, 0xFFFFFFFF}, {64, 48, 0, 0xFFFFFFFF}});
        }
        for (uint32_t q = 0; q < kQuads; ++q) {
            const float x = static_cast<float>(q % kWidth), y = static_cast<float>(q / kWidth);
            const uint32_t colour = 0xFF000000u | (q + 1);
            v.insert(v.end(), {{x, y, 0, colour}, {x + 1, y, 0, colour}, {x + 1, y + 1, 0, colour},
                               {x + 1, y + 1, 0, colour}, {x, y + 1, 0, colour}, {x, y, 0, colour}});
        }
        ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, static_cast<uint32_t>(v.size() / 3), v.data(),
                                              sizeof(Vertex16)));
        const std::vector<uint32_t> px = Read();
        for (uint32_t q = 0; q < kQuads; ++q) ASSERT_EQ(px[q], 0xFF000000u | (q + 1)) << "quad " << q;
        EXPECT_EQ(px[kQuads], kBlack);
        EXPECT_EQ(px[41 * kWidth + 63], leadingTriangle ? 0xFFFFFFFFu : kBlack);
    }
}

TEST_F(GfxDeviceTest, ClearRefusesBadRequests) {
    EXPECT_FALSE(m_Device->Clear(0, kBlack, 1.0f, 0));
    EXPECT_FALSE(m_Device->Clear(8, kBlack, 1.0f, 0));
    EXPECT_FALSE(m_Device->Clear(GFX_CLEAR_ZBUFFER, kBlack, 2.0f, 0));
    ASSERT_TRUE(m_Device->SetDepthStencil(nullptr));
    EXPECT_FALSE(m_Device->Clear(GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    EXPECT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
}

TEST_F(GfxDeviceTest, ReadPixelsChecksItsRectangle) {
    std::vector<uint32_t> out(kWidth * kHeight);
    GfxTexture* bb = m_Device->BackBuffer();
    EXPECT_FALSE(m_Device->ReadPixels(bb, -1, 0, 4, 4, out.data(), 16));
    EXPECT_FALSE(m_Device->ReadPixels(bb, kWidth - 3, 0, 4, 4, out.data(), 16));
    EXPECT_FALSE(m_Device->ReadPixels(bb, 0, kHeight, 1, 1, out.data(), 4));
    EXPECT_FALSE(m_Device->ReadPixels(bb, 0, 0, 4, 4, out.data(), 12));  // pitch below a row
    EXPECT_FALSE(m_Device->ReadPixels(bb, 0, 0, 0, 4, out.data(), 16));
    EXPECT_FALSE(m_Device->ReadPixels(nullptr, 0, 0, 4, 4, out.data(), 16));
    EXPECT_FALSE(m_Device->ReadPixels(bb, 0, 0, 4, 4, nullptr, 16));
    EXPECT_TRUE(m_Device->ReadPixels(bb, kWidth - 4, kHeight - 4, 4, 4, out.data(), 16));
}

TEST_F(GfxDeviceTest, ReportsTheAdapterAndCapabilities) {
    EXPECT_FALSE(m_Device->AdapterDescription().empty());
    EXPECT_GE(m_Device->Caps().MaxTextureWidth, 2048u);
    EXPECT_GE(m_Device->Caps().NumSimultaneousRTs, 1u);
    EXPECT_EQ(m_Device->BackBuffer()->Width(), kWidth);
    EXPECT_EQ(m_Device->BackBuffer()->Height(), kHeight);
}

TEST_F(GfxDeviceTest, PresentShowsTheFrame) {
    ASSERT_TRUE(m_Device->BeginScene());
    EXPECT_FALSE(m_Device->BeginScene());
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0xFF123456, 1.0f, 0));
    ASSERT_TRUE(m_Device->EndScene());
    EXPECT_TRUE(m_Device->Present());
    // Presenting leaves the back buffer and the drawing state usable.
    EXPECT_EQ(Read()[0], 0xFF123456u);
    Use2D();
    FillRect(0, 0, 4, 4, 0xFF00FF00);
    EXPECT_EQ(Read()[kWidth + 1], 0xFF00FF00u);
}

}  // namespace KW_LOCAL
}  // namespace
