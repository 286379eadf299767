// Quads per second through the vertex batch: 16 x 16 textured quads, all with one texture
// (they join into few draw calls) or alternating between two (every quad is a draw call).
// Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/BenchDevice.h"
#include "graphics/GRTexture.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/VertexBatch.h"

namespace {
namespace KW_LOCAL {

// Measures the vertex batch by filling a 512 x 512 area with 1024 quads per frame, written
// directly into memory the batch hands out. Both benchmarks share one frame loop and these two
// textures, which are made once when the device opens. Their contents are identical, so the two
// cases differ only in how often the texture changes.
GRTexture* g_Textures[2] = {};

// The outcome of the first call is kept: after a failure, later calls return false without trying
// to open the device again.
bool Ready() {
    static bool tried = false, ok = false;
    if (tried) return ok;
    tried = true;
    if (!BenchDevice_Open()) return false;
    std::vector<uint32_t> pixels(64 * 64, 0xFF80C0FFu);
    for (GRTexture*& t : g_Textures) t = GR_D3D_TextureFromPixels(pixels.data(), 64, 64, nullptr);
    BenchDevice_SetPixelProjection();
    ok = g_Textures[0] != nullptr && g_Textures[1] != nullptr;
    return ok;
}

void Quad(GRTexture* texture, float x, float y) {
    // Asks for six vertices of 24 bytes, and all six are filled before the next request.
    auto* v = static_cast<BatchVertex24*>(Graphics_AllocVerts(PR_TRIANGLELIST, texture, 24, 6));
    v[0] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
    v[1] = {x + 16, y, 0, 0xFFFFFFFFu, 1, 0};
    v[2] = {x + 16, y + 16, 0, 0xFFFFFFFFu, 1, 1};
    v[3] = {x + 16, y + 16, 0, 0xFFFFFFFFu, 1, 1};
    v[4] = {x, y + 16, 0, 0xFFFFFFFFu, 0, 1};
    v[5] = {x, y, 0, 0xFFFFFFFFu, 0, 0};
}

void Run(benchmark::State& state, bool alternate) {
    if (!Ready()) {
        state.SkipWithError("no display");
        return;
    }
    // The benchmark's argument, 0 to 2, picks the vertex buffer method before the first frame
    // starts.
    Graphics_SetVertexBufferMethod(static_cast<int32_t>(state.range(0)));
    constexpr int kQuadsPerFrame = 1024;
    for (auto _ : state) {
        Start_Frame();
        for (int i = 0; i < kQuadsPerFrame; ++i) {
            // Lays out 32 columns by 32 rows without overlap: i = 33 gives x = 528 % 512 = 16 and
            // y = 16.
            Quad(g_Textures[alternate ? (i & 1) : 0], static_cast<float>((i * 16) % 512),
                 static_cast<float>((i / 32) * 16 % 512));
        }
        End_Frame(false);
    }
    state.SetItemsProcessed(state.iterations() * kQuadsPerFrame);
}

void BM_QuadsOneTexture(benchmark::State& state) { Run(state, false); }
void BM_QuadsAlternatingTextures(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_QuadsOneTexture)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadsAlternatingTextures)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace KW_LOCAL
}  // namespace
