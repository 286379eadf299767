// A block-compressed texture reads back decoded: the pixels it is sampled with. Blocks of every
// bit pattern are valid in every DXT format, so varied bytes reach every mode of the formats
// (DXT1's three colours with transparent black, DXT5's six alphas with 0 and 255). The library's
// own decoder, which draws them, may round the values between end points the other way: one
// step apart at most.
#include <cstdlib>
#include <vector>

#include "GfxTestSupport.h"
#include "platform/gfx/GfxBlockDecode.h"

namespace {
namespace KW_LOCAL {

// Varied bytes, the same every run.
std::vector<uint8_t> VariedBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

void ExpectSameWithinOneStep(uint32_t got, uint32_t want, const std::string& where) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int g = static_cast<int>((got >> shift) & 0xFF), w = static_cast<int>((want >> shift) & 0xFF);
        EXPECT_LE(std::abs(g - w), 1) << where << std::hex << " read 0x" << got << ", drawn 0x" << want;
    }
}

TEST_F(GfxDeviceTest, BlockCompressedTexturesReadBackAsTheyAreSampled) {
    constexpr uint32_t kSize = 8;  // two by two blocks
    for (uint32_t format : {GFX_FMT_DXT1, GFX_FMT_DXT2, GFX_FMT_DXT3, GFX_FMT_DXT4, GFX_FMT_DXT5}) {
        SCOPED_TRACE(GfxFormat_Name(format));
        GfxTexture* t = m_Device->CreateTexture(kSize, kSize, format, false);
        ASSERT_NE(t, nullptr);
        const uint32_t rowBytes = 2 * GfxBlock_Bytes(format);
        const std::vector<uint8_t> blocks = VariedBytes(2 * rowBytes, format);
        ASSERT_TRUE(m_Device->UpdateTexture(t, 0, 0, kSize, kSize, blocks.data(), rowBytes));

        // Drawn 1:1 at the top left, untouched by blending.
        Use2D();
        ASSERT_TRUE(m_Device->Clear(GFX_CLEAR_TARGET, kBlack, 1.0f, 0));
        ASSERT_TRUE(m_Device->SetFVF(GFX_FVF_BATCH24));
        ASSERT_TRUE(m_Device->SetTexture(0, t));
        ASSERT_TRUE(DrawTexturedRect(0, 0, kSize, kSize, 0xFFFFFFFF));
        ASSERT_TRUE(m_Device->SetTexture(0, nullptr));
        const std::vector<uint32_t> drawn = Read();

        std::vector<uint32_t> whole(kSize * kSize, 0xDEADBEEF);
        ASSERT_TRUE(m_Device->ReadPixels(t, 0, 0, kSize, kSize, whole.data(), kSize * 4));
        for (uint32_t y = 0; y < kSize; ++y)
            for (uint32_t x = 0; x < kSize; ++x)
                ExpectSameWithinOneStep(whole[y * kSize + x], drawn[y * kWidth + x],
                                        "at " + std::to_string(x) + "," + std::to_string(y));

        // A rectangle that starts and ends inside blocks, into rows with room to spare.
        std::vector<uint32_t> part(5 * 6, 0xDEADBEEF);
        ASSERT_TRUE(m_Device->ReadPixels(t, 3, 1, 4, 6, part.data(), 5 * 4));
        for (uint32_t y = 0; y < 6; ++y) {
            for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(part[y * 5 + x], whole[(y + 1) * kSize + x + 3]) << x << "," << y;
            EXPECT_EQ(part[y * 5 + 4], 0xDEADBEEFu);
        }
        EXPECT_FALSE(m_Device->ReadPixels(t, 5, 0, 4, 1, part.data(), 5 * 4));
        m_Device->DestroyTexture(t);
    }
}

}  // namespace KW_LOCAL
}  // namespace
