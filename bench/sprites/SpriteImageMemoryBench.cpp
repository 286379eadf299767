// The memory a sprite made from an image file takes on its way: a GIF of 43 bytes whose logical
// screen is 8192 x 8192 (a screen-sized image of 256 MiB) made a sprite of one frame, and of two
// frames of 4096 x 8192. Each making runs in a child process that opens the graphics device
// afresh, since a driver lets go of a deleted texture's storage only when it sees fit; it reports
// the most heap memory the making held above what was held before it ("peak_MiB") and what the
// sprite keeps once made ("kept_MiB": its frames, its textures' copies and the driver's storage
// for them), both as HeapWatch counts them. Needs a display (Xvfb will do).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "bench/BenchDevice.h"
#include "core/tests/support/HeapWatch.h"
#include "sprites/Sprite.h"

namespace {
namespace KW_LOCAL {

const std::vector<uint8_t> kScreenGif = {
    'G', 'I', 'F', '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0x00, 0x00, 200, 100, 50, 0, 0, 0,
    0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x01, 0x00, ',', 0x88, 0x13, 0xB8, 0x0B, 0x01, 0x00, 0x01, 0x00, 0x00,
    0x02, 0x02, 0x44, 0x01, 0x00, ';',
};

constexpr double kMiB = 1024.0 * 1024.0;

struct Figures {
    bool made = false;
    double peak = 0;
    double kept = 0;
};

Figures MakeSprite(int32_t imageCount) {
    Figures figures;
    if (!BenchDevice_Open()) return figures;
    SpriteImageOptions options;
    options.imageCount = imageCount;
    options.keepAlpha = true;
    const int64_t before = kwtest::HeapInUse();
    kwtest::HeapMarkPeak();
    auto* sprite = new CSprite();
    figures.made = sprite->CreateFromGIF(kScreenGif.data(), kScreenGif.size(), options);
    figures.peak = static_cast<double>(kwtest::HeapPeak() - before) / kMiB;
    figures.kept = static_cast<double>(kwtest::HeapInUse() - before) / kMiB;
    delete sprite;
    return figures;
}

// The figures of a making in a child process; not made when the child could not run it.
Figures MakeSpriteInChild(int32_t imageCount) {
    Figures figures;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return figures;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const Figures made = MakeSprite(imageCount);
        const bool written = write(pipeEnds[1], &made, sizeof made) == static_cast<ssize_t>(sizeof made);
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    if (child > 0) {
        if (read(pipeEnds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = Figures{};
        waitpid(child, nullptr, 0);
    }
    close(pipeEnds[0]);
    return figures;
}

void BM_SpriteFromLargeScreenGif(benchmark::State& state) {
    Figures figures;
    for (auto _ : state) {
        figures = MakeSpriteInChild(static_cast<int32_t>(state.range(0)));
        if (!figures.made) {
            state.SkipWithError("no display, or the GIF did not load");
            return;
        }
    }
    state.counters["peak_MiB"] = figures.peak;
    state.counters["kept_MiB"] = figures.kept;
}
BENCHMARK(BM_SpriteFromLargeScreenGif)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace KW_LOCAL
}  // namespace
