// A triangle list made of quads (each six vertices A B C C D A, as sprites are written) must
// light exactly the pixels of the same quads drawn one request after another: the device may send
// such a list in a form of its own, but what lands in the target cannot change with it.
#include <cmath>
#include <random>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

// Quads of every kind a 2-D frame has: upright or turned, whole or fractional corners, white or
// coloured, partly transparent, overlapping so that the order of drawing shows in the blend.
std::vector<Vertex24> RandomQuads(uint32_t quads, uint32_t seed, bool white) {
    std::mt19937 random(seed);
    auto uniform = [&](float from, float to) { return std::uniform_real_distribution<float>(from, to)(random); };
    std::vector<Vertex24> v;
    for (uint32_t q = 0; q < quads; ++q) {
        const float x = uniform(-8.0f, 64.0f), y = uniform(-8.0f, 48.0f);
        const float w = uniform(1.0f, 20.0f), h = uniform(1.0f, 20.0f);
        const bool whole = q % 3 == 0, turned = q % 5 == 1;
        const float x0 = whole ? std::floor(x) : x, y0 = whole ? std::floor(y) : y;
        float cx[4] = {x0, x0 + w, x0 + w, x0}, cy[4] = {y0, y0, y0 + h, y0 + h};
        if (turned) {
            const float skew = uniform(-4.0f, 4.0f);
            cx[1] += skew;
            cy[2] += skew;
        }
        const uint32_t colour = white ? 0xFFFFFFFFu : (static_cast<uint32_t>(random()) | 0x40000000u);
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int corner : {0, 1, 2, 2, 3, 0}) {
            v.push_back({cx[corner], cy[corner], 0.0f, colour, us[corner], vs[corner]});
        }
    }
    return v;
}

TEST_F(GfxDeviceTest, AQuadListLightsThePixelsOfItsQuadsDrawnOneByOne) {
    // A texture with every alpha, sampled with filtering, blended over what is there.
    std::mt19937 random(77);
    std::vector<uint32_t> texels(8 * 8);
    for (uint32_t& t : texels) t = random();
    GfxTexture* texture = m_Device->CreateTexture(8, 8, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(texture, nullptr);
    ASSERT_TRUE(m_Device->UpdateTexture(texture, 0, 0, 8, 8, texels.data(), 8 * 4));
    Use2D();
    ASSERT_TRUE(m_Device->SetTexture(0, texture));
    m_Device->SetSamplerState(0, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    m_Device->SetSamplerState(0, GFX_SAMP_MINFILTER, GFX_TEXF_LINEAR);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    m_Device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    m_Device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    m_Device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));

    // Lists around the lengths a long list is cut at, and a list of many of them.
    for (const uint32_t quads : {2u, 21u, 170u, 171u, 683u, 1500u}) {
        for (const bool white : {true, false}) {
            SCOPED_TRACE(testing::Message() << quads << " quads, " << (white ? "white" : "coloured"));
            std::vector<Vertex24> v = RandomQuads(quads, quads, white);
            ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0xFF203040, 1.0f, 0));
            ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, quads * 2, v.data(), sizeof(Vertex24)));
            const std::vector<uint32_t> asQuads = Read();

            // The same quads, each a request of its own.
            ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0xFF203040, 1.0f, 0));
            for (uint32_t q = 0; q < quads; ++q) {
                ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v.data() + 6 * q, sizeof(Vertex24)));
            }
            const std::vector<uint32_t> oneByOne = Read();

            int drawn = 0;
            for (size_t i = 0; i < asQuads.size(); ++i) {
                ASSERT_EQ(asQuads[i], oneByOne[i]) << "pixel " << i % kWidth << "," << i / kWidth;
                drawn += asQuads[i] != 0xFF203040u;
            }
            EXPECT_GT(drawn, 0);
        }
    }
    m_Device->SetTexture(0, nullptr);
    m_Device->DestroyTexture(texture);
}

}  // namespace KW_LOCAL
}  // namespace
