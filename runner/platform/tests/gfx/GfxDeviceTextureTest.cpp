/*
 * Runs the fixture's device through creating, binding, drawing into, locking, copying and
 * destroying textures, and judges the results by return values and by pixels read back. Drawing
 * goes through the shared helpers Use2D and FillRect, and Read returns a picture as a flat
 * row-major array, so pixel (x, y) is found at y * width + x. Colour target and depth-stencil are
 * bound by separate calls, which is why the tests that draw with a texture's depth set both, and
 * set both again when they return to the back buffer. Refused calls are checked alongside good
 * ones.
 */
#include <cstring>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

// Colours are 0xAARRGGBB: alpha FF and red FF here, alpha FF and green FF below.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;

TEST_F(GfxDeviceTest, CreateTextureRefusesBadRequests) {
    // The too-wide case is one past the device's own reported limit, so it holds whatever that
    // limit is.
    uint32_t max = m_Device->Caps().MaxTextureWidth;
    struct Case {
        uint32_t w, h, format;
        bool renderTarget;
    } const cases[] = {
        {0, 4, GFX_FMT_A8R8G8B8, false}, {4, 0, GFX_FMT_A8R8G8B8, false},
        {max + 1, 4, GFX_FMT_A8R8G8B8, false}, {4, 4, GFX_FMT_D24S8, true},
        {4, 4, GFX_FMT_DXT1, true}, {4, 4, GFX_FMT_UNKNOWN, true}, {4, 4, GFX_FMT_UNKNOWN, false},
    };
    // The rows fail for different reasons: a zero side, excess width, a depth or compressed format
    // asked for as a render target, and an unknown format in either role.
    for (const Case& c : cases) {
        EXPECT_EQ(m_Device->CreateTexture(c.w, c.h, c.format, c.renderTarget), nullptr)
            << c.w << "x" << c.h << " " << c.format;
    }
    // A good request must still succeed, or a device that refused everything would pass the loop
    // above. The sides are not powers of two, and must be reported exactly as asked.
    GfxTexture* t = m_Device->CreateTexture(100, 50, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Width(), 100u);
    EXPECT_EQ(t->Height(), 50u);
    EXPECT_FALSE(t->IsRenderTarget());
    m_Device->DestroyTexture(t);
}

TEST_F(GfxDeviceTest, RenderToATextureTargetThenReadIt) {
    GfxTexture* target = m_Device->CreateTexture(32, 16, GFX_FMT_A8R8G8B8, true);
    ASSERT_NE(target, nullptr);
    // This grey goes into the back buffer before the target is bound. Finding it again later shows
    // that drawing into the texture did not leak out.
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0xFF101010, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetRenderTarget(0, target));
    // Passing the texture itself selects the depth buffer that belongs to it, which the combined
    // clear below then fills.
    ASSERT_TRUE(m_Device->SetDepthStencil(target));
    // Setting the target gives a viewport over the whole of it.
    GfxViewport vp = m_Device->GetViewport();
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0));
    Use2D(32, 16);
    // The arguments are left, top, right and bottom, with the last two excluded: columns 4 to 7
    // and rows 2 to 5 turn red.
    FillRect(4, 2, 8, 6, kRed);
    std::vector<uint32_t> px = Read(target);
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 32; ++x) {
            bool in = x >= 4 && x < 8 && y >= 2 && y < 6;
            // Checking the whole picture also catches an upside-down read: flipped in 16 rows,
            // rows 2 to 5 would land on rows 10 to 13. ASSERT stops at the first wrong pixel
            // instead of reporting up to 512.
            ASSERT_EQ(px[y * 32 + x], in ? kRed : 0xFF0000FFu) << x << "," << y;
        }
    }
    // The back buffer kept its own picture.
    EXPECT_EQ(Read()[0], 0xFF101010u);

    // Sampling the target draws its picture 1:1 into the back buffer.
    ASSERT_TRUE(m_Device->SetRenderTarget(0, m_Device->BackBuffer()));
    // The target has to be unbound before it is sampled, since OpenGL leaves reading a texture
    // while drawing into it undefined.
    ASSERT_TRUE(m_Device->SetDepthStencil(m_Device->BackBuffer()));
    EXPECT_EQ(m_Device->GetViewport().Width, kWidth);
    Use2D();
    ASSERT_TRUE(m_Device->SetTexture(0, target));
    // A strip of four corners makes two triangles. They span 32 by 16 pixels with texture
    // coordinates from 0 to 1, so one texel falls on one pixel.
    Vertex24 v[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {32, 0, 0, 0xFFFFFFFF, 1, 0}, {0, 16, 0, 0xFFFFFFFF, 0, 1},
                     {32, 16, 0, 0xFFFFFFFF, 1, 1}};
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex24)));
    px = Read();
    // Pixel (5, 3) lies in the red rectangle, (20, 10) in the blue around it, and (5, 20) below
    // the 16-row quad, where the grey must remain.
    EXPECT_EQ(px[3 * kWidth + 5], kRed);
    EXPECT_EQ(px[10 * kWidth + 20], 0xFF0000FFu);
    EXPECT_EQ(px[20 * kWidth + 5], 0xFF101010u);

    // Destroying the bound target returns drawing to the back buffer.
    ASSERT_TRUE(m_Device->SetRenderTarget(0, target));
    // The texture was bound at stage 0 for sampling and is now target 0 as well. Neither slot may
    // hold the pointer once it is destroyed.
    m_Device->DestroyTexture(target);
    EXPECT_EQ(m_Device->GetRenderTarget(0), m_Device->BackBuffer());
    EXPECT_EQ(m_Device->GetTexture(0), nullptr);
}

// A texture target tests depth against the depth-stencil buffer set with it: its own, or the
// back buffer's, which a smaller target may borrow.
TEST_F(GfxDeviceTest, ATextureTargetTestsAgainstTheDepthBufferSetWithIt) {
    // Borrowing comes first: with the back buffer in the window, a draw that tests its depth
    // takes the back buffer out for good.
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own ? "its own depth" : "the back buffer's depth");
        ASSERT_TRUE(m_Device->SetRenderTarget(0, m_Device->BackBuffer()));
        ASSERT_TRUE(m_Device->SetDepthStencil(m_Device->BackBuffer()));
        // With its own depth the target must not see the back buffer's, which says "nothing passes".
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, own ? 0.0f : 1.0f, 0));
        GfxTexture* target = m_Device->CreateTexture(16, 16, GFX_FMT_A8R8G8B8, true);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(m_Device->SetRenderTarget(0, target));
        ASSERT_TRUE(m_Device->SetDepthStencil(own ? target : m_Device->BackBuffer()));
        // Only colour is cleared. A borrowed depth buffer keeps the 1.0 from above, while the
        // target's own must start out letting the first draw pass.
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        Use2D(16, 16);
        m_Device->SetRenderState(GFX_RS_ZENABLE, 1);
        m_Device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
        // Red is nearer and drawn first, so green fails the LESS test where they overlap, at (7,
        // 7), and shows where it is alone, at (12, 12).
        FillRect(0, 0, 10, 10, kRed, -100.0f);
        FillRect(5, 5, 16, 16, kGreen, 100.0f);
        std::vector<uint32_t> px = Read(target);
        EXPECT_EQ(px[7 * 16 + 7], kRed);
        EXPECT_EQ(px[12 * 16 + 12], kGreen);
        // Back on the back buffer, its depth holds its own clear, or what the target wrote.
        ASSERT_TRUE(m_Device->SetRenderTarget(0, m_Device->BackBuffer()));
        ASSERT_TRUE(m_Device->SetDepthStencil(m_Device->BackBuffer()));
        Use2D();
        m_Device->SetRenderState(GFX_RS_ZENABLE, 1);
        m_Device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESS);
        // This draw at depth 0 reveals what the back buffer's depth holds. In the own-depth pass
        // it is still 0.0, nothing is less, and both pixels stay black. In the borrowed pass red's
        // nearer depth blocks (7, 7), but green's farther depth at (12, 12) lets it through.
        FillRect(0, 0, 16, 16, kGreen, 0.0f);
        px = Read();
        EXPECT_EQ(px[7 * kWidth + 7], kBlack);
        EXPECT_EQ(px[12 * kWidth + 12], own ? kBlack : kGreen);
        m_Device->DestroyTexture(target);
    }
}

TEST_F(GfxDeviceTest, RenderTargetSlotsAreChecked) {
    GfxTexture* plain = m_Device->CreateTexture(8, 8, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(m_Device->SetRenderTarget(0, plain));
    EXPECT_FALSE(m_Device->SetRenderTarget(0, nullptr));
    // Slots count from 0, so the maximum itself is the first index out of range.
    EXPECT_FALSE(m_Device->SetRenderTarget(GFX_MAX_RENDER_TARGETS, m_Device->BackBuffer()));
    EXPECT_FALSE(m_Device->SetDepthStencil(plain));
    EXPECT_FALSE(m_Device->SetTexture(GFX_MAX_STAGES, plain));
    EXPECT_FALSE(m_Device->SetTexture(0, m_Device->BackBuffer()));
    // No GfxTexture lies behind this address, so the device has to reject the pointer by its
    // value, without reading through it.
    int notATexture = 0;
    EXPECT_FALSE(m_Device->SetTexture(0, reinterpret_cast<GfxTexture*>(&notATexture)));
    // The refused calls must leave the earlier binding in place.
    EXPECT_EQ(m_Device->GetRenderTarget(0), m_Device->BackBuffer());
}

TEST_F(GfxDeviceTest, LockedPixelsReachTheTexture) {
    GfxTexture* t = m_Device->CreateTexture(8, 4, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(t, nullptr);
    std::vector<uint32_t> first(32);
    // Each pixel gets its own value with three different channels, so a shifted row or swapped
    // channel shows. Pixel 5 is 0xFF050A0F, and even pixel 31 does not carry between channels.
    for (uint32_t i = 0; i < 32; ++i) first[i] = 0xFF000000 | i * 0x010203;
    ASSERT_TRUE(m_Device->UpdateTexture(t, 0, 0, 8, 4, first.data(), 32));

    GfxRect rect{2, 1, 5, 3};
    GfxLockedRect locked;
    ASSERT_TRUE(m_Device->LockRect(t, &locked, &rect, false));
    EXPECT_FALSE(m_Device->LockRect(t, &locked, &rect, false));  // already locked
    // The rectangle is 3 pixels wide at 4 bytes each. The pitch may be larger, so rows are stepped
    // by Pitch and not by 12.
    ASSERT_GE(locked.Pitch, 12);
    // The lock holds the current pixels of the rectangle; change one of them.
    uint32_t seen;
    // Bits points at the rectangle's corner (2, 1), so one pitch further is (2, 2), pixel 18 of
    // the texture.
    std::memcpy(&seen, static_cast<uint8_t*>(locked.Bits) + locked.Pitch, 4);
    EXPECT_EQ(seen, first[2 * 8 + 2]);
    uint32_t value = 0x80ABCDEF;
    // Four bytes on is (3, 2), pixel 19, the only one that may differ when the texture is read
    // back.
    std::memcpy(static_cast<uint8_t*>(locked.Bits) + locked.Pitch + 4, &value, 4);
    ASSERT_TRUE(m_Device->UnlockRect(t));
    EXPECT_FALSE(m_Device->UnlockRect(t));

    std::vector<uint32_t> back(32);
    ASSERT_TRUE(m_Device->ReadPixels(t, 0, 0, 8, 4, back.data(), 32));
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(back[i], i == 2 * 8 + 3 ? value : first[i]) << i;
    }

    // Each call from here breaks one bound: right edge 9 in a width of 8, an empty rectangle, 1 +
    // 8 columns, a 28-byte pitch for 32-byte rows, and a negative x.
    GfxRect outside{6, 0, 9, 1};
    EXPECT_FALSE(m_Device->LockRect(t, &locked, &outside, false));
    GfxRect empty{3, 3, 3, 4};
    EXPECT_FALSE(m_Device->LockRect(t, &locked, &empty, false));
    EXPECT_FALSE(m_Device->UpdateTexture(t, 1, 0, 8, 4, first.data(), 32));
    EXPECT_FALSE(m_Device->UpdateTexture(t, 0, 0, 8, 4, first.data(), 28));
    EXPECT_FALSE(m_Device->UpdateTexture(t, -1, 0, 2, 2, first.data(), 32));
}

TEST_F(GfxDeviceTest, SixteenBitTexturesKeepTheirChannelOrder) {
    GfxTexture* t = m_Device->CreateTexture(2, 1, GFX_FMT_A4R4G4B4, false);
    ASSERT_NE(t, nullptr);
    const uint16_t pixels[2] = {0xF00F, 0x8F00};  // opaque blue; half-alpha red
    // The source pitch is 4 because pixels are 2 bytes here; ReadPixels below gives 4-byte pixels,
    // hence 8.
    ASSERT_TRUE(m_Device->UpdateTexture(t, 0, 0, 2, 1, pixels, 4));
    uint32_t back[2];
    ASSERT_TRUE(m_Device->ReadPixels(t, 0, 0, 2, 1, back, 8));
    // Each 4-bit channel widens by repeating its digit: 0x8F00 has alpha 8 and red F, which become
    // 88 and FF.
    EXPECT_EQ(back[0], 0xFF0000FFu);
    EXPECT_EQ(back[1], 0x88FF0000u);
}

TEST_F(GfxDeviceTest, StretchRectCopiesBetweenTargets) {
    GfxTexture* a = m_Device->CreateTexture(16, 16, GFX_FMT_A8R8G8B8, true);
    GfxTexture* b = m_Device->CreateTexture(16, 16, GFX_FMT_A8R8G8B8, true);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(m_Device->SetRenderTarget(0, a));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kGreen, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetRenderTarget(0, m_Device->BackBuffer()));
    GfxRect from{0, 0, 4, 4}, to{10, 2, 14, 6};
    // With colour writes masked off, the copy must still land: StretchRect may not depend on the
    // drawing state.
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    ASSERT_TRUE(m_Device->StretchRect(a, &from, b, &to, true));
    std::vector<uint32_t> px = Read(b);
    // The destination covers columns 10 to 13 and rows 2 to 5. Its first and last pixels are
    // green, and neighbours just outside are still 0, as the uncleared target began.
    EXPECT_EQ(px[2 * 16 + 10], kGreen);
    EXPECT_EQ(px[5 * 16 + 13], kGreen);
    EXPECT_EQ(px[6 * 16 + 13], 0u);
    EXPECT_EQ(px[2 * 16 + 9], 0u);
    GfxRect tooBig{0, 0, 17, 4};
    EXPECT_FALSE(m_Device->StretchRect(a, &tooBig, b, &to, true));
    EXPECT_FALSE(m_Device->StretchRect(a, nullptr, a, nullptr, true));
}

TEST_F(GfxDeviceTest, ResizingTheBackBufferResetsTargetsAndViewport) {
    GfxTexture* target = m_Device->CreateTexture(8, 8, GFX_FMT_A8R8G8B8, true);
    ASSERT_TRUE(m_Device->SetRenderTarget(0, target));
    ASSERT_TRUE(m_Device->ResizeBackBuffer(40, 30));
    // The back buffer is asked for again after the resize, not through a pointer kept from before
    // it.
    EXPECT_EQ(m_Device->BackBuffer()->Width(), 40u);
    EXPECT_EQ(m_Device->GetRenderTarget(0), m_Device->BackBuffer());
    EXPECT_EQ(m_Device->GetViewport().Width, 40u);
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kRed, 1.0f, 0));
    std::vector<uint32_t> px = Read();
    ASSERT_EQ(px.size(), 40u * 30u);
    // This is the last pixel, (39, 29), so the clear reached the far corner of the new size.
    EXPECT_EQ(px[29 * 40 + 39], kRed);
    EXPECT_FALSE(m_Device->ResizeBackBuffer(0, 30));
}

}  // namespace KW_LOCAL
}  // namespace
