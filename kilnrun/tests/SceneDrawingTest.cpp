// The scene drawn by kilnrun from the data file's resources: sprites and backgrounds where their
// origins put them, the graphics built-ins, particles, compressed textures, and the load of the
// resource chunks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/SceneGame.h"
#include "kilnrun/tests/TestGame.h"

namespace {
namespace KW_LOCAL {

// The game draws its scene and logs the pixels; LoggedPixels reads them back and they are compared
// one by one with the picture ExpectedScene computes.
TEST_F(KilnRunScene, SpritesAndBackgroundsOfTheFileAreDrawnWhereTheirOriginsPutThem) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const std::string game = Write(Scene(), "scene.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // Checked before the pixels are read, so a dump that was cut short fails here and not as a
    // wrong picture.
    ASSERT_NE(r.log.find("pixels end\n"), std::string::npos) << r.log;
    for (const char* chunk : {"TPAG", "TXTR", "SPRT", "BGND"})
        EXPECT_EQ(r.log.find(std::string("Chunk ") + chunk + " skipped"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log), want = ExpectedScene();
    ASSERT_EQ(got.size(), want.size()) << r.log;
    int wrong = 0;
    // Stops after ten wrong pixels, so that a picture that is wrong throughout does not flood the
    // output. Pixels lie row by row, 64 to a row: index 650 is reported as 10,10.
    for (size_t i = 0; i < want.size() && wrong < 10; ++i) {
        if (got[i] == want[i]) continue;
        ++wrong;
        ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << ": got " << std::hex << got[i] << " want " << want[i];
    }
}

// The built-ins draw over the usual scene, so the test checks both what they changed and that the
// pixels just beside it still match ExpectedScene.
TEST_F(KilnRunScene, CompiledCodeDrawsThroughTheGraphicsBuiltIns) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", Write(Scene(true), "builtins.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // 65280 is 0x00FF00, pure green, which reads the same whether red or blue comes first. The
    // probes below see it with full alpha as 0xFF00FF00.
    EXPECT_NE(r.log.find("builtin pixel 65280\n"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("builtin caption drawn by built-ins\n"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    // The probes index the vector directly, so a wrong size has to end the test here.
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    const std::vector<uint32_t> scene = ExpectedScene();
    // The probes sit on both sides of two opposite corners: the green square covers 4 to 11 in x
    // and y, while 3,3 and 12,12 still show the scene.
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {{4, 4, 0xFF00FF00u}, {11, 11, 0xFF00FF00u}, {12, 12, scene[12 * 64 + 12]}, {3, 3, scene[3 * 64 + 3]}};
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
    // The sprite drawn by draw_sprite has its origin at (8, 8).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(got[(16 - 8 + y) * 64 + 40 - 8 + x], SpriteTexel(x, y)) << x << "," << y;
}

TEST_F(KilnRunScene, AParticleSystemAtDepthFiveShowsBetweenInstancesAtTenAndZero) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r =
        Run(TESTGAME_PATH, {"-game", Write(Scene(false, true), "particles.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_NE(r.log.find("particle textures 15 of 64 x 64\n"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    // The sprite probes tell where each instance lies. Pixel 24,20 shows texel 12,8, so the front
    // sprite starts at 12,12; pixel 40,20 shows the same texel, so the back one starts at 28,12.
    // The particle reaches over both, and the probes at row 26 repeat the check lower down.
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {24, 20, SpriteTexel(12, 8)},  // the instance at depth 0 over the particle
        {32, 20, kGreen},              // the particle over the instance at depth 10
        {40, 20, SpriteTexel(12, 8)},  // the instance at depth 10 where no particle is
        {22, 26, SpriteTexel(10, 14)},
        {30, 26, kGreen},
    };
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
}

TEST_F(KilnRunScene, AnEmitterMadeByTheBuiltInsStreamsParticlesIntoTheFrame) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH,
                            {"-game", Write(Scene(false, false, true), "emitter.win"), "-output", log_, "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    // A built-in the runner does not know would leave this text in the log.
    EXPECT_EQ(r.log.find("not registered"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log);
    ASSERT_EQ(got.size(), 64u * 48u) << r.log;
    const std::vector<uint32_t> scene = ExpectedScene();
    // The square's far edges are exclusive: it fills columns 40 to 55 and rows 0 to 15. The last
    // three probes lie one pixel outside its left, right and bottom edges and must still show the
    // scene.
    const struct {
        int x, y;
        uint32_t pixel;
    } probes[] = {
        {48, 8, kRed}, {42, 2, kRed}, {53, 13, kRed},  // the square from (40, 0) to (56, 16)
        {39, 8, scene[8 * 64 + 39]}, {56, 8, scene[8 * 64 + 56]}, {48, 16, scene[16 * 64 + 48]},
    };
    for (const auto& p : probes) EXPECT_EQ(got[p.y * 64 + p.x], p.pixel) << p.x << "," << p.y;
}

// Needs no display, as no pixels are compared: only the log tells whether the chunks were read.
// PATH is checked here in addition to the four chunks of the drawing test.
TEST_F(KilnRunScene, HeadlessRunLoadsTheResources) {
    const std::string game = Write(Scene(), "scene.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    for (const char* chunk : {"TPAG", "TXTR", "SPRT", "BGND", "PATH"})
        EXPECT_EQ(r.log.find(std::string("Chunk ") + chunk + " skipped"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("CreateTexture failed"), std::string::npos) << r.log;
}

TEST_F(KilnRunScene, DamagedResourceChunksFailTheLoad) {
    // Each case changes the bytes of a valid file in place, through a plain function pointer, so
    // its lambda cannot capture anything.
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout);
        const char* logged;
    };
    const Case cases[] = {
        {"a sprite naming an unlisted page entry",
         [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
             // The TPAG list's first offset moves to the second entry: the sprite's entry is no
             // longer listed.
             const uint32_t list = layout.Chunk("TPAG")->bodyOffset;
             // The offsets start 4 bytes into the chunk's body, 4 bytes each. Copying the second
             // over the first lists the second entry twice and leaves the list's length as it was.
             std::memcpy(bytes.data() + list + 4, bytes.data() + list + 8, 4);
         },
         "The game file is damaged"},
        {"a path with a precision above 16",
         [](std::vector<uint8_t>& bytes, const kwdata::DataFileLayout& layout) {
             // 17 is the smallest value over the limit, so the case also pins where the limit
             // lies.
             const uint32_t precision = 17;
             std::memcpy(bytes.data() + layout.Entry("PATH", 0) + 12, &precision, 4);
         },
         "has the precision 17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so the damage of one does not carry over into the next. The
        // layout comes from the same Build call, and its offsets hold for these bytes.
        games::GameBuilder scene = Scene();
        std::vector<uint8_t> bytes;
        kwdata::DataFileLayout layout;
        std::string error;
        ASSERT_TRUE(scene.Writer().Build(bytes, &error, &layout)) << error;
        c.damage(bytes, layout);
        const std::string path = dir_ + "/bad.win";
        // Binary mode keeps the bytes as they are, and the temporary stream closes here, before
        // the game opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        const RunResult r = Run(TESTGAME_PATH, {"-game", path, "-headless", "-output", log_, "-debugoutput", log_});
        EXPECT_EQ(r.exitCode, 1) << r.log;
        EXPECT_NE(r.log.find(c.logged), std::string::npos) << r.log;
    }
}

// -compresstextures: the scene's sprite and background come from a DXT5 texture. Each channel of
// each pixel is within one step of DXT5's end points (5 bits for red and blue, 6 for green) of
// the picture drawn from the exact texels; alpha within one of its eight levels' steps.
TEST_F(KilnRunScene, CompressedTexturesDrawTheSceneWithinTheDXT5Error) {
    if (!HasDisplay()) GTEST_SKIP() << "no display";
    const RunResult r = Run(TESTGAME_PATH, {"-game", Write(Scene(), "scene.win"), "-compresstextures", "-output", log_,
                                            "-debugoutput", log_});
    ASSERT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    EXPECT_EQ(r.log.find("GfxDevice:"), std::string::npos) << r.log;
    const std::vector<uint32_t> got = LoggedPixels(r.log), want = ExpectedScene();
    ASSERT_EQ(got.size(), want.size()) << r.log;
    // The steps are 255/31, about 8, for five bits, 255/63, about 4, for six bits, and 255/7,
    // about 36, between eight alpha levels. The order follows the shift by 8 * c below, from the
    // lowest byte up.
    const int tolerance[4] = {8, 4, 8, 36};  // blue, green, red, alpha
    int wrong = 0;
    for (size_t i = 0; i < want.size() && wrong < 10; ++i) {
        for (int c = 0; c < 4; ++c) {
            // Converted to int before subtracting, since an unsigned difference would wrap: 0x10
            // against 0x14 must give -4. A difference of 8 passes for blue or red but fails for
            // green.
            const int a = static_cast<int>((got[i] >> (8 * c)) & 0xFF), b = static_cast<int>((want[i] >> (8 * c)) & 0xFF);
            if (std::abs(a - b) <= tolerance[c]) continue;
            ++wrong;
            ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << ": got " << std::hex << got[i] << " want " << want[i];
            // One report for each pixel, however many of its channels are off, so the limit of ten
            // counts pixels.
            break;
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace
