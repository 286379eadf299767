// The block-compressed and depth texture formats: made, filled and sampled 1:1 into the back
// buffer. Expected texels follow the formats' own definitions (565 end points widened by
// repeating their top bits, colours 2 and 3 at a third and two thirds between them; DXT5's
// alpha at sevenths between its two end points; depth as a fraction of the largest value).
#include <cstring>
#include <vector>

#include "GfxTestSupport.h"

namespace {
namespace KW_LOCAL {

struct Texel {
    int r, g, b, a;
};

void ExpectNear(const std::vector<Texel>& got, const std::vector<Texel>& want, int tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].r, want[i].r, tolerance) << what << " texel " << i;
        EXPECT_NEAR(got[i].g, want[i].g, tolerance) << what << " texel " << i;
        EXPECT_NEAR(got[i].b, want[i].b, tolerance) << what << " texel " << i;
        EXPECT_NEAR(got[i].a, want[i].a, tolerance) << what << " texel " << i;
    }
}

void Put16(std::vector<uint8_t>* bytes, uint16_t v) {
    bytes->push_back(static_cast<uint8_t>(v));
    bytes->push_back(static_cast<uint8_t>(v >> 8));
}

// A colour block: end points red (0xF800) and blue (0x001F); row y of the block uses index y
// for every texel.
void ColourBlock(std::vector<uint8_t>* bytes) {
    Put16(bytes, 0xF800);
    Put16(bytes, 0x001F);
    for (uint8_t index = 0; index < 4; ++index) bytes->push_back(static_cast<uint8_t>(index * 0x55));
}

constexpr Texel kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kTwoThirdsRed{170, 0, 85, 255},
    kOneThirdRed{85, 0, 170, 255};

// The colours of the block above with the alpha of each row.
std::vector<Texel> ColourRows(const int (&alpha)[4]) {
    std::vector<Texel> texels;
    const Texel rows[4] = {kRed, kBlue, kTwoThirdsRed, kOneThirdRed};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) texels.push_back({rows[y].r, rows[y].g, rows[y].b, alpha[y]});
    }
    return texels;
}

class GfxFormatsTest : public GfxDeviceTest {
protected:
    // Draws the texture 1:1 at the top left of the back buffer, untouched by blending, and reads
    // the pixels it covers.
    std::vector<Texel> Sampled(GfxTexture* t) {
        const auto w = static_cast<float>(t->Width()), h = static_cast<float>(t->Height());
        EXPECT_TRUE(m_Device->SetTexture(0, t));
        Vertex24 v[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0}, {w, 0, 0, 0xFFFFFFFF, 1, 0}, {0, h, 0, 0xFFFFFFFF, 0, 1},
                         {w, h, 0, 0xFFFFFFFF, 1, 1}};
        EXPECT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
        EXPECT_TRUE(m_Device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(Vertex24)));
        const std::vector<uint32_t> all = Read();
        std::vector<Texel> texels;
        for (uint32_t y = 0; y < t->Height(); ++y) {
            for (uint32_t x = 0; x < t->Width(); ++x) {
                const uint32_t p = all[y * kWidth + x];
                texels.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                  static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)});
            }
        }
        return texels;
    }
};

TEST_F(GfxFormatsTest, EachBlockFormatIsMadeFromBlocksAndSampled) {
    Use2D();
    struct Case {
        uint32_t format;
        const char* name;
        std::vector<uint8_t> block;
        int alpha[4];
    };
    std::vector<Case> cases;
    {
        Case dxt1{GFX_FMT_DXT1, "DXT1", {}, {255, 255, 255, 255}};
        ColourBlock(&dxt1.block);
        cases.push_back(dxt1);
    }
    // DXT2 and DXT3: explicit 4-bit alpha a texel, 15, 0, 5 and 10 by row (times 17).
    for (uint32_t format : {GFX_FMT_DXT2, GFX_FMT_DXT3}) {
        Case c{format, format == GFX_FMT_DXT2 ? "DXT2" : "DXT3", {}, {255, 0, 85, 170}};
        for (uint16_t row : {0xFFFF, 0x0000, 0x5555, 0xAAAA}) Put16(&c.block, row);
        ColourBlock(&c.block);
        cases.push_back(c);
    }
    // DXT4 and DXT5: end points 255 and 0, then indices 0, 1, 2, 7 by row: 255, 0, 6/7 and 1/7
    // of the way from 0 to 255 (the last between the end points in the eight-value mode).
    for (uint32_t format : {GFX_FMT_DXT4, GFX_FMT_DXT5}) {
        Case c{format, format == GFX_FMT_DXT4 ? "DXT4" : "DXT5", {255, 0}, {255, 0, 219, 36}};
        uint64_t indices = 0;
        const uint64_t rowIndex[4] = {0, 1, 2, 7};
        for (int texel = 0; texel < 16; ++texel) indices |= rowIndex[texel / 4] << (3 * texel);
        for (int i = 0; i < 6; ++i) c.block.push_back(static_cast<uint8_t>(indices >> (8 * i)));
        ColourBlock(&c.block);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        GfxTexture* t = m_Device->CreateTexture(4, 4, c.format, false);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->Format(), c.format);
        ASSERT_TRUE(m_Device->UpdateTexture(t, 0, 0, 4, 4, c.block.data(), static_cast<uint32_t>(c.block.size())))
            << c.name;
        ExpectNear(Sampled(t), ColourRows(c.alpha), 1, c.name);
        m_Device->DestroyTexture(t);
    }
}

TEST_F(GfxFormatsTest, PixelsLoadedIntoABlockFormatAreCompressedAndSampledBack) {
    Use2D();
    // Two colours a block, both exact in 565, with alpha 255 or 0: every block format keeps them.
    std::vector<uint32_t> pixels(8 * 4);
    for (uint32_t i = 0; i < pixels.size(); ++i) {
        const bool left = i % 8 < 4, top = i / 8 < 2;
        pixels[i] = (left ? 0x00FF0000u : 0x0000FF00u) | (top || left ? 0xFF000000u : 0u);
    }
    for (uint32_t format : {GFX_FMT_DXT3, GFX_FMT_DXT5}) {
        GfxTexture* t = m_Device->CreateTexture(8, 4, format, false);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(m_Device->LoadLevelFromPixels(t, 0, pixels.data(), 8 * 4));
        std::vector<Texel> want;
        for (uint32_t p : pixels) {
            want.push_back({static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                            static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)});
        }
        ExpectNear(Sampled(t), want, 0, GfxFormat_Name(format).c_str());
        m_Device->DestroyTexture(t);
    }
    // A whole chain of levels goes down to 1 x 1; each level takes pixels of its own size.
    GfxTextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    desc.format = GFX_FMT_DXT5;
    desc.levels = 0;
    GfxTexture* chain = m_Device->CreateTexture(desc);
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->Levels(), 4u);
    EXPECT_TRUE(m_Device->LoadLevelFromPixels(chain, 3, pixels.data(), 4));
    EXPECT_FALSE(m_Device->LoadLevelFromPixels(chain, 4, pixels.data(), 4));
    m_Device->DestroyTexture(chain);
}

TEST_F(GfxFormatsTest, DepthFormatsHoldTheirValuesAndAreSampledAsGrey) {
    Use2D();
    struct Case {
        uint32_t format;
        uint32_t values[4];
    } const cases[] = {
        {GFX_FMT_D32, {0x00000000u, 0x40000000u, 0x80000000u, 0xFFFFFFFFu}},
        // Depth in the top 24 bits, the stencil (here 0x5A) below it.
        {GFX_FMT_D24S8, {0x0000005Au, 0x4000005Au, 0x8000005Au, 0xFFFFFF5Au}},
    };
    const std::vector<Texel> grey = {{0, 0, 0, 255}, {64, 64, 64, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}};
    for (const Case& c : cases) {
        GfxTexture* t = m_Device->CreateTexture(4, 1, c.format, false);
        ASSERT_NE(t, nullptr) << GfxFormat_Name(c.format);
        ASSERT_TRUE(m_Device->UpdateTexture(t, 0, 0, 4, 1, c.values, 16));
        GfxLockedRect locked;
        ASSERT_TRUE(m_Device->LockRect(t, &locked, nullptr, false));
        EXPECT_EQ(std::memcmp(locked.Bits, c.values, sizeof(c.values)), 0) << GfxFormat_Name(c.format);
        ASSERT_TRUE(m_Device->UnlockRect(t));
        ExpectNear(Sampled(t), grey, 1, GfxFormat_Name(c.format).c_str());
        m_Device->DestroyTexture(t);
    }
}

}  // namespace KW_LOCAL
}  // namespace
