// Whole clears and whole copies onto the back buffer, and whole depth-stencil clears, may be
// carried out late by the device; whatever comes after them must meet exactly the pixels they
// put there. Each case runs a sequence and reads the back buffer and a surface of its size.
#include <functional>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;

struct Scene {
    GfxDevice* device;
    GfxTexture* surface;  // a render target of the back buffer's size
    GfxTexture* other;    // another one
    std::function<void(float, float, float, float, uint32_t)> fill;
};

// Expected pixel: inside the rectangle [0, corner) x [0, corner) one colour, elsewhere another.
struct Expect {
    uint32_t inside, outside;
    uint32_t corner;  // 0: the whole surface has `outside`
};

struct SequenceCase {
    const char* what;
    std::function<void(Scene&)> run;
    Expect backBuffer;
    Expect surface;
};

void Target(Scene& s, GfxTexture* target) { ASSERT_TRUE(s.device->SetRenderTarget(0, target)); }

void ClearWhole(Scene& s, GfxTexture* target, uint32_t colour) {
    Target(s, target);
    ASSERT_TRUE(s.device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL, colour, 1.0f, 0));
}

void CopyToBackBuffer(Scene& s) {
    ASSERT_TRUE(s.device->StretchRect(s.surface, nullptr, s.device->BackBuffer(), nullptr, false));
}

TEST_F(GfxDeviceTest, WhatFollowsAWholeCopyOrClearMeetsItsPixels) {
    const SequenceCase cases[] = {
        {"a whole copy read back",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
         },
         {0, kRed, 0}, {0, kRed, 0}},
        {"the surface cleared whole after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             ClearWhole(s, s.surface, kGreen);
         },
         {0, kRed, 0}, {0, kGreen, 0}},
        {"the surface cleared in part after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             Target(s, s.surface);
             ASSERT_TRUE(s.device->SetViewport(GfxViewport{0, 0, 8, 8, 0.0f, 1.0f}));
             ASSERT_TRUE(s.device->Clear(GFX_CLEAR_TARGET, kGreen, 1.0f, 0));
         },
         {0, kRed, 0}, {kGreen, kRed, 8}},
        {"a draw into the surface after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             Target(s, s.surface);
             s.fill(0, 0, 10, 10, kBlue);
         },
         {0, kRed, 0}, {kBlue, kRed, 10}},
        {"a draw onto the back buffer after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             Target(s, s.device->BackBuffer());
             s.fill(0, 0, 10, 10, kBlue);
         },
         {kBlue, kRed, 10}, {0, kRed, 0}},
        {"a draw onto the back buffer after a whole clear",
         [](Scene& s) {
             ClearWhole(s, s.device->BackBuffer(), kYellow);
             s.fill(0, 0, 6, 6, kBlue);
         },
         {kBlue, kYellow, 6}, {0, 0, 0}},
        {"a whole clear of the back buffer overtaken by a copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kGreen);
             ClearWhole(s, s.device->BackBuffer(), kYellow);
             CopyToBackBuffer(s);
         },
         {0, kGreen, 0}, {0, kGreen, 0}},
        {"pixels written into the surface after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             const uint32_t green[4] = {kGreen, kGreen, kGreen, kGreen};
             ASSERT_TRUE(s.device->UpdateTexture(s.surface, 0, 0, 2, 2, green, 8));
         },
         {0, kRed, 0}, {kGreen, kRed, 2}},
        {"the surface copied whole over after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             ClearWhole(s, s.other, kBlue);
             ASSERT_TRUE(s.device->StretchRect(s.other, nullptr, s.surface, nullptr, false));
         },
         {0, kRed, 0}, {0, kBlue, 0}},
        {"the back buffer copied out after the copy",
         [](Scene& s) {
             ClearWhole(s, s.surface, kRed);
             CopyToBackBuffer(s);
             ClearWhole(s, s.surface, kGreen);
             ASSERT_TRUE(s.device->StretchRect(s.device->BackBuffer(), nullptr, s.surface, nullptr, false));
         },
         {0, kRed, 0}, {0, kRed, 0}},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        GfxDevice& d = *m_Device;
        Scene scene{&d, d.CreateTexture(kWidth, kHeight, GFX_FMT_A8R8G8B8, true),
                    d.CreateTexture(kWidth, kHeight, GFX_FMT_A8R8G8B8, true),
                    [this](float x1, float y1, float x2, float y2, uint32_t colour) {
                        Use2D();
                        FillRect(x1, y1, x2, y2, colour);
                    }};
        ASSERT_NE(scene.surface, nullptr);
        ASSERT_NE(scene.other, nullptr);
        // Both start cleared to 0.
        c.run(scene);
        const std::pair<GfxTexture*, Expect> checks[] = {{d.BackBuffer(), c.backBuffer}, {scene.surface, c.surface}};
        for (const auto& [texture, expect] : checks) {
            const std::vector<uint32_t> px = Read(texture);
            for (uint32_t y = 0; y < kHeight; ++y) {
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const bool inside = x < expect.corner && y < expect.corner;
                    ASSERT_EQ(px[y * kWidth + x], inside ? expect.inside : expect.outside)
                        << (texture == d.BackBuffer() ? "back buffer " : "surface ") << x << "," << y;
                }
            }
        }
    }
}

TEST_F(GfxDeviceTest, TheBackBufferKeepsACopiedSurfaceThatIsDestroyedOrReused) {
    GfxDevice& d = *m_Device;
    GfxTexture* surface = d.CreateTexture(kWidth, kHeight, GFX_FMT_A8R8G8B8, true);
    GfxTexture* target = d.CreateTexture(kWidth, kHeight, GFX_FMT_A8R8G8B8, true);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(d.SetRenderTarget(0, surface));
    ASSERT_TRUE(d.Clear(GFX_CLEAR_TARGET, kRed, 1.0f, 0));
    ASSERT_TRUE(d.StretchRect(surface, nullptr, d.BackBuffer(), nullptr, false));

    // The surface, bound for reading, is cleared whole: a draw that reads it meets the new
    // pixels, the back buffer the old ones.
    ASSERT_TRUE(d.SetTexture(0, surface));
    ASSERT_TRUE(d.Clear(GFX_CLEAR_TARGET, kGreen, 1.0f, 0));
    ASSERT_TRUE(d.SetRenderTarget(0, target));
    Use2D();
    const float w = kWidth, h = kHeight;
    Vertex24 quad[6] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 0xFFFFFFFF, 1, 0}, {w, h, 0, 0xFFFFFFFF, 1, 1},
                        {w, h, 0, 0xFFFFFFFF, 1, 1}, {0, h, 0, 0xFFFFFFFF, 0, 1}, {0, 0, 0, 0xFFFFFFFF, 0, 0}};
    ASSERT_TRUE(d.SetFVF(GFX_FVF_BATCH24));
    ASSERT_TRUE(d.DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, quad, sizeof(Vertex24)));
    EXPECT_EQ(Read(target)[5 * kWidth + 7], kGreen);
    EXPECT_EQ(Read()[5 * kWidth + 7], kRed);

    // Copied again and then destroyed: the back buffer still shows it.
    ASSERT_TRUE(d.StretchRect(surface, nullptr, d.BackBuffer(), nullptr, false));
    ASSERT_TRUE(d.SetTexture(0, nullptr));
    d.DestroyTexture(surface);
    const std::vector<uint32_t> px = Read();
    EXPECT_EQ(px.front(), kGreen);
    EXPECT_EQ(px.back(), kGreen);
}

TEST_F(GfxDeviceTest, AWholeDepthClearHoldsForTheNextDepthTestedDraw) {
    GfxDevice& d = *m_Device;
    Use2D();
    ASSERT_TRUE(d.Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 0.0f, 0));
    // Drawn without the depth test, the depth buffer is not met and keeps its pending value.
    FillRect(0, 0, 4, 4, kYellow);
    // A part cleared to the far plane after the whole clear to the near one.
    ASSERT_TRUE(d.SetViewport(GfxViewport{0, 0, 8, 8, 0.0f, 1.0f}));
    ASSERT_TRUE(d.Clear(GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    ASSERT_TRUE(d.SetViewport(GfxViewport{0, 0, kWidth, kHeight, 0.0f, 1.0f}));
    d.SetRenderState(GFX_RS_ZENABLE, 1);
    d.SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
    // At z 0 the 2-D view puts a rectangle half way between its near and far planes.
    FillRect(0, 0, kWidth, kHeight, kGreen, 0.0f);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[2 * kWidth + 6], kGreen);    // inside the far part
    EXPECT_EQ(px[2 * kWidth + 20], kBlack);   // depth 0 everywhere else
    EXPECT_EQ(px[20 * kWidth + 2], kBlack);

    // A whole clear to the far plane lets the same draw through everywhere.
    ASSERT_TRUE(d.Clear(GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    FillRect(0, 0, kWidth, kHeight, kBlue, 0.0f);
    px = Read();
    EXPECT_EQ(px[2 * kWidth + 20], kBlue);
    EXPECT_EQ(px[20 * kWidth + 2], kBlue);
}

}  // namespace KW_LOCAL
}  // namespace
