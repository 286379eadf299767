// The audio_ built-ins with audio off (their results stay undefined) and with the legacy sound
// system in use (the engine never started: each answers its "no engine" value), and the names
// of the earlier music interface.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioSwitches.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using AudioSwitches = AudioTest;

// LeftAsGiven tells a built-in that wrote no result from one that answered 0 or -1. The same three
// arguments go to each name, whatever number it takes elsewhere.
TEST_F(AudioSwitches, WithAudioOffEveryBuiltInSetsNoResult) {
    // Set before the start, so that the engine already comes up with audio off.
    g_CommandLine.audio = false;
    StartEngineWithOneSound(1.0);
    for (const char* name : {"audio_play_sound", "audio_system", "audio_emitter_create", "audio_sound_length",
                             "audio_music_is_playing", "audio_get_listener_count", "audio_get_name", "audio_group_load",
                             "audio_group_is_loaded", "audio_create_buffer_sound", "audio_create_stream"}) {
        EXPECT_TRUE(Call(name, {0, 1, 0}).LeftAsGiven()) << name;
    }
    // With audio on, this built-in logs a deprecation line; with audio off, it must return before
    // logging.
    EXPECT_TRUE(LogLines("audio_music_is_playing").empty());
    // Nothing is checked after these ticks: the frame step only has to get through with audio off.
    Tick(2);
}

// StartWithOneSound, unlike StartEngineWithOneSound, leaves the legacy system in use. The
// built-ins then do answer, each with a fixed value, which sets this case apart from audio being
// off.
TEST_F(AudioSwitches, WithTheLegacySystemTheEngineBuiltInsAnswerTheirNoEngineValues) {
    StartWithOneSound(1.0);
    EXPECT_FALSE(Audio_IsNewAudio());
    struct Case {
        const char* name;
        std::initializer_list<double> arguments;
        double result;
    };
    // The fixed values differ by built-in: creating or playing gives -1, playing and existence
    // queries 0, pitches and listener masks 1. Group 0 counts as loaded, with 1 and a progress of
    // 100, while group 1 gives 0 for both.
    for (const Case& c : {Case{"audio_system", {}, 0}, Case{"audio_play_sound", {0, 1, 0}, -1},
                          Case{"audio_play_sound_at", {0, 0, 0, 0, 100, 1000, 1, 0, 1}, -1},
                          Case{"audio_play_sound_on", {0, 0, 0, 1}, -1}, Case{"audio_sound_length", {0}, -1},
                          Case{"audio_emitter_create", {}, -1}, Case{"audio_get_listener_count", {}, 1},
                          Case{"audio_is_playing", {0}, 0}, Case{"audio_exists", {0}, 0}, Case{"audio_get_type", {0}, -1},
                          Case{"audio_sound_get_gain", {0}, 0}, Case{"audio_sound_get_pitch", {0}, 1},
                          Case{"audio_sound_get_track_position", {0}, 0}, Case{"audio_listener_get_data", {0}, -1},
                          Case{"audio_get_master_gain", {0}, 0}, Case{"audio_emitter_get_pitch", {0}, 1},
                          Case{"audio_emitter_get_listener_mask", {0}, 1}, Case{"audio_sound_get_listener_mask", {0}, 1},
                          Case{"audio_music_is_playing", {}, 0}, Case{"audio_group_load", {0}, 0},
                          Case{"audio_group_load", {1}, 0}, Case{"audio_group_unload", {1}, 0},
                          Case{"audio_group_is_loaded", {0}, 1}, Case{"audio_group_is_loaded", {1}, 0},
                          Case{"audio_group_load_progress", {0}, 100}, Case{"audio_group_load_progress", {1}, 0},
                          Case{"audio_queue_sound", {200000, 0, 0, 0}, -1},
                          Case{"audio_create_sync_group", {1}, -1}, Case{"audio_play_in_sync_group", {0, 0, 0, 0}, -1},
                          Case{"audio_sync_group_is_playing", {0}, 0}, Case{"audio_sync_group_get_track_pos", {0}, -1}}) {
        EXPECT_EQ(Call(c.name, c.arguments).Real(), c.result) << c.name;
    }
    // These two answer with text, so they can't stand in the table, whose results are numbers.
    EXPECT_EQ(Call("audio_get_name", {0}).Text(), "<undefined>");
    EXPECT_EQ(Call("audio_group_name", {0}).Text(), "<undefined>");
    // The listener's info and the masks still act.
    EXPECT_GE(Call("audio_get_listener_info", {0}).Real(), 0.0);
    // The legacy sound plays on through its own built-ins.
    Call("sound_play", {0});
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
    // Neither the engine's stop built-in nor the StopAll hook may reach the legacy sound, which
    // must still be playing afterwards.
    Call("audio_stop_all");
    Hooks_Audio().StopAll();
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
}

// The engine runs here, so the untouched results come from the built-ins themselves and not from
// audio being off.
TEST_F(AudioSwitches, TheEarlierMusicBuiltInsOnlyLogThatTheyAreDeprecated) {
    StartEngineWithOneSound(1.0);
    struct Case {
        const char* name;
        int argc;
    };
    for (const Case& c : {Case{"audio_play_music", 2}, Case{"audio_stop_music", 0}, Case{"audio_pause_music", 0},
                          Case{"audio_resume_music", 0}, Case{"audio_music_gain", 2}}) {
        // The table holds only the counts 2 and 0, so anything but 2 is called without arguments.
        const Value result = c.argc == 2 ? Call(c.name, {0, 1}) : Call(c.name);
        EXPECT_TRUE(result.LeftAsGiven()) << c.name;
        // Comparing the whole list also fails when a built-in logs its line twice.
        EXPECT_EQ(LogLines(c.name), std::vector<std::string>{std::string(c.name) + " :: deprecated function"});
    }
    // Unlike the five above, this one sets a result, 0, besides logging its line.
    EXPECT_EQ(Call("audio_music_is_playing").Real(), 0.0);
    EXPECT_EQ(LogLines("audio_music_is_playing"), std::vector<std::string>{"audio_music_is_playing :: deprecated function"});
    // The engine answers 1 here, where the legacy system gave 0.
    EXPECT_EQ(Call("audio_system").Real(), 1.0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
