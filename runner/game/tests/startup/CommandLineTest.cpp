// The tokenizer, the parameter table and the switches of the command line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "game/CommandLine.h"
#include "game/ErrorReport.h"
#include "storage/FileFunctions.h"

namespace {
namespace KW_LOCAL {

// Checks the command line from single tokens up to the switches they set. Tokens calls
// ScanCommandLineToken from position to position until the text ends, without touching any global
// state. ParseCommandLine fills the parameter table and g_CommandLine, which ParameterTable and
// the switch tests then read. Some switches last from one parse to the next, so the fixture and
// the case loop start from a default g_CommandLine.
std::vector<std::string> Tokens(const char* text) {
    std::vector<std::string> tokens;
    std::string token;
    const size_t length = std::string(text).size();
    size_t position = 0;
    while (position < length) {
        position = ScanCommandLineToken(text, position, &token);
        tokens.push_back(token);
    }
    return tokens;
}

std::vector<std::string> ParameterTable() {
    std::vector<std::string> table;
    for (int i = 0; i < parameter_count(); ++i) {
        // The returned text belongs to the caller: it is copied into the vector and then freed.
        char* text = parameter_string(i);
        table.push_back(text);
        MEM_FREE(text);
    }
    return table;
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        g_CommandLine = CommandLineSwitches{};
        // Reset separately, because -noerrors clears this global as well as setting its own
        // switch.
        g_ShowErrors = true;
    }
    void TearDown() override {
        g_CommandLine = CommandLineSwitches{};
        g_ShowErrors = true;
        // The parameter table is global too and would still hold this test's tokens.
        Parameter_Clear();
    }
};

TEST(CommandLineTokens, SplitsQuotesAndControlCharacters) {
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"kilnrun -game a.win", {"kilnrun", "-game", "a.win"}},
        {"  kilnrun\t\t-x\r\n", {"kilnrun", "-x", ""}},
        {"run \"my file.win\"", {"run", "my file.win"}},
        {"run a\"b c\"d", {"run", "ab cd"}},
        {"run \"unmatched rest of text", {"run", "unmatched rest of text"}},
        {"run \"\" x", {"run", "", "x"}},
    };
    // White space at the end still yields one empty token, since the position has not reached the
    // end after "-x". Quotes only group: a"b c"d is the single token "ab cd", and a pair with
    // nothing inside is an empty token.
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(CommandLineTokens, KeepsAtMost4095Characters) {
    const std::string text = "run " + std::string(5000, 'x') + " next";
    std::string token;
    size_t position = ScanCommandLineToken(text.c_str(), 0, &token);
    position = ScanCommandLineToken(text.c_str(), position, &token);
    // The token is cut to 4095 characters, but the scan runs on to its end. The next token is
    // therefore "next" and not the remaining 905 x's.
    EXPECT_EQ(token, std::string(4095, 'x'));
    ScanCommandLineToken(text.c_str(), position, &token);
    EXPECT_EQ(token, "next");
}

TEST_F(CommandLine, ParameterTableHoldsEveryTokenUpToOneHundred) {
    ParseCommandLine("/opt/game/kilnrun");
    EXPECT_EQ(ParameterTable(), std::vector<std::string>{"/opt/game/kilnrun"});

    ParseCommandLine("kilnrun -game \"my file.win\" -unknown");
    EXPECT_EQ(ParameterTable(), (std::vector<std::string>{"kilnrun", "-game", "my file.win", "-unknown"}));
    EXPECT_EQ(g_CommandLine.gamePath, "my file.win");

    // The program name and 150 parameters make 151 tokens, of which the first 100 are kept. The
    // name takes index 0, so index 99 holds p98.
    std::string many = "kilnrun";
    for (int i = 0; i < 150; ++i) many += " p" + std::to_string(i);
    ParseCommandLine(many.c_str());
    const std::vector<std::string> table = ParameterTable();
    ASSERT_EQ(table.size(), 100u);
    EXPECT_EQ(table[99], "p98");
}

TEST_F(CommandLine, SwitchesSetTheirState) {
    struct Case {
        const char* text;
        // Evaluated after the parse, so a case can test several fields at once.
        std::function<bool()> holds;
    };
    // The checks refer to the global itself. Assigning a default record in the loop changes its
    // contents, not its address, so the reference stays good.
    const CommandLineSwitches& s = g_CommandLine;
    const Case cases[] = {
        {"k -trace", [&] { return s.trace; }},
        {"k -ext", [&] { return !s.extensionCalls; }},
        {"k -noerrors", [&] { return s.noErrors && !g_ShowErrors; }},
        {"k -oldexec", [&] { return !s.codeExecution; }},
        {"k -noaudio", [&] { return !s.audio; }},
        {"k -inawindow", [&] { return s.inAWindow; }},
        {"k -exit \"/g/back.win\"", [&] { return s.exitPath == "/g/back.win"; }},
        {"k -dir d", [&] { return s.dirPath == "d"; }},
        {"k -record r.bin", [&] { return s.recording && !s.playback && s.recordFile == "r.bin"; }},
        {"k -playback p.bin", [&] { return s.playback && !s.recording && s.recordFile == "p.bin"; }},
        {"k -steam -software -intel", [&] { return s.steam && s.software && s.intel; }},
        {"k -audiodebug", [&] { return s.debugOverlay == 0x10; }},
        {"k -networkdebug -vanillaGFX", [&] { return s.networkDebug && s.vanillaGFX; }},
        {"k -output o.txt -debugoutput d.txt", [&] { return s.outputFile == "o.txt" && s.debugOutputFile == "d.txt"; }},
        {"k -headless", [&] { return s.headless; }},
        {"k -profiledump prof.txt 120", [&] { return s.profileDumpFile == "prof.txt" && s.profileFrames == 120; }},
        {"k -sleepmargin 12", [&] { return s.sleepMarginSet && s.sleepMargin == 12; }},
        {"k -sleepmargin -3", [&] { return s.sleepMarginSet && s.sleepMargin == -3; }},
        // Decimal only: a hexadecimal text reads its leading 0.
        {"k -sleepmargin 0x10", [&] { return s.sleepMarginSet && s.sleepMargin == 0; }},
        {"k -multivb -novb -compresstextures -manualvsync",
         [&] { return s.multiVB && s.noVB && s.compressTextures && s.manualVSync; }},
        {"k -debugger 6502 -debuggerwait", [&] { return s.debugger == "6502" && s.debuggerWait; }},
        {"k -debugger 0.0.0.0:6502 -debuggerping 10.0.0.2 6510",
         [&] { return s.debugger == "0.0.0.0:6502" && !s.debuggerWait && s.debuggerPingHost == "10.0.0.2" &&
                      s.debuggerPingPort == 6510; }},
        {"k zerirora://game/", [&] { return s.launchArgs == "game"; }},
        {"k zerirora:abc", [&] { return s.launchArgs == "abc"; }},
        {"k zerirora://a/b//", [&] { return s.launchArgs == "a/b/"; }},
        // Switches compare exactly, with case.
        {"k -Headless -NOAUDIO", [&] { return !s.headless && s.audio; }},
        // A switch whose argument is missing changes nothing.
        {"k -record", [&] { return !s.recording && s.recordFile.empty(); }},
    };
    for (const Case& c : cases) {
        // Without this, a switch that outlives a parse, such as -steam, would leak into the cases
        // after it.
        g_CommandLine = CommandLineSwitches{};
        g_ShowErrors = true;
        ParseCommandLine(c.text);
        EXPECT_TRUE(c.holds()) << c.text;
    }
}

TEST_F(CommandLine, DebugActsOnlyWhileNoGameIsKnown) {
    ParseCommandLine("k -debug");
    EXPECT_TRUE(g_CommandLine.debugMode);
    EXPECT_EQ(g_CommandLine.debugOverlay, 2);

    // data.win beside the executable set the game path before the parse.
    g_CommandLine.gamePath = "/opt/game/data.win";
    // With a game path set, -debug is ignored. The mode and overlay from the first parse are gone
    // as well, because a parse resets them.
    ParseCommandLine("k -debug");
    EXPECT_FALSE(g_CommandLine.debugMode);
    EXPECT_EQ(g_CommandLine.debugOverlay, 0);

    g_CommandLine.gamePath.clear();
    // The path was cleared, but -game comes earlier on the same line and already makes a game
    // known when -debug is reached.
    ParseCommandLine("k -game a.win -debug");
    EXPECT_FALSE(g_CommandLine.debugMode);
}

TEST_F(CommandLine, EveryParseResetsOnlyThePerRunSwitches) {
    ParseCommandLine("k -noaudio -oldexec -ext -inawindow -record r.bin -audiodebug -steam -output o.txt");
    // A line without switches brings audio, code execution, extension calls, window, recording and
    // overlay back to their defaults. -steam and the output file stay from the first parse.
    ParseCommandLine("k");
    EXPECT_TRUE(g_CommandLine.audio);
    EXPECT_TRUE(g_CommandLine.codeExecution);
    EXPECT_TRUE(g_CommandLine.extensionCalls);
    EXPECT_FALSE(g_CommandLine.inAWindow);
    EXPECT_FALSE(g_CommandLine.recording);
    EXPECT_EQ(g_CommandLine.debugOverlay, 0);
    EXPECT_TRUE(g_CommandLine.steam);
    EXPECT_EQ(g_CommandLine.outputFile, "o.txt");
}

TEST_F(CommandLine, HeadlessScanLeavesTheParameterTableAlone) {
    ParseCommandLine("k a b");
    // Tokens are compared after their quotes are removed, and the whole token must match, so
    // "-headlessly" does not count.
    EXPECT_TRUE(CommandLine_HasHeadless("k -x \"-headless\""));
    EXPECT_FALSE(CommandLine_HasHeadless("k -headlessly"));
    // Still k, a and b from the parse: the scan reads its own text and stores no tokens.
    EXPECT_EQ(parameter_count(), 3);
}

TEST_F(CommandLine, ArgumentVectorSurvivesTheRoundTrip) {
    // Spaces inside an argument and an empty argument are the hard parts: joined without quotes,
    // the first would split and the second would vanish.
    const char* argv[] = {"/opt/my games/kilnrun", "-game", "/tmp/a b/t.win", "", "-headless"};
    // The count must match the array. The joined line has to give back the same five tokens when
    // parsed.
    const std::string line = CommandLine_FromArguments(5, argv);
    ParseCommandLine(line.c_str());
    EXPECT_EQ(ParameterTable(),
              (std::vector<std::string>{"/opt/my games/kilnrun", "-game", "/tmp/a b/t.win", "", "-headless"}));
    EXPECT_EQ(g_CommandLine.gamePath, "/tmp/a b/t.win");
    EXPECT_TRUE(g_CommandLine.headless);
}

}  // namespace KW_LOCAL
}  // namespace
