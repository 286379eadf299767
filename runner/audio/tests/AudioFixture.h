// The sound systems on a started game: the spine's game fixture with the audio seam installed,
// the "Sound.." family registered, an OpenAL Soft loopback device that mixes one frame per
// tick, and a scripted media-command device that records what it is sent.
#pragma once
#include <AL/al.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/AudioHooks.h"
#include "audio/MP3Player.h"
#include "audio/OggAudio.h"
#include "audio/SoundFamily.h"
#include "audio/SoundHardware.h"
#include "audio/SoundList.h"
#include "audio/SoundPlatform.h"
#include "audio/SoundResource.h"
#include "game/CommandLine.h"
#include "game/DataFileChunks.h"
#include "game/GameHeader.h"
#include "game/tests/loop/GameFixture.h"
#include "interaction/tests/builtins/TestValue.h"
#include "platform/audio/AudioDevice.h"
#include "platform/mci/Mci.h"
#include "sprites/resources/ResourceFunctions.h"
#include "core/tests/support/BuiltinCall.h"

namespace audio_test {

using interaction_test::Value;

constexpr int32_t kLoopbackRate = 44100;

// A 16-bit PCM WAV image of a square wave lasting `seconds` (mono, or stereo with `channels` 2).
inline std::vector<uint8_t> Wav(double seconds, int32_t rate = 22050, uint16_t channels = 1) {
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2 * channels;
    std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
    size_t at = 0;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) out[at++] = static_cast<uint8_t>(v >> (8 * k));
    };
    auto u16 = [&](uint16_t v) {
        out[at++] = static_cast<uint8_t>(v);
        out[at++] = static_cast<uint8_t>(v >> 8);
    };
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k) out[at++] = static_cast<uint8_t>(t[k]);
    };
    tag("RIFF");
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);
    u16(channels);
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate) * 2 * channels);
    u16(static_cast<uint16_t>(2 * channels));
    u16(16);
    tag("data");
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i)
        for (uint16_t c = 0; c < channels; ++c) u16(static_cast<uint16_t>((i / 20) % 2 ? 12000 : -12000));
    return out;
}

inline kwdata::Sound SoundRecord(const std::string& name, int32_t audioIndex, int32_t kind = 0,
                                 const std::string& file = "") {
    kwdata::Sound s;
    s.name = name;
    s.kind = kind;
    s.fileName = file.empty() ? name + ".wav" : file;
    const size_t dot = s.fileName->rfind('.');
    s.extension = dot == std::string::npos ? std::string() : s.fileName->substr(dot);
    s.audioIndex = audioIndex;
    return s;
}

class AudioTest : public spine_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Audio_InstallHooks();
        OggAudio_Install();
        g_CommandLine.audio = true;
        AudioDevice_UseLoopback(kLoopbackRate);
        auto mci = std::make_unique<ScriptedMciDevice>();
        mci_ = mci.get();
        Mci_SetDevice(std::move(mci));
        // The music's alias numbers count from 1 again, whatever an earlier test left open.
        MP3_Reset();
        g_GameDataHooks.registerBuiltins = [] {
            InitSoundFunctions();
            InitResourceFunctions();
        };
    }
    void TearDown() override {
        Hooks_Audio().EndRun();
        Hooks_Audio().Shutdown();
        AudioDevice_UseLoopback(0);
        Mci_SetDevice(nullptr);
        // The next test's music opens as the first media file again.
        MP3_Reset();
        g_CommandLine.audio = true;
        GameTest::TearDown();
    }

    // A game of one room at `speed` (no instances) with the writer's sounds: loaded, prepared
    // (the sound systems start) and started.
    void StartGame(kwdata::DataFileWriter& w, int32_t speed = 30, bool newAudio = false) {
        if (newAudio) w.Options().flags |= kwdata::kOptionNewAudio;
        kwdata::Room room;
        room.name = "room";
        room.speed = speed;
        w.AddRoom(room);
        ASSERT_TRUE(LoadGame(w)) << Log();
        ASSERT_TRUE(Chunk_PrepareSounds());
        Chunk_PrepareDefaultAudioGroup();
        ASSERT_TRUE(Start());
    }
    // The load ends the process with the load error naming the chunk.
    void ExpectLoadFails(const std::vector<uint8_t>& bytes, const std::string& expected) {
        const size_t before = Log().size();
        EXPECT_EQ(LoadExit(bytes), 1) << expected;
        EXPECT_NE(Log().find(expected, before), std::string::npos) << expected << "\n" << Log().substr(before);
        ResetRunTime();
    }
    // A game with the new-audio option: the audio engine plays the writer's sounds.
    void StartEngine(kwdata::DataFileWriter& w, int32_t speed = 30) { StartGame(w, speed, true); }
    // The engine playing sound 0: a mono square wave of `seconds` at the output's rate.
    void StartEngineWithOneSound(double seconds, int32_t speed = 30) {
        kwdata::DataFileWriter w;
        w.AddSound(SoundRecord("snd", w.AddWave(Wav(seconds, kLoopbackRate))));
        StartEngine(w, speed);
    }
    // One sound of `seconds` as sound 0.
    void StartWithOneSound(double seconds, int32_t speed = 30) {
        kwdata::DataFileWriter w;
        w.AddSound(SoundRecord("snd", w.AddWave(Wav(seconds))));
        StartGame(w, speed);
    }

    // The root mean square of the samples the last tick mixed.
    static double FrameRms() {
        const std::vector<int16_t>& frame = AudioDevice_LastFrame();
        double sum = 0;
        for (int16_t s : frame) sum += static_cast<double>(s) * s;
        return frame.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(frame.size()));
    }

    // The sample frames of the last mixed frame that carry sound: all but the runs of two or more
    // near 0 (the device's dither is a step or two; the tests' sine at half scale passes 0 in
    // steps of about a thousand, so never twice in a row).
    static int64_t SoundFramesOfLastFrame() {
        const std::vector<int16_t>& frame = AudioDevice_LastFrame();
        const size_t frames = frame.size() / 2;
        int64_t silent = 0;
        size_t run = 0;
        for (size_t i = 0; i <= frames; ++i) {
            if (i < frames && std::abs(frame[2 * i]) <= 8) {
                ++run;
                continue;
            }
            if (run >= 2) silent += static_cast<int64_t>(run);
            run = 0;
        }
        return static_cast<int64_t>(frames) - silent;
    }

    static void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) Hooks_Audio().SoundTick();
    }
    static Value Call(const char* name, std::initializer_list<Value> arguments) {
        return interaction_test::CallBuiltin(name, arguments, nullptr, nullptr);
    }
    static Value Call(const char* name, std::initializer_list<double> numbers = {}) {
        std::vector<Value> values(numbers.begin(), numbers.end());
        DynValue* argv[16];
        int n = 0;
        for (Value& v : values) argv[n++] = &v;
        Value result;
        int id = -1;
        if (Code_Function_Find(name, &id)) kwtest::CallBuiltinByIndex(nullptr, nullptr, &result, n, id, argv);
        return result;
    }
    // The sample of sound `index` (null when it has none).
    static SoundSample* SampleOf(int32_t index) {
        const SoundResource* sound = Sound_Get(index);
        const SoundSlot* slot = sound != nullptr ? SoundPlatform_Slot(sound->hardwareId) : nullptr;
        return slot != nullptr ? slot->sample : nullptr;
    }
    static ALint SourceInt(ALuint source, ALenum what) {
        ALint v = 0;
        alGetSourcei(source, what, &v);
        return v;
    }
    static float SourceGain(ALuint source) {
        float v = 0;
        alGetSourcef(source, AL_GAIN, &v);
        return v;
    }
    std::vector<std::string> LogLines(const std::string& prefix) const {
        std::vector<std::string> lines;
        const std::string text = Log();
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
            if (end == std::string::npos) break;
            at = end + 1;
        }
        return lines;
    }

    ScriptedMciDevice* mci_ = nullptr;
};

}  // namespace audio_test
