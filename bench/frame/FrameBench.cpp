// Frames per second of the runner against a minimal OpenGL 3.3 reference, drawn in the same
// run: N sprites of 16 x 16 in a 1024 x 768 room at room speed 9999 (no pacing), for N = 0,
// 1,000 and 10,000. Each iteration starts the runner (kilnrun's start-up and main loop on a
// data file written by the writer library) and the reference as child processes, one after
// the other, so both meet the same load. Needs a display (Xvfb will do).
//
// Counters: runner_fps, reference_fps and runner_vs_reference (the runner's frames per second
// over the reference's). The time shown is the runner's time per frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/frame/FrameScene.h"
#include "core/tests/support/TempFolder.h"

extern char** environ;

namespace {
namespace KW_LOCAL {

constexpr int64_t kWarmupFrames = 30;

// Frames timed per run: enough for about a second on a software renderer.
int64_t TimedFrames(int32_t count) { return count >= 10000 ? 120 : count >= 1000 ? 300 : 600; }

std::string g_Self;
// Made by the first run that needs it; kept when KW_KEEP_TEST_FILES is set.
std::unique_ptr<kwtest::TempFolder> g_Folder;

std::string Folder() {
    if (!g_Folder) g_Folder = std::make_unique<kwtest::TempFolder>("kw_frame_bench_", kwtest::TempFolder::Keep::WhenAsked);
    return g_Folder->Path();
}

// The data file for N sprites, written once.
std::string GameFile(int32_t count, std::string* error) {
    static std::map<int32_t, std::string> written;
    auto it = written.find(count);
    if (it != written.end()) return it->second;
    const std::string path = Folder() + "/frame" + std::to_string(count) + ".win";
    if (!FrameScene_WriteGame(count, path, error)) return "";
    written[count] = path;
    return path;
}

// Runs this program with the arguments; its output goes to the log file. Answers the result.
bool RunChild(const std::vector<std::string>& args, const std::string& result, const std::string& log,
              FrameTiming* timing) {
    ::unlink(result.c_str());
    std::vector<std::string> copies = args;
    copies.insert(copies.begin(), g_Self);
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, g_Self.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!spawned) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return FrameTiming_Read(result, timing);
}

void BM_Frame(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under Xvfb)");
        return;
    }
    const int32_t count = static_cast<int32_t>(state.range(0));
    std::string error;
    const std::string game = GameFile(count, &error);
    if (game.empty()) {
        state.SkipWithError(("the data file could not be written: " + error).c_str());
        return;
    }
    const int64_t frames = TimedFrames(count);
    const std::string warmup = std::to_string(kWarmupFrames), timed = std::to_string(frames);
    const std::string result = Folder() + "/result.txt";
    double runnerSeconds = 0.0, referenceSeconds = 0.0;
    int64_t runnerFrames = 0, referenceFrames = 0;
    for (auto _ : state) {
        FrameTiming runner, reference;
        if (!RunChild({"--game", game, warmup, timed, result}, result, Folder() + "/runner.log", &runner)) {
            state.SkipWithError(("the runner did not finish; see " + Folder() + "/runner.log").c_str());
            return;
        }
        if (!RunChild({"--reference", std::to_string(count), warmup, timed, result}, result,
                      Folder() + "/reference.log", &reference)) {
            state.SkipWithError(("the reference did not finish; see " + Folder() + "/reference.log").c_str());
            return;
        }
        runnerSeconds += static_cast<double>(runner.microseconds) / 1e6;
        referenceSeconds += static_cast<double>(reference.microseconds) / 1e6;
        runnerFrames += runner.frames;
        referenceFrames += reference.frames;
        state.SetIterationTime(static_cast<double>(runner.microseconds) / 1e6 / static_cast<double>(runner.frames));
    }
    const double runnerFps = static_cast<double>(runnerFrames) / runnerSeconds;
    const double referenceFps = static_cast<double>(referenceFrames) / referenceSeconds;
    state.counters["runner_fps"] = runnerFps;
    state.counters["reference_fps"] = referenceFps;
    state.counters["runner_vs_reference"] = runnerFps / referenceFps;
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1000)->Arg(10000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--game") == 0) return FrameGame_Main(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--reference") == 0) return FrameReference_Main(argc, argv);
    // --write-game COUNT PATH: writes the data file of N sprites (for the comparison script).
    if (argc >= 4 && std::strcmp(argv[1], "--write-game") == 0) {
        std::string error;
        if (FrameScene_WriteGame(static_cast<int32_t>(std::strtol(argv[2], nullptr, 10)), argv[3], &error)) return 0;
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0) return 1;
    KW_LOCAL::g_Self.assign(self, static_cast<size_t>(length));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KW_LOCAL::g_Folder.reset();
    return 0;
}
