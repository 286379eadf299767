// Records made from "RAW " blocks and PNG images, at once and on demand.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <vector>

#include "GraphicsFixture.h"
#include "graphics/GRTexture.h"

namespace {
namespace KW_LOCAL {

// Builds small image files in memory and checks the texture records made from them. RawBlock puts
// a 16-byte header of four 32-bit words before the pixels and does not compare size with pixel
// count, so tests can form damaged blocks with it, while MakePNG encodes real images through
// libpng. The bytes then go through FromFile, and raw pixels are converted inside the caller's
// buffer, which is why tests look at the block again afterwards. g_CreateTexturesOnDemand and
// g_CompressTextures must be set before that call, as they decide when the device texture is made
// and in which format.
std::vector<uint8_t> RawBlock(uint32_t width, uint32_t height, uint32_t format, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> block(16 + pixels.size());
    const uint32_t header[4] = {0x20574152u, width, height, format};  // "RAW "
    std::memcpy(block.data(), header, sizeof(header));
    if (!pixels.empty()) std::memcpy(block.data() + 16, pixels.data(), pixels.size());
    return block;
}

// A PNG image of the given size, pixels given as red, green, blue, alpha bytes.
std::vector<uint8_t> MakePNG(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba) {
    // libpng's simplified API expects a zeroed structure with its version set before the first
    // call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no output buffer this call only works out the size needed; the second call does the
    // writing. A row stride of 0 means tightly packed rows.
    EXPECT_NE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr), 0);
    std::vector<uint8_t> out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr), 0);
    // The second call stores the number of bytes really written in size, so the spare end of the
    // buffer is cut off.
    out.resize(size);
    return out;
}

class TextureFileTest : public GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        Start();
    }
    // The vector comes by pointer because the loader works on these very bytes and may rewrite
    // them. A null info is allowed.
    GRTexture* FromFile(std::vector<uint8_t>* data, TextureImageInfo* info, int32_t kind = TEXKIND_A8R8G8B8) {
        TextureFileRequest request;
        request.data = data->data();
        request.size = static_cast<uint32_t>(data->size());
        request.info = info;
        request.kind = kind;
        return GR_D3D_TextureFromFile(request);
    }
    uint32_t Texel(const GRTexture* record, int32_t x, int32_t y) {
        uint32_t texel = 0xDEADBEEF;
        EXPECT_TRUE(g_pGfxDevice->ReadPixels(record->m_pTexture, x, y, 1, 1, &texel, 4));
        return texel;
    }
};

TEST_F(TextureFileTest, RawThirtyTwoBitPixelsBecomeDeviceOrder) {
    for (bool onDemand : {false, true}) {
        SCOPED_TRACE(onDemand);
        g_CreateTexturesOnDemand = onDemand;
        // Red 0x10 and blue 0x30 change places in the buffer, giving 30 20 10 40. Read as a
        // little-endian word, that is the 0x40102030 expected from the device below.
        std::vector<uint8_t> block = RawBlock(1, 1, 0, {0x10, 0x20, 0x30, 0x40});
        TextureImageInfo info;
        GRTexture* record = FromFile(&block, &info);
        ASSERT_NE(record, nullptr);
        const uint8_t converted[4] = {0x30, 0x20, 0x10, 0x40};
        EXPECT_EQ(std::memcmp(block.data() + 16, converted, 4), 0);
        EXPECT_EQ(record->m_Kind, TEXKIND_A8R8G8B8);
        EXPECT_EQ(info.width, 1);
        EXPECT_EQ(info.depth, 32);
        EXPECT_EQ(info.mipLevels, 0);
        EXPECT_EQ(info.resourceType, -1);
        // The image data stays with the record only when creation is on demand, where the bind
        // below still has to make the texture.
        EXPECT_EQ(record->m_pImageData != nullptr, onDemand);
        GR_D3D_SetTexture(0, record);
        EXPECT_EQ(Texel(record, 0, 0), 0x40102030u);
        GR_D3D_FreeTexture(record);
    }
}

TEST_F(TextureFileTest, RawSixteenBitPixelsHaveTheirFieldsReversed) {
    const uint16_t value = 0x1234;
    std::vector<uint8_t> pixels(3 * 2 * 2);
    for (size_t i = 0; i < 6; ++i) std::memcpy(pixels.data() + i * 2, &value, 2);
    const uint16_t last = 0xF00F;
    // Byte 10 is the sixth pixel, x 2 and y 1. Its value 0xF00F reads the same with its fields
    // reversed, so the later check on it is purely about position.
    std::memcpy(pixels.data() + 10, &last, 2);
    std::vector<uint8_t> block = RawBlock(3, 2, 1, pixels);
    TextureImageInfo info;
    GRTexture* record = FromFile(&block, &info);
    ASSERT_NE(record, nullptr);
    uint16_t converted = 0;
    std::memcpy(&converted, block.data() + 16, 2);
    // The four 4-bit fields swap ends, so 0x1234 becomes 0x4321 in the caller's buffer.
    EXPECT_EQ(converted, 0x4321);
    EXPECT_EQ(record->m_Kind, TEXKIND_A4R4G4B4);
    EXPECT_EQ(info.depth, 16);
    // The rounded record keeps the image's rows apart: row 1 starts a whole record row on.
    EXPECT_EQ(record->Width(), 4);
    const auto* copy = static_cast<const uint8_t*>(record->m_pPixels);
    uint16_t rowOneLast = 0;
    // The width of 3 rounds to 4, so this pixel moves from byte 10 of the packed image to byte (1
    // * 4 + 2) * 2 = 12 of the record's copy.
    std::memcpy(&rowOneLast, copy + (1 * 4 + 2) * 2, 2);
    EXPECT_EQ(rowOneLast, 0xF00F);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureFileTest, BadRawBlocksGiveNullAndChangeNothing) {
    struct Case {
        const char* what;
        uint32_t width, height, format;
        size_t pixelBytes;
    };
    // Each block has one thing wrong. 4 x 4 at 4 bytes needs 64 bytes and gets 60. The 9000-wide
    // block has all its 18000 bytes, so only the width can refuse it. 0x10000 squared is 2 to the
    // 32nd, which wraps to 0 in 32 bits and would then seem to fit.
    const Case cases[] = {
        {"unknown format", 1, 1, 2, 4},
        {"pixels missing", 4, 4, 0, 60},
        {"zero width", 0, 4, 0, 16},
        {"too wide for a record", 9000, 1, 1, 18000},
        {"size overflows", 0x10000, 0x10000, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> block = RawBlock(c.width, c.height, c.format, std::vector<uint8_t>(c.pixelBytes, 0x5A));
        const std::vector<uint8_t> original = block;
        GRTexture* before = GRTexture_ListHead();
        EXPECT_EQ(FromFile(&block, nullptr), nullptr);
        // Checks must come before the conversion in place, or a refused block would be left half
        // converted.
        EXPECT_EQ(block, original);
        EXPECT_EQ(GRTexture_ListHead(), before);
    }
}

TEST_F(TextureFileTest, PngImagesKeepTheirOwnSize) {
    std::vector<uint8_t> rgba(5 * 3 * 4);
    for (size_t i = 0; i < 15; ++i) {
        rgba[i * 4 + 0] = 0xFF;  // red
        // Green holds the pixel's index. Texel (4, 2) is number 2 * 5 + 4 = 14, hence the 0x0E in
        // the value expected below.
        rgba[i * 4 + 1] = static_cast<uint8_t>(i);
        rgba[i * 4 + 2] = 0x00;
        rgba[i * 4 + 3] = 0xFF;
    }
    std::vector<uint8_t> png = MakePNG(5, 3, rgba);
    TextureImageInfo info;
    GRTexture* record = FromFile(&png, &info);
    ASSERT_NE(record, nullptr);
    // A raw block 3 wide becomes a record 4 wide, but an encoded image is not rounded.
    EXPECT_EQ(record->Width(), 5);
    EXPECT_EQ(record->Height(), 3);
    EXPECT_EQ(info.width, 5);
    EXPECT_EQ(info.height, 3);
    EXPECT_EQ(Texel(record, 4, 2), 0xFFFF0E00u);
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureFileTest, OnDemandPngIsSizedAtOnceAndMadeWhenBound) {
    g_CreateTexturesOnDemand = true;
    std::vector<uint8_t> png = MakePNG(6, 2, std::vector<uint8_t>(6 * 2 * 4, 0x80));
    TextureImageInfo info;
    GRTexture* record = FromFile(&png, &info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Width(), 6);
    EXPECT_EQ(record->Height(), 2);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.depth, 32);
    // The size is already known here, although no device texture exists yet.
    EXPECT_EQ(record->m_pTexture, nullptr);
    // Prefetching is enough to make the texture; the test itself binds nothing.
    GR_D3D_PrefetchTexture(record);
    ASSERT_NE(record->m_pTexture, nullptr);
    EXPECT_EQ(Texel(record, 5, 1), 0x80808080u);
    GR_D3D_FreeTexture(record);
}

// With -compresstextures an encoded image becomes a DXT5 texture with the whole chain of levels
// down to 1 x 1; raw pixel blocks stay as they are.
TEST_F(TextureFileTest, CompressedImagesAreDXT5WithEveryLevel) {
    g_CompressTextures = true;
    std::vector<uint8_t> rgba(16 * 8 * 4, 0xFF);
    std::vector<uint8_t> png = MakePNG(16, 8, rgba);
    TextureImageInfo info;
    GRTexture* record = FromFile(&png, &info);
    ASSERT_NE(record, nullptr) << m_Log->Text();
    EXPECT_EQ(record->Width(), 16);
    EXPECT_EQ(record->Height(), 8);
    // The levels are 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1; the shorter side stays at 1 once it
    // gets there.
    EXPECT_EQ(record->Levels(), 5);
    EXPECT_EQ(info.mipLevels, 5);
    ASSERT_NE(record->m_pTexture, nullptr);
    EXPECT_EQ(record->m_pTexture->Format(), static_cast<uint32_t>(GFX_FMT_DXT5));
    EXPECT_EQ(record->m_pTexture->Levels(), 5u);
    GR_D3D_FreeTexture(record);

    // Compression is still switched on, so the uncompressed format below comes from the kind of
    // data and not from the setting.
    std::vector<uint8_t> raw = RawBlock(2, 2, 0, std::vector<uint8_t>(16, 0x80));
    record = FromFile(&raw, &info);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_pTexture->Format(), static_cast<uint32_t>(GFX_FMT_A8R8G8B8));
    GR_D3D_FreeTexture(record);
}

TEST_F(TextureFileTest, UnreadableImagesGiveNull) {
    // The bytes start like a PNG signature but go wrong after the first four.
    std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(FromFile(&junk, nullptr), nullptr);
    std::vector<uint8_t> tiny = {1, 2};
    EXPECT_EQ(FromFile(&tiny, nullptr), nullptr);
    g_CreateTexturesOnDemand = true;
    // Switching to on-demand creation does not make this data acceptable: it still gives null,
    // unlike the damaged PNG below.
    std::vector<uint8_t> other = {'G', 'I', 'F', '8', '9', 'a'};
    EXPECT_EQ(FromFile(&other, nullptr), nullptr);
    // An on-demand PNG whose header cannot be read stays a 1 x 1 record and says so.
    m_Log->Clear();
    // The same bytes gave null when loaded at once. On demand they give a record, so null alone
    // does not reveal a bad PNG; the log does.
    GRTexture* record = FromFile(&junk, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Width(), 1);
    EXPECT_NE(m_Log->Text().find("an error occured"), std::string::npos);
    GR_D3D_FreeTexture(record);
}

}  // namespace KW_LOCAL
}  // namespace
