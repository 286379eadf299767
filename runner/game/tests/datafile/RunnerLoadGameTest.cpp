// Choosing and reading the data file, options.ini beside it and the debug file.
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "core/tests/support/TempFolder.h"
#include "game/tests/LoaderFixture.h"
#include "platform/dialogs/Dialogs.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// These tests put real files in a temporary folder, call RunnerLoadGame and check the path, the
// log, the settings and the exit code. CatchExit returns that code, or -12345 when the call comes
// back without exiting. Where a game was read, some tests go on to Code_Load and then
// LoadGameData, and look up a script by name to prove that the right bytes arrived. The message
// hook captures nothing, so the text it receives is kept in this global.
std::string g_Shown;

class RunnerLoad : public LoaderTest {
protected:
    void SetUp() override {
        LoaderTest::SetUp();
        // The text outlives a test; left in place, an earlier message could satisfy a later check.
        g_Shown.clear();
        g_GameDataHooks.showMessage = [](const char* text) { g_Shown = text; };
    }
    void TearDown() override {
        // Removes the scripted dialogs that some tests install, so their answers do not reach the
        // next test.
        Dialogs_Set(nullptr);
        LoaderTest::TearDown();
    }
    void WriteText(const std::string& name, const std::string& text) {
        // Binary mode keeps the bytes as given. The stream is a temporary, so the file is closed
        // and complete when the statement ends.
        std::ofstream(folder_.Path(name), std::ios::binary) << text;
    }
    // The file holds one script, which a test can find at index 0 after loading. EXPECT is used
    // because ASSERT cannot leave a function that returns a value.
    std::string WriteGame(const std::string& name) {
        DataFileWriter w;
        w.AddScriptWithCode("scr_in_file");
        const std::string path = folder_.Path(name);
        std::string error;
        EXPECT_TRUE(w.WriteFile(path, &error)) << error;
        return path;
    }
    kwtest::TempFolder folder_{"kw_loader_"};
};

TEST_F(RunnerLoad, ReadsTheFileAndTheOptionsBesideIt) {
    const std::string path = WriteGame("game.win");
    // 3 differs from the 10 that applies without an options file, so it must have come from here.
    WriteText("options.ini", "[Windows]\nSleepMargin=3\n[DEFAULT]\nTrace=1\n");
    EXPECT_EQ(CatchExit([&] { RunnerLoadGame(path.c_str()); }), -12345);
    EXPECT_STREQ(DataFile_GamePath(), path.c_str());
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 3);
    EXPECT_TRUE(g_RunnerSettings.trace);
    EXPECT_NE(Log().find("Checking if INIFile " + folder_.Path() + "/options.ini Exists\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("IFF wad found\n"), std::string::npos);
    EXPECT_NE(Log().find("Loaded File " + path + "("), std::string::npos);
    ASSERT_NE(DataFile_Data(), nullptr);
    ASSERT_TRUE(Code_Load(DataFile_Data(), DataFile_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_EQ(Script_Find("scr_in_file"), 0);
}

TEST_F(RunnerLoad, MissingOptionsFileIsLogged) {
    const std::string path = WriteGame("game.win");
    RunnerLoadGame(path.c_str());
    EXPECT_NE(Log().find("!!!!No INI File " + folder_.Path() + "/options.ini\n"), std::string::npos) << Log();
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 10);
}

TEST_F(RunnerLoad, MissingGameEndsWithExitCode1) {
    const std::string path = folder_.Path("absent.win");
    EXPECT_EQ(CatchExit([&] { RunnerLoadGame(path.c_str()); }), 1);
    // A missing game is reported twice, to the player through the hook and in the log, before the
    // exit with code 1.
    EXPECT_EQ(g_Shown, "Unable to find game!!: " + path);
    EXPECT_NE(Log().find("FAILED to load File " + path + "\n"), std::string::npos);
}

TEST_F(RunnerLoad, ChosenFileKeepsItsUtf8Name) {
    // The name mixes spaces with two-byte and three-byte UTF-8 sequences; the path must come back
    // byte for byte.
    const std::string path = WriteGame("Spiel \xC3\xA4 \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0.win");
    WriteText("answers.txt", path + "\n");
    Dialogs_Set(Dialogs_CreateScripted(folder_.Path("answers.txt"), ""));
    g_GameDataHooks.chooseGameFile = nullptr;  // the platform's dialog
    // Without a path the user is asked, and the scripted dialog answers with the line in
    // answers.txt. The cancel test below gets there with an empty path.
    EXPECT_EQ(CatchExit([] { RunnerLoadGame(nullptr); }), -12345);
    EXPECT_STREQ(DataFile_GamePath(), path.c_str());
    ASSERT_NE(DataFile_Data(), nullptr);
    ASSERT_TRUE(Code_Load(DataFile_Data(), DataFile_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_EQ(Script_Find("scr_in_file"), 0);
}

TEST_F(RunnerLoad, CancelledChoiceEndsWithExitCode1) {
    WriteText("answers.txt", "!cancel\n");
    Dialogs_Set(Dialogs_CreateScripted(folder_.Path("answers.txt"), ""));
    g_GameDataHooks.chooseGameFile = nullptr;
    EXPECT_EQ(CatchExit([] { RunnerLoadGame(""); }), 1);
}

TEST_F(RunnerLoad, DebugFileGivesSourceTexts) {
    const std::string path = WriteGame("game.win");
    // A FORM with one SCPT chunk: count 1, a reference to a record whose first word references
    // the text "x = 1;" (length word, bytes, 0).
    std::vector<uint8_t> bytes = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'S', 'C', 'P', 'T', 0, 0, 0, 0};
    // Appends a word with its low byte first: 24 becomes the bytes 24, 0, 0, 0.
    auto put = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    put(1);
    // References count from the start of the file: the count is at 16, this word at 20, so the
    // record starts at 24.
    put(24);  // the record
    put(32);  // record: the text reference
    put(6);   // the text's length word at 28, its first character at 32
    for (char c : std::string("x = 1;")) bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(0);
    bytes.push_back(0);
    // Both sizes leave out their own tag and size word, so they are filled in once the total is
    // known. With 40 bytes in all, the chunk's is 24 and the FORM's is 32.
    const uint32_t body = static_cast<uint32_t>(bytes.size() - 16);
    for (int k = 0; k < 4; ++k) bytes[12 + k] = static_cast<uint8_t>(body >> (8 * k));
    const uint32_t length = static_cast<uint32_t>(bytes.size() - 8);
    for (int k = 0; k < 4; ++k) bytes[4 + k] = static_cast<uint8_t>(length >> (8 * k));
    // Building the string from a range keeps the zero bytes; a C string would stop at the first.
    WriteText("game.zudebug", std::string(bytes.begin(), bytes.end()));
    RunnerLoadGame(path.c_str());
    EXPECT_STREQ(DebugFile_SourceText(0), "x = 1;");
    // Index 1 is past the count of 1 and gives null, not an empty text.
    EXPECT_EQ(DebugFile_SourceText(1), nullptr);
    ASSERT_TRUE(Code_Load(DataFile_Data(), DataFile_Size()));
    CCode code(0, false);
    EXPECT_STREQ(code.m_pSourceText, "x = 1;");
}

std::vector<uint8_t> g_Embedded;

// Fills in only the data pointer and size. The pointer leads into g_Embedded, so that vector must
// not be resized while the link is in use.
CompiledLinkInfo* EmbeddedProvider(CompiledLinkInfo* info) {
    info->dataFile = g_Embedded.data();
    info->dataSize = static_cast<int32_t>(g_Embedded.size());
    return info;
}

TEST_F(RunnerLoad, EmbeddedDataFileTakesTheExecutablesPath) {
    DataFileWriter w;
    w.AddScriptWithCode("scr_embedded");
    const int32_t code = w.AddCode(CodeEntry{"ksc_Script_x", std::vector<uint8_t>(8, 0), 0, 0, 0, {}});
    // Places one reference to hp at offset 0 of the code entry just added, which gives the loader
    // a variable to bind inside the code bytes.
    w.AddVariable(VariableRef{"hp", kScopeInstance, 0, {{static_cast<uint32_t>(code), 0}}});
    g_Embedded = Build(w);
    const std::vector<uint8_t> original = g_Embedded;
    Compiled_SetLinkProvider(EmbeddedProvider);
    RunnerLoadGame("ignored.win");
    char self[4096];
    // readlink adds no terminating zero, so the string below is built with the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(DataFile_GamePath()), std::string(self, static_cast<size_t>(n)));
    ASSERT_NE(DataFile_Data(), nullptr);
    // The loader must work on a copy; the final comparison relies on that.
    EXPECT_NE(DataFile_Data(), g_Embedded.data());
    ASSERT_TRUE(Code_Load(DataFile_Data(), DataFile_Size()));
    EXPECT_TRUE(LoadGameData());
    EXPECT_EQ(Script_Find("scr_embedded"), 0);
    // The application's own copy keeps its bytes for a restart.
    EXPECT_EQ(g_Embedded, original);
}

TEST_F(RunnerLoad, MissingGameWithAnExitPathEndsTheGame) {
    // With this flag set, the same missing file does not exit the process: the call returns,
    // RoomChangeCode becomes -100 and no data is held.
    g_GameExitPathSet = true;
    const std::string path = folder_.Path("absent.win");
    EXPECT_EQ(CatchExit([&] { RunnerLoadGame(path.c_str()); }), -12345);
    EXPECT_EQ(RoomChangeCode, -100);
    EXPECT_EQ(DataFile_Data(), nullptr);
}

}  // namespace KW_LOCAL
}  // namespace
