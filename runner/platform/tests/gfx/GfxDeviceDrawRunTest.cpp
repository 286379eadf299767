// Runs of small draws with the same states (the wide lines of the 2-D drawing: fans of four
// 16-byte vertices) draw the pixels they draw one by one, and a call that changes a state
// between them splits them where it comes.
#include <cmath>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

constexpr uint32_t kClear = 0xFF203040;

// A wide line as the 2-D drawing sends it: c1 on the first and fourth vertex, c2 on the
// second and third.
struct WideLine {
    float x1, y1, x2, y2, width;
    uint32_t c1, c2;
};

void FanOf(const WideLine& l, Vertex16 out[4]) {
    const float length = std::sqrt((l.y2 - l.y1) * (l.y2 - l.y1) + (l.x2 - l.x1) * (l.x2 - l.x1));
    const float t = (l.y2 - l.y1) * (l.width / 2) / length;
    const float u = (l.x2 - l.x1) * (l.width / 2) / length;
    out[0] = {l.x1 - t, l.y1 + u, 0.0f, l.c1};
    out[1] = {l.x2 - t, l.y2 + u, 0.0f, l.c2};
    out[2] = {l.x2 + t, l.y2 - u, 0.0f, l.c2};
    out[3] = {l.x1 + t, l.y1 - u, 0.0f, l.c1};
}

// Crossing lines of two colours each, some half transparent or white, in every direction.
const WideLine kLines[] = {
    {4.0f, 10.0f, 60.0f, 10.0f, 6.0f, 0xFFFF0000u, 0xFF0000FFu},
    {10.0f, 2.0f, 12.0f, 46.0f, 5.0f, 0xFF00FF00u, 0xFFFFFF00u},
    {2.0f, 44.0f, 62.0f, 3.0f, 3.5f, 0x80FFFFFFu, 0x8000FFFFu},
    {30.0f, 40.0f, 31.0f, 5.0f, 8.0f, 0xC0FF00FFu, 0x40FF8000u},
    {50.0f, 30.0f, 20.0f, 25.0f, 2.0f, 0xFF808080u, 0xFF102030u},
    {5.5f, 30.5f, 58.5f, 36.5f, 1.0f, 0x20FFFFFFu, 0xFF000000u},
    {40.0f, 44.0f, 40.0f, 20.0f, 12.0f, 0x7F0000FFu, 0x7FFF0000u},
    {20.0f, 15.0f, 44.0f, 38.0f, 3.0f, 0xFFFFFFFFu, 0xFFFFFFFFu},  // opaque white, between colours
    {16.0f, 40.0f, 60.0f, 16.0f, 2.5f, 0xFF00FF00u, 0xFFFF00FFu},
};

class GfxDrawRunTest : public GfxDeviceTest {
protected:
    // Draws the lines one after another with nothing between them.
    void DrawRun(const WideLine* lines, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            Vertex16 v[4];
            FanOf(lines[i], v);
            ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLEFAN, 2, v, sizeof(Vertex16)));
        }
    }
    // Draws the lines one by one: a state that these draws do not read (the texture factor),
    // changed after each, makes the device draw it there.
    void DrawOneByOne(const WideLine* lines, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            DrawRun(&lines[i], 1);
            m_Device->SetRenderState(GFX_RS_TEXTUREFACTOR, 0xFF000000u + static_cast<uint32_t>(i));
        }
    }
    void Begin(uint32_t shading, bool blend) {
        Use2D();
        ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH16));
        m_Device->SetRenderState(GFX_RS_SHADEMODE, shading);
        m_Device->SetRenderState(GFX_RS_ALPHABLENDENABLE, blend ? 1 : 0);
        m_Device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        m_Device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        // Colour and alpha from the vertices, as untextured 2-D drawing takes them.
        m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
        m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE);
        m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
        m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kClear, 1.0f, 0));
    }
    uint32_t At(const std::vector<uint32_t>& px, int x, int y) const { return px[y * kWidth + x]; }
};

TEST_F(GfxDrawRunTest, ARunOfWideLinesDrawsThePixelsOfTheLinesDrawnOneByOne) {
    struct Case {
        uint32_t shading;
        bool blend;
    } const cases[] = {
        {GFX_SHADE_GOURAUD, false},
        {GFX_SHADE_GOURAUD, true},
        {GFX_SHADE_FLAT, false},
        {GFX_SHADE_FLAT, true},
    };
    const size_t n = sizeof kLines / sizeof kLines[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shading " << c.shading << " blend " << c.blend);
        Begin(c.shading, c.blend);
        const uint64_t calls = m_Device->DrawCallCount();
        DrawRun(kLines, n);
        const std::vector<uint32_t> run = Read();
        // Each request is still a draw call of its own.
        EXPECT_EQ(m_Device->DrawCallCount(), calls + n);
        Begin(c.shading, c.blend);
        DrawOneByOne(kLines, n);
        const std::vector<uint32_t> alone = Read();
        for (int y = 0; y < static_cast<int>(kHeight); ++y) {
            for (int x = 0; x < static_cast<int>(kWidth); ++x) {
                ASSERT_EQ(At(run, x, y), At(alone, x, y)) << x << "," << y;
            }
        }
        // The first line alone covers (6, 10) and (56, 10). Flat, each of a fan's triangles
        // takes the colour of its second vertex (the fan's second and third): c2 all along.
        if (c.shading == GFX_SHADE_FLAT) {
            EXPECT_EQ(At(run, 6, 10), 0xFF0000FFu);
            EXPECT_EQ(At(run, 56, 10), 0xFF0000FFu);
        }
    }
}

TEST_F(GfxDrawRunTest, AStateChangedBetweenRequestsSplitsTheRunWhereItComes) {
    // Lines of colours with alpha 0: drawn without blending they show (alpha and all), with
    // blending not.
    const WideLine first[] = {{4.0f, 10.0f, 60.0f, 10.0f, 4.0f, 0x00FF0000u, 0x00FF0000u},
                              {4.0f, 20.0f, 60.0f, 20.0f, 4.0f, 0x00FF0000u, 0x00FF0000u}};
    const WideLine second[] = {{10.0f, 2.0f, 10.0f, 46.0f, 4.0f, 0x0000FF00u, 0x0000FF00u},
                               {30.0f, 2.0f, 30.0f, 46.0f, 4.0f, 0x0000FF00u, 0x0000FF00u}};
    struct Case {
        const char* name;
        uint32_t blendFirst, blendSecond;
        // expected colours: under a first line only, a second line only, both (second on top)
        uint32_t firstOnly, secondOnly, both;
    } const cases[] = {
        {"blending switched on", 0, 1, 0x00FF0000u, kClear, 0x00FF0000u},
        {"blending switched off", 1, 0, kClear, 0x0000FF00u, 0x0000FF00u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Begin(GFX_SHADE_GOURAUD, c.blendFirst != 0);
        DrawRun(first, 2);
        m_Device->SetRenderState(GFX_RS_ALPHABLENDENABLE, c.blendSecond);
        DrawRun(second, 2);
        const std::vector<uint32_t> px = Read();
        EXPECT_EQ(At(px, 50, 10), c.firstOnly);
        EXPECT_EQ(At(px, 50, 20), c.firstOnly);
        EXPECT_EQ(At(px, 10, 40), c.secondOnly);
        EXPECT_EQ(At(px, 30, 40), c.secondOnly);
        EXPECT_EQ(At(px, 10, 10), c.both);
        EXPECT_EQ(At(px, 30, 20), c.both);
        EXPECT_EQ(At(px, 50, 40), kClear);
    }
}

TEST_F(GfxDrawRunTest, AMovedTransformOrAnotherTextureStageSplitsTheRun) {
    const WideLine line[] = {{4.0f, 10.0f, 60.0f, 10.0f, 4.0f, 0xFFFF0000u, 0xFFFF0000u}};
    // The same line again after the world moves 20 pixels down: both show.
    Begin(GFX_SHADE_GOURAUD, false);
    DrawRun(line, 1);
    GfxMatrix down = GfxMatrix_Identity();
    down.m[3][1] = 20.0f;
    ASSERT_TRUE(m_Device->SetTransform(GFX_TS_WORLD, down));
    DrawRun(line, 1);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(At(px, 30, 10), 0xFFFF0000u);
    EXPECT_EQ(At(px, 30, 30), 0xFFFF0000u);
    EXPECT_EQ(At(px, 30, 20), kClear);
    ASSERT_TRUE(m_Device->SetTransform(GFX_TS_WORLD, GfxMatrix_Identity()));

    // A line, then the stage's colour taken from the texture factor (white) for the next one.
    Begin(GFX_SHADE_GOURAUD, false);
    DrawRun(line, 1);
    m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TFACTOR);
    m_Device->SetRenderState(GFX_RS_TEXTUREFACTOR, 0xFFFFFFFFu);
    const WideLine below[] = {{4.0f, 30.0f, 60.0f, 30.0f, 4.0f, 0xFFFF0000u, 0xFFFF0000u}};
    DrawRun(below, 1);
    px = Read();
    EXPECT_EQ(At(px, 30, 10), 0xFFFF0000u);
    EXPECT_EQ(At(px, 30, 30), 0xFFFFFFFFu);
}

}  // namespace KW_LOCAL
}  // namespace
