// The audio engine's frame update with n looping voices playing, half of them on emitters (one
// emitter per 8 of those): the listener, the sound fades, the voices' gains and the emitters'
// voices should grow linearly with n. Runs on an OpenAL Soft loopback device, which mixes only
// when asked, so nothing but the update is measured.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/AudioEmitter.h"
#include "audio/AudioEngine.h"
#include "audio/AudioPlay.h"
#include "audio/AudioSound.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "audio/SoundPlatform.h"
#include "game/CommandLine.h"
#include "game/GameHeader.h"
#include "platform/audio/AudioDevice.h"

namespace {
namespace KW_LOCAL {

// An AUDO entry: the byte count, then a mono 16-bit WAV of one second of a square wave.
std::vector<uint8_t> WaveEntry() {
    const uint32_t rate = 44100, dataBytes = rate * 2;
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    u32(44 + dataBytes);
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(dataBytes);
    for (uint32_t i = 0; i < rate; ++i) u16(static_cast<uint16_t>((i / 20) % 2 ? 12000 : -12000));
    return out;
}

bool EngineReady() {
    static bool tried = false, ok = false;
    static std::vector<uint8_t> entry = WaveEntry();
    if (tried) return ok;
    tried = true;
    g_CommandLine.audio = true;
    g_GameOptions.newAudio = true;
    AudioDevice_UseLoopback(44100);
    SoundPlatform_Init();
    if (!Audio_IsRunning()) return false;
    Audio_Assets().Resize(1);
    auto sound = std::make_unique<AudioSound>();
    sound->LoadFromChunk("tone.wav", 0, 1.0f, 0, 0);
    sound->soundData = entry.data();
    AudioSound* tone = sound.get();
    Audio_Assets().Set(0, std::move(sound));
    AudioSound_Prepare(tone, 0);
    ok = tone->alBuffer > 0;
    return ok;
}

void BM_AudioTick(benchmark::State& state) {
    if (!EngineReady()) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    const int64_t n = state.range(0);
    Audio_StopAll(true);
    std::vector<int32_t> emitters;
    for (int64_t i = 0; i < n; ++i) {
        if (i % 2 == 0) {
            Audio_PlaySoundBasic(0, 1.0f, true);
            continue;
        }
        if (emitters.size() * 8 <= static_cast<size_t>(i / 2)) emitters.push_back(Audio_EmitterCreate());
        Audio_PlaySound(emitters.back(), 0, true, 1.0f);
    }
    int32_t playing = 0;
    for (int32_t i = 0; i < Audio_VoiceCount(); ++i) playing += Audio_IsVoicePlaying(Audio_Voice(i)) ? 1 : 0;
    if (playing != n) {
        state.SkipWithError("not every voice plays");
        return;
    }
    for (auto _ : state) Audio_Tick();
    state.SetComplexityN(n);
    for (int32_t e : emitters) Audio_EmitterFree(e);
    Audio_StopAll(true);
}

BENCHMARK(BM_AudioTick)->RangeMultiplier(2)->Range(16, 128)->Complexity(benchmark::oN);

}  // namespace KW_LOCAL
}  // namespace
