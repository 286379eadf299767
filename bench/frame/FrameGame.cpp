// The runner side of the frame benchmark: kilnrun's real start-up and main loop playing the
// scene's data file, with one compiled step event that times a number of frames.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/frame/FrameScene.h"
#include "core/CompiledCode.h"
#include "game/GameStart.h"
#include "kilnrun/KilnRun.h"

namespace {
namespace KW_LOCAL {

int64_t g_Warmup = 0;
int64_t g_Frames = 0;
std::string g_Result;
int64_t g_Steps = 0;
std::chrono::steady_clock::time_point g_Start;

int64_t Number(const char* text) { return std::strtoll(text, nullptr, 10); }

// Each step is one frame of the loop: from the step of frame W to the step of frame W + K the
// loop has drawn and presented K frames.
void TimerStep(CInstance*, CInstance*) {
    ++g_Steps;
    if (g_Steps == g_Warmup) g_Start = std::chrono::steady_clock::now();
    if (g_Steps < g_Warmup + g_Frames) return;
    const auto elapsed = std::chrono::steady_clock::now() - g_Start;
    FrameTiming timing;
    timing.frames = g_Frames;
    timing.microseconds = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
    FrameTiming_Write(g_Result, timing);
    Game_EndRequest();
}

const CompiledCodeEntry kCode[] = {Compiled_Event("ksc_Object_obj_timer_Step_0", TimerStep)};
CompiledNameRef* g_NoRefs[] = {nullptr};

CompiledLinkInfo* Link(CompiledLinkInfo* info) {
    info->codeEntryCount = 1;
    info->codeTable = kCode;
    info->variableRefs = g_NoRefs;
    info->functionRefs = g_NoRefs;
    return info;
}

}  // namespace KW_LOCAL
}  // namespace

int FrameGame_Main(int argc, char** argv) {
    using namespace KW_LOCAL;
    // argv: program --game FILE WARMUP FRAMES RESULT [runner switches...]
    if (argc < 6) return 2;
    g_Warmup = std::max<int64_t>(Number(argv[3]), 1);
    g_Frames = std::max<int64_t>(Number(argv[4]), 1);
    g_Result = argv[5];
    std::vector<const char*> args = {argv[0], "-game", argv[2]};
    for (int i = 6; i < argc; ++i) args.push_back(argv[i]);
    Compiled_SetLinkProvider(Link);
    return KilnRun_Main(static_cast<int>(args.size()), args.data());
}
