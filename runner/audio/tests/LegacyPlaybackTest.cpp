// The legacy sound system playing samples on a loopback device: the four sources in turn,
// playing and ending, fades in whole frames of the room speed, volumes, the master volume,
// preparing again, and the guard of the new-audio option and of audio off.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioSwitches.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using LegacyPlayback = AudioTest;

TEST_F(LegacyPlayback, FivePlaysUseTheSamplesFourSourcesInTurnTheFifthRestartingTheFirst) {
    StartWithOneSound(1.0);
    SoundSample* sample = SampleOf(0);
    ASSERT_NE(sample, nullptr);
    for (int play = 0; play < 5; ++play) {
        Call("sound_play", {0});
        EXPECT_EQ(sample->nextSource, (play + 1) % 4) << play;
        EXPECT_EQ(SourceInt(sample->sources[play % 4], AL_SOURCE_STATE), AL_PLAYING) << play;
        if (play < 4) Tick();
    }
    // Source 1 started first of those still running, source 0 was started again just now.
    const ALint offsets[4] = {SourceInt(sample->sources[0], AL_SAMPLE_OFFSET), SourceInt(sample->sources[1], AL_SAMPLE_OFFSET),
                              SourceInt(sample->sources[2], AL_SAMPLE_OFFSET), SourceInt(sample->sources[3], AL_SAMPLE_OFFSET)};
    EXPECT_EQ(offsets[0], 0);
    EXPECT_GT(offsets[1], offsets[2]);
    EXPECT_GT(offsets[2], offsets[3]);
    EXPECT_GT(offsets[3], 0);
    EXPECT_TRUE(LogLines("AL Error").empty()) << Log();
}

TEST_F(LegacyPlayback, ASoundPlaysUntilItsEndAndItsQueryFollows) {
    StartWithOneSound(0.12);  // three frames and a bit at 30 frames a second
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 0.0);
    Call("sound_play", {0});
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
    Tick(3);
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
    // The mix heard it (the loopback frame is not silent).
    bool heard = false;
    for (int16_t s : AudioDevice_LastFrame()) heard = heard || s != 0;
    EXPECT_TRUE(heard);
    Tick(2);
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 0.0);
    // A looping sound does not end; sound_stop ends it.
    Call("sound_loop", {0});
    Tick(10);
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
    Call("sound_stop", {0});
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 0.0);
    // A missing sound is not playing and is not reported.
    EXPECT_EQ(Call("sound_isplaying", {5}).Real(), 0.0);
    EXPECT_TRUE(loader_test::Reports().empty());
}

TEST_F(LegacyPlayback, AFadeTakesWholeFramesOfTheRoomSpeed) {
    struct Case {
        int32_t speed;
        int32_t milliseconds;
        int32_t frames;
    };
    StartWithOneSound(5.0);
    SoundSample* sample = SampleOf(0);
    ASSERT_NE(sample, nullptr);
    Call("sound_play", {0});
    for (const Case& c : {Case{30, 1000, 30}, Case{60, 1000, 62}, Case{30, 0, 1}, Case{30, 1, 1}, Case{1000, 10, 10}}) {
        Run_CurrentRoom()->m_Speed = c.speed;
        Call("sound_fade", {0, 1, 0});
        Tick();
        ASSERT_EQ(sample->volume, 1.0f);
        Call("sound_fade", {0, 0, static_cast<double>(c.milliseconds)});
        EXPECT_EQ(sample->fadeFrames, c.frames) << c.speed << " " << c.milliseconds;
        Tick(c.frames - 1);
        EXPECT_GT(sample->volume, 0.0f) << c.speed;
        EXPECT_EQ(sample->fadeFrames, 1);
        Tick();
        EXPECT_EQ(sample->fadeFrames, 0);
        EXPECT_NEAR(sample->volume, 0.0f, 1e-6f);
        EXPECT_NEAR(SourceGain(sample->sources[0]), 0.0f, 1e-6f);
    }
    // The sound's own volume is not changed by a fade.
    EXPECT_EQ(Sound_Get(0)->volume, 1.0);
}

TEST_F(LegacyPlayback, AVolumeReachesThePlayingSourceAfterATickAndStaysForTheNextPlay) {
    StartWithOneSound(5.0);
    SoundSample* sample = SampleOf(0);
    Call("sound_play", {0});
    Call("sound_volume", {0, 0.5});
    EXPECT_FLOAT_EQ(SourceGain(sample->sources[0]), 1.0f);
    Tick();
    EXPECT_FLOAT_EQ(SourceGain(sample->sources[0]), 0.5f);
    Call("sound_play", {0});
    EXPECT_FLOAT_EQ(SourceGain(sample->sources[1]), 0.5f);
    // The master volume multiplies the gain from the next play on.
    Call("sound_global_volume", {0.5});
    EXPECT_FLOAT_EQ(SourceGain(sample->sources[1]), 0.5f);
    Call("sound_play", {0});
    EXPECT_FLOAT_EQ(SourceGain(sample->sources[2]), 0.25f);
    // Fades never leave 0..1.
    Call("sound_fade", {0, 3, 0});
    Tick();
    EXPECT_EQ(sample->volume, 1.0f);
}

TEST_F(LegacyPlayback, AnUpperCaseMp3NameOfKindZeroPlaysItsSample) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("x", w.AddWave(Wav(1.0)), 0, "x.MP3"));
    StartGame(w);
    ASSERT_NE(SampleOf(0), nullptr);
    Call("sound_play", {0});
    EXPECT_EQ(SourceInt(SampleOf(0)->sources[0], AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_TRUE(mci_->commands.empty());
}

TEST_F(LegacyPlayback, PreparingAgainReleasesTheOldSlotSoSourcesDoNotRunOut) {
    StartWithOneSound(0.5);
    const int32_t first = Sound_Get(0)->hardwareId;
    for (int i = 0; i < 1000; ++i) Call("sound_restore", {0});
    const int32_t last = Sound_Get(0)->hardwareId;
    // Slot numbers only grow; the released slot keeps no sample.
    EXPECT_EQ(last, first + 1000);
    EXPECT_EQ(SoundPlatform_Slot(first)->sample, nullptr);
    EXPECT_EQ(SoundPlatform_Slot(first)->used, 1);
    Call("sound_play", {0});
    EXPECT_EQ(SourceInt(SampleOf(0)->sources[0], AL_SOURCE_STATE), AL_PLAYING);
    // sound_discard releases it; the next use prepares a new slot.
    Call("sound_discard", {0});
    EXPECT_EQ(Sound_Get(0)->hardwareId, -1);
    Call("sound_play", {0});
    EXPECT_EQ(Sound_Get(0)->hardwareId, last + 1);
    EXPECT_TRUE(LogLines("AL Error").empty()) << Log();
    EXPECT_TRUE(LogLines("AL error").empty()) << Log();
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

TEST_F(LegacyPlayback, MissingSoundsAreReportedByTheBuiltInsThatLookThemUp) {
    StartWithOneSound(0.5);
    for (const char* name : {"sound_play", "sound_loop", "sound_stop", "sound_pan", "sound_effect_set"}) {
        loader_test::Reports().clear();
        Call(name, {7, 0});
        ASSERT_EQ(loader_test::Reports().size(), 1u) << name;
        EXPECT_EQ(loader_test::Reports()[0].message, "Sound does not exist.") << name;
        EXPECT_FALSE(loader_test::Reports()[0].fatal);
    }
    // An effect built-in on a sound never played prepares it.
    Sound_Get(0)->Discard();
    Call("sound_effect_echo", {0, 1, 2, 3, 4, 5});
    EXPECT_GE(Sound_Get(0)->hardwareId, 0);
}

TEST_F(LegacyPlayback, WithTheNewAudioOptionTheLegacyBuiltInsDoNothing) {
    kwdata::DataFileWriter w;
    StartGame(w, 30, true);
    Value played = Call("sound_play", {0});
    EXPECT_TRUE(played.LeftAsGiven());
    EXPECT_TRUE(Call("sound_isplaying", {0}).LeftAsGiven());
    EXPECT_TRUE(loader_test::Reports().empty());
    // Velocity, distance and cone skip only while audio is off: the list is empty here.
    for (const char* name : {"sound_3d_set_sound_cone", "sound_3d_set_sound_velocity", "sound_3d_set_sound_distance"}) {
        loader_test::Reports().clear();
        Call(name, {0, 1, 2, 3, 4, 5, 6});
        ASSERT_EQ(loader_test::Reports().size(), 1u) << name;
        EXPECT_EQ(loader_test::Reports()[0].message, "Sound does not exist.");
    }
}

TEST_F(LegacyPlayback, WithAudioOffNothingStartsAndTheQuerySetsNoResult) {
    g_CommandLine.audio = false;
    StartWithOneSound(0.5);
    EXPECT_FALSE(AudioDevice_IsOpen());
    EXPECT_TRUE(Audio_IsOff());
    EXPECT_TRUE(Call("sound_isplaying", {0}).LeftAsGiven());
    Call("sound_play", {0});
    Tick();
    EXPECT_EQ(SampleOf(0), nullptr);
    EXPECT_TRUE(loader_test::Reports().empty());
    EXPECT_TRUE(LogLines("AL").empty()) << Log();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
