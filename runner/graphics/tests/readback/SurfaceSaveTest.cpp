// PNG files written from surfaces and the screen: the header, the pixels as Pillow reads
// them, the alpha each saver keeps, replacing a file whole and failures that keep it.
#include <gtest/gtest.h>

#include "core/tests/support/TestExit.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "SurfaceFixture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PNGWrite.h"
#include "graphics/ReadBack.h"
#include "graphics/SurfaceTargets.h"

namespace {
namespace KW_LOCAL {

using SurfaceSaveTest = SurfaceTest;

// Returns what the command prints to standard output, or an empty string if it cannot be started.
// The exit status is dropped, so callers judge by the text and add 2>&1 to see error messages too.
// Lines longer than the buffer arrive in pieces and are joined again.
std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe) != nullptr) output += buffer.data();
    pclose(pipe);
    return output;
}

// The image's pixels as Pillow reads them: "w h" then one "r g b a" line per pixel.
std::string PillowPixels(const std::string& path) {
    // The first line also starts with the image mode, so a file without alpha fails the comparison
    // by itself. Error output is merged in, which puts a Python traceback into the failed test's
    // message.
    return RunCommand("'" + TestSupport_Python("PIL") + "' -c \"import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                      "print(im.mode, im.size[0], im.size[1])\n"
                      "for p in im.getdata(): print(*p)\" '" +
                      path + "' 2>&1");
}

// What PillowPixels should print for 0xAARRGGBB pixels.
std::string ExpectedPixels(const std::vector<uint32_t>& pixels, int32_t w, int32_t h, bool opaque) {
    // With opaque set the pixel's own alpha is replaced by 255: 0x80405060 becomes "64 80 96 255"
    // instead of "64 80 96 128".
    std::ostringstream out;
    out << "RGBA " << w << " " << h << "\n";
    for (uint32_t p : pixels) {
        out << ((p >> 16) & 0xFF) << " " << ((p >> 8) & 0xFF) << " " << (p & 0xFF) << " "
            << (opaque ? 255u : p >> 24) << "\n";
    }
    return out.str();
}

// A missing file reads as an empty string, so comparing with the expected contents fails rather
// than throws.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // saver runs.
    std::ofstream(path, std::ios::binary) << text;
}

// Alphas of 0x00, 0x01 and 0x80 come with non-zero colours, so a saver that multiplied colour by
// alpha or cleared transparent pixels would be noticed.
const std::vector<uint32_t> kSixPixels = {0xFF102030u, 0x80405060u, 0x00708090u,
                                          0xFFA0B0C0u, 0x01D0E0F0u, 0xFE010203u};

TEST_F(SurfaceSaveTest, A3x2SurfaceBecomesAnRGBAPNGWithItsOwnPixels) {
    const int32_t id = Surface_Create(3, 2, -1);
    FillSurface(id, kSixPixels);
    // The test does not make the shots folder itself; the save has to work with a folder in the
    // name.
    ASSERT_TRUE(Surface_Save(id, "shots/out.png"));
    const std::string path = SavePath("shots/out.png");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;

    const std::string check = RunCommand("pngcheck -v '" + path + "' 2>&1");
    EXPECT_NE(check.find("3 x 2 image, 32-bit RGB+alpha, non-interlaced"), std::string::npos) << check;
    EXPECT_NE(check.find("No errors detected"), std::string::npos) << check;
    const std::string bytes = ReadFile(path);
    // Guards the indexing below. A PNG starts with an 8-byte signature and a 4-byte chunk length,
    // so the header's type is at 12, width at 16, height at 20, bit depth at 24 and colour type at
    // 25.
    ASSERT_GE(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<uint8_t>(bytes[24]), 8);  // bit depth
    EXPECT_EQ(static_cast<uint8_t>(bytes[25]), 6);  // colour type: RGB with alpha

    EXPECT_EQ(PillowPixels(path), ExpectedPixels(kSixPixels, 3, 2, false));
}

TEST_F(SurfaceSaveTest, APartReachingPastTheSurfaceIsZeroThere) {
    const int32_t id = Surface_Create(3, 2, -1);
    FillSurface(id, kSixPixels);
    // y = -4 moves to row 0 and keeps the height of 2. Columns 1 to 3 are asked for and column 3
    // is past the surface, so each saved row is two pixels and a zero.
    ASSERT_TRUE(Surface_SavePart(id, "part.png", 1, -4, 3, 2));
    const std::vector<uint32_t> expected = {kSixPixels[1], kSixPixels[2], 0, kSixPixels[4], kSixPixels[5], 0};
    EXPECT_EQ(PillowPixels(SavePath("part.png")), ExpectedPixels(expected, 3, 2, false));

    // An empty part or one that starts past the surface fails quietly, with no file and no error;
    // only the absent surface further down is reported.
    EXPECT_FALSE(Surface_SavePart(id, "none.png", 0, 0, 0, 2));
    EXPECT_FALSE(Surface_SavePart(id, "none.png", 5, 0, 2, 2));
    EXPECT_FALSE(std::filesystem::exists(SavePath("none.png")));
    EXPECT_TRUE(SurfaceErrors().empty());
    EXPECT_FALSE(Surface_Save(12, "none.png"));
    EXPECT_EQ(SurfaceErrors(), std::vector<std::string>{"Trying to use non-existing surface."});
}

TEST_F(SurfaceSaveTest, TheScreenIsSavedWithFullAlphaAndClipped) {
    GR_D3D_Clear(0x80112233u, 1.0f, 1);
    // Rows 40 to 43 in a colour of their own: the saved rows keep their order, top first.
    GR_D3D_SetViewport(0, 40, 64, 4);
    // The clear is limited to the viewport, so it recolours four rows only. The full viewport is
    // set again afterwards.
    GR_D3D_Clear(0x80445566u, 1.0f, 1);
    GR_D3D_SetViewport(0, 0, 64, 48);
    ASSERT_TRUE(Screen_SavePart("screen.png", 64, 48, -10, 40, 30, 20));
    // x -10 and width 30 give 20 columns from 0; rows 40 to 47.
    std::vector<uint32_t> expected(20 * 8, 0x80332211u);
    // The first 4 of the 8 saved rows, 80 of 160 pixels, have the second colour. The values are
    // the clear colours with red and blue exchanged, and their alpha of 0x80 is ignored because
    // the screen is expected to be saved as 255.
    std::fill(expected.begin(), expected.begin() + 20 * 4, 0x80665544u);
    EXPECT_EQ(PillowPixels(SavePath("screen.png")), ExpectedPixels(expected, 20, 8, true));
    ASSERT_TRUE(Screen_Save("full.png", 64, 48));
    EXPECT_NE(RunCommand("pngcheck -v '" + SavePath("full.png") + "' 2>&1").find("64 x 48 image"), std::string::npos);
    EXPECT_FALSE(Screen_SavePart("none.png", 64, 48, 64, 0, 5, 5));
    // Here a negative x does shrink the width: -5 + 5 leaves no column, so there is nothing to
    // save.
    EXPECT_FALSE(Screen_SavePart("none.png", 64, 48, -5, 0, 5, 5));
}

TEST_F(SurfaceSaveTest, AnExistingFileIsReplacedWhole) {
    const std::string path = SavePath("again.png");
    // The old file is longer than the new PNG, so writing over it without cutting it off would
    // leave old bytes at the end. The size check below catches such a tail even if the image still
    // decodes.
    WriteFile(path, std::string(5000, 'x'));
    const int32_t id = Surface_Create(3, 2, -1);
    FillSurface(id, kSixPixels);
    ASSERT_TRUE(Surface_Save(id, "again.png"));
    EXPECT_EQ(PillowPixels(path), ExpectedPixels(kSixPixels, 3, 2, false));
    EXPECT_LT(std::filesystem::file_size(path), 5000u);
}

TEST_F(SurfaceSaveTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
    const std::string path = SavePath("keep.png");
    WriteFile(path, "old contents");
    // Only this one pixel backs the width of 1000001 used below, so the write has to fail before
    // any row is read.
    const uint32_t pixel = 0xFFFFFFFFu;
    // Clearing the log makes sure that the message found below comes from this write.
    m_Log->Clear();
    // libpng refuses the width in the header.
    EXPECT_FALSE(write_png_file("keep.png", &pixel, 1000001, 1));
    EXPECT_NE(m_Log->Text().find("[write_png_file] Error during writing header\n"), std::string::npos) << m_Log->Text();
    EXPECT_EQ(ReadFile(path), "old contents");
    // Nothing half-written is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    struct Case {
        const char* name;
        const void* pixels;
        int32_t w, h;
    };
    // Null pixels, a zero or negative size and an empty or null name are each refused. The cases
    // that name keep.png must also leave the old file alone, which is checked after the loop.
    for (const Case& c : {Case{"keep.png", nullptr, 1, 1}, Case{"keep.png", &pixel, 0, 1},
                          Case{"keep.png", &pixel, 1, -1}, Case{"", &pixel, 1, 1}, Case{nullptr, &pixel, 1, 1}}) {
        // The name is replaced for printing because a null character pointer must not be streamed.
        EXPECT_FALSE(write_png_file(c.name, c.pixels, c.w, c.h)) << (c.name ? c.name : "(null)") << " " << c.w << "x" << c.h;
    }
    EXPECT_EQ(ReadFile(path), "old contents");
}

TEST_F(SurfaceSaveTest, ANameOutsideTheSaveAreaIsRefused) {
    const uint32_t pixel = 0xFFFFFFFFu;
    // The return value alone would not show that nothing was written, so the root and its data
    // folder are both checked for the file.
    EXPECT_FALSE(write_png_file("../../escape.png", &pixel, 1, 1));
    EXPECT_FALSE(std::filesystem::exists(m_Root.Path("escape.png")));
    EXPECT_FALSE(std::filesystem::exists(m_Root.Path("data/escape.png")));
}

}  // namespace KW_LOCAL
}  // namespace
