// Voices of the audio engine on the loopback device: play handles, the silent stop, priorities
// on a full pool, failed plays, pausing, fades and gains heard in the mix, pitch, positions, and
// the channel count.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioEmitter.h"
#include "audio/AudioSound.h"
#include "audio/AudioSources.h"
#include "audio/AudioVoice.h"
#include "interaction/actions/ActionFamily.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using AudioVoices = AudioTest;

ALint SourceState(int32_t index) {
    ALint state = 0;
    alGetSourcei(Audio_Source(index), AL_SOURCE_STATE, &state);
    return state;
}

float SourceFloat(int32_t index, ALenum what) {
    float v = 0;
    alGetSourcef(Audio_Source(index), what, &v);
    return v;
}

TEST_F(AudioVoices, AStopMutesAtOnceAndStopsTheSourceATickLater) {
    StartEngineWithOneSound(2.0);
    const double handle = Call("audio_play_sound", {0, 1, 0}).Real();
    EXPECT_EQ(handle, 400001.0);
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), 400002.0);
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_EQ(Call("audio_is_playing", {handle}).Real(), 1.0);
    EXPECT_EQ(Call("audio_is_playing", {0}).Real(), 1.0);
    Tick();
    Call("audio_stop_sound", {handle});
    EXPECT_EQ(SourceFloat(0, AL_GAIN), 0.0f);
    EXPECT_EQ(Call("audio_is_playing", {handle}).Real(), 0.0);
    EXPECT_EQ(Call("audio_exists", {handle}).Real(), 0.0);
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_EQ(Audio_Voice(0)->priority, AUDIO_STOPPING_PRIORITY);
    Tick();
    EXPECT_EQ(SourceState(0), AL_STOPPED);
    EXPECT_FALSE(Audio_Voice(0)->active);
    // The other voice plays on; stopping the sound stops it too.
    EXPECT_EQ(SourceState(1), AL_PLAYING);
    Call("audio_stop_sound", {0});
    Tick();
    EXPECT_EQ(SourceState(1), AL_STOPPED);
    // The next play reuses voice 0 with the next handle.
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), 400003.0);
    EXPECT_TRUE(Audio_Voice(0)->active);
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

// With the new-audio option the sound actions play, ask about and stop the engine's sound.
TEST_F(AudioVoices, TheSoundActionsPlayAskAndStopThroughTheEngine) {
    g_GameDataHooks.registerBuiltins = [] {
        InitSoundFunctions();
        InitResourceFunctions();
        InitActionFunctions();
    };
    StartEngineWithOneSound(2.0);
    EXPECT_EQ(Call("action_if_sound", {0}).Real(), 0.0);
    Call("action_sound", {0, 1});
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_TRUE(Audio_Voice(0)->loop);
    EXPECT_EQ(Audio_Voice(0)->priority, 1.0f);
    EXPECT_EQ(Call("action_if_sound", {0}).Real(), 1.0);
    Call("action_end_sound", {0});
    Tick();
    EXPECT_EQ(SourceState(0), AL_STOPPED);
    EXPECT_EQ(Call("action_if_sound", {0}).Real(), 0.0);
    Call("action_sound", {99, 0});
    EXPECT_EQ(LogLines("Error: no sound exists for soundid 99").size(), 1u) << Log();
}

TEST_F(AudioVoices, AFullPoolGivesAVoiceOnlyToAHigherPriority) {
    StartEngineWithOneSound(5.0);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(Call("audio_play_sound", {0, 5, 0}).Real(), 400001.0 + i) << i;
    EXPECT_EQ(Audio_VoiceCount(), 128);
    EXPECT_EQ(Call("audio_play_sound", {0, 5, 0}).Real(), -1.0);
    EXPECT_EQ(Call("audio_play_sound", {0, 4, 0}).Real(), -1.0);
    const double handle = Call("audio_play_sound", {0, 6, 0}).Real();
    EXPECT_EQ(handle, 400129.0);
    EXPECT_EQ(Audio_FindVoiceById(400129)->sourceIndex, 0);
    EXPECT_EQ(Call("audio_is_playing", {400001}).Real(), 0.0);
    // A voice in a silent stop is the cheapest of all: even priority -5 takes it.
    Call("audio_stop_sound", {400050});
    EXPECT_EQ(Call("audio_play_sound", {0, -5, 0}).Real(), 400130.0);
    EXPECT_EQ(Audio_FindVoiceById(400130)->sourceIndex, 49);
}

// A play of a sound that does not exist answers 0; one of a sound whose group is not loaded
// answers -1 from audio_play_sound and 0 from the plays at a position and on an emitter. Each
// logs its line and takes no play handle.
TEST_F(AudioVoices, FailedPlaysAnswerByWhatIsMissing) {
    // Sound 0 "snd" plays; sound 1 "grp" belongs to group 1, which is never loaded.
    kwdata::DataFileWriter w;
    w.AddAudioGroup("audiogroup_default");
    w.AddAudioGroup("later");
    kwdata::Sound snd = SoundRecord("snd", w.AddWave(Wav(1.0, kLoopbackRate)));
    snd.preload = 0;
    w.AddSound(snd);
    kwdata::Sound grp = SoundRecord("grp", w.AddGroupWave(1, Wav(1.0, kLoopbackRate)));
    grp.preload = 1;
    w.AddSound(grp);
    StartEngine(w);
    const double emitter = Call("audio_emitter_create").Real();
    struct Case {
        const char* builtin;
        double sound;
        double answer;
        const char* line;
    };
    const Case cases[] = {
        {"audio_play_sound", 99, 0, "Error: no sound exists for soundid 99"},
        {"audio_play_sound_at", 99, 0, "Error: no sound exists for soundid 99"},
        {"audio_play_sound_on", 99, 0, "Error: no sound exists for soundid 99"},
        {"audio_play_sound", 1, -1, "grp: Audio Group 1 is not loaded"},
        {"audio_play_sound_at", 1, 0, "grp: Audio Group 1 is not loaded"},
        {"audio_play_sound_on", 1, 0, "grp: Audio Group 1 is not loaded"},
    };
    for (const Case& c : cases) {
        const size_t before = LogLines(c.line).size();
        Value answer;
        if (std::string(c.builtin) == "audio_play_sound") answer = Call(c.builtin, {c.sound, 1, 0});
        if (std::string(c.builtin) == "audio_play_sound_at") answer = Call(c.builtin, {c.sound, 0, 0, 0, 100, 1000, 1, 0, 1});
        if (std::string(c.builtin) == "audio_play_sound_on") answer = Call(c.builtin, {emitter, c.sound, 0, 1});
        EXPECT_EQ(answer.Real(), c.answer) << c.builtin << " " << c.sound;
        EXPECT_EQ(LogLines(c.line).size(), before + 1) << c.builtin << " " << c.sound;
    }
    // The emitter is checked first: a freed one answers -1 whatever the sound.
    Call("audio_emitter_free", {emitter});
    EXPECT_EQ(Call("audio_play_sound_on", {emitter, 99, 0, 1}).Real(), -1.0);
    EXPECT_EQ(LogLines("Error: no sound exists for soundid 99").size(), 3u);
    // None of them took a handle: the next play gets the first one.
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), 400001.0);
}

TEST_F(AudioVoices, PausedVoicesStayPlayingAndResume) {
    StartEngineWithOneSound(1.0);
    const double a = Call("audio_play_sound", {0, 1, 0}).Real();
    const double b = Call("audio_play_sound", {0, 1, 1}).Real();
    Call("audio_pause_sound", {a});
    EXPECT_EQ(SourceState(0), AL_PAUSED);
    EXPECT_EQ(SourceState(1), AL_PLAYING);
    EXPECT_EQ(Call("audio_is_paused", {a}).Real(), 1.0);
    EXPECT_EQ(Call("audio_is_paused", {0}).Real(), 1.0);
    EXPECT_EQ(Call("audio_is_playing", {a}).Real(), 1.0);
    Call("audio_pause_all");
    EXPECT_EQ(SourceState(1), AL_PAUSED);
    Tick(40);  // longer than the sound: paused voices do not end
    EXPECT_EQ(Call("audio_is_playing", {b}).Real(), 1.0);
    Call("audio_resume_sound", {b});
    EXPECT_EQ(SourceState(1), AL_PLAYING);
    EXPECT_EQ(SourceState(0), AL_PAUSED);
    Call("audio_resume_all");
    EXPECT_EQ(SourceState(0), AL_PLAYING);
    EXPECT_EQ(Call("audio_is_paused", {0}).Real(), 0.0);
    // The looping one plays on past its length, the other ends.
    Tick(40);
    EXPECT_EQ(Call("audio_is_playing", {a}).Real(), 0.0);
    EXPECT_EQ(Call("audio_is_playing", {b}).Real(), 1.0);
    // audio_stop_all stops with the silent stop.
    Call("audio_stop_all");
    EXPECT_EQ(Call("audio_is_playing", {b}).Real(), 0.0);
    EXPECT_EQ(SourceFloat(1, AL_GAIN), 0.0f);
    Tick();
    EXPECT_EQ(SourceState(1), AL_STOPPED);
}

TEST_F(AudioVoices, FadesRunInWholeFramesOfTheRoomSpeed) {
    StartEngineWithOneSound(5.0);
    const double h = Call("audio_play_sound", {0, 1, 1}).Real();
    Call("audio_sound_gain", {h, 0, 0});
    EXPECT_EQ(Call("audio_sound_get_gain", {h}).Real(), 0.0);
    EXPECT_EQ(SourceFloat(0, AL_GAIN), 0.0f);
    Call("audio_sound_gain", {h, 1, 1000});
    AudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(h));
    EXPECT_EQ(voice->fadeFrames, 30);
    EXPECT_FLOAT_EQ(voice->fadeStep, 1.0f / 30.0f);
    Tick(29);
    EXPECT_NEAR(voice->gain, 29.0 / 30.0, 1e-5);
    Tick();
    EXPECT_EQ(voice->fadeFrames, 0);
    EXPECT_FLOAT_EQ(voice->gain, 1.0f);
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_GAIN), 1.0f);
    // Shorter than a frame: one frame.
    Call("audio_sound_gain", {h, 0.25, 10});
    EXPECT_EQ(voice->fadeFrames, 1);
    Tick();
    EXPECT_FLOAT_EQ(voice->gain, 0.25f);
    // A sound's fade: its voices hear voice gain x sound gain.
    Call("audio_sound_gain", {0, 0.5, 100});
    EXPECT_EQ(Audio_GetSound(0)->fadeFrames, 3);
    Tick(3);
    EXPECT_FLOAT_EQ(Audio_GetSound(0)->gain, 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(0, AL_GAIN), 0.125f);
    // Fades stay inside 0..1; set gains are kept as given.
    Call("audio_sound_gain", {h, 3, 33});
    Tick();
    EXPECT_FLOAT_EQ(voice->gain, 1.0f);
    Call("audio_sound_gain", {h, 3, 0});
    EXPECT_EQ(Call("audio_sound_get_gain", {h}).Real(), 3.0);
}

TEST_F(AudioVoices, PitchIsClampedAndGainIsHeardInTheMix) {
    AudioDevice_UseLoopback(kLoopbackRate, 1);
    StartEngineWithOneSound(5.0);
    struct Case {
        double asked;
        float stored;
    };
    for (const Case& c : {Case{0, 0.0039f}, Case{1000, 256.0f}, Case{-4, 0.0039f}, Case{1.5, 1.5f}}) {
        Call("audio_sound_pitch", {0, c.asked});
        EXPECT_EQ(Call("audio_sound_get_pitch", {0}).Real(), static_cast<double>(c.stored)) << c.asked;
    }
    Call("audio_sound_pitch", {0, 1});
    const double h = Call("audio_play_sound", {0, 1, 1}).Real();
    Call("audio_sound_pitch", {h, 1000});
    EXPECT_EQ(Call("audio_sound_get_pitch", {h}).Real(), 256.0);
    EXPECT_EQ(SourceFloat(0, AL_PITCH), 256.0f);
    Call("audio_sound_pitch", {h, 1});
    Tick(3);
    const double full = FrameRms();
    ASSERT_GT(full, 1000.0);
    Call("audio_sound_gain", {h, 0.5, 0});
    Tick(3);
    EXPECT_NEAR(FrameRms() / full, 0.5, 0.01);
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

TEST_F(AudioVoices, APlayAtTwiceTheReferenceDistanceIsHeardAtHalfTheLevel) {
    AudioDevice_UseLoopback(kLoopbackRate, 1);
    StartEngineWithOneSound(5.0);
    auto rmsAt = [&](double x) {
        const double h = Call("audio_play_sound_at", {0, x, 0, 0, 100, 100000, 1, 1, 1}).Real();
        EXPECT_GT(h, 400000.0);
        Tick(3);
        const double rms = FrameRms();
        Call("audio_stop_sound", {h});
        Tick(2);
        return rms;
    };
    const double near = rmsAt(100), far = rmsAt(200);
    ASSERT_GT(near, 1000.0);
    EXPECT_NEAR(far / near, 0.5, 0.01);
    EXPECT_TRUE(LogLines("Error").empty()) << Log();
}

TEST_F(AudioVoices, TrackPositionsOfSoundsAndVoices) {
    StartEngineWithOneSound(2.0);
    Call("audio_sound_set_track_position", {0, 1.5});
    EXPECT_FLOAT_EQ(Call("audio_sound_get_track_position", {0}).Real(), 1.5);
    // At or past the length, the start offset stays.
    Call("audio_sound_set_track_position", {0, 2.5});
    EXPECT_FLOAT_EQ(Call("audio_sound_get_track_position", {0}).Real(), 1.5);
    const double h = Call("audio_play_sound", {0, 1, 0}).Real();
    EXPECT_NEAR(Call("audio_sound_get_track_position", {h}).Real(), 1.5, 0.001);
    Call("audio_sound_set_track_position", {h, 0.25});
    EXPECT_NEAR(Call("audio_sound_get_track_position", {h}).Real(), 0.25, 0.001);
    Call("audio_sound_set_track_position", {200000, 1});
    EXPECT_EQ(LogLines("Error: audio_sound_set_track_position not supported on sound queues."),
              std::vector<std::string>{"Error: audio_sound_set_track_position not supported on sound queues."});
    EXPECT_EQ(Call("audio_sound_get_track_position", {400999}).Real(), 0.0);
    // Listener masks of voices are kept; sound ids and unknown handles answer 1.
    Call("audio_sound_set_listener_mask", {h, 6});
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {h}).Real(), 6.0);
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {0}).Real(), 1.0);
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {400999}).Real(), 1.0);
}

TEST_F(AudioVoices, APoolOpenALCannotMakeWholeKeepsTheSourcesItMade) {
    StartEngineWithOneSound(5.0);
    Call("audio_channel_num", {4000});
    const int32_t made = Audio_SourceCount();
    EXPECT_GE(made, 128);
    EXPECT_LT(made, 4000);
    EXPECT_EQ(LogLines("Error creating audio sources").size(), 1u) << Log();
    for (int32_t i = 0; i < made; ++i) ASSERT_TRUE(alIsSource(Audio_Source(i))) << i;
    // Every source plays a voice; one more play finds none.
    for (int32_t i = 0; i < made; ++i) ASSERT_GT(Call("audio_play_sound", {0, 1, 1}).Real(), 0.0) << i;
    EXPECT_EQ(Audio_VoiceCount(), made);
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 1}).Real(), -1.0);
    EXPECT_EQ(SourceState(made - 1), AL_PLAYING);
    Tick();
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

TEST_F(AudioVoices, TheChannelCountLeavesNoVoiceFromBefore) {
    StartEngineWithOneSound(5.0);
    const double emitter = Call("audio_emitter_create").Real();
    const double plain = Call("audio_play_sound", {0, 1, 1}).Real();
    const double onEmitter = Call("audio_play_sound_on", {emitter, 0, 1, 1}).Real();
    ASSERT_EQ(Audio_GetEmitter(0)->voices.size(), 1u);
    Call("audio_channel_num", {1});
    EXPECT_EQ(Audio_SourceCount(), 2);
    EXPECT_EQ(Audio_VoiceCount(), 0);
    EXPECT_EQ(Audio_GetEmitter(0)->voices.size(), 0u);
    for (double h : {plain, onEmitter}) EXPECT_EQ(Call("audio_is_playing", {h}).Real(), 0.0) << h;
    // Two voices at most now.
    EXPECT_GT(Call("audio_play_sound", {0, 1, 1}).Real(), 0.0);
    EXPECT_GT(Call("audio_play_sound_on", {emitter, 0, 1, 1}).Real(), 0.0);
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 1}).Real(), -1.0);
    Tick(2);
    // The game's end stops every voice at once.
    Hooks_Audio().StopAll();
    EXPECT_FALSE(Audio_Voice(0)->active);
    EXPECT_FALSE(Audio_Voice(1)->active);
    EXPECT_EQ(SourceState(0), AL_STOPPED);
    EXPECT_TRUE(LogLines("OpenAL error").empty()) << Log();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
