// Sync groups: members added up to a stream thread's channel count, Ogg sounds only and of one
// format; the group's thread mixing them in lock step into its own source, members following
// the group's time and their sounds' gains; and the mix itself (ramped gains, clamped sums).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "AudioFixture.h"
#include "AudioRunTimeTools.h"
#include "OggEncode.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/AudioSyncGroups.h"
#include "audio/OggSyncGroup.h"
#include "core/tests/support/TempFolder.h"
#include "graphics/DebugOverlay.h"
#include "storage/LoadSave.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

constexpr int32_t kCompressed = 102;
constexpr int32_t kStreamed = 100;
constexpr int32_t kRate = 22050;

TEST(SyncGroupMix, GainsRampAcrossTheChunkAndSumsAreClamped) {
    struct Case {
        const char* what;
        std::vector<int16_t> mix, samples;
        float from, to;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {"a steady gain", {0, 10, -10, 0}, {1000, 1000, 1000, 1000}, 0.5f, 0.5f, {500, 510, 490, 500}},
        {"a ramp from 0 to 1", {0, 0, 0, 0}, {1000, 1000, 1000, 1000}, 0.0f, 1.0f, {0, 250, 500, 750}},
        {"a ramp down", {0, 0}, {-2000, -2000}, 1.0f, 0.0f, {-2000, -1000}},
        {"sums past 16 bits", {30000, -30000, 32767}, {30000, -30000, 1}, 1.0f, 1.0f, {32767, -32767, 32767}},
        {"towards zero", {0, 0}, {3, -3}, 0.5f, 0.5f, {1, -1}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> mix = c.mix;
        OggSync_MixInto(mix.data(), c.samples.data(), static_cast<int32_t>(c.samples.size()), c.from, c.to);
        EXPECT_EQ(mix, c.expected) << c.what;
    }
}

class AudioSyncGroup : public AudioTest {
protected:
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_SetBundleFolder(nullptr);
    }
    // Sound 0 a 2-s and sound 1 a 5-s compressed Ogg at 22050 Hz stereo, sound 2 a WAV, sound 3
    // a 1-s Ogg at 44100 Hz, sound 4 a streamed Ogg "stream.ogg" in the bundle area.
    void Start() {
        kwdata::DataFileWriter w;
        w.AddSound(SoundRecord("two", w.AddWave(OggVorbis(2.0, kRate, 2)), kCompressed, "two.ogg"));
        w.AddSound(SoundRecord("five", w.AddWave(OggVorbis(5.0, kRate, 2, 660.0)), kCompressed, "five.ogg"));
        w.AddSound(SoundRecord("wav", w.AddWave(Wav(0.5))));
        w.AddSound(SoundRecord("fast", w.AddWave(OggVorbis(1.0, 44100, 2)), kCompressed, "fast.ogg"));
        w.AddSound(SoundRecord("stream", -1, kStreamed, "stream.ogg"));
        const std::vector<uint8_t> bytes = OggVorbis(1.0, kRate, 2);
        std::ofstream(bundle_.Path("stream.ogg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        StartEngine(w);
        LoadSave_SetBundleFolder(bundle_.Path().c_str());
    }
    // Ticks, letting the group's thread refill between them, until its mix reaches `samples`.
    static bool MixUntil(COggThread* group, int64_t samples) {
        return TickUntil([group, samples] { return group->MixedSamples() >= samples; });
    }
    // Waits until the group's thread has mixed again every chunk the device played: both its
    // buffers queued, none played. It then stays idle until the next tick plays on (the loopback
    // device plays only when ticked).
    static void Settle(COggThread* group) {
        EXPECT_TRUE(kwtest::WaitFor([group] {
            return SourceInt(group->Source(), AL_BUFFERS_QUEUED) == 2 &&
                   SourceInt(group->Source(), AL_BUFFERS_PROCESSED) == 0;
        }));
    }

    kwtest::TempFolder bundle_{"kwagrp"};
};

TEST_F(AudioSyncGroup, AGroupTakesAStreamThreadsChannelsOfOggSoundsOfOneFormat) {
    Start();
    const double group = Call("audio_create_sync_group", {1}).Real();
    EXPECT_EQ(group, 0.0);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(Call("audio_play_in_sync_group", {group, double(i % 2), 0, 0}).Real(), i);
    EXPECT_EQ(Call("audio_play_in_sync_group", {group, 0, 0, 0}).Real(), -1.0);
    EXPECT_NE(Log().find("Too many sounds added to sync group, not adding this one.\n"), std::string::npos);

    const double other = Call("audio_create_sync_group", {0}).Real();
    EXPECT_EQ(other, 1.0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {other, 2, 0, 0}).Real(), -1.0);
    EXPECT_NE(Log().find("Error: cannot play uncompressed sounds in a sync group\n"), std::string::npos);
    EXPECT_EQ(Call("audio_play_in_sync_group", {other, 99, 0, 0}).Real(), -1.0);
    EXPECT_NE(Log().find("Error: no sound exists for soundid 99\n"), std::string::npos);
    EXPECT_EQ(Call("audio_play_in_sync_group", {7, 0, 0, 0}).Real(), -1.0) << "no such group";
    // An empty group does not start.
    EXPECT_EQ(Call("audio_start_sync_group", {other}).Real(), 0.0);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {other}).Real(), 0.0);
    // A member of another rate would play at the wrong speed.
    EXPECT_EQ(Call("audio_play_in_sync_group", {other, 0, 0, 0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {other, 3, 0, 0}).Real(), -1.0);
    EXPECT_EQ(Call("audio_play_in_sync_group", {other, 4, 0, 0}).Real(), 1.0) << "a streamed sound of the same format";

    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {7}).Real(), -1.0);
    EXPECT_EQ(Call("audio_destroy_sync_group", {group}).Real(), 0.0);
    EXPECT_EQ(Call("audio_sync_group_get_track_pos", {group}).Real(), -1.0);
    EXPECT_EQ(Call("audio_create_sync_group", {0}).Real(), 0.0) << "the empty entry is taken again";
}

TEST_F(AudioSyncGroup, MembersKeepTheGroupsTimeAndFollowTheirGains) {
    Start();
    const double index = Call("audio_create_sync_group", {1}).Real();
    COggThread* group = Audio_GetSyncGroup(static_cast<int32_t>(index));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 0, 0, 0}).Real(), 0.0);
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 1, 0, 0}).Real(), 1.0);
    EXPECT_EQ(Call("audio_start_sync_group", {index}).Real(), 0.0);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {index}).Real(), 1.0);
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    const double early = Call("audio_sync_group_get_track_pos", {index}).Real();
    EXPECT_GE(early, 0.0);

    // A chunk is 16384 stereo frames; the one mixed from 5.2 s on has the 2-s member decoding
    // its third loop from 1.2 s.
    const int64_t chunk = 16384;
    ASSERT_TRUE(MixUntil(group, 8 * chunk));
    Settle(group);
    const int64_t start = group->MixedSamples() - chunk;
    EXPECT_GE(start, 5 * kRate);
    EXPECT_EQ(group->MemberTotal(0), 2 * kRate);
    EXPECT_EQ(group->MemberLastTarget(0), start % (2 * kRate));
    EXPECT_EQ(group->MemberLastTarget(1), start % (5 * kRate));
    EXPECT_GT(Call("audio_sync_group_get_track_pos", {index}).Real(), early);

    // A silent member is skipped; raised again, it comes back in at the group's place.
    Call("audio_sound_gain", {0, 0, 0});
    Tick();
    Settle(group);
    const int64_t before = group->MemberLastTarget(0);
    const int64_t silentFrom = group->MixedSamples();
    ASSERT_TRUE(MixUntil(group, silentFrom + 2 * chunk));
    Settle(group);
    EXPECT_EQ(group->MemberLastTarget(0), before) << "not decoded while silent";
    Call("audio_sound_gain", {0, 1, 0});
    Tick();
    Settle(group);
    const int64_t raised = group->MixedSamples();
    ASSERT_TRUE(MixUntil(group, raised + chunk));
    Settle(group);
    EXPECT_EQ(group->MemberLastTarget(0), (group->MixedSamples() - chunk) % (2 * kRate));

    EXPECT_EQ(Call("audio_stop_sync_group", {index}).Real(), 0.0);
    EXPECT_EQ(Call("audio_sync_group_is_playing", {index}).Real(), 0.0);
    // The thread takes the stop over: the group's source has its buffers taken off.
    EXPECT_TRUE(kwtest::WaitFor([group] { return SourceInt(group->Source(), AL_BUFFERS_QUEUED) == 0; }));
    Tick(2);
    EXPECT_LT(FrameRms(), 10.0);
}

TEST_F(AudioSyncGroup, ASourceThatRunsDryDuringTheRefillSkipsNoChunk) {
    // At room speed 1 a tick plays 22050 of the group's frames, more than a chunk (16384). Each
    // tick comes as soon as the group's thread has taken a played buffer off, mostly while it
    // still mixes the refill, so the source runs dry before the refill is queued.
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("five", w.AddWave(OggVorbis(5.0, kRate, 2, 660.0)), kCompressed, "five.ogg"));
    StartEngine(w, 1);
    const double index = Call("audio_create_sync_group", {1}).Real();
    COggThread* group = Audio_GetSyncGroup(static_cast<int32_t>(index));
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 0, 0, 1}).Real(), 0.0);
    ASSERT_EQ(Call("audio_start_sync_group", {index}).Real(), 0.0);
    const ALuint source = group->Source();
    ASSERT_TRUE(kwtest::WaitFor([source] { return SourceInt(source, AL_BUFFERS_QUEUED) == 2; }));
    int64_t heard = 0;  // device frames, two to each of the group's
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(kwtest::WaitFor([source] { return SourceInt(source, AL_BUFFERS_PROCESSED) == 0; },
                                    [] { std::this_thread::yield(); }));
        Tick();
        heard += SoundFramesOfLastFrame();
    }
    Settle(group);
    // Everything mixed has been heard, but for what is still queued and the start of the
    // buffer in front (its offset into it). A chunk mixed and never played would be missing
    // (before the mend, one to eight of them in most runs). A refill queued in the very moment
    // the source runs dry may still be lost, which OpenAL gives no way to tell: a busy machine
    // can meet that moment once in a run.
    const int64_t chunk = 16384;
    const double played = static_cast<double>(group->MixedSamples() - 2 * chunk + SourceInt(source, AL_SAMPLE_OFFSET));
    const double heardFrames = static_cast<double>(heard) / 2.0;
    EXPECT_LE(heardFrames, played + chunk / 8.0) << "underruns " << group->Fails();
    EXPECT_GE(heardFrames, played - chunk - chunk / 8.0) << "underruns " << group->Fails();
}

TEST_F(AudioSyncGroup, ALoopingMemberWithNothingToLoopEnds) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("empty", w.AddWave(OggVorbis(0.0, kRate, 2)), kCompressed, "empty.ogg"));
    w.AddSound(SoundRecord("two", w.AddWave(OggVorbis(2.0, kRate, 2)), kCompressed, "two.ogg"));
    StartEngine(w);
    const double index = Call("audio_create_sync_group", {1}).Real();
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 1, 0, 0}).Real(), 0.0);
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 0, 0, 0}).Real(), 1.0);
    Call("audio_start_sync_group", {index});
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    EXPECT_FALSE(Audio_SyncGroupsUse(Audio_GetSound(0))) << "the empty member ended";
    EXPECT_TRUE(Audio_SyncGroupsUse(Audio_GetSound(1)));
}

TEST_F(AudioSyncGroup, DestroyingAGroupWritesOutItsThreadsLog) {
    Start();
    const double index = Call("audio_create_sync_group", {0}).Real();
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 4, 0, 0}).Real(), 0.0);
    std::filesystem::remove(bundle_.Path("stream.ogg"));
    Call("audio_start_sync_group", {index});
    // The thread takes the start over and fails to open the member.
    ASSERT_TRUE(kwtest::WaitFor([] { return !Audio_SyncGroupsUse(Audio_GetSound(4)); }));
    Tick();
    EXPECT_EQ(Log().find("ov_open error"), std::string::npos) << "kept until the group goes";
    Call("audio_destroy_sync_group", {index});
    EXPECT_NE(Log().find("ov_open error 1\n"), std::string::npos) << Log();
}

TEST_F(AudioSyncGroup, AGroupUnloadWaitsWhileAMemberDecodesItsData) {
    kwtest::TempFolder groupFiles{"kwagrp"};
    kwdata::DataFileWriter w;
    w.AddAudioGroup("audiogroup_default");
    w.AddAudioGroup("music");
    kwdata::Sound music = SoundRecord("music", w.AddGroupWave(1, OggVorbis(1.0, kRate, 2)), kCompressed, "music.ogg");
    music.preload = 1;
    w.AddSound(music);
    ASSERT_TRUE(w.WriteAudioGroupFiles(groupFiles.Path()));
    StartEngine(w);
    LoadSave_SetBundleFolder(groupFiles.Path().c_str());
    ASSERT_EQ(Call("audio_group_load", {1}).Real(), 1.0);
    ASSERT_TRUE(TickUntil([] { return Call("audio_group_is_loaded", {1}).Real() == 1.0; }));

    const double index = Call("audio_create_sync_group", {1}).Real();
    ASSERT_EQ(Call("audio_play_in_sync_group", {index, 0, 0, 0}).Real(), 0.0);
    Call("audio_start_sync_group", {index});
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; }));
    EXPECT_EQ(Call("audio_group_unload", {1}).Real(), 1.0);
    Tick(4);
    EXPECT_EQ(AudioGroup_State(1), kAudioGroupUnloading);
    Call("audio_destroy_sync_group", {index});
    Tick();
    EXPECT_EQ(AudioGroup_State(1), kAudioGroupUnloaded);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test

namespace audio_test {
namespace {
namespace KW_LOCAL {

int32_t g_OverlayFlags = 0;

TEST_F(AudioSyncGroup, TheDebugBuiltInsReplaceTheOverlaysFlagsWord) {
    Start();
    DebugOverlay_Hooks().flags = [] { return &g_OverlayFlags; };
    struct Case {
        const char* name;
        double argument;
        int32_t before, after;
    };
    const Case cases[] = {
        {"audio_debug", 1, kOverlayTimings, kOverlayAudio},  // the frame-rate view goes
        {"audio_debug", 0.4, kOverlayAudio, 0},
        {"audio_sync_group_debug", 0, kOverlayTimings, kOverlayAudioSyncGroups},
        {"audio_sync_group_debug", -1, kOverlayAudio | kOverlayMenuShown, 0},
    };
    for (const Case& c : cases) {
        g_OverlayFlags = c.before;
        EXPECT_EQ(Call(c.name, {c.argument}).Real(), 0.0) << c.name;
        EXPECT_EQ(g_OverlayFlags, c.after) << c.name << " " << c.argument;
    }
    DebugOverlay_ResetHooks();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
