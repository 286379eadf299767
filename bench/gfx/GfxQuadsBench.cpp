// Quads per second through the graphics device: textured 16 x 16 quads drawn from
// memory in batches, as the vertex batch sends them. Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/GfxDevice.h"
#include "platform/window/OSWindow.h"

namespace {
namespace KW_LOCAL {

// Measures how fast the device draws textured quads straight from a caller's array, with no vertex
// batch in between. The first benchmark to run sets up a hidden 512 x 512 window, the device and
// all render state, and later runs reuse them. Each run builds its triangle list before timing
// starts, then repeats the draw and ends every iteration with a pixel read.
struct Vertex24 {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

struct Setup {
    SDL_Window* window = nullptr;
    std::unique_ptr<GfxDevice> device;
    GfxTexture* texture = nullptr;
};

// Render state is set only here, so the benchmark relies on nothing changing it between runs. On
// failure the device stays null, which callers must test; the next call then tries again.
Setup& Shared() {
    static Setup setup;
    if (setup.device == nullptr) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return setup;
        GfxDevice_PrepareWindowAttributes();
        setup.window = SDL_CreateWindow("gfx bench", 0, 0, 512, 512, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (setup.window == nullptr) return setup;
        setup.device = GfxDevice_Create(OSWindow_HandleOf(setup.window), 512, 512);
        if (setup.device == nullptr) return setup;
        setup.texture = setup.device->CreateTexture(64, 64, GFX_FMT_A8R8G8B8, false);
        std::vector<uint32_t> pixels(64 * 64, 0xFF80C0FF);
        setup.device->UpdateTexture(setup.texture, 0, 0, 64, 64, pixels.data(), 64 * 4);
        GfxMatrix projection{};
        projection.m[0][0] = 2.0f / 512.0f;
        projection.m[1][1] = -2.0f / 512.0f;
        projection.m[2][2] = 1.0f;
        // The extra 1/512 is half a pixel, since a pixel spans 2/512 in clip space: x = 0.5 lands
        // exactly on -1. The y axis is shifted likewise and flipped, so y grows downwards.
        projection.m[3][0] = -1.0f - 1.0f / 512.0f;
        projection.m[3][1] = 1.0f + 1.0f / 512.0f;
        projection.m[3][3] = 1.0f;
        setup.device->SetTransform(GFX_TS_PROJECTION, projection);
        setup.device->SetRenderState(GFX_RS_LIGHTING, 0);
        setup.device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
        // All quads lie at z = 0 and may overlap, so they simply paint over each other in order.
        setup.device->SetRenderState(GFX_RS_ZENABLE, 0);
        setup.device->SetRenderState(GFX_RS_ALPHABLENDENABLE, 1);
        setup.device->SetRenderState(GFX_RS_SRCBLEND, GFX_BLEND_SRCALPHA);
        setup.device->SetRenderState(GFX_RS_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        setup.device->SetTexture(0, setup.texture);
        setup.device->SetFVF(GFX_FVF_BATCH24);
    }
    return setup;
}

void BM_TexturedQuads(benchmark::State& state) {
    Setup& s = Shared();
    if (s.device == nullptr) {
        state.SkipWithError("no display for the graphics device");
        return;
    }
    const int perDraw = static_cast<int>(state.range(0));
    std::vector<Vertex24> vertices(static_cast<size_t>(perDraw) * 6);
    for (int q = 0; q < perDraw; ++q) {
        // The remainder stays within 0 to 495, so a quad's far edge is at most 511 and nothing is
        // clipped. For q = 14, x is 518 % 496 = 22.
        float x = static_cast<float>((q * 37) % 496), y = static_cast<float>((q * 53) % 496);
        const Vertex24 quad[6] = {{x, y, 0, 0xFFFFFFFF, 0, 0},           {x + 16, y, 0, 0xFFFFFFFF, 1, 0},
                                  {x + 16, y + 16, 0, 0xFFFFFFFF, 1, 1}, {x + 16, y + 16, 0, 0xFFFFFFFF, 1, 1},
                                  {x, y + 16, 0, 0xFFFFFFFF, 0, 1},      {x, y, 0, 0xFFFFFFFF, 0, 0}};
        for (int i = 0; i < 6; ++i) vertices[static_cast<size_t>(q * 6 + i)] = quad[i];
    }
    uint32_t pixel = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            // Two triangles per quad match the six vertices built above: 64 quads make 128
            // triangles from 384 vertices.
            s.device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, static_cast<uint32_t>(perDraw * 2), vertices.data(),
                                      sizeof(Vertex24));
        }
        // Reading a pixel waits until the drawing is done.
        s.device->ReadPixels(s.device->BackBuffer(), 0, 0, 1, 1, &pixel, 4);
    }
    benchmark::DoNotOptimize(pixel);
    state.SetItemsProcessed(state.iterations() * 10 * perDraw);
}
// Wall-clock time counts the wait for drawing, which this thread's CPU time could leave out.
BENCHMARK(BM_TexturedQuads)->Arg(1)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace KW_LOCAL
}  // namespace
