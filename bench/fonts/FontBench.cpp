// Glyph lookup halves its range at each step (O(log n) in the glyphs of the font), and text
// measurement costs one lookup per character (O(n) in the characters of the text).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/TextDraw.h"

namespace {
namespace KW_LOCAL {

// A font of n glyphs for the characters 32 to 32 + n - 1.
CFontKW* FontOf(int32_t n) {
    std::vector<uint8_t> table(static_cast<size_t>(n) * 4, 1);
    auto* font = new CFontKW();
    font->InitFromGlyphTable(reinterpret_cast<const uint8_t(*)[4]>(table.data()), 32, 32 + n - 1, -1);
    return font;
}

void BM_FindGlyph(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    CFontKW* font = FontOf(n);
    uint32_t c = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(font->FindGlyph(32 + c));
        c = (c + 7919) % static_cast<uint32_t>(n);
    }
    state.SetComplexityN(n);
    delete font;
}
BENCHMARK(BM_FindGlyph)->RangeMultiplier(4)->Range(100, 60000)->Complexity(benchmark::oLogN);

void BM_TextWidth(benchmark::State& state) {
    const int64_t n = state.range(0);
    std::string text;
    for (int64_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    GR_Text_SetFont(-1);
    for (auto _ : state) benchmark::DoNotOptimize(GR_Text_Width(text.c_str(), -1, -1));
    state.SetComplexityN(n);
}
BENCHMARK(BM_TextWidth)->RangeMultiplier(4)->Range(16, 65536)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
