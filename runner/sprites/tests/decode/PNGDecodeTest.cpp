// PNG decoding checked against Pillow's reading of the same files.
#include <gtest/gtest.h>

#include <cstring>

#include "DecodeTestImages.h"
#include "core/MemoryManager.h"
#include "core/tests/support/TestExit.h"
#include "sprites/ImageDecode.h"

namespace {
namespace KW_LOCAL {

// Owns the block of one decode. It is released through PNG_FreeDecoded, the decoder's own
// counterpart, and not with MEM_FREE directly.
struct DecodedPNG {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    explicit DecodedPNG(const std::vector<uint8_t>& data) {
        pixels = PNG_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
    }
    ~DecodedPNG() { PNG_FreeDecoded(pixels); }
};

// Log texts compared whole with what the decoder writes, so spelling and line ends must stay the
// same on both sides.
constexpr const char* NOT_A_PNG = "Not a PNG\n";
constexpr const char* PNG_ERROR = "ReadPNG :: a PNG error occured\n";

// The expected pixels are Pillow's, but for the colour keys of grey and RGB images, which the
// decoder does not use (see make_images.py).
TEST(PNGDecode, EveryColourTypeAndDepthGivesPillowsPixelsAsBGRA) {
    const char* cases[] = {
        "png_rgba_2x2",    "png_rgba",          "png_rgb",           "png_rgba16",       "png_rgb16",
        "png_rgb8_trns",   "png_grey1",         "png_grey2",         "png_grey4",        "png_grey8",
        "png_grey16",      "png_grey8_trns",    "png_grey4_trns",    "png_greyalpha8",   "png_greyalpha16",
        "png_palette1",    "png_palette2",      "png_palette4",      "png_palette8",     "png_palette_trns",
        "png_interlaced_rgba", "png_interlaced_grey2",
    };
    // One guard spans all the files, so a message logged for any of them makes the empty-text
    // check after the loop fail.
    TestExitGuard guard;
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        DecodedPNG png(ReadTestFile(std::string(name) + ".png"));
        EXPECT_TRUE(PixelsMatch(ReadExpected(name), png.pixels, png.width, png.height));
    }
    EXPECT_EQ(guard.MainText(), "");
}

TEST(PNGDecode, TransparentPixelKeepsItsColourWithAlphaZero) {
    DecodedPNG png(ReadTestFile("png_rgba_2x2.png"));
    ASSERT_NE(png.pixels, nullptr);
    // Bottom-left pixel: red 0, green 0, blue 255, alpha 0, stored blue first.
    const uint8_t expected[4] = {255, 0, 0, 0};
    // The image is two pixels wide, so the bottom-left pixel is number 2 and starts at byte 2 * 4
    // = 8. Colour under zero alpha must be neither cleared nor multiplied away.
    EXPECT_EQ(std::memcmp(png.pixels + 8, expected, 4), 0);
}

TEST(PNGDecode, PaletteWithoutTransparencyIsOpaque) {
    DecodedPNG png(ReadTestFile("png_palette8.png"));
    ASSERT_NE(png.pixels, nullptr);
    for (int32_t i = 0; i < png.width * png.height; ++i) EXPECT_EQ(png.pixels[i * 4 + 3], 255) << "pixel " << i;
}

TEST(PNGDecode, DamagedFilesAreReportedAndTheProgramRunsOn) {
    struct Case {
        const char* file;
        std::string log;
    };
    // A bad signature logs two lines, its own and then the general error. Files that pass the
    // signature and fail later log only the general one.
    const Case cases[] = {
        {"png_bad_signature.png", std::string(NOT_A_PNG) + PNG_ERROR},
        {"png_truncated.png", PNG_ERROR},
        {"png_header_only.png", PNG_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A new guard for each file, because its text is compared whole and must not hold messages
        // from the file before.
        TestExitGuard guard;
        std::vector<uint8_t> data = ReadTestFile(c.file);
        ASSERT_FALSE(data.empty());
        int32_t width = 0, height = 0;
        int exitCode = CatchExit([&] {
            uint8_t* pixels = PNG_Decode(data.data(), static_cast<int64_t>(data.size()), &width, &height);
            // Checked inside the lambda, where the pointer lives. EXPECT lets the code run on to
            // the release below.
            EXPECT_EQ(pixels, nullptr);
            PNG_FreeDecoded(pixels);
        });
        EXPECT_EQ(exitCode, -12345) << "the decoder ended the process";
        EXPECT_EQ(width, -1);
        EXPECT_EQ(height, -1);
        EXPECT_EQ(guard.MainText(), c.log);
    }
    // A good file still decodes afterwards.
    DecodedPNG png(ReadTestFile("png_rgba.png"));
    EXPECT_NE(png.pixels, nullptr);
}

TEST(PNGDecode, ShortOrMissingDataIsNotAPng) {
    TestExitGuard guard;
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    int32_t width = 0, height = 0;
    // Null data, seven bytes (one short of the signature) and a negative length all fail the
    // signature test. Each call logs two lines under the same guard, which is why the pair is
    // expected three times.
    EXPECT_EQ(PNG_Decode(nullptr, 100, &width, &height), nullptr);
    EXPECT_EQ(PNG_Decode(signature, 7, &width, &height), nullptr);
    EXPECT_EQ(PNG_Decode(signature, -5, &width, &height), nullptr);
    EXPECT_EQ(guard.MainText(), std::string(NOT_A_PNG) + PNG_ERROR + NOT_A_PNG + PNG_ERROR + NOT_A_PNG + PNG_ERROR);
    // The signature alone passes the first test and then runs out of data.
    guard.ClearText();
    // The text was cleared first, so only this call's message is compared.
    EXPECT_EQ(PNG_Decode(signature, 8, &width, &height), nullptr);
    EXPECT_EQ(guard.MainText(), PNG_ERROR);
}

TEST(PNGDecode, EachDecodeAnswersItsOwnImageInItsOwnBlock) {
    DecodedPNG first(ReadTestFile("png_rgba.png"));
    DecodedPNG second(ReadTestFile("png_rgb.png"));
    ASSERT_NE(first.pixels, nullptr);
    ASSERT_NE(second.pixels, nullptr);
    EXPECT_NE(first.pixels, second.pixels);
    // The first image is compared only after the second decode, while both are still held. A
    // buffer shared between decodes would show up here as wrong pixels.
    EXPECT_TRUE(PixelsMatch(ReadExpected("png_rgba"), first.pixels, first.width, first.height));
    EXPECT_TRUE(PixelsMatch(ReadExpected("png_rgb"), second.pixels, second.width, second.height));
    EXPECT_TRUE(MemoryManager_IsAllocated(first.pixels));
}

TEST(PNGDecode, DataBeyondTheEndMarkerIsIgnored) {
    // Texture pages pass the rest of their chunk as the length.
    std::vector<uint8_t> data = ReadTestFile("png_rgba.png");
    // The 300 extra bytes are no valid chunk, so reading on after the end marker would meet
    // rubbish. The pixels must match those of the plain file.
    data.resize(data.size() + 300, 0xAB);
    DecodedPNG png(data);
    EXPECT_TRUE(PixelsMatch(ReadExpected("png_rgba"), png.pixels, png.width, png.height));
}

TEST(PNGGetSize, ReadsTheHeaderOnly) {
    struct Case {
        const char* file;
        bool ok;
        int32_t width, height;
    };
    const Case cases[] = {
        {"png_rgba.png", true, 7, 5},
        {"png_interlaced_rgba.png", true, 13, 11},
        {"png_truncated.png", true, 16, 16},  // the rows are never read
        {"png_bad_signature.png", false, -1, -1},
        {"png_header_only.png", false, -1, -1},
    };
    TestExitGuard guard;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<uint8_t> data = ReadTestFile(c.file);
        // Starting from 0 shows that a refusal really writes -1 into both, as a failed decode
        // does.
        int32_t width = 0, height = 0;
        // Success depends on less than a full decode needs: png_truncated.png gives its size here,
        // though PNG_Decode refuses it.
        EXPECT_EQ(PNG_GetSize(data.data(), static_cast<int64_t>(data.size()), &width, &height), c.ok);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

// Recognition looks at a short prefix and does not promise that the file decodes. Four bytes are
// enough for PNG here, while PNG_Decode wants the full signature of eight. JPEG needs FF D8 FF, so
// a third byte of FE is refused, and the letters GIF alone are not enough.
TEST(ImageDecodeRecognise, ChoosesTheDecoderByTheFirstBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        ImageKind kind;
    };
    const Case cases[] = {
        {{0xFF, 0xD8, 0xFF}, ImageKind::JPEG},
        {{0xFF, 0xD8, 0xFE, 0x00}, ImageKind::Unknown},
        {{'G', 'I', 'F', '8', '9', 'a'}, ImageKind::GIF},
        {{'G', 'I', 'F'}, ImageKind::Unknown},
        {{0x89, 'P', 'N', 'G'}, ImageKind::PNG},
        {{'B', 'M', 0, 0}, ImageKind::Unknown},
        {{}, ImageKind::Unknown},
    };
    // The empty case passes a length of 0, and its data pointer may be null.
    for (const Case& c : cases) EXPECT_EQ(ImageDecode_Recognise(c.bytes.data(), static_cast<int64_t>(c.bytes.size())), c.kind);
    // Here the length claims ten bytes, so the pointer itself has to be tested before anything is
    // read.
    EXPECT_EQ(ImageDecode_Recognise(nullptr, 10), ImageKind::Unknown);
}

}  // namespace KW_LOCAL
}  // namespace
