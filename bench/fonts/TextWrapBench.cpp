// Wrapping one word far longer than the wrap width (every line is cut inside it) against
// measuring the same text unwrapped: both cost in proportion to the letters, the wrap a small
// multiple of the measurement. The text is n letters "a" in DejaVu Sans at 16 pixels, wrapped
// at 100 pixels. Needs a display (Xvfb will do) for the font's glyph atlas.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/BenchDevice.h"
#include "graphics/Font.h"
#include "graphics/TextDraw.h"
#include "storage/LoadSave.h"

namespace {
namespace KW_LOCAL {

int32_t g_Font = -1;

bool Ready() {
    static bool tried = false, ok = false;
    if (tried) return ok;
    tried = true;
    if (!BenchDevice_Open()) return false;
    const std::filesystem::path face(KW_DEJAVU_SANS);
    LoadSave_SetGameName("bench_text_wrap");
    LoadSave_SetBundleFolder(face.parent_path().c_str());
    LoadSave_ResetAreas();
    Font_InitAndClear();
    g_Font = Font_Add(face.filename().c_str(), 16, false, false, 32, 127);
    const CFontKW* font = Font_Data(g_Font);
    ok = font != nullptr && font->m_GlyphCount > 1;
    return ok;
}

void Run(benchmark::State& state, int32_t wrapWidth) {
    if (!Ready()) {
        state.SkipWithError("no display or no DejaVu Sans");
        return;
    }
    const std::string word(static_cast<size_t>(state.range(0)), 'a');
    GR_Text_SetFont(g_Font);
    for (auto _ : state) benchmark::DoNotOptimize(GR_Text_Width(word.c_str(), -1, wrapWidth));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_MeasureLongWord(benchmark::State& state) { Run(state, -1); }
void BM_WrapLongWord(benchmark::State& state) { Run(state, 100); }

BENCHMARK(BM_MeasureLongWord)->Arg(50000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_WrapLongWord)->Arg(50000)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
