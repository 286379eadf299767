// Fixed-function emulation (lighting, fog, texture stage), state bookkeeping and
// custom programs.
#include <cstring>
#include <initializer_list>
#include <vector>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

// Render states are 32-bit integers, so a float state such as the fog range is passed as its bit
// pattern: 1.0f becomes 0x3F800000. Copying the bytes avoids both a conversion to the integer 1
// and an aliasing cast.
uint32_t FloatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Takes one channel out of a 0xAARRGGBB colour: shift 24 is alpha, 16 red, 8 green and 0 blue. For
// 0xFFFF8000 a shift of 8 gives 128. The result is signed so that differences between channels can
// go below zero.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

// The start values are read before anything is set, so these checks have to stay first in the
// test.
TEST_F(GfxDeviceTest, StatesAreKeptAndRangesChecked) {
    EXPECT_EQ(m_Device->GetRenderState(GFX_RS_ZFUNC), GFX_CMP_LESSEQUAL);  // the device's start values
    EXPECT_EQ(m_Device->GetRenderState(GFX_RS_CULLMODE), GFX_CULL_CCW);
    EXPECT_EQ(m_Device->GetRenderState(GFX_RS_LIGHTING), 1u);
    EXPECT_EQ(m_Device->GetSamplerState(0, GFX_SAMP_ADDRESSU), GFX_TADDRESS_WRAP);
    EXPECT_EQ(m_Device->GetTextureStageState(0, GFX_TSS_COLOROP), GFX_TOP_MODULATE);
    // Only stage 0 works at the start; stage 1 is disabled until it is set up.
    EXPECT_EQ(m_Device->GetTextureStageState(1, GFX_TSS_COLOROP), GFX_TOP_DISABLE);
    EXPECT_TRUE(m_Device->SetRenderState(GFX_RS_ALPHAREF, 77));
    EXPECT_EQ(m_Device->GetRenderState(GFX_RS_ALPHAREF), 77u);
    // The COUNT and MAX values are one past the last valid index, so each of these calls tests the
    // first index that must be refused. Likewise 1 names no transform.
    EXPECT_FALSE(m_Device->SetRenderState(GFX_RS_COUNT, 1));
    EXPECT_FALSE(m_Device->SetSamplerState(GFX_MAX_STAGES, GFX_SAMP_MAGFILTER, 1));
    EXPECT_FALSE(m_Device->SetSamplerState(0, GFX_SAMP_COUNT, 1));
    EXPECT_FALSE(m_Device->SetTextureStageState(0, GFX_TSS_COUNT, 1));
    EXPECT_FALSE(m_Device->SetTransform(1, GfxMatrix_Identity()));
    EXPECT_FALSE(m_Device->LightEnable(GFX_MAX_LIGHTS, true));
    GfxMatrix m = GfxMatrix_Identity();
    // Vectors are rows, so a move along x sits in the first column of the last row.
    m.m[3][0] = 5.0f;
    ASSERT_TRUE(m_Device->SetTransform(GFX_TS_WORLD, m));
    GfxMatrix back;
    ASSERT_TRUE(m_Device->GetTransform(GFX_TS_WORLD, &back));
    // The matrix has to come back bit for bit and in the same layout, not transposed.
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
}

TEST_F(GfxDeviceTest, WorldMatrixAppliesToRowVectorsBeforeTheView) {
    // World = scale 2 then move 10 right: a 4 x 4 rectangle at the origin covers 8 x 8 at (10, 0).
    Use2D();
    GfxMatrix world = GfxMatrix_Identity();
    world.m[0][0] = world.m[1][1] = 2.0f;
    GfxMatrix move = GfxMatrix_Identity();
    move.m[3][0] = 10.0f;
    // With row vectors the left matrix acts first: the edge x = 4 is doubled to 8 and then moved
    // to 18. The other order would give (4 + 10) * 2 = 28 and start the rectangle at 20.
    ASSERT_TRUE(m_Device->SetTransform(GFX_TS_WORLD, GfxMatrix_Multiply(world, move)));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    FillRect(0, 0, 4, 4, 0xFFFFFFFF);
    std::vector<uint32_t> px = Read();
    // Two opposite corners of the 8 x 8 square are lit, and the pixels just left of, right of and
    // below it stay black, which fixes both its scale and its place.
    EXPECT_EQ(px[0 * kWidth + 10], 0xFFFFFFFFu);
    EXPECT_EQ(px[7 * kWidth + 17], 0xFFFFFFFFu);
    EXPECT_EQ(px[0 * kWidth + 9], kBlack);
    EXPECT_EQ(px[0 * kWidth + 18], kBlack);
    EXPECT_EQ(px[8 * kWidth + 10], kBlack);
}

// The same quad is drawn with its normal towards the light, away from it, and with lighting off.
// The expected values show that the vertex colour takes the part of the diffuse material.
TEST_F(GfxDeviceTest, DirectionalLightShadesByTheNormal) {
    Use2D();
    m_Device->SetRenderState(GFX_RS_LIGHTING, 1);
    m_Device->SetRenderState(GFX_RS_AMBIENT, 0xFF202020);
    GfxMaterial material;
    material.Diffuse = material.Ambient = GfxColorValue{1, 1, 1, 1};
    ASSERT_TRUE(m_Device->SetMaterial(material));
    GfxLight light;
    light.Type = GFX_LIGHT_DIRECTIONAL;
    light.Diffuse = GfxColorValue{0.5f, 0.5f, 0.5f, 0.0f};
    // The direction is the way the light travels, so a normal with z = -1 faces it and gets the
    // full diffuse share.
    light.Direction = GfxVector3{0, 0, 1};  // shining into the screen
    ASSERT_TRUE(m_Device->SetLight(0, light));
    ASSERT_TRUE(m_Device->LightEnable(0, true));
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH36));
    // Draws an 8 x 8 quad with one normal and one colour and returns the pixel in its middle. It
    // uses EXPECT and not ASSERT because ASSERT returns without a value, which a lambda returning
    // a colour cannot do.
    auto draw = [&](float nz, uint32_t colour) -> uint32_t {
        Vertex36 v[4] = {{0, 0, 0, 0, 0, nz, colour, 0, 0}, {8, 0, 0, 0, 0, nz, colour, 0, 0},
                         {0, 8, 0, 0, 0, nz, colour, 0, 0}, {8, 8, 0, 0, 0, nz, colour, 0, 0}};
        EXPECT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex36)));
        return Read()[4 * kWidth + 4];
    };
    // Facing the light: ambient 0x20 + half of the vertex colour.
    uint32_t lit = draw(-1.0f, 0xFFFF8000);
    // Ambient 0x20 is 32. Red adds 255 * 0.5, about 128, for 160; green adds 128 * 0.5 = 64 for
    // 96; blue has nothing to add.
    EXPECT_NEAR(Channel(lit, 16), 0x20 + 128, 1);
    EXPECT_NEAR(Channel(lit, 8), 0x20 + 64, 1);
    EXPECT_NEAR(Channel(lit, 0), 0x20, 1);
    // Facing away: ambient only.
    uint32_t dark = draw(1.0f, 0xFFFF8000);
    // The light behind the surface counts as zero and takes nothing away from the ambient part.
    EXPECT_NEAR(Channel(dark, 16), 0x20, 1);
    EXPECT_NEAR(Channel(dark, 0), 0x20, 1);
    // Lighting off: the vertex colour as it is.
    m_Device->SetRenderState(GFX_RS_LIGHTING, 0);
    EXPECT_EQ(draw(1.0f, 0xFFFF8000), 0xFFFF8000u);
}

TEST_F(GfxDeviceTest, LinearTableFogMixesTowardsTheFogColour) {
    Use2D();
    m_Device->SetRenderState(GFX_RS_FOGENABLE, 1);
    m_Device->SetRenderState(GFX_RS_FOGTABLEMODE, GFX_FOG_LINEAR);
    m_Device->SetRenderState(GFX_RS_FOGCOLOR, 0xFF0000FF);
    // The 2-D projection is orthographic: fog reads the depth 0 to 1. A vertex at
    // z = 0 has depth 15999 / 31999, half-way between 0 and 1.
    m_Device->SetRenderState(GFX_RS_FOGSTART, FloatBits(0.0f));
    // Start and end are 0 and 1, so the share of the drawn colour is simply 1 minus the depth. At
    // a depth of about 0.5 red falls to half of 255 and the blue of the fog rises to half.
    m_Device->SetRenderState(GFX_RS_FOGEND, FloatBits(1.0f));
    FillRect(0, 0, 8, 8, 0xFFFF0000);
    uint32_t p = Read()[4 * kWidth + 4];
    EXPECT_NEAR(Channel(p, 16), 128, 2);
    EXPECT_NEAR(Channel(p, 0), 127, 2);
    m_Device->SetRenderState(GFX_RS_FOGENABLE, 0);
    // The same rectangle with fog off must give the exact vertex colour, so the mix above came
    // from the fog alone.
    FillRect(0, 0, 8, 8, 0xFFFF0000);
    EXPECT_EQ(Read()[4 * kWidth + 4], 0xFFFF0000u);
}

TEST_F(GfxDeviceTest, TextureStageSelectsItsArguments) {
    GfxTexture* tex = m_Device->CreateTexture(1, 1, GFX_FMT_A8R8G8B8, false);
    const uint32_t texel = 0xFF00FF00;
    ASSERT_TRUE(m_Device->UpdateTexture(tex, 0, 0, 1, 1, &texel, 4));
    Use2D();
    ASSERT_TRUE(m_Device->SetTexture(0, tex));
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    // Changes only the colour operation and keeps the arguments as they stand, so the order of the
    // checks below matters where an argument is altered between them.
    auto draw = [&](uint32_t colourOp) {
        m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, colourOp);
        EXPECT_TRUE(DrawTexturedRect(0, 0, 8, 8, 0xFF808080));
        return Read()[4 * kWidth + 4];
    };
    EXPECT_EQ(draw(GFX_TOP_SELECTARG1), 0xFF00FF00u);  // the texture
    EXPECT_EQ(draw(GFX_TOP_SELECTARG2), 0xFF808080u);  // the diffuse colour
    // Green is 255 * 128 / 255 = 128, or 0x80; red and blue are multiplied by the texel's zeros.
    EXPECT_EQ(draw(GFX_TOP_MODULATE), 0xFF008000u);
    // The complement turns each colour channel c into 255 - c, so green becomes magenta. The alpha
    // has its own arguments and stays 0xFF.
    m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE | GFX_TA_COMPLEMENT);
    EXPECT_EQ(draw(GFX_TOP_SELECTARG1), 0xFFFF00FFu);
    m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_TEXTURE);
    // No texture bound: the stage reads white, so modulation keeps the colour.
    ASSERT_TRUE(m_Device->SetTexture(0, nullptr));
    EXPECT_EQ(draw(GFX_TOP_MODULATE), 0xFF808080u);
}

// Each stage set-up gives its own colour, whether it hands one input on or mixes several
// (channels told apart: texel, vertex colour and factor differ in every channel).
TEST_F(GfxDeviceTest, EachStageSetUpGivesItsOwnMix) {
    // Read as alpha, red, green, blue, the texel is C0 20 FF 60 and the vertex colour 80 FF 40 20.
    // With the texture factor they differ in every channel, so a wrong argument or a swapped
    // channel cannot give the right result by chance.
    const uint32_t texel = 0xC020FF60, diffuse = 0x80FF4020;
    GfxTexture* tex = m_Device->CreateTexture(1, 1, GFX_FMT_A8R8G8B8, false);
    ASSERT_TRUE(m_Device->UpdateTexture(tex, 0, 0, 1, 1, &texel, 4));
    Use2D();
    m_Device->SetRenderState(GFX_RS_TEXTUREFACTOR, 0x401080F0);
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    struct Case {
        const char* what;
        bool textured;
        uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
        // The product case works out as C0 * 80 = 192 * 128 / 255 = 96 (0x60) for alpha, 0x20 for
        // red, 0x40 for green and 96 * 32 / 255 = 12 (0x0C) for blue. The complement case gives FF
        // - 20 = DF, 00 and FF - 60 = 9F.
        uint32_t expected;
    } const cases[] = {
        {"texel", true, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE,
         GFX_TA_DIFFUSE, texel},
        {"vertex colour", true, GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG2,
         GFX_TA_TEXTURE, GFX_TA_DIFFUSE, diffuse},
        {"texel times colour", true, GFX_TOP_MODULATE, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, GFX_TOP_MODULATE,
         GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x6020400C},
        {"texel colour, vertex alpha", true, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x8020FF60},
        {"vertex colour, texel alpha", true, GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0xC0FF4020},
        {"factor", true, GFX_TOP_SELECTARG1, GFX_TA_TFACTOR, GFX_TA_DIFFUSE, GFX_TOP_SELECTARG1, GFX_TA_TFACTOR,
         GFX_TA_DIFFUSE, 0x401080F0},
        {"texel complement", true, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE | GFX_TA_COMPLEMENT, GFX_TA_DIFFUSE,
         GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0xC0DF009F},
        {"no texture: white colour, vertex alpha", false, GFX_TOP_SELECTARG1, GFX_TA_TEXTURE, GFX_TA_DIFFUSE,
         GFX_TOP_SELECTARG2, GFX_TA_TEXTURE, GFX_TA_DIFFUSE, 0x80FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_Device->SetTexture(0, c.textured ? tex : nullptr));
        // All six states are set for each case, including arguments the operation does not read,
        // so nothing is left over from the case before.
        m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, c.colourOp);
        m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, c.colourArg1);
        m_Device->SetTextureStageState(0, GFX_TSS_COLORARG2, c.colourArg2);
        m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, c.alphaOp);
        m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, c.alphaArg1);
        m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, c.alphaArg2);
        // Without the clear, a draw that did nothing would leave the pixel of the previous case to
        // be read.
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_TRUE(DrawTexturedRect(0, 0, 8, 8, diffuse));
        const uint32_t p = Read()[4 * kWidth + 4];
        for (int shift : {0, 8, 16, 24}) {
            // One step of tolerance takes up the rounding of the products; the expected channels
            // of the possible mix-ups lie much farther apart.
            EXPECT_NEAR(Channel(p, shift), Channel(c.expected, shift), 1) << std::hex << p << " channel " << shift;
        }
    }
    m_Device->DestroyTexture(tex);
}

// More set-ups than the device keeps programs for, in turn: every draw goes through (the one
// whose program is made as the kept ones are let go too) and the last still draws its own colour.
// Each set-up differs from all the others in what the stage reads, so each needs a program of
// its own: an operation that reads one argument is taken with each argument once.
TEST_F(GfxDeviceTest, SetUpsBeyondTheKeptProgramsEachDraw) {
    // The assertion after the loop compares the draws with this number, not with the device. It
    // has to follow the device's own limit, or the test may no longer go beyond it.
    constexpr int kKeptPrograms = 256;
    struct StageSetUp {
        uint32_t op, arg1, arg2;
    };
    const uint32_t args[] = {GFX_TA_DIFFUSE, GFX_TA_TFACTOR, GFX_TA_DIFFUSE | GFX_TA_COMPLEMENT};
    const auto setUpsOf = [&args](std::initializer_list<uint32_t> ops) {
        std::vector<StageSetUp> setUps;
        for (uint32_t op : ops) {
            for (uint32_t a1 : args) {
                if (op == GFX_TOP_SELECTARG1) {
                    // The second argument is not read by this operation, so it stays fixed.
                    // Varying it would add set-ups that read the same inputs and need no further
                    // program.
                    setUps.push_back({op, a1, GFX_TA_DIFFUSE});
                } else if (op == GFX_TOP_SELECTARG2) {
                    setUps.push_back({op, GFX_TA_DIFFUSE, a1});
                } else {
                    for (uint32_t a2 : args) setUps.push_back({op, a1, a2});
                }
            }
        }
        return setUps;
    };
    // An operation with one argument gives 3 set-ups and one with two gives 9. That makes 3 + 3 +
    // 9 + 9 = 24 for colour and 3 + 9 = 12 for alpha, so the loops draw 24 * 12 = 288 times.
    const std::vector<StageSetUp> colours =
        setUpsOf({GFX_TOP_SELECTARG1, GFX_TOP_SELECTARG2, GFX_TOP_MODULATE, GFX_TOP_ADD});
    const std::vector<StageSetUp> alphas = setUpsOf({GFX_TOP_SELECTARG1, GFX_TOP_MODULATE});
    Use2D();
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    int draws = 0;
    for (const StageSetUp& colour : colours) {
        for (const StageSetUp& alpha : alphas) {
            m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, colour.op);
            m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, colour.arg1);
            m_Device->SetTextureStageState(0, GFX_TSS_COLORARG2, colour.arg2);
            m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, alpha.op);
            m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, alpha.arg1);
            m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, alpha.arg2);
            // A failed draw is reported with its number and the loop goes on, so it shows whether
            // one draw fails or all those after it.
            EXPECT_TRUE(DrawTexturedRect(0, 0, 8, 8, 0xFF204060)) << "draw " << draws;
            ++draws;
        }
    }
    ASSERT_GT(draws, kKeptPrograms);
    // The loop already drew this set-up as draw 24, long before its end, so it also shows that an
    // early set-up still works after many others. The second arguments keep their last values,
    // which SELECTARG1 does not read.
    m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_SELECTARG1);
    m_Device->SetTextureStageState(0, GFX_TSS_COLORARG1, GFX_TA_DIFFUSE | GFX_TA_COMPLEMENT);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_SELECTARG1);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_DIFFUSE);
    ASSERT_TRUE(DrawTexturedRect(0, 0, 8, 8, 0xFF204060));
    // The complement of 20 40 60 is DF BF 9F, while the alpha comes from the vertex without a
    // complement.
    EXPECT_EQ(Read()[4 * kWidth + 4], 0xFFDFBF9Fu);
}

// Draws whose vertices are all opaque white take a program of their own; draws next to them
// with any other colour, even in alpha alone, keep theirs.
TEST_F(GfxDeviceTest, WhiteAndColouredDrawsInTurnEachModulateTheTexture) {
    Use2D();
    m_Device->SetTextureStageState(0, GFX_TSS_COLOROP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAOP, GFX_TOP_MODULATE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG1, GFX_TA_TEXTURE);
    m_Device->SetTextureStageState(0, GFX_TSS_ALPHAARG2, GFX_TA_DIFFUSE);
    const uint32_t green = 0xFF00FF00;
    GfxTexture* tex = m_Device->CreateTexture(1, 1, GFX_FMT_A8R8G8B8, false);
    ASSERT_TRUE(m_Device->UpdateTexture(tex, 0, 0, 1, 1, &green, 4));
    ASSERT_TRUE(m_Device->SetTexture(0, tex));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    struct Case {
        uint32_t colour;
        uint32_t expected;
    } const cases[] = {
        {0xFFFFFFFF, green}, {0xFF808080, 0xFF008000}, {0xFEFFFFFF, 0xFE00FF00}, {0xFFFFFFFF, green},
    };
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
    // The rectangles lie side by side, 8 pixels each, and are read back once after the last draw.
    // The draws thus follow one another with no read between them, and pixel 8 * i + 4 belongs to
    // draw i.
    for (int i = 0; i < 4; ++i) {
        const float x = 8.0f * static_cast<float>(i);
        ASSERT_TRUE(DrawTexturedRect(x, 0, x + 8, 8, cases[i].colour));
    }
    // Vertices without a colour read as white.
    struct {
        float x, y, z;
    } const plain[4] = {{32, 0, 0}, {40, 0, 0}, {32, 8, 0}, {40, 8, 0}};
    // This vertex format has a position and nothing else, 12 bytes for each vertex. The quad
    // covers columns 32 to 39, next to the four above, and is checked at column 36.
    ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_XYZ));
    ASSERT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, plain, sizeof plain[0]));
    const std::vector<uint32_t> px = Read();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(px[4 * kWidth + 8 * i + 4], cases[i].expected) << "draw " << i;
    }
    EXPECT_EQ(px[4 * kWidth + 36], green);
    m_Device->DestroyTexture(tex);
}

// Works in two passes: the first writes 1 into the stencil over a small square without touching
// the colours, and the second fills the whole target but passes only where the stencil is 1.
TEST_F(GfxDeviceTest, StencilLimitsDrawingToTheMarkedPixels) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET | GFX_CLEAR_STENCIL, kBlack, 1.0f, 0));
    m_Device->SetRenderState(GFX_RS_STENCILENABLE, 1);
    m_Device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS);
    m_Device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_REPLACE);
    m_Device->SetRenderState(GFX_RS_STENCILREF, 1);
    // With all colour channels masked the white marking square leaves no trace in the picture;
    // only the stencil changes.
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0);
    FillRect(10, 10, 20, 20, 0xFFFFFFFF);
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 0xF);
    // The reference is still 1 from the marking pass. KEEP stops this pass from changing the marks
    // it is tested against.
    m_Device->SetRenderState(GFX_RS_STENCILFUNC, GFX_CMP_EQUAL);
    m_Device->SetRenderState(GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP);
    FillRect(0, 0, kWidth, kHeight, 0xFF00FF00);
    std::vector<uint32_t> px = Read();
    EXPECT_EQ(px[15 * kWidth + 15], 0xFF00FF00u);
    EXPECT_EQ(px[5 * kWidth + 5], kBlack);
    EXPECT_EQ(px[15 * kWidth + 25], kBlack);
    // A stencil clear leaves the stencil write mask alone but is not limited by it.
    m_Device->SetRenderState(GFX_RS_STENCILWRITEMASK, 0);
    // OpenGL applies the stencil write mask to clears as well, so the device has to lift it for
    // the clear and put it back. Were the mask to hold here, the stencil at (5, 5) would stay 0
    // and the red fill would be refused there.
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_STENCIL, 0, 1.0f, 1));
    EXPECT_EQ(m_Device->GetRenderState(GFX_RS_STENCILWRITEMASK), 0u);
    FillRect(0, 0, kWidth, kHeight, 0xFFFF0000);
    EXPECT_EQ(Read()[5 * kWidth + 5], 0xFFFF0000u);
}

TEST_F(GfxDeviceTest, ColourWriteMaskKeepsTheMaskedChannels) {
    Use2D();
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, 0x80404040, 1.0f, 0));
    // The mask is set after the clear, so all four channels of the ground are written first. The
    // white fill then changes red and blue to FF, while green stays 40 and alpha 80.
    m_Device->SetRenderState(GFX_RS_COLORWRITEENABLE, 1 | 4);  // red and blue
    FillRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Read()[4 * kWidth + 4], 0x80FF40FFu);
}

TEST_F(GfxDeviceTest, CustomProgramReplacesTheFixedFunctionAndBack) {
    // The last lines of main turn Direct3D clip space into OpenGL's: depth 0 to w becomes -w to w
    // through 2z - w, and y changes sign so that the top row of the image is the first row of the
    // target in OpenGL's order.
    const char* vs = R"(#version 330 core
in vec3 in_Position;
in vec4 in_Colour;
uniform mat4 u_Matrix;
out vec4 v_Colour;
void main() {
    vec4 c = u_Matrix * vec4(in_Position, 1.0);
    gl_Position = vec4(c.x, -c.y, 2.0 * c.z - c.w, c.w);
    v_Colour = in_Colour;
})";
    const char* fs = R"(#version 330 core
in vec4 v_Colour;
uniform vec4 u_Tint;
out vec4 o_Colour;
void main() { o_Colour = v_Colour * u_Tint; })";
    std::string errors;
    // A source that does not compile gives no program and leaves a message in errors.
    EXPECT_EQ(m_Device->CreateProgram("not glsl", fs, &errors), nullptr);
    EXPECT_FALSE(errors.empty());
    GfxProgram* program = m_Device->CreateProgram(vs, fs, &errors);
    ASSERT_NE(program, nullptr) << errors;
    // A name the program does not have gives -1. The two real uniforms are both used by the
    // shaders, so the compiler keeps them and they have a location.
    EXPECT_EQ(program->UniformLocation("u_Missing"), -1);
    int tint = program->UniformLocation("u_Tint");
    int matrix = program->UniformLocation("u_Matrix");
    ASSERT_GE(tint, 0);
    ASSERT_GE(matrix, 0);

    const float half[4] = {0.5f, 1.0f, 1.0f, 1.0f};
    // The location is valid, but uniforms go to the program in use, and none has been set yet.
    EXPECT_FALSE(m_Device->SetUniformFloats(tint, 4, 1, half));  // no program applied yet
    Use2D();
    ASSERT_TRUE(m_Device->SetProgram(program));
    EXPECT_EQ(m_Device->GetProgram(), program);
    ASSERT_TRUE(m_Device->SetUniformFloats(tint, 4, 1, half));
    // The custom program does not get the device's transforms by itself, so the test multiplies
    // view and projection, in the row-vector order, and passes the result as a uniform. The world
    // matrix is left out, as the rectangle is already in room coordinates.
    GfxMatrix wvp = GfxMatrix_Multiply(View2D(kWidth, kHeight), Projection2D(kWidth, kHeight));
    ASSERT_TRUE(m_Device->SetUniformMatrices(matrix, 1, &wvp.m[0][0]));
    // OpenGL itself silently ignores location -1; the device reports it as a failure instead.
    EXPECT_FALSE(m_Device->SetUniformFloats(-1, 4, 1, half));
    ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
    FillRect(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    uint32_t p = Read()[10 * kWidth + 10];
    // The tint halves red alone: 255 * 0.5 is about 128, while green is multiplied by 1 and stays
    // 255.
    EXPECT_NEAR(Channel(p, 16), 128, 1);
    EXPECT_EQ(Channel(p, 8), 255);

    ASSERT_TRUE(m_Device->SetProgram(nullptr));
    FillRect(0, 0, kWidth, kHeight, 0xFFFFFFFF);
    // Pure white shows that neither the program nor its tint is still at work after the return to
    // the fixed function.
    EXPECT_EQ(Read()[10 * kWidth + 10], 0xFFFFFFFFu);
    m_Device->DestroyProgram(program);
    // After DestroyProgram the pointer no longer names a program of the device, and setting it
    // must be refused.
    EXPECT_FALSE(m_Device->SetProgram(program));
}

}  // namespace KW_LOCAL
}  // namespace
