// The game header, the options chunk and options.ini.
#include "core/Constants.h"
#include "game/ErrorReport.h"
#include "game/tests/LoaderFixture.h"
#include "storage/IniFile.h"

namespace {
namespace KW_LOCAL {
using namespace kwdata;
using loader_test::LoaderTest;

// Most of these tests write a data file in memory with DataFileWriter, run it through the loader
// and compare the globals it fills: g_GameHeader, g_GameData and g_GameOptions. The later ones
// skip the data file and hand ini text straight to the OptionsIni_ functions, which write
// g_RunnerSettings. As this state is global, a test that loads or reads more than once resets it
// between rounds, with ResetRunTime() or by assigning a fresh RunnerSettings.
class HeaderOptions : public LoaderTest {};

TEST_F(HeaderOptions, Format15InfoFlags) {
    DataFileWriter w;
    // 0x64 sets the three bits 0x04, 0x20 and 0x40 and leaves the full-screen bit clear.
    w.Header().infoFlags = 0x64;
    w.Header().roomOrder = std::vector<int32_t>{0};
    w.Header().windowWidth = 800;
    w.Header().windowHeight = 600;
    w.Header().gameId = 77;
    w.Header().projectName = "proj";
    w.Header().configName = "Release";
    w.Header().displayName = "Shown";
    w.Header().flags = 0;
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_TRUE(g_GameHeader.SoftwareVertexProcessing());
    EXPECT_TRUE(g_GameHeader.ShowCursor());
    EXPECT_TRUE(g_GameHeader.Resizable());
    EXPECT_FALSE(g_GameHeader.infoFlags & INFO_FULL_SCREEN);
    EXPECT_FALSE(g_GameHeader.ObjectModel());
    // This holds with the header's flags at 0, so a zero there does not turn debug mode off.
    EXPECT_TRUE(g_GameHeader.DebugMode());
    ASSERT_EQ(g_GameHeader.roomOrderCount, 1);
    EXPECT_EQ(g_GameHeader.roomOrder[0], 0);
    EXPECT_EQ(g_GameHeader.windowWidth, 800);
    // The test gives no surface size; the 600 is the windowHeight set above.
    EXPECT_EQ(g_GameHeader.appSurfaceHeight, 600);
    EXPECT_EQ(g_GameHeader.gameId, 77);
    EXPECT_STREQ(g_GameHeader.projectName, "proj");
    EXPECT_STREQ(g_GameHeader.configName, "Release");
    EXPECT_STREQ(g_GameHeader.displayName, "Shown");
    EXPECT_TRUE(g_GameData.newFormat);
    EXPECT_NE(Log().find("Get Header Information\n"), std::string::npos);
    EXPECT_NE(Log().find("InitKSCFunctions\n"), std::string::npos);
}

// Formats 13 and up carry the Steam app id before the room order; older ones have none.
TEST_F(HeaderOptions, RoomOrderOptionBitsAndSteamAppIdByFormat) {
    // Option bits count from format 12 on, while 7, 9 and 11 leave all 64 bits set. Format 12 is
    // the one case with option bits but no app id: 0x4 and 0.
    struct Case {
        uint8_t format;
        uint64_t expectedBits;
        uint32_t expectedAppId;
    } cases[] = {{11, ~0ull, 0}, {12, 0x4, 0}, {13, 0x4, 4242}, {15, 0x4, 4242}, {9, ~0ull, 0}, {7, ~0ull, 0}};
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a uint8_t would print as a character.
        SCOPED_TRACE(static_cast<int>(c.format));
        DataFileWriter w;
        w.Header().formatVersion = c.format;
        // Both values are given to the writer for every format, so an old format that wrongly took
        // them over would show 0x4 or 4242.
        w.Header().optionBits = 0x4;
        w.Header().steamAppId = 4242;
        // Three different rooms out of order make a read from the wrong word visible, for example
        // an app id taken for the count.
        w.Header().roomOrder = std::vector<int32_t>{2, 0, 1};
        ASSERT_TRUE(Load(Build(w)));
        EXPECT_EQ(g_GameHeader.formatVersion, c.format);
        EXPECT_EQ(g_GameHeader.optionBits, c.expectedBits);
        EXPECT_EQ(g_GameHeader.steamAppId, c.expectedAppId);
        ASSERT_EQ(g_GameHeader.roomOrderCount, 3);
        EXPECT_EQ(g_GameHeader.roomOrder[0], 2);
        EXPECT_EQ(g_GameHeader.roomOrder[2], 1);
        EXPECT_EQ(g_GameData.newFormat, c.format > 14);
        ResetRunTime();
    }
}

// Only the four tag bytes of the header chunk change, so the tag alone accounts for the version:
// 700 for GEN7 and GENL, 800 for the untouched file at the end.
TEST_F(HeaderOptions, GEN7AndGENLSetBytecodeVersion700InTheWalk) {
    for (const char* tag : {"GEN7", "GENL"}) {
        DataFileWriter w;
        DataFileLayout layout;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
        // The layout's offset is that of the tag itself, not of the chunk's body. The new tag is
        // also four bytes long, so nothing after it moves.
        std::memcpy(&bytes[layout.Chunk("GEN8")->offset], tag, 4);
        ASSERT_TRUE(Load(bytes));
        EXPECT_EQ(g_GameData.bytecodeVersion, 700) << tag;
        ResetRunTime();
    }
    DataFileWriter w;
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_EQ(g_GameData.bytecodeVersion, 800);
}

TEST_F(HeaderOptions, OptionsChunkFlagsAndValues) {
    DataFileWriter w;
    // The cursor and Alt+Enter flags are left out. Both options are true when no chunk is taken
    // over, so the false values below must come from this one.
    w.Options().flags = kOptionNewAudio | kOptionFreezeWhenInactive | kOptionErrorsAbort | kOptionFullScreen;
    w.Options().scale = 50;
    w.Options().windowColour = 0x102030;
    w.Options().resolutionCode = 3;
    // The two version constants also fill versionMajor and versionMinor, yet they stay in the
    // list: the count is 3 and LEVELS has index 2.
    w.Options().constants = {{"VersionMajor", "2"}, {"VersionMinor", "7"}, {"LEVELS", "12"}};
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_TRUE(g_GameOptions.newAudio);
    EXPECT_TRUE(g_GameOptions.freezeWhenInactive);
    EXPECT_TRUE(g_GameOptions.errorsAbort);
    EXPECT_TRUE(g_GameOptions.fullScreen);
    EXPECT_FALSE(g_GameOptions.showCursor);
    EXPECT_FALSE(g_GameOptions.altEnter);
    EXPECT_EQ(g_GameOptions.scale, 50);
    EXPECT_EQ(g_GameOptions.windowColour, 0x102030u);
    EXPECT_EQ(g_GameOptions.resolutionCode, 3);
    EXPECT_EQ(g_GameOptions.versionMajor, 2);
    EXPECT_EQ(g_GameOptions.versionMinor, 7);
    ASSERT_EQ(g_GameOptions.constantCount, 3);
    EXPECT_STREQ(g_GameOptions.constantNames[2], "LEVELS");
    EXPECT_STREQ(g_GameOptions.constantValues[2], "12");
    // Loading only stores names and values; this step makes them constants that can be found by
    // name. They live in a global table, which is why the test frees them.
    EXPECT_TRUE(Options_PrepareConstants());
    EXPECT_NE(Code_Constant_Find("LEVELS"), nullptr);
    Code_Constant_FreeAll();
}

TEST_F(HeaderOptions, InAWindowForcesFullScreenOff) {
    DataFileWriter w;
    w.Options().flags = kOptionFullScreen;
    // The switch must be set before Load, because the chunk's full-screen flag is overruled during
    // loading.
    g_RunnerSettings.switchInAWindow = true;
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_FALSE(g_GameOptions.fullScreen);
}

TEST_F(HeaderOptions, OptionsOfAnotherLayoutVersionAreIgnored) {
    DataFileWriter w;
    // The flag, scale and constant written here differ from the defaults, so any that leaked
    // through would show: the scale must be 100, not 7.
    w.Options().layoutVersion = 3;
    w.Options().flags = kOptionFreezeWhenInactive;
    w.Options().scale = 7;
    w.Options().constants = {{"A", "1"}};
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_FALSE(g_GameOptions.freezeWhenInactive);
    EXPECT_TRUE(g_GameOptions.showCursor);
    EXPECT_TRUE(g_GameOptions.altEnter);
    EXPECT_EQ(g_GameOptions.scale, 100);
    EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
}

// A reset is not a plain clearing of g_GameOptions: newAudio survives it, scale goes from 3 back
// to 100, and g_ShowErrors, which lies outside the struct, is switched on again.
TEST_F(HeaderOptions, OptionResetKeepsTheNewAudioFlagAndShowsErrorsAgain) {
    g_GameOptions.newAudio = true;
    g_GameOptions.scale = 3;
    g_ShowErrors = false;
    Options_Reset();
    EXPECT_TRUE(g_GameOptions.newAudio);
    EXPECT_EQ(g_GameOptions.scale, 100);
    EXPECT_TRUE(g_ShowErrors);
}

TEST_F(HeaderOptions, OlderOptionsLayout) {
    std::vector<uint8_t> body(152, 0);
    // Positions are byte offsets, not word indexes: the scale at 20 is the sixth four-byte word.
    auto put = [&](size_t at, uint32_t v) { Put32(body, at, v); };
    put(0, 1);       // full screen (the first word is not negative: older layout)
    put(8, 1);       // new audio
    put(16, 0);      // cursor hidden
    put(20, 60);     // scale
    put(32, 0xABCDEF);
    put(60, 1);      // Alt+Enter
    put(88, 1);      // freeze
    put(132, 1);     // unset variables fail
    put(140, 0);     // no constants
    DataFileWriter w;
    // The raw bytes become the body of the chunk, so the values set through Options() play no part
    // here.
    w.SetChunkBody("OPTN", body);
    ASSERT_TRUE(Load(Build(w)));
    EXPECT_TRUE(g_GameOptions.fullScreen);
    EXPECT_TRUE(g_GameOptions.newAudio);
    EXPECT_FALSE(g_GameOptions.showCursor);
    EXPECT_EQ(g_GameOptions.scale, 60);
    EXPECT_EQ(g_GameOptions.windowColour, 0xABCDEFu);
    EXPECT_TRUE(g_GameOptions.altEnter);
    EXPECT_TRUE(g_GameOptions.freezeWhenInactive);
    EXPECT_TRUE(g_GameOptions.unsetVariableFails);
    // No word was put for this option, so it reads a zero of the blank body.
    EXPECT_FALSE(g_GameOptions.errorsAbort);
}

// --- options.ini -----------------------------------------------------------------------------

struct IniDeleter {
    // FromText returns a raw pointer that the caller owns; IniPtr frees it at the end of the
    // scope, in the loops once per round.
    void operator()(IniFile* ini) const { delete ini; }
};
using IniPtr = std::unique_ptr<IniFile, IniDeleter>;

TEST_F(HeaderOptions, SleepMargin) {
    // A negative margin becomes 0, and a missing key gives 10, so an explicit 0 is not treated as
    // missing.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"[Windows]\nSleepMargin=0\n", 0},
        {"[Windows]\nSleepMargin=-5\n", 0},
        {"[Windows]\nSleepMargin=25\n", 25},
        {"[Windows]\n", 10},
    };
    for (const Case& c : cases) {
        g_RunnerSettings = RunnerSettings{};
        IniPtr ini(IniFile::FromText(c.text));
        // This call also reads the [Windows] section, not just [DEFAULT].
        OptionsIni_ReadDefault(ini.get());
        EXPECT_EQ(g_RunnerSettings.sleepMargin, c.expected) << c.text;
    }
    // The command-line switch keeps its value.
    g_RunnerSettings = RunnerSettings{};
    // With the switch set, neither the file's 20 nor the raising of negative values to 0 applies:
    // -5 stays -5.
    g_RunnerSettings.switchSleepMargin = true;
    g_RunnerSettings.sleepMargin = -5;
    IniPtr ini(IniFile::FromText("[Windows]\nSleepMargin=20\n"));
    OptionsIni_ReadWindows(ini.get());
    EXPECT_EQ(g_RunnerSettings.sleepMargin, -5);
}

TEST_F(HeaderOptions, VertexBufferMethod) {
    // 0 turns the single buffer on and "none" off, 1 turns both off, and 2 selects "none". A value
    // outside that range, such as 3, leaves both settings as they were.
    struct Case {
        const char* value;
        bool single;
        bool none;
    } cases[] = {{"0", true, false}, {"1", false, false}, {"2", false, true}, {"3", false, true}};
    for (const Case& c : cases) {
        // Start from "single off, none on" so that a value that changes nothing shows.
        g_RunnerSettings = RunnerSettings{};
        g_RunnerSettings.singleVertexBuffer = false;
        g_RunnerSettings.noVertexBuffer = true;
        IniPtr ini(IniFile::FromText((std::string("[Windows]\nVertexBufferMethod=") + c.value + "\n").c_str()));
        OptionsIni_ReadWindows(ini.get());
        EXPECT_EQ(g_RunnerSettings.singleVertexBuffer, c.single) << c.value;
        EXPECT_EQ(g_RunnerSettings.noVertexBuffer, c.none) << c.value;
    }
    g_RunnerSettings = RunnerSettings{};
    // With this switch set, the file's 2 does not turn noVertexBuffer on, as it does in the table
    // above.
    g_RunnerSettings.switchNoVB = true;
    IniPtr ini(IniFile::FromText("[Windows]\nVertexBufferMethod=2\n"));
    OptionsIni_ReadWindows(ini.get());
    EXPECT_TRUE(g_RunnerSettings.singleVertexBuffer);
    EXPECT_FALSE(g_RunnerSettings.noVertexBuffer);
}

TEST_F(HeaderOptions, DefaultSectionDebugAndTrace) {
    IniPtr ini(IniFile::FromText("[DEFAULT]\nDebug=1\nTrace=1\n[Windows]\nCreateTexturesOnDemand=1\nAlternateSyncMethod=1\n"));
    OptionsIni_ReadDefault(ini.get());
    EXPECT_TRUE(g_RunnerSettings.debugMode);
    // No key names the overlay flags or the assert handler; they follow from the keys that are
    // present.
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 2);
    EXPECT_TRUE(g_RunnerSettings.physicsAssertHandler);
    EXPECT_TRUE(g_RunnerSettings.trace);
    EXPECT_TRUE(g_RunnerSettings.createTexturesOnDemand);
    EXPECT_TRUE(g_RunnerSettings.alternateSync);

    g_RunnerSettings = RunnerSettings{};
    // Debug mode is turned on first to tell a missing key from Debug=0: the first leaves it on,
    // the second turns it off.
    g_RunnerSettings.debugMode = true;
    IniPtr none(IniFile::FromText("[DEFAULT]\nOrientPortrait=0\n"));
    OptionsIni_ReadDefault(none.get());
    EXPECT_TRUE(g_RunnerSettings.debugMode);  // absent: unchanged
    IniPtr off(IniFile::FromText("[DEFAULT]\nDebug=0\n"));
    OptionsIni_ReadDefault(off.get());
    EXPECT_FALSE(g_RunnerSettings.debugMode);
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0);
}

}  // namespace KW_LOCAL
}  // namespace
