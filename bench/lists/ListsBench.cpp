// What the engine's unique pointer lists cost at the scale games reach, in a game written in KSC
// (compiled by tools/ksc) whose rooms hold the instances the runner makes from the room data:
//
// - BM_With/N: a controller's step event runs `with (obj_enemy) x += 1` over N enemies;
//   BM_WithNone/N is the same room with a step event that does no with. Their difference over N
//   is a with block's cost per instance.
// - BM_Depth/N: N units move each step and sort themselves with `depth = -y`; BM_DepthNone/N
//   is the same step storing -y into an instance variable of their own. Their difference over N
//   is the extra cost per unit of setting depth (the re-sort list and the re-sort).
// - BM_DepthExtra: that difference measured so that a repeated run gives the same figures. The
//   extra at 1,000 units is a few per cent of a step's cost, so two separate benchmarks, each
//   on a heap and a machine load of its own, let it swing by half or more. Here every round
//   plays, for each size, the depth room and the plain room one after the other for the same
//   number of steps (the order swapped every round), and the counters are medians over the
//   rounds: extra_N (ns per unit and step), depth_N and none_N, and ratio = extra_30000 ÷
//   extra_1000. The time is the thread's processor time, so that other work the machine runs
//   on the same core while a block plays is not counted. KW_DEPTH_ROUNDS sets the number of
//   rounds (31); with KW_DEPTH_TRACE set, every round's figures are printed.
//
// The room is not drawn (no graphics device here); the step does everything else a frame does,
// deleting destroyed instances and re-sorting included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "bench/InProcessGame.h"
#include "game/Room.h"
#include "game/Step.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kWithSizes[] = {100, 1000, 10000};
constexpr int32_t kDepthSizes[] = {1000, 10000, 30000};

std::map<std::string, int32_t> g_Rooms;  // "with_1000" ... → room index
bool g_Started = false;
std::vector<uint8_t> g_Bytes;

// Units spread over a 640-pixel-wide field 4,000 pixels high, each with its own speed.
std::vector<kwdata::RoomInstance> Units(int32_t object, int32_t n) {
    std::vector<kwdata::RoomInstance> units;
    for (int32_t i = 0; i < n; ++i) units.push_back({(i * 7) % 640, (i * 37) % 4000, object});
    return units;
}

bool StartOnce() {
    if (g_Started) return Run_CurrentRoom() != nullptr;
    g_Started = true;
    games::GameBuilder b("lists");
    const int32_t enemy = b.Object("obj_enemy");
    const int32_t withing = b.Object("obj_with");
    b.Event(withing, 3, 0, games::Ksc("with (obj_enemy) x += 1"));
    const int32_t idle = b.Object("obj_idle");
    b.Event(idle, 3, 0, games::Ksc("steps += 1"));
    b.Event(idle, 0, 0, games::Ksc("steps = 0"));
    const std::string move = "vy = 0.5 + (x mod 7) * 0.25\n";
    const std::string step = "y += vy\nif (y > 4000) y -= 4000\n";
    const int32_t sorter = b.Object("obj_sorter");
    b.Event(sorter, 0, 0, games::Ksc(move));
    b.Event(sorter, 3, 0, games::Ksc(step + "depth = -y"));
    const int32_t mover = b.Object("obj_mover");
    b.Event(mover, 0, 0, games::Ksc(move));
    b.Event(mover, 3, 0, games::Ksc(step + "sortkey = -y"));
    // The first room is empty, so that the game starts at once.
    b.Room("rm_start", {});
    for (int32_t n : kWithSizes) {
        auto with = Units(enemy, n);
        with.push_back({0, 0, withing});
        g_Rooms["with_" + std::to_string(n)] = b.Room("rm_with_" + std::to_string(n), with);
        auto none = Units(enemy, n);
        none.push_back({0, 0, idle});
        g_Rooms["withnone_" + std::to_string(n)] = b.Room("rm_withnone_" + std::to_string(n), none);
    }
    for (int32_t n : kDepthSizes) {
        g_Rooms["depth_" + std::to_string(n)] = b.Room("rm_depth_" + std::to_string(n), Units(sorter, n));
        g_Rooms["depthnone_" + std::to_string(n)] = b.Room("rm_depthnone_" + std::to_string(n), Units(mover, n));
    }
    return InProcessGame_Start(b, "bench_lists", g_Bytes);
}

void StepRoom(benchmark::State& state, const std::string& kind) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const bool started = StartOnce();
    if (!InProcessGame_StepRoom(state, started, started ? g_Rooms[kind + "_" + std::to_string(n)] : -1)) return;
    state.counters["per_instance"] = benchmark::Counter(static_cast<double>(state.iterations()) * n,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds taken by `steps` steps of the room, entered afresh and stepped three times first so
// that every instance's depth is its own.
double TimeRoom(const std::string& room, int32_t steps) {
    Room_Goto(g_Rooms[room]);
    for (int i = 0; i < 3; ++i) DoAStep();
    const double start = ThreadSeconds();
    for (int32_t s = 0; s < steps; ++s) DoAStep();
    return ThreadSeconds() - start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

void BM_DepthExtra(benchmark::State& state) {
    if (!StartOnce()) {
        state.SkipWithError("the game did not start");
        return;
    }
    const char* roundsText = std::getenv("KW_DEPTH_ROUNDS");
    const int32_t rounds = roundsText && std::atoi(roundsText) > 0 ? std::atoi(roundsText) : 31;
    constexpr size_t kSizes = std::size(kDepthSizes);
    std::vector<double> depth[kSizes], none[kSizes], extra[kSizes];
    double total = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < rounds; ++r) {
            for (size_t s = 0; s < kSizes; ++s) {
                const int32_t n = kDepthSizes[s];
                // About 100,000 unit-steps a block: tens of milliseconds at every size.
                const int32_t steps = std::max(4, 100000 / n);
                const std::string size = "_" + std::to_string(n);
                double d, p;
                if (r % 2 == 0) {
                    d = TimeRoom("depth" + size, steps);
                    p = TimeRoom("depthnone" + size, steps);
                } else {
                    p = TimeRoom("depthnone" + size, steps);
                    d = TimeRoom("depth" + size, steps);
                }
                const double perUnit = 1e9 / (static_cast<double>(steps) * n);
                depth[s].push_back(d * perUnit);
                none[s].push_back(p * perUnit);
                extra[s].push_back((d - p) * perUnit);
                if (std::getenv("KW_DEPTH_TRACE"))
                    std::fprintf(stderr, "round %d, %d units: depth %.1f, none %.1f, extra %.1f ns\n", r, n, d * perUnit,
                                 p * perUnit, (d - p) * perUnit);
                total += d + p;
            }
        }
        state.SetIterationTime(total);
    }
    for (size_t s = 0; s < kSizes; ++s) {
        const std::string n = std::to_string(kDepthSizes[s]);
        state.counters["depth_" + n] = Median(depth[s]);
        state.counters["none_" + n] = Median(none[s]);
        state.counters["extra_" + n] = Median(extra[s]);
    }
    state.counters["ratio"] = Median(extra[kSizes - 1]) / Median(extra[0]);
}

void BM_With(benchmark::State& state) { StepRoom(state, "with"); }
void BM_WithNone(benchmark::State& state) { StepRoom(state, "withnone"); }
void BM_Depth(benchmark::State& state) { StepRoom(state, "depth"); }
void BM_DepthNone(benchmark::State& state) { StepRoom(state, "depthnone"); }

BENCHMARK(BM_With)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WithNone)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Depth)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepthNone)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DepthExtra)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
