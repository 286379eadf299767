// The audio engine's sound assets: SOND records bound to their AUDO entries, the flags that say
// how a sound is played, lookups by id and by name, lengths, and damaged chunks refused naming
// the chunk.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioHooks.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "core/tests/support/TestExit.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using AudioSounds = AudioTest;

TEST_F(AudioSounds, AStereoWavAssetIsBoundPreparedAndOneSecondLong) {
    kwdata::DataFileWriter w;
    kwdata::Sound sound = SoundRecord("stereo", w.AddWave(Wav(1.0, 44100, 2)));
    sound.volume = 0.75f;
    sound.preload = 2;  // the group word: without an AGRP chunk every asset is in group 0
    w.AddSound(sound);
    StartEngine(w);
    const std::string log = Log();
    const size_t load = log.find("Audio_Load()\n"), waves = log.find("Audio_WAVs()\n");
    ASSERT_NE(load, std::string::npos) << log;
    ASSERT_NE(waves, std::string::npos) << log;
    EXPECT_LT(load, waves);
    EXPECT_EQ(log.find("Chunk SOND skipped"), std::string::npos);

    const AudioSound* asset = Audio_GetSound(0);
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->group, 0);
    EXPECT_EQ(asset->gain, 0.75f);
    EXPECT_EQ(asset->pitch, 1.0f);
    EXPECT_EQ(asset->fileName, "stereo.wav");
    EXPECT_GT(asset->alBuffer, 0);
    EXPECT_EQ(asset->length, -1.0f);  // until first asked for
    EXPECT_EQ(Call("audio_sound_length", {0}).Real(), 1.0);
    EXPECT_EQ(asset->length, 1.0f);
    EXPECT_EQ(Call("audio_get_type", {0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_exists", {0}).Real(), 1.0);
    EXPECT_EQ(Call("audio_get_name", {0}).Text(), "stereo");
    for (double id : {1.0, -1.0, 100000.0, 200000.0, 300000.0, 400001.0}) {
        EXPECT_EQ(Call("audio_get_name", {id}).Text(), "<undefined>") << id;
        EXPECT_EQ(Call("audio_exists", {id}).Real(), 0.0) << id;
        EXPECT_EQ(Call("audio_get_type", {id}).Real(), -1.0) << id;
        EXPECT_EQ(Call("audio_sound_length", {id}).Real(), -1.0) << id;
    }
    // The asset in group 2 plays, and its play handle names it while it plays.
    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    EXPECT_EQ(handle, 400001.0);
    EXPECT_EQ(Call("audio_get_name", {handle}).Text(), "stereo");
    EXPECT_EQ(Call("audio_sound_length", {handle}).Real(), 1.0);
    EXPECT_EQ(Call("audio_exists", {handle}).Real(), 1.0);
    // The resource family's rows read the engine's assets.
    EXPECT_EQ(Call("sound_exists", {0}).Real(), 1.0);
    EXPECT_EQ(Call("sound_exists", {1}).Real(), 0.0);
    EXPECT_EQ(Call("sound_get_name", {0}).Text(), "stereo");
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

TEST_F(AudioSounds, FlagsChooseHowASoundPlaysAndNamesAreFoundLastFirst) {
    kwdata::DataFileWriter w;
    const int32_t wave = w.AddWave(Wav(0.5));
    struct Case {
        int32_t flags;
        bool streamed, compressed, decompress;
    };
    const Case cases[] = {{0, false, false, false},   {-3, false, false, false}, {1, true, true, false},
                          {99, true, true, false},    {100, true, true, false},  {101, false, false, false},
                          {102, false, true, false},  {104, false, false, false}};
    for (const Case& c : cases) {
        kwdata::Sound s = SoundRecord("twin", c.flags == 0 ? wave : -1);
        s.kind = c.flags;
        w.AddSound(s);
    }
    w.AddEmptySound();
    StartEngine(w);
    const int32_t count = static_cast<int32_t>(std::size(cases));
    ASSERT_EQ(Audio_GetAssetCount(), count + 1);
    for (int32_t i = 0; i < count; ++i) {
        const AudioSound* sound = Audio_GetSound(i);
        ASSERT_NE(sound, nullptr) << i;
        EXPECT_EQ(sound->streamed, cases[i].streamed) << cases[i].flags;
        EXPECT_EQ(sound->compressed, cases[i].compressed) << cases[i].flags;
        EXPECT_EQ(sound->decompressOnLoad, cases[i].decompress) << cases[i].flags;
        EXPECT_EQ(sound->IsOgg(), cases[i].streamed || cases[i].compressed) << cases[i].flags;
        EXPECT_EQ(Call("audio_get_type", {double(i)}).Real(), cases[i].streamed ? 1.0 : 0.0) << cases[i].flags;
    }
    // The empty entry and the ids past the tables name nothing.
    EXPECT_EQ(Audio_GetSound(count), nullptr);
    EXPECT_EQ(Audio_GetSound(count + 1), nullptr);
    EXPECT_EQ(Audio_GetSound(100000), nullptr);
    EXPECT_EQ(Call("audio_exists", {double(count)}).Real(), 0.0);
    EXPECT_EQ(Audio_GetAssetName(count), nullptr);
    // The last asset of a name is the one found, exactly by its bytes.
    EXPECT_EQ(Audio_Find("twin"), count - 1);
    EXPECT_EQ(Audio_Find("Twin"), -1);
    EXPECT_EQ(SoundSystems_Find("twin"), count - 1);
    // A sound without sound data has no buffer: its play starts nothing and answers -1.
    EXPECT_EQ(Call("audio_play_sound", {5, 1, 0}).Real(), -1.0);
    EXPECT_EQ(Call("audio_is_playing", {5}).Real(), 0.0);
}

TEST_F(AudioSounds, WithoutTheStreamEngineOggSoundsRaiseTheErrorNamingIt) {
    kwdata::DataFileWriter w;
    kwdata::Sound s = SoundRecord("music", w.AddWave(Wav(0.5)));
    s.kind = 102;
    w.AddSound(s);
    StartEngine(w);
    // A program that does not install the stream engine.
    const OggAudioHooks installed = g_OggAudioHooks;
    g_OggAudioHooks.playSound = OggAudioHooks{}.playSound;
    g_OggAudioHooks.readOggInfo = OggAudioHooks{}.readOggInfo;
    struct Case {
        const char* builtin;
        const char* operation;
    };
    for (const Case& c : {Case{"audio_play_sound", "COggAudio::PlaySound"}, Case{"audio_sound_length", "COggAudio::ReadOggInfo"}}) {
        loader_test::Reports().clear();
        RuntimeErrorReporter previous = Runtime_SetErrorReporter(loader_test::CaptureReport);
        TestExitGuard guard;
        CatchExit([&] { Call(c.builtin, {0, 1, 0}); });
        Runtime_SetErrorReporter(previous);
        ASSERT_FALSE(loader_test::Reports().empty()) << c.builtin;
        EXPECT_EQ(loader_test::Reports()[0].message, std::string(c.operation) + ": not available in this build");
    }
    g_OggAudioHooks = installed;
    // No voice was left playing.
    EXPECT_EQ(Call("audio_is_playing", {0}).Real(), 0.0);
}

TEST_F(AudioSounds, DamagedSoundChunksFailTheLoadNamingTheChunk) {
    auto build = [](int32_t audioIndex, kwdata::DataFileLayout* layout, std::vector<uint8_t>* bytes) {
        kwdata::DataFileWriter w;
        w.Options().flags |= kwdata::kOptionNewAudio;
        w.AddWave(Wav(0.1));
        w.AddSound(SoundRecord("a", audioIndex));
        std::string error;
        ASSERT_TRUE(w.Build(*bytes, &error, layout)) << error;
    };
    kwdata::DataFileLayout layout;
    std::vector<uint8_t> bytes;
    struct Case {
        const char* tag;
        size_t word;
        uint32_t value;
        const char* expected;
    };
    for (const Case& c : {Case{"SOND", 0, 1000, "the SOND chunk's list of 1000 sounds runs past its chunk"},
                          Case{"SOND", 1, 0x7FFFFFF0, "the SOND chunk's sound 0 lies outside the file"},
                          Case{"AUDO", 0, 100000, "the AUDO chunk's list of 100000 entries runs past its chunk"},
                          Case{"AUDO", 1, 0x7FFFFFF0, "the AUDO chunk's entry 0 lies outside the file"}}) {
        build(0, &layout, &bytes);
        Put32(bytes, layout.Chunk(c.tag)->bodyOffset + 4 * c.word, c.value);
        ExpectLoadFails(bytes, c.expected);
    }
    build(0, &layout, &bytes);
    Put32(bytes, layout.Entry("AUDO", 0), 0x10000000);
    ExpectLoadFails(bytes, "the AUDO chunk's entry 0 lies outside the file");
    build(0, &layout, &bytes);
    Put32(bytes, layout.Entry("SOND", 0) + 12, 0x7FFFFFF0);
    ExpectLoadFails(bytes, "the SOND chunk's sound 0 names a text outside the file");
    // An audio index at or past the AUDO list's count.
    build(1, &layout, &bytes);
    ExpectLoadFails(bytes, "the AUDO chunk has no entry 1 for sound 0");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
