// Data files whose extension chunk names its records over and over, played by the compiled test
// game: the load's work stays within what the chunk's size is worth, and a missing library is
// reported once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"
#include "net/tests/ExtensionChunkBytes.h"

namespace {
namespace KW_LOCAL {

// The test game with its room code, and the extension chunk `make` lays out.
games::GameBuilder GameWithChunk(const std::function<net_test::ExtensionChunkBytes(uint32_t)>& make) {
    games::GameBuilder game = TestGameFile({}, true);
    EXPECT_TRUE(net_test::PlaceExtensionChunk(game.Writer(), make));
    return game;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// 200 package offsets name one package record of 200 file offsets that name one file record of
// 200 function offsets that name one function record: eight million functions from a chunk of
// under 2,500 bytes, of a library that is not there.
net_test::ExtensionChunkBytes EightMillionFunctions(uint32_t at) {
    net_test::ExtensionChunkBytes c(at, 200);
    const uint32_t function = c.Function(c.Text("f"), 1, c.Text("f"));
    const uint32_t file = c.File(c.Text("kw_no_such_library.dll"), 1, std::vector<uint32_t>(200, function));
    const uint32_t package = c.Package(c.Text("p"), std::vector<uint32_t>(200, file));
    for (uint32_t i = 0; i < 200; ++i) c.SetPackage(i, package);
    return c;
}

TEST_F(KilnRunProcess, AnExtensionChunkThatNamesItsRecordsOverAndOverIsRefusedAsItLoads) {
    const std::string game = Write(GameWithChunk(EightMillionFunctions), "shared.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 1) << r.log;
    const std::string words = std::to_string(EightMillionFunctions(0).Bytes().size() / 4);
    EXPECT_NE(r.log.find("the extension chunk (EXTN) names its records so often that it would make more packages, "
                         "files and functions than its " + words + " words could hold"),
              std::string::npos)
        << r.log;
    EXPECT_EQ(r.log.find("LoadLibraryA failed"), std::string::npos);
    EXPECT_EQ(r.log.find("room creation code\n"), std::string::npos);
}

TEST_F(KilnRunProcess, AMissingLibraryIsReportedOnceHoweverManyFunctionsItHas) {
    // Two files name one missing library with 60 functions each, a third file another one.
    const std::string game = Write(GameWithChunk([](uint32_t at) {
                                       net_test::ExtensionChunkBytes c(at, 1);
                                       const uint32_t missing = c.Text("kw_no_such_library.dll");
                                       const uint32_t function = c.Function(c.Text("f"), 1, c.Text("f"));
                                       const std::vector<uint32_t> functions(60, function);
                                       const uint32_t other = c.File(c.Text("kw_no_other_library.dll"), 1, {function});
                                       c.SetPackage(0, c.Package(c.Text("p"), {c.File(missing, 1, functions),
                                                                               c.File(missing, 1, functions), other}));
                                       return c;
                                   }),
                                   "missing.win");
    const RunResult r = Run(TESTGAME_PATH, {"-game", game, "-headless", "-output", log_, "-debugoutput", log_});
    EXPECT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("room creation code\n"), std::string::npos) << r.log;
    EXPECT_EQ(Count(r.log, "LoadLibraryA failed with error code "), 2u) << r.log;
    EXPECT_EQ(Count(r.log, "kw_no_such_library.so"), 1u) << r.log;
    EXPECT_EQ(Count(r.log, "kw_no_other_library.so"), 1u) << r.log;
}

}  // namespace KW_LOCAL
}  // namespace
