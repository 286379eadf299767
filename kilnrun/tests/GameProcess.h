// What the process tests of kilnrun share: running kilnrun or the compiled test game on a data
// file (made by the game builder) in a temporary folder and reading its log, and the files the
// compiled test game plays.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/support/ChildProcess.h"
#include "core/tests/support/TempFolder.h"
#include "core/tests/support/WaitFor.h"
#include "kilnrun/tests/TestGame.h"
#include "kilnrun/tests/games/GameBuilder.h"
#include "tools/datafile/DataFileWriter.h"

struct RunResult {
    int exitCode = -1;    // -1 when the process did not exit normally
    int signal = 0;       // the signal that ended it
    std::string log;      // the -output / -debugoutput file
    std::string stdoutText;
};

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A loopback TCP port free when asked; empty when none could be found.
inline std::string FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? std::to_string(ntohs(address.sin_port)) : std::string();
}

inline bool HasDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

// The lines of a log that start with `prefix`.
inline std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    }
    return lines;
}

class KilnRunProcess : public ::testing::Test {
protected:
    // Assembles or compiles the game's code and writes it; a game that cannot be written ends
    // the test (GoogleTest reports the exception's text).
    std::string Write(games::GameBuilder& game, const std::string& name) {
        const std::string path = dir_ + "/" + name;
        std::string error;
        if (!game.Write(path, &error)) throw std::runtime_error("the test game " + name + " cannot be written: " + error);
        return path;
    }
    std::string Write(games::GameBuilder&& game, const std::string& name) { return Write(game, name); }

    // Starts the program, its output going to stdout.txt; the caller waits with Finish.
    pid_t Start(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& extraEnvironment = {}) {
        kwtest::ChildProcess process({program, args, extraEnvironment, {}, "", dir_ + "/stdout.txt"});
        const pid_t pid = process.Pid();
        if (process.Started()) processes_.emplace(pid, std::move(process));
        return pid;
    }
    // Waits for the program to end (a hung one is killed after some minutes) and reads its log.
    RunResult Finish(pid_t pid) {
        RunResult result;
        const auto process = processes_.find(pid);
        if (process == processes_.end()) return result;
        const kwtest::ChildProcess::Ended ended = process->second.Wait();
        processes_.erase(process);
        result.exitCode = ended.exitCode;
        result.signal = ended.signal;
        result.log = ReadFile(log_);
        result.stdoutText = ReadFile(dir_ + "/stdout.txt");
        return result;
    }
    RunResult Run(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnvironment = {}) {
        return Finish(Start(program, args, extraEnvironment));
    }
    // Waits until the log holds `text`.
    bool WaitForLog(const std::string& text) {
        return kwtest::WaitFor([&] { return ReadFile(log_).find(text) != std::string::npos; });
    }

    kwtest::TempFolder folder_{"kilnrun_test_", kwtest::TempFolder::Keep::WhenAsked};
    const std::string dir_ = folder_.Path();
    const std::string log_ = folder_.Path("o.log");
    // The programs started and not yet finished, by pid; killed when the test ends.
    std::map<pid_t, kwtest::ChildProcess> processes_;
};

// The lines of the log from the first that is `first` on.
inline std::vector<std::string> LinesFrom(const std::string& log, const std::string& first) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    bool on = false;
    while (std::getline(in, line)) {
        on = on || line == first;
        if (on) lines.push_back(line);
    }
    return lines;
}

// At most `count` lines of the log from the first that is `first` on.
inline std::vector<std::string> LinesFrom(const std::string& log, const std::string& first, size_t count) {
    std::vector<std::string> lines = LinesFrom(log, first);
    if (lines.size() > count) lines.resize(count);
    return lines;
}

// An event of a test game's object, run by the compiled test game's function of that name.
struct NativeEvent {
    uint32_t type, subtype;
    const char* code;
};
struct TestObject {
    std::string name;
    std::vector<NativeEvent> events;
};

// How the compiled test game's files are made: a window and rooms of the given size and colour
// (by default the file's own), the header's own game name, and no variable ids kept for the
// object model (the game runs no bytecode).
inline games::GameSettings TestGameSettings(int32_t width = kwdata::GameHeader{}.windowWidth,
                                            int32_t height = kwdata::GameHeader{}.windowHeight,
                                            uint32_t roomColour = kwdata::Room{}.colour) {
    games::GameSettings settings;
    settings.windowWidth = width, settings.windowHeight = height;
    settings.roomColour = roomColour;
    settings.gameName = kwdata::GameHeader{}.gameName;
    settings.reserveModelSlots = false;
    return settings;
}
// The 64 x 48 window and rooms of the games whose frames the tests read, cleared with black
// unless another colour is given.
inline games::GameSettings SmallTestGameSettings(uint32_t roomColour = 0x000000) {
    return TestGameSettings(64, 48, roomColour);
}

// A file for the compiled test game: its code table's entries come first, without bytecode, so
// that entry i runs the test game's function i.
inline games::GameBuilder TestGameBuilder(const std::string& displayName = "kilnrun test game",
                                          const games::GameSettings& settings = TestGameSettings()) {
    games::GameBuilder game(displayName, settings);
    for (const char* name : TESTGAME_CODE_ORDER) game.NativeCode(name);
    return game;
}

// Adds the object with its events run by the test game; answers an instance of it at (0, 0).
inline kwdata::RoomInstance AddTestObject(games::GameBuilder& game, const kwdata::GameObject& object,
                                          const std::vector<NativeEvent>& events) {
    kwdata::RoomInstance instance;
    instance.object = game.Object(object);
    for (const NativeEvent& event : events) game.EventOf(instance.object, event.type, event.subtype, event.code);
    return instance;
}
inline kwdata::RoomInstance AddTestObject(games::GameBuilder& game, const TestObject& object) {
    kwdata::GameObject plain;
    plain.name = object.name;
    return AddTestObject(game, plain, object.events);
}

// A test game of one room "start" holding an instance of each object; with roomCode the room's
// creation code is the test game's.
inline games::GameBuilder TestGameFile(const std::vector<TestObject>& objects, bool roomCode = false,
                                       const games::GameSettings& settings = TestGameSettings()) {
    games::GameBuilder game = TestGameBuilder("kilnrun test game", settings);
    std::vector<kwdata::RoomInstance> instances;
    for (const TestObject& object : objects) instances.push_back(AddTestObject(game, object));
    const int32_t room = game.Room("start", instances);
    if (roomCode) game.RoomCodeOf(room, TESTGAME_ROOM_CODE);
    return game;
}

// A room "start" of one instance of a new object; answers the object, whose events the caller
// adds.
inline int32_t AddRoomOfOne(games::GameBuilder& game, const std::string& object = "obj_e2e") {
    kwdata::RoomInstance instance;
    instance.object = game.Object(object);
    game.Room("start", {instance});
    return instance.object;
}
