// The embedded image table on a started device: its 17 images decode at their sizes, the
// particle shapes and the debug font are the very pixels the runner draws them from, and an
// entry outside the table makes no texture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "Graphics2DFixture.h"
#include "core/MemoryManager.h"
#include "graphics/DebugFont.h"
#include "graphics/EmbeddedImages.h"
#include "graphics/GRTexture.h"
#include "graphics/ReadBack.h"
#include "physics/ParticleTextures.h"

namespace {
namespace KW_LOCAL {

class EmbeddedImages : public Graphics2DTest {
protected:
    void SetUp() override {
        Graphics2DTest::SetUp();
        EmbeddedImage_RegisterTable(kEmbeddedImageTable, kEmbeddedImageTableSize);
    }
    // The alpha bytes of a texture made from entry n, empty when no texture was made or a
    // pixel is not white.
    static std::vector<uint8_t> WhiteImageAlpha(int32_t n, int32_t width, int32_t height) {
        GRTexture* texture = EmbeddedImage_CreateTexture(n);
        if (texture == nullptr) return {};
        std::vector<uint8_t> alpha;
        if (texture->Width() == width && texture->Height() == height) {
            auto* pixels = static_cast<uint8_t*>(GR_TextureReadPixels(texture, 0, 0, width, height));
            for (int32_t i = 0; pixels != nullptr && i < width * height; ++i) {
                const uint8_t* p = pixels + 4 * i;  // blue, green, red, alpha
                if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF) {
                    alpha.clear();
                    break;
                }
                alpha.push_back(p[3]);
            }
            if (pixels != nullptr) MEM_FREE(pixels);
        }
        GR_D3D_FreeTexture(texture);
        return alpha;
    }
};

TEST_F(EmbeddedImages, ShapesAndTheDebugFontAreTheRunnersOwnPixels) {
    ASSERT_EQ(EmbeddedImage_Count(), 17);
    EXPECT_EQ(WhiteImageAlpha(0, 64, 64), std::vector<uint8_t>(64 * 64, 0xFF));
    std::vector<uint8_t> block(kParticleRawBlockSize);
    for (int32_t shape = 0; shape < 14; ++shape) {
        Particle_DrawShapeBlock(shape, block.data());
        std::vector<uint8_t> alpha;
        for (size_t i = 16 + 3; i < block.size(); i += 4) alpha.push_back(block[i]);
        EXPECT_EQ(WhiteImageAlpha(shape + 1, 64, 64), alpha) << "shape " << shape;
    }
    EXPECT_EQ(WhiteImageAlpha(15, kDebugFontWidth, kDebugFontHeight),
              std::vector<uint8_t>(std::begin(kDebugFontCoverage), std::end(kDebugFontCoverage)));
    GRTexture* splash = EmbeddedImage_CreateTexture(16);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Width(), 1024);
    EXPECT_EQ(splash->Height(), 1024);
    GR_D3D_FreeTexture(splash);
}

TEST_F(EmbeddedImages, EntriesOutsideTheTableMakeNoTexture) {
    EXPECT_EQ(EmbeddedImage_CreateTexture(17), nullptr);
    EXPECT_EQ(EmbeddedImage_CreateTexture(-1), nullptr);
    // A table whose count runs past its size holds nothing; one whose image lies outside it
    // gives no data for that image.
    std::vector<uint8_t> table(kEmbeddedImageTable, kEmbeddedImageTable + 256);
    EmbeddedImage_RegisterTable(table.data(), 11);
    EXPECT_EQ(EmbeddedImage_Count(), 0);
    EmbeddedImage_RegisterTable(table.data(), table.size());
    EXPECT_EQ(EmbeddedImage_Count(), 17);
    EXPECT_EQ(EmbeddedImage_CreateTexture(0), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
