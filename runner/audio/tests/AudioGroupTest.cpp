// Audio groups: the AGRP chunk, the group files in the bundle area, loading on a loader thread
// with its event, unloading once the group's voices have ended, and damaged group files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "AudioFixture.h"
#include "AudioRunTimeTools.h"
#include "OggEncode.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "core/tests/support/TempFolder.h"
#include "storage/LoadSave.h"
#include "tools/datafile/DataFileBytes.h"

namespace audio_test {

namespace {
namespace KW_LOCAL {

// Takes audio groups from the data file to the loudspeaker and back, using the script functions
// and real group files in a temporary folder. StartWithGroups must run first in a test that uses
// the shared groups: it fills the writer, writes the group files, starts the engine and only then
// points the bundle area at the folder. A load call answers at once, and ticks then carry the
// group to loaded, so tests tick until the state changes. Results are read from return values, the
// log, queued events and the mixed sound.
constexpr int32_t kGroup = 3;
constexpr int32_t kDecompressOnLoad = 103;

class AudioGroupTest : public AudioTest {
protected:
    // The engine shuts down while the bundle folder is still set. The path is then cleared before
    // the fixture's destructor removes the folder, so it does not carry over into the next test.
    void TearDown() override {
        AudioTest::TearDown();
        LoadSave_SetBundleFolder(nullptr);
        AsyncRequest_FreeAll();
    }

    // Groups 0 to 3; sound 0 "snd" (a one-second WAV) and sound 1 "dol" (an Ogg decoded on
    // load) in group 3, sound 2 "base" in group 0. Group 3's file is written to the bundle area.
    void StartWithGroups() {
        // A group's number is its place in the order of these calls, so "three" becomes group 3,
        // which kGroup relies on.
        w_.AddAudioGroup("audiogroup_default");
        w_.AddAudioGroup("one");
        w_.AddAudioGroup("two");
        w_.AddAudioGroup("three");
        kwdata::Sound snd = SoundRecord("snd", w_.AddGroupWave(kGroup, Wav(1.0, kLoopbackRate)));
        // The preload field carries the group number here; it is what makes a play of this sound
        // depend on group 3.
        snd.preload = kGroup;
        w_.AddSound(snd);
        kwdata::Sound dol = SoundRecord("dol", w_.AddGroupWave(kGroup, OggVorbis(0.5)), kDecompressOnLoad, "dol.ogg");
        dol.preload = kGroup;
        w_.AddSound(dol);
        kwdata::Sound base = SoundRecord("base", w_.AddWave(Wav(1.0, kLoopbackRate)));
        base.preload = 0;
        w_.AddSound(base);
        // Comes after every AddGroupWave call, so that group 3's file holds the data of both its
        // sounds.
        ASSERT_TRUE(w_.WriteAudioGroupFiles(bundle_.Path()));
        StartEngine(w_);
        // Set after the start because loading the game names its own folder as the bundle area and
        // would replace an earlier setting.
        LoadSave_SetBundleFolder(bundle_.Path().c_str());
    }
    void WriteGroupFile(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(kwdata::WriteBytesToFile(bundle_.Path("audiogroup3.dat"), bytes));
    }
    // Builds the bytes again from the same writer, which is why the writer is a member. A failure
    // is reported with EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<uint8_t> GoodGroupFile() {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(w_.BuildAudioGroupFile(kGroup, bytes));
        return bytes;
    }
    // A refused load returns false without ticking; otherwise ticks run until the group reports
    // itself loaded.
    bool LoadAndWait() {
        if (Call("audio_group_load", {double(kGroup)}).Real() != 1.0) return false;
        return TickUntil([] { return Call("audio_group_is_loaded", {double(kGroup)}).Real() == 1.0; });
    }

    kwdata::DataFileWriter w_;
    kwtest::TempFolder bundle_{"kwagrp"};
};

TEST_F(AudioGroupTest, TheDefaultGroupIsAlwaysLoadedAndCannotBeLoadedAgain) {
    StartWithGroups();
    EXPECT_NE(Log().find("AudioGroup_Load()\n"), std::string::npos);
    EXPECT_EQ(Call("audio_group_load", {0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_group_unload", {0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_group_is_loaded", {0}).Real(), 1.0);
    EXPECT_EQ(Call("audio_group_load_progress", {0}).Real(), 100.0);
    EXPECT_EQ(Call("audio_group_name", {0}).Text(), "audiogroup_default");
    EXPECT_EQ(Call("audio_group_name", {3}).Text(), "three");
    EXPECT_EQ(Call("audio_group_name", {4}).Text(), "<undefined>");
    // A group without sounds cannot be loaded.
    EXPECT_EQ(Call("audio_group_load", {1}).Real(), 0.0);
    // Sound 2 is in group 0, so it plays with no load call. Voice handles start at 400001, while a
    // refused play gives -1.
    EXPECT_GE(Call("audio_play_sound", {2, 1, 0}).Real(), 400001.0);
}

TEST_F(AudioGroupTest, AGroupLoadsOnItsThreadAndIsReportedOnceTheFrameAfter) {
    StartWithGroups();
    // Drops whatever the start queued, so the exact comparison below sees the load's event alone.
    TakeQueuedEvents();
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), -1.0);
    EXPECT_NE(Log().find("snd: Audio Group 3 is not loaded\n"), std::string::npos);
    EXPECT_EQ(Call("audio_group_load_progress", {3}).Real(), 0.0);

    EXPECT_EQ(Call("audio_group_load", {3}).Real(), 1.0);
    EXPECT_NE(Log().find("Audio group 3 -> Loading...\n"), std::string::npos);
    EXPECT_EQ(Call("audio_group_load", {3}).Real(), 0.0) << "a second load while loading";
    // No tick has run since the load call. The check relies on the group turning loaded in a tick,
    // however quickly the thread finishes.
    EXPECT_EQ(Call("audio_group_is_loaded", {3}).Real(), 0.0);
    // The loader's own lines reach the log on the main thread.
    ASSERT_TRUE(TickUntil([] { return Call("audio_group_is_loaded", {3}).Real() == 1.0; }));
    EXPECT_NE(Log().find("Decoding ogg dol.ogg ...\n"), std::string::npos);
    EXPECT_NE(Log().find("Audio group 3 -> Loaded\n"), std::string::npos);
    EXPECT_EQ(TakeQueuedEvents(), std::vector<std::string>{"72 group_id=3 type=\"audiogroup_load\""});
    EXPECT_EQ(Call("audio_group_load_progress", {3}).Real(), 100.0);
    Tick(2);
    EXPECT_TRUE(TakeQueuedEvents().empty()) << "one event per load";

    const double handle = Call("audio_play_sound", {0, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0) << Log();
    Tick();
    EXPECT_GT(FrameRms(), 1000.0);
    EXPECT_NEAR(Call("audio_sound_length", {1}).Real(), 0.5, 1e-6);
    EXPECT_NEAR(Call("audio_sound_length", {0}).Real(), 1.0, 1e-6);
}

TEST_F(AudioGroupTest, UnloadingMutesTheGroupAtOnceAndFreesItOnceItsVoicesHaveEnded) {
    StartWithGroups();
    ASSERT_TRUE(LoadAndWait());
    // Asked while the data is present, so that the length is already known when it is checked
    // again after the unload.
    EXPECT_NEAR(Call("audio_sound_length", {0}).Real(), 1.0, 1e-6);
    // Looped, so the voice cannot reach its end by itself and only the unload can stop it.
    const double handle = Call("audio_play_sound", {0, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0);
    Tick();
    const AudioVoice* voice = Audio_FindVoiceById(static_cast<int32_t>(handle));
    ASSERT_NE(voice, nullptr);
    // Fetched while the voice exists: the source's state is still read after the unload, when the
    // voice may no longer be found.
    const ALuint source = Audio_VoiceSource(voice);

    EXPECT_EQ(Call("audio_group_unload", {3}).Real(), 1.0);
    EXPECT_EQ(SourceGain(source), 0.0f) << "muted at once";
    EXPECT_NE(Log().find("Audio group 3 -> Unloading...\n"), std::string::npos);
    EXPECT_EQ(Call("audio_group_unload", {3}).Real(), 0.0);
    EXPECT_EQ(Call("audio_group_load", {3}).Real(), 0.0) << "not while unloading";
    Tick();
    EXPECT_EQ(Log().find("Audio group 3 -> Unloaded\n"), std::string::npos) << "its voice still plays";
    Tick(2);
    EXPECT_NE(Log().find("Audio group 3 -> Unloaded\n"), std::string::npos);
    EXPECT_EQ(SourceInt(source, AL_SOURCE_STATE), AL_STOPPED);

    // The sounds keep their records without their data: a length already known stays, one
    // never asked is -1, and a play is refused.
    EXPECT_EQ(Audio_GetSound(0)->soundData, nullptr);
    EXPECT_EQ(Audio_GetSound(1)->compressedData, nullptr);
    EXPECT_NEAR(Call("audio_sound_length", {0}).Real(), 1.0, 1e-6);
    EXPECT_EQ(Call("audio_play_sound", {0, 1, 0}).Real(), -1.0);
    EXPECT_EQ(LogLines("snd: Audio Group 3 is not loaded").size(), 1u);

    // Loaded again, it binds and plays again.
    ASSERT_TRUE(LoadAndWait());
    EXPECT_GE(Call("audio_play_sound", {0, 1, 0}).Real(), 400001.0);
    Tick();
    EXPECT_GT(FrameRms(), 1000.0);
}

TEST_F(AudioGroupTest, DamagedGroupFilesAreRefusedAndChangeNothing) {
    StartWithGroups();
    const std::vector<uint8_t> good = GoodGroupFile();
    ASSERT_GT(good.size(), 40u);
    // The word at byte 16 counts the entries and their offsets follow from byte 20, so this is
    // where entry 0 begins. Its first word is the entry's length, which one case overwrites. The
    // size check above keeps this read inside the file.
    const uint32_t firstEntry = *kwdata::ReadU32(good, 20);
    struct Case {
        const char* what;
        // Edits a copy of the good file in place and may shorten it; null means that no file is
        // written at all.
        std::function<void(std::vector<uint8_t>&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"missing file", nullptr, "Failed to load audiogroup3.dat\n"},
        {"third word not AUDO", [](std::vector<uint8_t>& f) { f[8] = 'X'; }, "Format error loading audiogroup3.dat\n"},
        {"under 20 bytes", [](std::vector<uint8_t>& f) { f.resize(19); }, "Format error loading audiogroup3.dat\n"},
        {"chunk length 0", [](std::vector<uint8_t>& f) { kwdata::PatchU32(f, 12, 0); },
         "Format error loading audiogroup3.dat\n"},
        {"chunk past the end", [](std::vector<uint8_t>& f) { kwdata::PatchU32(f, 12, 0x7FFFFFF0u); },
         "Format error loading audiogroup3.dat\n"},
        {"list past the chunk", [](std::vector<uint8_t>& f) { kwdata::PatchU32(f, 16, 0x10000000u); },
         "Format error loading audiogroup3.dat\n"},
        {"entry past the end", [](std::vector<uint8_t>& f) { kwdata::PatchU32(f, 20, 0xFFFFFF00u); },
         "Format error loading audiogroup3.dat\n"},
        {"entry bytes past the end",
         [firstEntry](std::vector<uint8_t>& f) { kwdata::PatchU32(f, firstEntry, 0x7FFFFFFFu); },
         "Format error loading audiogroup3.dat\n"},
        {"fewer entries than the sounds name", [](std::vector<uint8_t>& f) { kwdata::PatchU32(f, 16, 1); },
         "Format error loading audiogroup3.dat\n"},
    };
    for (const Case& c : cases) {
        // Removed for each case, so the missing-file case finds nothing and no case can load the
        // bytes of the one before.
        std::filesystem::remove(bundle_.Path("audiogroup3.dat"));
        if (c.damage) {
            std::vector<uint8_t> bytes = good;
            c.damage(bytes);
            WriteGroupFile(bytes);
        }
        // Most cases share one message, so only text logged after this point counts.
        const size_t before = Log().size();
        EXPECT_EQ(Call("audio_group_load", {3}).Real(), 0.0) << c.what;
        EXPECT_NE(Log().find(c.message, before), std::string::npos) << c.what << "\n" << Log().substr(before);
        // Checked without a tick: the refusal comes from the load call itself, before the group
        // enters the loading state.
        EXPECT_EQ(AudioGroup_State(kGroup), kAudioGroupUnloaded) << c.what;
        EXPECT_EQ(Audio_GetSound(0)->soundData, nullptr) << c.what;
        EXPECT_EQ(Audio_GetSound(1)->soundData, nullptr) << c.what;
    }
    // After all the refusals a good file must still load, which shows that none of them left the
    // group stuck.
    WriteGroupFile(good);
    EXPECT_TRUE(LoadAndWait());
}

TEST_F(AudioGroupTest, AnAgrpEntryOutsideTheFileFailsTheLoad) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("snd", w.AddWave(Wav(0.1))));
    // Little-endian words: a count of 1, then the offset 0x0FFFFFF0 for group 0, about 268 million
    // and far beyond the end of this small file.
    w.SetChunkBody("AGRP", {1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x0F});
    w.Options().flags |= kwdata::kOptionNewAudio;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes));
    ExpectLoadFails(bytes, "the AGRP chunk's group 0 lies outside the file");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
