// A method call through a struct value, `p.hit(1)` with `hit` a script stored in the struct, in a
// game compiled by tools/ksc and played by kilnrun (timed inside the game by get_timer), beside
// Lua 5.4's `p:hit(1)` in this process; and the peak memory that 50,000 such calls in one script
// add to the game's (the maximum resident size of a run that makes them, less that of a run that
// makes none). The goals: a call at most three times Lua's, and less than 20 MB added.
// KW_BENCH_KILNRUN names another kilnrun to play the games (a build of an earlier commit, for a
// baseline measured in the same run).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/tests/support/TempFolder.h"
#include "kilnrun/tests/games/GameBuilder.h"
#include "kilnrun/tests/games/SampleGame.h"

#ifdef KW_HAVE_LUA54
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

extern char** environ;

namespace {
namespace KW_LOCAL {

constexpr int kMemoryCalls = 50000;

struct Run {
    bool ok = false;
    double microseconds = 0;  // the calls' time, as the game measured it
    double sum = 0;           // what the calls answered, added up
    long peakKilobytes = 0;   // the process's maximum resident size
    std::string log;
};

// The game: its room's creation code makes the struct and makes the call `calls` times.
std::string WriteGame(kwtest::TempFolder& folder, int calls, const std::string& call) {
    games::GameBuilder b("struct calls", true);
    b.Script("hit", games::Ksc("return argument0"));
    const int32_t holder = b.Object("obj_holder");
    b.Room("rm_calls", {{0, 0, holder}}, games::Ksc(R"(
        var p = {n: 0, hit: scriptref(hit)}
        var sum = 0
        var t0 = get_timer()
        repeat ()" + std::to_string(calls) + ") { sum += " + call + R"( }
        var t = get_timer() - t0
        show_debug_message("@ " + string(t) + " " + string(sum))
    )"));
    const std::string path = folder.Path("calls" + std::to_string(calls) + ".win");
    std::string error;
    if (!b.Write(path, &error)) return "";
    return path;
}

const char* Runner() {
    const char* other = std::getenv("KW_BENCH_KILNRUN");
    return other && *other ? other : KILNRUN_PATH;
}

Run Play(int calls, const std::string& call = "p.hit(1)") {
    Run run;
    kwtest::TempFolder folder{"bench_structcalls_", kwtest::TempFolder::Keep::WhenAsked};
    const std::string game = WriteGame(folder, calls, call);
    if (game.empty()) return run;
    const std::string log = folder.Path("log.txt");
    std::vector<std::string> args = {Runner(), "-game", game, "-output", log, "-debugoutput", log, "-headless"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, Runner(), nullptr, nullptr, argv.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.peakKilobytes = usage.ru_maxrss;
    run.log = games::ReadFile(log);
    for (const std::string& line : games::GameLines(run.log)) {
        std::istringstream in(line);
        if (in >> run.microseconds >> run.sum) run.ok = true;
    }
    return run;
}

// The calls timed in the game, reported per call (the loop's own work included).
void TimeCalls(benchmark::State& state, const std::string& call) {
    const int calls = static_cast<int>(state.range(0));
    Run last;
    for (auto _ : state) {
        last = Play(calls, call);
        if (!last.ok || last.sum != calls) {
            state.SkipWithError(("the game did not answer: " + last.log).c_str());
            return;
        }
        state.SetIterationTime(last.microseconds / 1e6);
    }
    state.counters["ns_per_call"] = last.microseconds * 1000.0 / calls;
}

void BM_StructMethodCall(benchmark::State& state) { TimeCalls(state, "p.hit(1)"); }
BENCHMARK(BM_StructMethodCall)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The same script called by name, for comparison: a call that makes no environment.
void BM_ScriptCallByName(benchmark::State& state) { TimeCalls(state, "hit(1)"); }
BENCHMARK(BM_ScriptCallByName)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The peak memory 50,000 calls add to a run that makes none.
void BM_StructCallPeakMemory(benchmark::State& state) {
    Run none, many;
    for (auto _ : state) {
        none = Play(0);
        many = Play(kMemoryCalls);
        if (!none.ok || !many.ok) {
            state.SkipWithError("a game did not answer");
            return;
        }
    }
    state.counters["peak_growth_MB"] = static_cast<double>(many.peakKilobytes - none.peakKilobytes) / 1024.0;
    state.counters["peak_empty_MB"] = static_cast<double>(none.peakKilobytes) / 1024.0;
}
BENCHMARK(BM_StructCallPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef KW_HAVE_LUA54
void BM_LuaMethodCall(benchmark::State& state) {
    const std::string program = "local p = {n = 0} function p:hit(a) return a end local sum = 0 "
                                "for i = 1, " + std::to_string(state.range(0)) +
                                " do sum = sum + p:hit(1) end return sum";
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    double sum = 0;
    for (auto _ : state) {
        if (luaL_dostring(lua, program.c_str()) != LUA_OK) {
            state.SkipWithError("the Lua program failed");
            break;
        }
        sum = lua_tonumber(lua, -1);
        lua_pop(lua, 1);
    }
    lua_close(lua);
    state.counters["sum"] = sum;
    state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LuaMethodCall)->Arg(50000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace KW_LOCAL
}  // namespace
