// Which pixels the device lights, by Direct3D 9's rules: pixel centres at whole
// screen coordinates, the top-left fill rule, one-pixel points, diamond-exit lines.
// With the 2-D view's half-pixel shift a room coordinate c lands at screen c - 0.5.
#include <cmath>
#include <random>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

// Colours are packed as 0xAARRGGBB with full alpha. The tests compare whole 32-bit words from the
// read-back, so a pixel with the right colour but the wrong alpha fails too.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Columns (or rows) a rectangle edge pair covers: centre i with left <= i < right.
bool Covers(float from, float to, int i) {
    // Both edges move from room to screen coordinates by the half-pixel shift. An edge pair 0 to
    // 11.01 becomes -0.5 to 10.51, which holds the centres 0 to 10.
    float left = from - 0.5f, right = to - 0.5f;
    // The range is half-open, so two rectangles sharing an edge never both light a pixel. For 2.5
    // to 5.5 the screen edges are 2 and 5: centre 2 counts and centre 5 does not, leaving 2, 3 and
    // 4.
    return static_cast<float>(i) >= left && static_cast<float>(i) < right;
}

// Each rectangle is drawn on a fresh black ground and the whole target is compared, so a stray
// pixel fails the test just as a missing one does. Covers gives the expected answer for each axis
// by itself.
TEST_F(GfxDeviceTest, FilledRectangleLightsThePixelsWhoseCentresItCovers) {
    struct Case {
        float x1, y1, x2, y2;
    } const cases[] = {
        {0.0f, 0.0f, 11.01f, 11.01f},  // a rectangle (0, 0)-(10, 10) as the 2-D drawing sends it
        {3.2f, 4.7f, 7.0f, 9.0f},
        {20.0f, 10.0f, 21.01f, 11.01f},  // one pixel
        {2.5f, 1.5f, 5.5f, 4.5f},        // edges through pixel centres: left and top count
        {40.25f, 30.75f, 63.9f, 47.9f},
    };
    Use2D();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        // Without this clear the red of the case before would still be there and count as stray
        // pixels.
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        FillRect(c.x1, c.y1, c.x2, c.y2, kRed);
        std::vector<uint32_t> px = Read();
        for (int y = 0; y < static_cast<int>(kHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kWidth); ++x) {
                // A pixel is inside only when its column and its row are both covered. For (3.2,
                // 4.7)-(7, 9) the screen edges are 2.7 to 6.5 and 4.2 to 8.5, so columns 3 to 6
                // and rows 5 to 8 are red.
                bool in = Covers(c.x1, c.x2, x) && Covers(c.y1, c.y2, y);
                ASSERT_EQ(px[y * kWidth + x], in ? kRed : kBlack) << x << "," << y;
            }
        }
    }
}

// A point lights the pixel whose centre is nearest after the half-pixel shift, and a tie goes to
// the lower pixel. Thus x = 6.3 becomes 5.8 and lights column 6, 10.9 becomes 10.4 and lights
// column 10, and 6.0 becomes 5.5 and lights column 5.
TEST_F(GfxDeviceTest, PointLightsOnePixel) {
    struct Case {
        float x, y;
        // The one pixel expected to be lit, in target columns and rows.
        int px, py;
    } const cases[] = {
        {6.0f, 6.0f, 5, 5},   // draw_point (5, 5) with the 2-D drawing's offset of one pixel
        {1.0f, 1.0f, 0, 0},
        {6.3f, 2.7f, 6, 2},
        {10.9f, 20.1f, 10, 20},
        {64.0f, 48.0f, 63, 47},
    };
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        Vertex16 v{c.x, c.y, 0.0f, kGreen};
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_POINTLIST, 1, &v, sizeof v));
        std::vector<uint32_t> px = Read();
        for (int y = 0; y < static_cast<int>(kHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kWidth); ++x) {
                bool lit = x == c.px && y == c.py;
                ASSERT_EQ(px[y * kWidth + x], lit ? kGreen : kBlack) << x << "," << y;
            }
        }
    }
}

TEST_F(GfxDeviceTest, LineListLightsFromItsStartUpToItsEnd) {
    struct Case {
        float x1, y1, x2, y2;
        // The span is given in ascending order whichever way the line is drawn, because the check
        // below tests from <= x <= to. For the backward line fromX is therefore the last pixel
        // lit, not the first.
        int fromX, fromY, toX, toY;  // inclusive pixel span (horizontal or vertical)
    } const cases[] = {
        {2.5f, 3.5f, 8.5f, 3.5f, 2, 3, 7, 3},
        {8.5f, 3.5f, 2.5f, 3.5f, 3, 3, 8, 3},  // drawn the other way: the start is lit, the end is not
        {5.5f, 1.5f, 5.5f, 6.5f, 5, 1, 5, 5},
    };
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        Vertex16 v[2] = {{c.x1, c.y1, 0.0f, kBlue}, {c.x2, c.y2, 0.0f, kBlue}};
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_LINELIST, 1, v, sizeof(Vertex16)));
        std::vector<uint32_t> px = Read();
        for (int y = 0; y < static_cast<int>(kHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kWidth); ++x) {
                bool lit = x >= c.fromX && x <= c.toX && y >= c.fromY && y <= c.toY;
                ASSERT_EQ(px[y * kWidth + x], lit ? kBlue : kBlack) << x << "," << y;
            }
        }
    }
}

// One run of the filter test: the sampler filter used for both enlarging and reducing, and the
// texture size in texels.
struct FilterCase {
    uint32_t filter, w, h;
};

// GfxDeviceTest carries no parameter of its own, so the second base adds GetParam for TEST_P while
// the device and the drawing helpers still come from the first.
class TextureFilterTest : public GfxDeviceTest, public testing::WithParamInterface<FilterCase> {};

// A quad as large as its texture must copy it texel for texel, under linear filtering too. The
// left edge at 9 lies at screen 8.5, so pixel centre 9 falls half a texel into the texture,
// exactly on the centre of texel 0. Linear filtering then has nothing to mix; a shift wrong by any
// fraction would blend neighbouring noise and fail.
TEST_P(TextureFilterTest, NoiseTextureDrawnOneToOneEqualsItsSource) {
    const uint32_t w = GetParam().w, h = GetParam().h;
    // The seed is fixed and the output of mt19937 is laid down by the C++ standard, so each run
    // and each platform gets the same noise.
    std::mt19937 random(1234);
    std::vector<uint32_t> source(w * h);
    for (uint32_t& p : source) p = random();
    GfxTexture* tex = m_Device->CreateTexture(w, h, GFX_FMT_A8R8G8B8, false);
    ASSERT_NE(tex, nullptr);
    // The last argument is the length of one source row in bytes: four for each texel.
    ASSERT_TRUE(m_Device->UpdateTexture(tex, 0, 0, w, h, source.data(), w * 4));

    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetTexture(0, tex));
    m_Device->SetSamplerState(0, GFX_SAMP_MAGFILTER, GetParam().filter);
    m_Device->SetSamplerState(0, GFX_SAMP_MINFILTER, GetParam().filter);
    // The source alphas are random and are compared too. Multiplying the texel's alpha by the
    // white vertex alpha hands it on unchanged.
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    const float x0 = 9.0f, y0 = 5.0f, x1 = x0 + w, y1 = y0 + h;
    const uint32_t white = 0xFFFFFFFF;
    Vertex24 v[4] = {{x0, y0, 0, white, 0, 0}, {x1, y0, 0, white, 1, 0}, {x0, y1, 0, white, 0, 1},
                     {x1, y1, 0, white, 1, 1}};
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex24)));

    std::vector<uint32_t> px = Read();
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            // The offsets 9 and 5 are x0 and y0 above, and have to change together with them.
            ASSERT_EQ(px[(y + 5) * kWidth + x + 9], source[y * w + x]) << x << "," << y;
        }
    }
    // The four pixels just outside the quad, above, left, below and right of it, must stay black:
    // the copy may not spill over its edges.
    EXPECT_EQ(px[4 * kWidth + 9], kBlack);
    EXPECT_EQ(px[5 * kWidth + 8], kBlack);
    EXPECT_EQ(px[(5 + h) * kWidth + 9], kBlack);
    EXPECT_EQ(px[5 * kWidth + 9 + w], kBlack);
}

// The size 13 x 7 is there because 1/13 and 1/7 have no exact float value, so the texture
// coordinates carry rounding that 16 x 8 does not have.
INSTANTIATE_TEST_SUITE_P(Filters, TextureFilterTest,
                         testing::Values(FilterCase{GFX_TEXF_POINT, 16, 8}, FilterCase{GFX_TEXF_LINEAR, 16, 8},
                                         FilterCase{GFX_TEXF_POINT, 13, 7}, FilterCase{GFX_TEXF_LINEAR, 13, 7},
                                         FilterCase{GFX_TEXF_LINEAR, 32, 32}),
                         [](const testing::TestParamInfo<FilterCase>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names and needs them unique, so the filter and size are joined into
                             // names such as Linear13x7.
                             return std::string(info.param.filter == GFX_TEXF_POINT ? "Point" : "Linear") +
                                    std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

TEST_F(GfxDeviceTest, EveryTrianglePrimitiveTypeFillsTheSameSquare) {
    const uint32_t c = 0xFFFFFFFF;
    // The square (4, 4)-(12, 12) as a list, a strip and a fan.
    Vertex16 list[6] = {{4, 4, 0, c}, {12, 4, 0, c}, {12, 12, 0, c}, {12, 12, 0, c}, {4, 12, 0, c}, {4, 4, 0, c}};
    // A strip builds its second triangle from vertices 1, 2 and 3, so its last two corners stand
    // in the opposite order to the fan's, where both triangles share vertex 0.
    Vertex16 strip[4] = {{4, 4, 0, c}, {12, 4, 0, c}, {4, 12, 0, c}, {12, 12, 0, c}};
    Vertex16 fan[4] = {{4, 4, 0, c}, {12, 4, 0, c}, {12, 12, 0, c}, {4, 12, 0, c}};
    struct Case {
        // The count is of triangles, not vertices: two triangles take six vertices in the list but
        // four in the strip and the fan.
        uint32_t type, primitives;
        const Vertex16* vertices;
    } const cases[] = {{GFX_PT_TRIANGLELIST, 2, list}, {GFX_PT_TRIANGLESTRIP, 2, strip}, {GFX_PT_TRIANGLEFAN, 2, fan}};
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(k.type, k.primitives, k.vertices, sizeof(Vertex16)));
        std::vector<uint32_t> px = Read();
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // The edges 4 and 12 lie at screen 3.5 and 11.5, so columns and rows 4 to 11 are
                // filled. The diagonal shared by the two triangles must leave no gap.
                bool in = x >= 4 && x < 12 && y >= 4 && y < 12;
                ASSERT_EQ(px[y * kWidth + x], in ? c : kBlack) << x << "," << y;
            }
        }
    }
}

TEST_F(GfxDeviceTest, ClipSpaceQuadWithIdentityMatricesCoversTheWholeViewport) {
    // The clear-by-quad path: identity matrices, no half-pixel shift.
    m_Device->SetTransform(GFX_TS_WORLD, GfxMatrix_Identity());
    m_Device->SetTransform(GFX_TS_VIEW, GfxMatrix_Identity());
    m_Device->SetTransform(GFX_TS_PROJECTION, GfxMatrix_Identity());
    // Use2D is not called here, and a device starts with lighting on and counter-clockwise
    // culling. Both are switched off by hand so that neither the missing normals nor the winding
    // affects the quad.
    m_Device->SetRenderState(GFX_RS_LIGHTING, 0);
    m_Device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    // The viewport is set after the clear, so the ground outside it is black whether or not a
    // clear keeps to the viewport.
    ASSERT_TRUE(m_Device->SetViewport(GfxViewport{8, 4, 40, 30, 0.0f, 1.0f}));
    // Clip space runs from -1 to 1 across the viewport, so x = -1 lands on column 8 and x = 1 on
    // 48. The left edge counts and the right one does not, which gives columns 8 to 47 and,
    // likewise, rows 4 to 33.
    Vertex16 v[4] = {{-1, -1, 0.5f, kGreen}, {-1, 1, 0.5f, kGreen}, {1, -1, 0.5f, kGreen}, {1, 1, 0.5f, kGreen}};
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex16)));
    std::vector<uint32_t> px = Read();
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            bool in = x >= 8 && x < 48 && y >= 4 && y < 34;
            ASSERT_EQ(px[y * kWidth + x], in ? kGreen : kBlack) << x << "," << y;
        }
    }
}

TEST_F(GfxDeviceTest, LineStripJoinsItsVertices) {
    const uint32_t c = 0xFFFFFFFF;
    Vertex16 strip[3] = {{2.5f, 2.5f, 0, c}, {8.5f, 2.5f, 0, c}, {8.5f, 6.5f, 0, c}};
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_LINESTRIP, 2, strip, sizeof(Vertex16)));
    std::vector<uint32_t> px = Read();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The first segment lights columns 2 to 7 of row 2 and leaves out its end. The corner
            // (8, 2) is lit as the start of the second segment, which goes down to row 5 and
            // leaves out (8, 6).
            bool lit = (y == 2 && x >= 2 && x <= 8) || (x == 8 && y >= 2 && y <= 5);
            ASSERT_EQ(px[y * kWidth + x], lit ? c : kBlack) << x << "," << y;
        }
    }
}

TEST_F(GfxDeviceTest, AddressModesRepeatOrClampTheTexture) {
    GfxTexture* tex = m_Device->CreateTexture(2, 1, GFX_FMT_A8R8G8B8, false);
    const uint32_t texels[2] = {kRed, kBlue};
    ASSERT_TRUE(m_Device->UpdateTexture(tex, 0, 0, 2, 1, texels, 8));
    Use2D();
    ASSERT_TRUE(m_Device->SetTexture(0, tex));
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    // Four pixels wide with u from 0 to 2: the texture twice over.
    const uint32_t w = 0xFFFFFFFF;
    // The pixel centres read u = 0.25, 0.75, 1.25 and 1.75. Wrapping drops the whole part and
    // gives 0.25 and 0.75 again; clamping holds the last two at the blue edge; mirroring folds
    // them back to 0.75 and 0.25, so blue comes before red.
    Vertex24 v[4] = {{0, 0, 0, w, 0, 0}, {4, 0, 0, w, 2, 0}, {0, 1, 0, w, 0, 1}, {4, 1, 0, w, 2, 1}};
    struct Case {
        uint32_t mode, expected[4];
    } const cases[] = {{GFX_TADDRESS_WRAP, {kRed, kBlue, kRed, kBlue}},
                       {GFX_TADDRESS_CLAMP, {kRed, kBlue, kBlue, kBlue}},
                       {GFX_TADDRESS_MIRROR, {kRed, kBlue, kBlue, kRed}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        m_Device->SetSamplerState(0, GFX_SAMP_ADDRESSU, c.mode);
        // No clear is needed between the modes, since each draw covers the same four pixels.
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex24)));
        std::vector<uint32_t> px = Read();
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px[x], c.expected[x]) << x;
    }
}

// With source alpha 0x80, or 128/255 = 0.502, red becomes 255 * 0.502 = 128 and the blue below
// keeps 255 * 0.498 = 127. The tolerance of one step allows for rounding.
TEST_F(GfxDeviceTest, HalfAlphaRedOverBlueBlendsBothFactors) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlue, 1.0f, 0));
    m_Device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
    m_Device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
    m_Device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
    // The stage multiplies the vertex alpha in, so that the 0x80 of the rectangle reaches the
    // blend.
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    FillRect(0, 0, 10, 10, 0x80FF0000);
    uint32_t p = Read()[3 * kWidth + 3];
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    EXPECT_NEAR(r, 128, 1);
    EXPECT_EQ(g, 0);
    EXPECT_NEAR(b, 127, 1);
    // Alpha is blended with the same factors: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_NEAR(static_cast<int>(p >> 24), 191, 1);
}

// The drawn alpha stands on the left of the comparison and the reference on the right: GREATER
// with reference 0x80 lets 0x81 through but not 0x80. The cases sit on or next to the boundary,
// where a swapped or off-by-one comparison shows.
TEST_F(GfxDeviceTest, AlphaTestComparesWithTheReference) {
    struct Case {
        uint32_t func, ref, alpha;
        bool drawn;
    } const cases[] = {
        {GFX_CMP_GREATER, 0x80, 0x81, true},   {GFX_CMP_GREATER, 0x80, 0x80, false},
        {GFX_CMP_GREATEREQUAL, 0x80, 0x80, true}, {GFX_CMP_LESS, 0x40, 0x3F, true},
        {GFX_CMP_LESS, 0x40, 0x40, false},     {GFX_CMP_EQUAL, 0x7F, 0x7F, true},
        {GFX_CMP_NOTEQUAL, 0x7F, 0x7F, false}, {GFX_CMP_NEVER, 0x00, 0xFF, false},
        {GFX_CMP_ALWAYS, 0xFF, 0x00, true},
    };
    Use2D();
    m_Device->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.func << " " << c.ref << " " << c.alpha);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        m_Device->SetRenderState(GFX_RS_ALPHAFUNC, c.func);
        m_Device->SetRenderState(GFX_RS_ALPHAREF, c.ref);
        FillRect(0, 0, 8, 8, (c.alpha << 24) | 0x00FF00);
        uint32_t p = Read()[2 * kWidth + 2];
        // A pixel that passes stores its own alpha as well, so the expected word holds c.alpha; a
        // refused one leaves the cleared ground as it was.
        EXPECT_EQ(p, c.drawn ? ((c.alpha << 24) | 0x00FF00) : kBlack);
    }
}

// Smaller z is nearer in this view. The depth buffer starts at 1.0, the farthest value, and each
// step below depends on the depths left there by the steps before it.
TEST_F(GfxDeviceTest, DepthTestKeepsTheNearerDrawing) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_ZBUFFER, kBlack, 1.0f, 0));
    m_Device->SetRenderState(GFX_RS_ZENABLE, 1);
    m_Device->SetRenderState(GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL);
    FillRect(0, 0, 20, 20, kRed, -100.0f);
    // The two squares share (10, 10)-(20, 20). The blue one comes later but lies farther away, so
    // it fails there and lands only on the rest of its area.
    FillRect(10, 10, 30, 30, kBlue, 100.0f);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[15 * kWidth + 15], kRed);   // both: the nearer one
    EXPECT_EQ(px[25 * kWidth + 25], kBlue);  // only the far one
    // Without depth writes the far drawing does not protect itself.
    m_Device->SetRenderState(GFX_RS_ZWRITEENABLE, 0);
    // At (25, 25) the stored depth is that of the nearer blue square, so green is refused. At (35,
    // 35) the buffer still holds 1.0, so green lands but leaves no depth behind.
    FillRect(24, 24, 40, 40, kGreen, 200.0f);
    px = Read();
    EXPECT_EQ(px[25 * kWidth + 25], kBlue);
    EXPECT_EQ(px[35 * kWidth + 35], kGreen);
    // Red at 300 is farther than green at 200 and still covers it, which shows that green wrote no
    // depth.
    FillRect(34, 34, 40, 40, kRed, 300.0f);
    EXPECT_EQ(Read()[35 * kWidth + 35], kRed);
    // With the test off everything lands.
    m_Device->SetRenderState(GFX_RS_ZENABLE, 0);
    FillRect(0, 0, 20, 20, kGreen, 1000.0f);
    EXPECT_EQ(Read()[15 * kWidth + 15], kGreen);
}

TEST_F(GfxDeviceTest, TwoDrawsWithTheSameStateBothLandAndAreCounted) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    // The reset comes after the set-up and the clear, so the count checked below is that of the
    // two rectangles alone.
    m_Device->ResetDrawCallCount();
    FillRect(0, 0, 10, 10, kRed);
    FillRect(20, 20, 30, 30, kRed);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[5 * kWidth + 5], kRed);
    EXPECT_EQ(px[25 * kWidth + 25], kRed);
    EXPECT_EQ(px[15 * kWidth + 15], kBlack);
    EXPECT_EQ(m_Device->DrawCallCount(), 2u);
    // Refused draws are not counted.
    Vertex16 v{1, 1, 0, kRed};
    // The four refusals are a missing vertex pointer, no primitives, an unknown primitive type and
    // a stride too short. The vertex holds three floats and then the colour at bytes 12 to 15,
    // which a stride of 12 does not reach.
    EXPECT_FALSE(m_Device->DrawPrimitiveUP(GFX_PT_POINTLIST, 1, nullptr, 16));
    EXPECT_FALSE(m_Device->DrawPrimitiveUP(GFX_PT_POINTLIST, 0, &v, 16));
    EXPECT_FALSE(m_Device->DrawPrimitiveUP(9, 1, &v, 16));
    EXPECT_FALSE(m_Device->DrawPrimitiveUP(GFX_PT_POINTLIST, 1, &v, 12));  // colour past the stride
    EXPECT_EQ(m_Device->DrawCallCount(), 2u);
    m_Device->ResetDrawCallCount();
    EXPECT_EQ(m_Device->DrawCallCount(), 0u);
}

TEST_F(GfxDeviceTest, CullModeJudgesWindingOnTheScreen) {
    // (10, 10), (20, 10), (10, 20) turns clockwise on the screen (y grows downwards).
    Vertex16 clockwise[3] = {{10, 10, 0, kRed}, {20, 10, 0, kRed}, {10, 20, 0, kRed}};
    // The same triangle with its last two corners swapped, so only the winding differs between the
    // draws.
    Vertex16 counter[3] = {{10, 10, 0, kRed}, {10, 20, 0, kRed}, {20, 10, 0, kRed}};
    struct Case {
        uint32_t cull;
        bool clockwiseDrawn, counterDrawn;
    } const cases[] = {
        {GFX_CULL_NONE, true, true}, {GFX_CULL_CW, false, true}, {GFX_CULL_CCW, true, false}};
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cull);
        m_Device->SetRenderState(GFX_RS_CULLMODE, c.cull);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, clockwise, sizeof(Vertex16)));
        // Pixel (12, 12) is well inside the triangle, clear of its edges. The target is cleared
        // before the second draw, or the first one's red would answer for it.
        EXPECT_EQ(Read()[12 * kWidth + 12], c.clockwiseDrawn ? kRed : kBlack);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, counter, sizeof(Vertex16)));
        EXPECT_EQ(Read()[12 * kWidth + 12], c.counterDrawn ? kRed : kBlack);
    }
}

// Pixel (30, 1) tells the two shadings apart, as it lies near the green corner. Smooth shading
// gives green a weight of 30.5 / 40 = 0.76 there, about 194, just above the limit 0xC0 = 192; flat
// shading gives the pure red of vertex 0.
TEST_F(GfxDeviceTest, FlatShadingTakesTheFirstVertexColour) {
    Vertex16 v[3] = {{0, 0, 0, kRed}, {40, 0, 0, kGreen}, {0, 40, 0, kBlue}};
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
    m_Device->SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_FLAT);
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex16)));
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[1 * kWidth + 1], kRed);
    EXPECT_EQ(px[1 * kWidth + 30], kRed);
    EXPECT_EQ(px[30 * kWidth + 1], kRed);
    m_Device->SetRenderState(GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD);
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(Vertex16)));
    px = Read();
    EXPECT_NE(px[1 * kWidth + 30], kRed);
    EXPECT_GT((px[1 * kWidth + 30] >> 8) & 0xFF, 0xC0u);  // near the green corner
}

TEST_F(GfxDeviceTest, ViewportPlacesTheImageAndScalesTheHalfPixel) {
    // A 2-D view of a 16 x 16 room shown in a 16 x 16 viewport at (30, 20).
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    ASSERT_TRUE(m_Device->SetViewport(GfxViewport{30, 20, 16, 16, 0.0f, 1.0f}));
    // The room is 16 units wide in a viewport 16 pixels wide, so half a pixel is 1/16 in clip
    // space. A shift worked out from the whole target's size would differ and could move the image
    // off columns 30 to 45.
    Use2D(16, 16);
    FillRect(0, 0, 16, 16, kGreen);
    std::vector<uint32_t> px = Read();
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < static_cast<int>(kWidth); ++x) {
            bool in = x >= 30 && x < 46 && y >= 20 && y < 36;
            ASSERT_EQ(px[y * kWidth + x], in ? kGreen : kBlack) << x << "," << y;
        }
    }
    // The first viewport would reach column 68, past the target's edge, and the second has no
    // width. Both are refused, and the check after them shows that a refusal leaves the viewport
    // set before in force.
    EXPECT_FALSE(m_Device->SetViewport(GfxViewport{60, 0, 8, 8, 0.0f, 1.0f}));
    EXPECT_FALSE(m_Device->SetViewport(GfxViewport{0, 0, 0, 8, 0.0f, 1.0f}));
    EXPECT_EQ(m_Device->GetViewport().X, 30u);
}

}  // namespace KW_LOCAL
}  // namespace
