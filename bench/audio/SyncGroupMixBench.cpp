// One 65536-byte chunk of a sync group mixed from n members (1 to 32), each decoding its own
// Ogg Vorbis stream from memory and adding it in with its gain ramp: the cost should grow
// linearly with n. The chunks follow each other in group time, as the group's thread mixes them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioSound.h"
#include "audio/OggSyncGroup.h"
#include "audio/tests/OggEncode.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kMembers = 32;
constexpr int64_t kChunkFrames = 16384;  // 65536 bytes of 16-bit stereo

const std::vector<uint8_t>& Song() {
    static const std::vector<uint8_t> bytes = audio_test::OggVorbis(5.0, 44100, 2);
    return bytes;
}

void BM_SyncGroupMixChunk(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<std::unique_ptr<AudioSound>> sounds;
    COggThread group;
    group.MakeMembers(kMembers, true);
    for (int32_t i = 0; i < n; ++i) {
        auto sound = std::make_unique<AudioSound>();
        sound->compressed = true;
        sound->compressedData = Song().data();
        sound->compressedSize = static_cast<int32_t>(Song().size());
        sound->gain = 0.5f;
        if (!group.OpenMember(i, sound.get())) state.SkipWithError("the stream does not open");
        sounds.push_back(std::move(sound));
    }
    int64_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(group.MixChunk(at, n));
        at += kChunkFrames;
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_SyncGroupMixChunk)->RangeMultiplier(2)->Range(1, kMembers)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
