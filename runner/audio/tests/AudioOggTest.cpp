// Ogg Vorbis sounds in the audio engine: decompress-on-load decoding, compressed sounds decoded
// from memory and streamed sounds from the bundle area on the stream threads, heard on the
// loopback device (which mixes one frame per tick while the threads run in real time).
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "AudioFixture.h"
#include "AudioRunTimeTools.h"
#include "OggEncode.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/OggChannel.h"
#include "core/tests/support/TempFolder.h"
#include "storage/LoadSave.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t kDecompressOnLoad = 103;
constexpr int32_t kCompressed = 102;
constexpr int32_t kStreamed = 100;
// The loopback device's dither: a silent frame's RMS stays below this.
constexpr double kSilence = 10.0;

class AudioOgg : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        LoadSave_SetBundleFolder(bundle_.c_str());
    }
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_SetBundleFolder(nullptr);
    }

    struct OggSound {
        int32_t kind;
        std::vector<uint8_t> bytes;
    };
    // The engine at room speed `speed` with Ogg sounds 0, 1, ... of the given kinds (their bytes
    // in the data file, or for a streamed sound in the bundle area as "music<i>.ogg").
    void StartWithOggs(const std::vector<OggSound>& sounds, int32_t speed = 30) {
        kwdata::DataFileWriter w;
        for (size_t i = 0; i < sounds.size(); ++i) {
            const std::string file = "music" + std::to_string(i) + ".ogg";
            const OggSound& s = sounds[i];
            if (s.kind == kStreamed) {
                std::ofstream(bundle_ + "/" + file, std::ios::binary)
                    .write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
                w.AddSound(SoundRecord("music", -1, s.kind, file));
            } else {
                w.AddSound(SoundRecord("music", w.AddWave(s.bytes), s.kind, file));
            }
        }
        StartEngine(w, speed);
        // Loading the game names its own folder as the bundle area.
        LoadSave_SetBundleFolder(bundle_.c_str());
    }
    void StartWithOgg(int32_t kind, const std::vector<uint8_t>& bytes, int32_t speed = 30) {
        StartWithOggs({{kind, bytes}}, speed);
    }
    // `n` ticks, each once the stream thread has refilled what the voice's source played (the
    // loopback device mixes far faster than real time, which the threads' pace is not made for).
    static void TickSlowly(int n, double handle) {
        for (int i = 0; i < n; ++i) {
            WaitForRefill(handle);
            Tick();
        }
        WaitForRefill(handle);
    }
    // Waits until the stream thread has refilled what the voice's source played: no played
    // buffer left and both buffers queued again (the thread takes a buffer off before it decodes
    // its refill). The tests tick slowly only well before their sounds' ends, where the source
    // always holds two buffers once the thread has caught up.
    static void WaitForRefill(double handle) {
        const AudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(handle));
        if (voice == nullptr) return;
        EXPECT_TRUE(kwtest::WaitFor([source = Audio_VoiceSource(voice)] {
            return SourceInt(source, AL_BUFFERS_PROCESSED) == 0 && SourceInt(source, AL_BUFFERS_QUEUED) == 2;
        }));
    }
    // The device's output lags what its sources play by its latency (the output limiter looks
    // ahead): the sample frames at the start of a mixed frame that still carry what the sources
    // played before it.
    static size_t OutputLatencyFrames() {
        ALCdevice* device = alcGetContextsDevice(alcGetCurrentContext());
        const auto getInteger64 = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
        ALCint64SOFT nanoseconds = 0;
        if (getInteger64 != nullptr) getInteger64(device, ALC_DEVICE_LATENCY_SOFT, 1, &nanoseconds);
        return static_cast<size_t>((nanoseconds * kLoopbackRate + 999999999) / 1000000000);
    }
    // The root mean square of the last mixed frame's samples (two a sample frame) past the
    // device's latency.
    static double FrameRmsPastLatency() {
        const std::vector<int16_t>& frame = AudioDevice_LastFrame();
        const size_t from = std::min(frame.size(), 2 * OutputLatencyFrames());
        double sum = 0;
        for (size_t i = from; i < frame.size(); ++i) sum += static_cast<double>(frame[i]) * frame[i];
        return from < frame.size() ? std::sqrt(sum / static_cast<double>(frame.size() - from)) : 0.0;
    }
    static ALint VoiceState(double handle) {
        const AudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(handle));
        return voice != nullptr ? SourceInt(Audio_VoiceSource(voice), AL_SOURCE_STATE) : 0;
    }

    kwtest::TempFolder folder_{"kwagrp"};
    const std::string& bundle_ = folder_.Path();
};

TEST_F(AudioOgg, DecompressOnLoadDecodesTwoBytesPerMonoSampleAndFourPerStereoFrame) {
    struct Case {
        int32_t rate, channels;
        double seconds;
    };
    const Case cases[] = {{22050, 1, 1.0}, {44100, 2, 0.5}};
    StartWithOggs({{kDecompressOnLoad, OggVorbis(1.0, 22050, 1)}, {kDecompressOnLoad, OggVorbis(0.5, 44100, 2)}});
    EXPECT_NE(Log().find("Decoding ogg music0.ogg ...\n"), std::string::npos);
    EXPECT_EQ(Log().find("Ogg unexpected decompressed size"), std::string::npos) << Log();
    for (int32_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const AudioSound* sound = Audio_GetSound(i);
        ASSERT_NE(sound, nullptr);
        ASSERT_GT(sound->alBuffer, 0) << Log();
        const int64_t samples = static_cast<int64_t>(c.seconds * c.rate);
        ALint size = 0, channels = 0;
        alGetBufferi(static_cast<ALuint>(sound->alBuffer), AL_SIZE, &size);
        alGetBufferi(static_cast<ALuint>(sound->alBuffer), AL_CHANNELS, &channels);
        EXPECT_EQ(size, samples * 2 * c.channels) << c.channels;
        EXPECT_EQ(channels, c.channels);
        EXPECT_NEAR(Call("audio_sound_length", {double(i)}).Real(), c.seconds, 1e-6);
        // It plays from its buffer like a WAV sound.
        const double handle = Call("audio_play_sound", {double(i), 1, 0}).Real();
        EXPECT_GE(handle, 400001.0);
        Tick();
        EXPECT_GT(FrameRms(), 1000.0);
        Call("audio_stop_sound", {handle});
    }
}

TEST_F(AudioOgg, ACompressedSoundReadsItsInfoAndIsHeardWithItsPositionAdvancing) {
    StartWithOgg(kCompressed, OggVorbis(3.0, 44100, 2));
    EXPECT_NEAR(Call("audio_sound_length", {0}).Real(), 3.0, 1e-6);
    const AudioSound* sound = Audio_GetSound(0);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->sampleRate, 44100);
    EXPECT_EQ(sound->totalSamples, 3 * 44100);

    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    ASSERT_GE(handle, 400001.0);
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    const double first = Call("audio_sound_get_track_position", {handle}).Real();
    TickSlowly(30, handle);
    const double later = Call("audio_sound_get_track_position", {handle}).Real();
    // Thirty frames at room speed 30 is one second of sound.
    EXPECT_NEAR(later - first, 1.0, 0.05);
    EXPECT_GT(FrameRms(), 1000.0);
    EXPECT_EQ(Call("audio_is_playing", {0}).Real(), 1.0);
    // Played to its end, the channel ends and its voice is released (handed out again).
    ASSERT_TRUE(TickUntil([handle] { return Audio_FindVoiceById(static_cast<int32_t>(handle)) == nullptr; })) << Log();
    EXPECT_EQ(Call("audio_is_playing", {0}).Real(), 0.0);
    // The voice is released once its source has played its last sample; the next frame may
    // still carry the device's latency of it, and nothing after.
    TickSlowly(1, handle);
    EXPECT_LT(FrameRmsPastLatency(), kSilence);
}

TEST_F(AudioOgg, ASourceThatRunsDryBeforeItsRefillPlaysOnWithoutRepeatingWhatItPlayed) {
    // At room speed 2 a frame mixes 22050 sample frames, more than a buffer holds (16384 stereo
    // frames). Each frame is mixed as soon as the stream thread has taken a played buffer off,
    // mostly while it still decodes the refill, so the source runs dry before the refill is back.
    StartWithOgg(kCompressed, OggVorbis(3.0, 44100, 2), 2);
    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    ASSERT_GE(handle, 400001.0);
    const ALuint source = Audio_VoiceSource(Audio_FindVoiceById(static_cast<int32_t>(handle)));
    int64_t heard = 0;
    while (Audio_FindVoiceById(static_cast<int32_t>(handle)) != nullptr) {
        ASSERT_TRUE(kwtest::WaitFor([source] { return SourceInt(source, AL_BUFFERS_PROCESSED) == 0; },
                                    [] { std::this_thread::yield(); }));
        // Nothing is heard twice: what has been heard is no more than where the voice is (while
        // its channel plays: an ended one counts from 0 again). A refill queued in the very
        // moment the source runs dry may be lost, which OpenAL gives no way to tell.
        const double played = Call("audio_sound_get_track_position", {handle}).Real() * 44100;
        if (SourceInt(source, AL_BUFFERS_QUEUED) > 0) {
            EXPECT_LE(static_cast<double>(heard), played + 100);
        }
        Tick();
        heard += SoundFramesOfLastFrame();
    }
    Tick();
    heard += SoundFramesOfLastFrame();
    // No more than the sound is heard.
    EXPECT_LE(static_cast<double>(heard), 3 * 44100 + 100);
}

TEST_F(AudioOgg, AStreamedSoundPlaysItsFileFromTheBundleAreaAndFailsWithoutIt) {
    StartWithOgg(kStreamed, OggVorbis(2.0));
    EXPECT_EQ(Call("audio_get_type", {0}).Real(), 1.0);
    EXPECT_NEAR(Call("audio_sound_length", {0}).Real(), 2.0, 1e-6);
    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    ASSERT_GE(handle, 400001.0) << Log();
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    const double first = Call("audio_sound_get_track_position", {handle}).Real();
    TickSlowly(15, handle);
    EXPECT_NEAR(Call("audio_sound_get_track_position", {handle}).Real() - first, 0.5, 0.05);
    Call("audio_stop_sound", {handle});
    ASSERT_TRUE(TickUntil([] { return Call("audio_is_playing", {0}).Real() == 0.0; }));

    // Without its file a new play (of a sound whose path was never found) fails at once.
    Audio_GetSound(0)->resolvedPath.clear();
    std::filesystem::remove(bundle_ + "/music0.ogg");
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), -1.0);
    EXPECT_NE(Log().find("COggAudio::PlaySound- could not find audio file for sound music0.ogg\n"), std::string::npos);
}

TEST_F(AudioOgg, ALoopingSoundShorterThanABufferStillSoundsAfterTwoSeconds) {
    StartWithOgg(kCompressed, OggVorbis(0.1));
    const double handle = Call("audio_play_sound", {0, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0);
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    TickSlowly(60, handle);
    EXPECT_GT(FrameRms(), 1000.0);
    EXPECT_EQ(Call("audio_is_playing", {handle}).Real(), 1.0);
    // A looping voice's position wraps within the sound.
    const double position = Call("audio_sound_get_track_position", {handle}).Real();
    EXPECT_GE(position, 0.0);
    EXPECT_LE(position, 0.1);
}

TEST_F(AudioOgg, ALoopingSoundWithNoSamplesEndsItsVoice) {
    // Wrapping back to the start reads nothing again: there is nothing to loop.
    StartWithOgg(kCompressed, OggVorbis(0.0));
    EXPECT_EQ(Call("audio_sound_length", {0}).Real(), 0.0);
    const double handle = Call("audio_play_sound", {0, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0);
    ASSERT_TRUE(TickUntil([] { return Call("audio_is_playing", {0}).Real() == 0.0; })) << Log();
    EXPECT_EQ(Audio_FindVoiceById(static_cast<int32_t>(handle)), nullptr);
}

TEST_F(AudioOgg, AStopPostedWithItsPlayInOneFrameWins) {
    StartWithOgg(kCompressed, OggVorbis(1.0));
    const double handle = Call("audio_play_sound", {0, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0);
    Call("audio_stop_sound", {handle});
    // The thread takes both commands over together: every frame is silent until the voice is
    // released (the stop taken), and ten frames after.
    EXPECT_TRUE(TickUntil([] {
        EXPECT_LT(FrameRms(), kSilence);
        return Call("audio_is_playing", {0}).Real() == 0.0;
    })) << Log();
    for (int i = 0; i < 10; ++i) {
        TickSlowly(1, handle);
        EXPECT_LT(FrameRms(), kSilence) << i;
    }
}

TEST_F(AudioOgg, ASeekWhilePausedStaysPausedAtTheNewPosition) {
    StartWithOgg(kCompressed, OggVorbis(3.0));
    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    ASSERT_TRUE(TickUntil([&] { return VoiceState(handle) == AL_PLAYING && FrameRms() > 1000.0; })) << Log();
    Call("audio_pause_sound", {handle});
    EXPECT_EQ(VoiceState(handle), AL_PAUSED);
    Call("audio_sound_set_track_position", {handle, 2.0});
    // The stream thread takes the seek over and does it: buffers are queued from the new place
    // again, the source paused as it was, and the position reads the new place (before the seek
    // it is the frames played past 0; while seeking the source is stopped, then playing).
    const AudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(handle));
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(kwtest::WaitFor([voice, handle] {
        const ALuint source = Audio_VoiceSource(voice);
        return SourceInt(source, AL_BUFFERS_QUEUED) > 0 && SourceInt(source, AL_SOURCE_STATE) == AL_PAUSED &&
               std::abs(Call("audio_sound_get_track_position", {handle}).Real() - 2.0) < 0.01;
    })) << Call("audio_sound_get_track_position", {handle}).Real();
    TickSlowly(5, handle);
    EXPECT_EQ(VoiceState(handle), AL_PAUSED);
    EXPECT_LT(FrameRms(), kSilence);
    EXPECT_NEAR(Call("audio_sound_get_track_position", {handle}).Real(), 2.0, 0.01);
    Call("audio_resume_sound", {handle});
    TickSlowly(3, handle);
    EXPECT_GT(FrameRms(), 1000.0);
    EXPECT_NEAR(Call("audio_sound_get_track_position", {handle}).Real(), 2.1, 0.01);
}

TEST_F(AudioOgg, StreamsTheDecoderRefusesEndTheirVoiceWithTheThreadsLogLine) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* line;
    };
    const Case cases[] = {
        {std::vector<uint8_t>(200, 0x55), "ov_open_callbacks error -132\n"},  // not Ogg Vorbis
        {OggVorbis(0.2, 22050, 3), "ov_open_callbacks error -130\n"},         // three channels
    };
    StartWithOggs({{kCompressed, cases[0].bytes}, {kCompressed, cases[1].bytes}});
    for (int32_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(Call("audio_sound_length", {double(i)}).Real(), -1.0);
        const double handle = Call("audio_play_sound", {double(i), 1, 0}).Real();
        ASSERT_GE(handle, 400001.0);
        ASSERT_TRUE(TickUntil([i] { return Call("audio_is_playing", {double(i)}).Real() == 0.0; })) << c.line;
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
        EXPECT_LT(FrameRms(), kSilence);
    }
    // The thread's lines are written out after its first source's number.
    EXPECT_NE(Log().find(std::string("(0): ") + cases[0].line), std::string::npos) << Log();
}

TEST(OggMemoryCallbacks, SeeksStayWithinTheDataAndReadsStopAtItsEnd) {
    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        int64_t from, offset;
        int origin, answer;
        int64_t position;
    };
    const Case cases[] = {
        {0, 4, SEEK_SET, 0, 4},    {4, 3, SEEK_CUR, 0, 7},   {4, -10, SEEK_CUR, -1, 0}, {0, -1, SEEK_SET, -1, 0},
        {0, -3, SEEK_END, 0, 7},   {0, 5, SEEK_END, -1, 10}, {2, 20, SEEK_SET, -1, 10}, {3, 0, 7, -1, 3},
    };
    for (const Case& c : cases) {
        OggMemorySource source{data, 10, c.from};
        EXPECT_EQ(kOggMemoryCallbacks.seek_func(&source, c.offset, c.origin), c.answer) << c.from << " " << c.offset;
        EXPECT_EQ(source.position, c.position) << c.from << " " << c.offset;
        EXPECT_EQ(kOggMemoryCallbacks.tell_func(&source), c.position);
    }
    OggMemorySource source{data, 10, 6};
    uint8_t out[8] = {};
    EXPECT_EQ(kOggMemoryCallbacks.read_func(out, 1, 8, &source), 4u);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(out[3], 9);
    EXPECT_EQ(kOggMemoryCallbacks.read_func(out, 1, 8, &source), 0u);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
