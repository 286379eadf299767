// A game that ends with work in flight: HTTP requests waiting, a file open.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kilnrun/tests/GameProcess.h"
#include "kilnrun/tests/TestGame.h"
#include "net/tests/PythonPeer.h"

// A game that ends while HTTP requests wait on a server that accepts and never answers ends
// cleanly, with nine in flight (eight running, one waiting for a worker): a headless run that
// leaves after its room's creation code, and a run whose create event calls game_end.
namespace {
namespace KW_LOCAL {

TEST_F(KilnRunProcess, AGameEndsCleanlyWithHttpRequestsInFlight) {
    net_test::PythonPeer silent(R"PY(
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1])
sys.stdin.readline()
)PY",
                                {});
    const std::string url = "http://127.0.0.1:" + silent.ReadLine(nullptr) + "/";
    std::string asks;
    for (int i = 0; i < 9; ++i) asks += "http_get(\"" + url + "\")\n";
    for (bool roomCode : {true, false}) {
        SCOPED_TRACE(roomCode ? "the room's creation code" : "game_end");
        games::GameBuilder game("http");
        if (roomCode)
            game.Room("start", {}, games::Ksc(asks));
        else
            game.Event(AddRoomOfOne(game), 0, 0, games::Ksc(asks + "game_end()"));
        const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "http.win"), "-headless", "-output", log_,
                                               "-debugoutput", log_});
        EXPECT_EQ(r.signal, 0) << r.log << r.stdoutText;
        EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    }
    silent.Say("end");
}

// A game that ends with a text file still open finds what it wrote in the file, and the run's
// temporary folder is gone with the run.
TEST_F(KilnRunProcess, AGameEndingWithAFileOpenKeepsWhatItWroteAndLeavesNoTemporaryFolder) {
    const std::string temporary = folder_.Path("tmp"), data = folder_.Path("data");
    ASSERT_TRUE(std::filesystem::create_directory(temporary));
    games::GameBuilder game("left");
    game.Event(AddRoomOfOne(game), 0, 0,
               games::Ksc(R"(file_text_write_string(file_text_open_write("left.txt"), "left open")
                             game_end())"));
    const RunResult r = Run(KILNRUN_PATH, {"-game", Write(game, "left.win"), "-headless", "-output", log_,
                                           "-debugoutput", log_},
                            {"TMPDIR=" + temporary, "XDG_DATA_HOME=" + data});
    EXPECT_EQ(r.exitCode, 0) << r.log << r.stdoutText;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
        if (entry.path().filename() == "left.txt") written.push_back(ReadFile(entry.path().string()));
    }
    EXPECT_EQ(written, std::vector<std::string>{"left open"}) << r.log;
    EXPECT_TRUE(std::filesystem::is_empty(temporary)) << std::filesystem::directory_iterator(temporary)->path();
}

}  // namespace KW_LOCAL
}  // namespace
