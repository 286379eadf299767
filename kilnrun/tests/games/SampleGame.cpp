#include "kilnrun/tests/games/SampleGame.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace games {

namespace {

// Only stops a hang: a game that waits on nothing ends in a second or two.
constexpr auto kHangDeadline = std::chrono::minutes(4);

}  // namespace

std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool GameFolder::Write(SampleGame& game, const std::string& name, std::string* error) {
    for (const auto& [file, bytes] : game.files) {
        std::ofstream out(folder_.Path(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !out.good()) {
            *error = "cannot write " + file;
            return false;
        }
    }
    return game.game.Write(folder_.Path(name), error);
}

pid_t GameFolder::Start(const std::string& name, bool headless, const std::vector<std::string>& environment,
                        const std::vector<std::string>& arguments, const std::vector<std::string>& removed) {
    const std::string log = folder_.Path(name + ".log");
    std::vector<std::string> args = {KILNRUN_PATH, "-game", folder_.Path(name), "-output", log, "-debugoutput", log};
    if (headless) args.push_back("-headless");
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Each game saves into the folder, keeps its temporary folder there, and plays its sounds
    // into no device.
    std::error_code made;
    std::filesystem::create_directories(folder_.Path("tmp"), made);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string variable = entry.substr(0, entry.find('='));
        if (std::find(removed.begin(), removed.end(), variable) == removed.end()) env.push_back(entry);
    }
    env.push_back("TMPDIR=" + folder_.Path("tmp"));
    env.push_back("XDG_DATA_HOME=" + folder_.Path("data"));
    env.push_back("XDG_CONFIG_HOME=" + folder_.Path("config"));
    env.push_back("ALSOFT_DRIVERS=null");
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string out = folder_.Path(name + ".stdout");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

std::string GameFolder::WaitForFile(const std::string& name, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    const auto running = [pid] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    };
    std::error_code error;
    while (pid > 0 && std::chrono::steady_clock::now() < deadline && running()) {
        for (auto entry = std::filesystem::recursive_directory_iterator(folder_.Path(), error);
             entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
            if (entry->path().filename() == name) return ReadFile(entry->path().string());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

Played GameFolder::Finish(pid_t pid, const std::string& name) {
    Played played;
    if (pid <= 0) return played;
    const auto deadline = std::chrono::steady_clock::now() + kHangDeadline;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (status != -1 && WIFEXITED(status)) played.exitCode = WEXITSTATUS(status);
    played.log = ReadFile(folder_.Path(name + ".log"));
    played.stdoutText = ReadFile(folder_.Path(name + ".stdout"));
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator(folder_.Path("tmp"), error);
         entry != std::filesystem::directory_iterator(); entry.increment(error))
        played.temporaryLeft.push_back(entry->path().filename().string());
    return played;
}

}  // namespace games
