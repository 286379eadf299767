// The model file: its text, saving through the save area, loading from the save and bundle
// areas, and the files that are refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "D3DFixture.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/Model3D.h"
#include "graphics/Primitives2D.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

// Builds models with the d3d_model built-ins, saves them as text and reads them back, checking the
// bytes, the commands and the pixels drawn. Most loads go by file name through the save and bundle
// areas, while the tables of odd texts go straight to Model_LoadText. All files live under one
// temporary folder, and the process-wide settings that lead there (working directory,
// XDG_DATA_HOME, bundle folder) are set before each test and undone after it. A load that is
// refused leaves the model empty, and a save answers -1 whether it worked or not, so the tests
// look at the commands, the file or the log.
class ModelFileTest : public D3DTest {
protected:
    void SetUp() override {
        D3DTest::SetUp();
        m_Save = m_Root.Path("data/ModelTest");
        m_Bundle = m_Root.Path("bundle");
        // The work folder stays empty and becomes the current directory, so a relative name that
        // is found cannot have come from there.
        for (const std::string& d : {m_Save, m_Bundle, m_Root.Path("work")}) std::filesystem::create_directories(d);
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_OldCwd = cwd;
        ASSERT_EQ(chdir(m_Root.Path("work").c_str()), 0);
        // m_Save is this data folder plus the game name set below. The two must agree, because the
        // tests read and write saved files through m_Save directly.
        setenv("XDG_DATA_HOME", m_Root.Path("data").c_str(), 1);
        LoadSave_SetGameName("ModelTest");
        LoadSave_SetRoaming(false);
        LoadSave_SetBundleFolder(m_Bundle.c_str());
        LoadSave_ResetAreas();
        Start3D();
    }
    void TearDown() override {
        // m_Root is a member and outlives TearDown, so the process steps out of the folder while
        // it still exists.
        EXPECT_EQ(chdir(m_OldCwd.c_str()), 0);
        unsetenv("XDG_DATA_HOME");
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_ResetAreas();
        D3DTest::TearDown();
    }
    // Binary mode keeps CR LF pairs exactly as given. The folder must already exist; the stream
    // closes on return, so a load may follow at once.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A file that cannot be opened gives an empty string, which then fails the comparison with the
    // expected text.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    Model3D* Model(double m) { return Model_Get(static_cast<int64_t>(m)); }

    kwtest::TempFolder m_Root{"kwmodels"};
    std::string m_Save, m_Bundle, m_OldCwd;
};

// A command line: the kind, then ten values in fixed notation.
std::string Line(const char* kind, std::initializer_list<const char*> values) {
    std::string line = kind;
    size_t n = 0;
    for (const char* v : values) {
        // Right-aligns the value in 11 columns: "4.0000" gets five spaces. A value must not be
        // longer than 11 characters, as the unsigned subtraction would wrap round.
        line += std::string(11 - std::strlen(v), ' ') + v;
        ++n;
    }
    for (; n < 10; ++n) line += "     0.0000";
    return line + "\r\n";
}

TEST_F(ModelFileTest, SavingWritesTheCountAndOneFixedNotationLinePerCommand) {
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_primitive_begin", {m, PR_TRIANGLELIST});
    Call("d3d_model_vertex_colour", {m, 1.5, -2.25, 3, 254.7, 0.5});
    // The whole-number arguments are rounded on the way to the file: 0.7 is written as 1 and 24.4
    // as 24, like the colour 254.7 above, which becomes 255.
    Call("d3d_model_cylinder", {m, 0, 0, 0, 10, 10, 10, 1, 2, 0.7, 24.4});
    Call("d3d_model_primitive_end", {m});
    // Nothing here creates "sub", so the save has to make the folder itself.
    EXPECT_EQ(CallReal("d3d_model_save", {m, "sub/m.d3d"}), -1.0);
    const std::string expected = "100\r\n4\r\n" + Line("0", {"4.0000"}) +
                                 Line("3", {"1.5000", "-2.2500", "3.0000", "255.0000", "0.5000"}) +
                                 Line("11", {"0.0000", "0.0000", "0.0000", "10.0000", "10.0000", "10.0000", "1.0000",
                                             "2.0000", "1.0000", "24.0000"}) +
                                 Line("1", {});
    EXPECT_EQ(Read(m_Save + "/sub/m.d3d"), expected);
}

TEST_F(ModelFileTest, ALoadedModelDrawsTheSamePixels) {
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_block", {m, 2, 2, 0, 20, 20, 10, 1, 1});
    Call("d3d_model_cylinder", {m, 24, 2, 0, 44, 22, 10, 1, 1, 1, 24});
    Call("d3d_model_ellipsoid", {m, 46, 24, 0, 62, 46, 10, 1, 1, 16});
    Call("d3d_model_primitive_begin", {m, PR_TRIANGLEFAN});
    // These coordinates are exact in four decimals (30.125 is written 30.1250), so the text form
    // cannot move a corner and change a pixel.
    for (auto [x, y] : {std::pair{2.25, 30.125}, {20.5, 30.0}, {20.0, 46.0}, {2.0, 46.0}}) {
        Call("d3d_model_vertex_colour", {m, x, y, 0, kGrey, 1});
    }
    Call("d3d_model_primitive_end", {m});
    GR_SetColour(0x00FFFFu);
    Call("d3d_model_draw", {m, 0, 0, 0, -1});
    const std::vector<uint32_t> original = ReadBackBuffer();
    EXPECT_EQ(CallReal("d3d_model_save", {m, "m.d3d"}), -1.0);

    const double loaded = CallReal("d3d_model_create");
    EXPECT_EQ(CallReal("d3d_model_load", {loaded, "m.d3d"}), 1.0);
    ASSERT_EQ(Model(loaded)->commands.size(), Model(m)->commands.size());
    // The cylinder is still closed with 24 steps.
    const ModelCommand& cylinder = Model(loaded)->commands[1];
    EXPECT_EQ(cylinder.kind, MC_CYLINDER);
    EXPECT_EQ(cylinder.value[8].i, 1);
    EXPECT_EQ(cylinder.value[9].i, 24);
    // A fresh black frame, so pixels left by the first model cannot pass for those of the loaded
    // one.
    BeginFrame(0xFF000000u);
    Start3D();
    Call("d3d_model_draw", {loaded, 0, 0, 0, -1});
    EXPECT_EQ(ReadBackBuffer(), original);
}

TEST_F(ModelFileTest, FilesThatCannotBeReadWholeAreRefused) {
    const std::string vertex = "2 1 2 3 0 0 0 0 0 0 0";
    const struct {
        const char* what;
        std::string text;
        bool ok;
        size_t commands;
    } cases[] = {
        {"the version line alone", "100", true, 0},
        {"a version line with a trailing space", "100 \r\n0\r\n", false, 0},
        {"another version", "101\r\n0\r\n", false, 0},
        {"empty", "", false, 0},
        {"CR, LF and NUL line ends and empty lines", std::string("\r\n\n100\0\r\n1\n", 11) + vertex, true, 1},
        {"a count without a number", "100\r\nabc\r\n" + vertex, true, 0},
        {"a negative count", "100\r\n-3\r\n" + vertex, true, 0},
        {"lines after the commands", "100\r\n1\r\n" + vertex + " 99\r\n" + vertex + "\r\nnot a command", true, 1},
        {"fewer command lines than the count", "100\r\n2\r\n" + vertex + "\r\n", false, 0},
        {"a huge count", "100\r\n2000000000\r\n" + vertex, false, 0},
        {"a count beyond 32 bits", "100\r\n99999999999\r\n", false, 0},
        {"ten numbers", "100\r\n1\r\n2 1 2 3 0 0 0 0 0 0\r\n", false, 0},
        {"no kind", "100\r\n1\r\nx 1 2 3 0 0 0 0 0 0 0\r\n", false, 0},
        {"a hexadecimal number", "100\r\n1\r\n2 0x10 2 3 0 0 0 0 0 0 0\r\n", false, 0},
        {"an infinity", "100\r\n1\r\n2 inf 2 3 0 0 0 0 0 0 0\r\n", false, 0},
        {"a value beyond a float", "100\r\n1\r\n2 1e39 2 3 0 0 0 0 0 0 0\r\n", false, 0},
        {"a colour beyond 32 bits", "100\r\n1\r\n3 1 2 3 4294967296 1 0 0 0 0 0\r\n", false, 0},
        {"steps beyond 32 bits", "100\r\n1\r\n13 0 0 0 1 1 1 1 1 3e9 0\r\n", false, 0},
    };
    for (const auto& c : cases) {
        const double m = CallReal("d3d_model_create");
        Call("d3d_model_vertex", {m, 1, 2, 3});   // a load replaces what was there
        const bool ok = Model_LoadText(Model(m), reinterpret_cast<const uint8_t*>(c.text.data()),
                                       static_cast<int64_t>(c.text.size()));
        EXPECT_EQ(ok, c.ok) << c.what;
        // Where 0 is expected, the vertex added above must be gone too, after a refusal as well as
        // after an empty file.
        EXPECT_EQ(Model(m)->commands.size(), c.commands) << c.what;
    }
}

TEST_F(ModelFileTest, IntegerValuesAreTruncatedFromTheFile) {
    // Rounding would give 2, 25 and -17 here; truncation towards zero gives 1, 24 and -16. The
    // built-ins round instead, as the saving test shows.
    const std::string text = "100\r\n2\r\n11 0 0 0 1 1 1 1 1 1.9 24.7\r\n5 1 2 3 0.5 0.25 -16.9 1 0 0 0\r\n";
    const double m = CallReal("d3d_model_create");
    ASSERT_TRUE(Model_LoadText(Model(m), reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size())));
    const ModelCommand& cylinder = Model(m)->commands[0];
    EXPECT_EQ(cylinder.value[8].i, 1);
    EXPECT_EQ(cylinder.value[9].i, 24);
    const ModelCommand& vertex = Model(m)->commands[1];
    EXPECT_EQ(vertex.value[5].i, -16);
    // Slots 3 and 6 of this kind are floats and keep their fractions; slot 5 between them is an
    // integer. The kind decides which member of a value to read.
    EXPECT_FLOAT_EQ(vertex.value[3].f, 0.5f);
    EXPECT_FLOAT_EQ(vertex.value[6].f, 1.0f);
}

TEST_F(ModelFileTest, LoadAnswersWhetherTheFileWasFound) {
    Write(m_Save + "/bad.d3d", "100 \r\n0\r\n");
    Write(m_Save + "/good.d3d", "100\r\n1\r\n2 1 2 3 0 0 0 0 0 0 0\r\n");
    Write(m_Bundle + "/bundled.d3d", "100\r\n2\r\n0 4 0 0 0 0 0 0 0 0 0\r\n1 0 0 0 0 0 0 0 0 0 0\r\n");
    const double m = CallReal("d3d_model_create");
    // Emptied so that the message found below comes from this load.
    m_Log->Clear();
    EXPECT_EQ(CallReal("d3d_model_load", {m, "nothere.d3d"}), 0.0);
    EXPECT_NE(m_Log->Text().find("d3d_model_load - unable to find file nothere.d3d\n"), std::string::npos)
        << m_Log->Text();
    EXPECT_EQ(CallReal("d3d_model_load", {m, "good.d3d"}), 1.0);
    EXPECT_EQ(Model(m)->commands.size(), 1u);
    EXPECT_EQ(CallReal("d3d_model_load", {m, "bad.d3d"}), 1.0);   // found, then refused
    EXPECT_TRUE(Model(m)->commands.empty());
    // This name was written to the bundle folder alone, so finding it shows that the load looks
    // there as well as in the save area.
    EXPECT_EQ(CallReal("d3d_model_load", {m, "bundled.d3d"}), 1.0);
    EXPECT_EQ(Model(m)->commands.size(), 2u);
    // Anything but a real model and a string name does nothing.
    EXPECT_EQ(CallReal("d3d_model_load", {"0", "good.d3d"}), -1.0);
    EXPECT_EQ(CallReal("d3d_model_load", {m, 5}), -1.0);
    // Still the two bundled commands: good.d3d would have left one.
    EXPECT_EQ(Model(m)->commands.size(), 2u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ModelFileTest, SaveAnswersMinusOneAndLogsAFailure) {
    const double m = CallReal("d3d_model_create");
    Call("d3d_model_vertex", {m, 1, 2, 3});
    // A plain file named "blocker" makes it impossible to create a folder of that name for the
    // save.
    Write(m_Save + "/blocker", "a file where a folder is wanted");
    m_Log->Clear();
    EXPECT_EQ(CallReal("d3d_model_save", {m, "blocker/m.d3d"}), -1.0);
    // The answer is the same as for a successful save, so the log is what tells the failure apart.
    EXPECT_NE(m_Log->Text().find("Error!"), std::string::npos) << m_Log->Text();
    EXPECT_EQ(CallReal("d3d_model_save", {m, 7}), -1.0);
    EXPECT_EQ(CallReal("d3d_model_save", {99, "none.d3d"}), -1.0);
    // A save of a model that does not exist must not leave even an empty file.
    EXPECT_FALSE(std::filesystem::exists(m_Save + "/none.d3d"));
    EXPECT_TRUE(Errors().empty());
}

}  // namespace KW_LOCAL
}  // namespace
