// Multisampled back buffers and render targets: a triangle's slanted edge covers its pixels in
// part, and what is read, copied, sampled or shown is the resolved picture, each pixel the
// share of its samples the triangle covers.
#include <vector>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

// The first sample count of the ones a program may ask for that the device offers; 0 for none.
uint32_t OfferedSamples(const GfxDevice& d) {
    for (uint32_t n : {4u, 2u, 8u, 16u}) {
        if (d.SupportsSamples(n)) return n;
    }
    return 0;
}

class GfxMultisampleTest : public GfxDeviceTest {
protected:
    // A red triangle over black whose long edge runs slantwise across the target.
    void DrawTriangle(GfxTexture* target) {
        ASSERT_TRUE(m_Device->SetRenderTarget(0, target));
        ASSERT_TRUE(m_Device->SetDepthStencil(target));
        Use2D(target->Width(), target->Height());
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        Vertex16 v[3] = {{4, 4, 0, kRed}, {60, 4, 0, kRed}, {4, 45, 0, kRed}};
        ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex16)));
    }
    // The red values strictly between none and all, each checked to be a whole number of
    // samples' share of 255.
    static int PartlyCovered(const std::vector<uint32_t>& pixels, uint32_t samples) {
        int partly = 0;
        for (uint32_t p : pixels) {
            const int red = static_cast<int>((p >> 16) & 0xFF);
            if (red == 0 || red == 255) continue;
            ++partly;
            const double share = red * static_cast<double>(samples) / 255.0;
            EXPECT_NEAR(share, static_cast<double>(static_cast<int>(share + 0.5)), 0.02 * samples) << red;
        }
        return partly;
    }
};

TEST_F(GfxMultisampleTest, ATrianglesEdgeIsPartlyCoveredOnlyWithSamples) {
    const uint32_t offered = OfferedSamples(*m_Device);
    if (offered == 0) GTEST_SKIP() << "the device offers no multisampling";
    EXPECT_FALSE(m_Device->SupportsSamples(3));
    for (uint32_t samples : {0u, offered}) {
        SCOPED_TRACE(samples);
        // The back buffer, then a render target of the same sample count.
        ASSERT_TRUE(m_Device->ResizeBackBuffer(kWidth, kHeight, samples));
        EXPECT_EQ(m_Device->BackBuffer()->Samples(), samples);
        DrawTriangle(m_Device->BackBuffer());
        const std::vector<uint32_t> shown = Read();
        EXPECT_EQ(shown[10 * kWidth + 10], kRed);
        EXPECT_EQ(shown[40 * kWidth + 50], kBlack);
        EXPECT_EQ(PartlyCovered(shown, samples) > 0, samples != 0);

        GfxTextureDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        desc.format = GFX_FMT_A8R8G8B8;
        desc.renderTarget = true;
        desc.samples = samples;
        GfxTexture* target = m_Device->CreateTexture(desc);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->Samples(), samples);
        DrawTriangle(target);
        const std::vector<uint32_t> drawn = Read(target);
        EXPECT_EQ(PartlyCovered(drawn, samples) > 0, samples != 0);
        EXPECT_EQ(drawn, shown);

        // Sampled 1:1 into a back buffer without samples, the target shows its resolved pixels.
        ASSERT_TRUE(m_Device->ResizeBackBuffer(kWidth, kHeight, 0));
        Use2D();
        ASSERT_TRUE(m_Device->SetTexture(0, target));
        const float w = kWidth, h = kHeight;
        Vertex24 quad[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 0xFFFFFFFF, 1, 0},
                            {0, h, 0, 0xFFFFFFFF, 0, 1}, {w, h, 0, 0xFFFFFFFF, 1, 1}};
        ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, quad, sizeof(Vertex24)));
        EXPECT_EQ(Read(), drawn);
        m_Device->DestroyTexture(target);
    }
}

// A copy into a multisampled back buffer is kept when drawing goes on over part of it.
TEST_F(GfxMultisampleTest, DrawingOverACopyKeepsTheCopiedPixels) {
    const uint32_t offered = OfferedSamples(*m_Device);
    if (offered == 0) GTEST_SKIP() << "the device offers no multisampling";
    ASSERT_TRUE(m_Device->ResizeBackBuffer(kWidth, kHeight, offered));
    GfxTexture* source = m_Device->CreateTexture(16, 16, GFX_FMT_A8R8G8B8, true);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(m_Device->SetRenderTarget(0, source));
    ASSERT_TRUE(m_Device->SetDepthStencil(source));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kRed, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetRenderTarget(0, m_Device->BackBuffer()));
    ASSERT_TRUE(m_Device->SetDepthStencil(m_Device->BackBuffer()));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    const GfxRect at{8, 8, 24, 24};
    ASSERT_TRUE(m_Device->StretchRect(source, nullptr, m_Device->BackBuffer(), &at, false));
    Use2D();
    FillRect(16, 16, 32, 32, kGreen);
    const std::vector<uint32_t> px = Read();
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool green = x >= 16 && x < 32 && y >= 16 && y < 32;
            const bool red = !green && x >= 8 && x < 24 && y >= 8 && y < 24;
            ASSERT_EQ(px[y * kWidth + x], green ? kGreen : red ? kRed : kBlack) << x << "," << y;
        }
    }
    m_Device->DestroyTexture(source);
}

}  // namespace KW_LOCAL
}  // namespace
