// JsonDecode.<case>: a game decodes JSON texts that json_texts.py generates, writes back what
// each became with json_encode, and the script compares every one with what Python's json reads
// from the text, json_decode's own rules applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/TestExit.h"
#include "kilnrun/tests/games/SampleGame.h"

namespace games {
namespace {
namespace KW_LOCAL {

// Runs json_texts.py with the arguments; its exit code, and its output in `output`.
int Script(const std::vector<std::string>& arguments, const std::string& outputFile, std::string* output) {
    kwtest::ChildProcess::Launch launch;
    launch.program = TestSupport_Python("json");
    launch.arguments = {KW_JSON_TEXTS_SCRIPT};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.output = outputFile;
    kwtest::ChildProcess process(launch);
    const int code = process.Wait().exitCode;
    *output = ReadFile(outputFile);
    return code;
}

// The path of the first file of that name under the folder ("" when there is none).
std::string FindFile(const std::string& folder, const std::string& name) {
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
        if (entry->path().filename() == name) return entry->path().string();
    return "";
}

// Reads the texts of "texts.bin" (each ended by a zero byte) and writes a line for each to
// "decoded.txt": json_encode of the map json_decode gives, or -1.
SampleGame DecodingGame(const std::vector<uint8_t>& texts, size_t count) {
    SampleGame g("json texts");
    g.headless = true;
    g.files["texts.bin"] = texts;
    g.game.Room("rm_decode", {}, Ksc(R"(
        var b = buffer_load("texts.bin")
        var size = buffer_get_size(b)
        var f = file_text_open_write("decoded.txt")
        var count = 0
        while (buffer_tell(b) < size) {
            var m = json_decode(buffer_read(b, 11))
            if (m < 0) file_text_write_string(f, "-1")
            else {
                file_text_write_string(f, json_encode(m))
                ds_map_destroy(m)
            }
            file_text_writeln(f)
            count += 1
        }
        file_text_close(f)
        show_debug_message("@ decoded " + string(count))
    )"));
    g.expected = {"decoded " + std::to_string(count)};
    return g;
}

// Long fractions and exponents, the integers beyond 64 bits and those at the ends of the range,
// in objects, arrays and member names: 3,000 texts as Python's json reads them.
TEST(JsonDecode, GeneratedTextsDecodeAsPythonsJsonReadsThem) {
    kwtest::TempFolder scratch{"json_texts_"};
    const std::string textsFile = scratch.Path("texts.bin");
    std::string said;
    constexpr size_t kTexts = 3000;
    ASSERT_FALSE(TestSupport_Python("json").empty()) << "no python3";
    ASSERT_EQ(Script({"generate", std::to_string(kTexts), "143", textsFile}, scratch.Path("generate.txt"), &said), 0)
        << said;
    const std::string texts = ReadFile(textsFile);
    SampleGame game = DecodingGame(std::vector<uint8_t>(texts.begin(), texts.end()), kTexts);

    GameFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Write(game, "game.win", &error)) << error;
    const Played played = folder.Finish(folder.Start("game.win", true), "game.win");
    ASSERT_EQ(played.exitCode, 0) << played.log;
    ASSERT_EQ(GameLines(played.log), game.expected) << played.log;
    const std::string decoded = FindFile(folder.Path(), "decoded.txt");
    ASSERT_FALSE(decoded.empty());
    EXPECT_EQ(Script({"compare", textsFile, decoded}, scratch.Path("compare.txt"), &said), 0) << said;
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace games
