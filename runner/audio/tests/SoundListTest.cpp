// The legacy sound list: sounds of the SOND chunk bound to their AUDO entries, lookups by index
// and by name, sounds added, replaced and deleted at run time (also through the resource
// family's sound rows), and damaged chunks refused naming the chunk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "AudioFixture.h"
#include "core/tests/support/TempFolder.h"
#include "storage/LoadSave.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using SoundList = AudioTest;

TEST_F(SoundList, ChunkRecordsBecomeSoundsBoundToTheirWaves) {
    kwdata::DataFileWriter w;
    const int32_t wave = w.AddWave(Wav(0.2));
    w.AddEmptyWave();
    kwdata::Sound a = SoundRecord("a", wave);
    a.volume = 0.25f;
    a.pan = -0.5f;
    a.effects = kwdata::Sound{}.effects | 2;
    a.preload = 0;
    w.AddSound(a);                                  // 0
    w.AddEmptySound();                              // 1
    w.AddSound(SoundRecord("B", wave, 2));          // 2
    w.AddSound(SoundRecord("a", wave));             // 3: a second "a"
    w.AddSound(SoundRecord("far", 99));             // 4: outside the AUDO list
    w.AddSound(SoundRecord("none", 1));             // 5: an empty AUDO entry
    w.AddSound(SoundRecord("neg", -1));             // 6
    StartGame(w);
    EXPECT_NE(Log().find("Sound_Init()\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Wave_Init()\n"), std::string::npos) << Log();

    EXPECT_EQ(Sound_Count(), 7);
    EXPECT_FALSE(Sound_Exists(1));
    EXPECT_EQ(Sound_Get(1), nullptr);
    struct Name {
        int32_t index;
        const char* name;
    };
    for (const Name& n : {Name{0, "a"}, Name{1, "<undefined>"}, Name{2, "B"}, Name{-1, "<undefined>"},
                          Name{7, "<undefined>"}}) {
        EXPECT_STREQ(Sound_GetName(n.index), n.name) << n.index;
    }
    // Names are found exactly, the lowest index first.
    EXPECT_EQ(Sound_Find("a"), 0);
    EXPECT_EQ(Sound_Find("A"), -1);
    EXPECT_EQ(Sound_Find("B"), 2);
    EXPECT_EQ(Sound_Find("b"), -1);

    const SoundResource* first = Sound_Get(0);
    EXPECT_EQ(first->kind, 0);
    EXPECT_EQ(first->fileName, "a.wav");
    EXPECT_EQ(first->extension, ".wav");
    EXPECT_EQ(first->volume, 0.25);
    EXPECT_EQ(first->pan, -0.5);
    EXPECT_EQ(first->effects, 2);
    EXPECT_FALSE(first->preload);
    // Not preloaded: no slot until its first use.
    EXPECT_EQ(first->hardwareId, -1);
    EXPECT_NE(first->waveData, nullptr);
    EXPECT_EQ(Sound_Get(2)->kind, 2);
    EXPECT_GE(Sound_Get(2)->hardwareId, 0);
    for (int32_t index : {4, 5, 6}) {
        EXPECT_EQ(Sound_Get(index)->waveData, nullptr) << index;
        // Nothing to prepare: no slot, and playing it does nothing.
        EXPECT_EQ(Sound_Get(index)->hardwareId, -1) << index;
    }
    Call("sound_play", {4});
    EXPECT_TRUE(loader_test::Reports().empty());

    // A deleted sound is neither found nor named; its index stays in the list.
    EXPECT_TRUE(Sound_Delete(0));
    EXPECT_FALSE(Sound_Delete(0));
    EXPECT_EQ(Sound_Find("a"), 3);
    EXPECT_STREQ(Sound_GetName(0), "<undefined>");
    EXPECT_EQ(Sound_Count(), 7);
}

TEST_F(SoundList, DamagedSoundChunksFailTheLoadNamingTheChunk) {
    struct Case {
        const char* what;
        const char* tag;
        size_t word;       // the word of the chunk body to damage
        uint32_t value;
        const char* expected;
    };
    // Bodies: SOND = count, offset; AUDO = count, offset.
    for (const Case& c : {Case{"sound count", "SOND", 0, 1000, "the SOND chunk's list of 1000 sounds runs past its chunk"},
                          Case{"sound offset", "SOND", 1, 0x7FFFFFF0, "the SOND chunk's sound 0 lies outside the file"},
                          Case{"wave count", "AUDO", 0, 100000, "the AUDO chunk's list of 100000 entries runs past its chunk"},
                          Case{"wave offset", "AUDO", 1, 0x7FFFFFF0, "the AUDO chunk's entry 0 lies outside the file"}}) {
        kwdata::DataFileWriter w;
        w.AddSound(SoundRecord("a", w.AddWave(Wav(0.1))));
        kwdata::DataFileLayout layout;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(w.Build(bytes, &error, &layout)) << error;
        Put32(bytes, layout.Chunk(c.tag)->bodyOffset + 4 * c.word, c.value);
        ExpectLoadFails(bytes, c.expected);
    }
    // A byte count running past the file.
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("a", w.AddWave(Wav(0.1))));
    kwdata::DataFileLayout layout;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    Put32(bytes, layout.Entry("AUDO", 0), 0x10000000);
    ExpectLoadFails(bytes, "the AUDO chunk's entry 0 lies outside the file");
    // A name that is not a text of the file.
    ASSERT_TRUE(w.Build(bytes, nullptr, &layout));
    Put32(bytes, layout.Entry("SOND", 0), 0x7FFFFFF0);
    ExpectLoadFails(bytes, "the SOND chunk's sound 0 names a text outside the file");
}

class SoundFiles : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        const char* old = std::getenv("XDG_DATA_HOME");
        oldDataHome_ = old != nullptr ? old : "";
        hadDataHome_ = old != nullptr;
        setenv("XDG_DATA_HOME", dir_.Path().c_str(), 1);
        LoadSave_ResetAreas();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        oldCwd_ = cwd;
    }
    // Works in the game's save area, where files are found both by name and by
    // Support_FileExists, and puts a sound file there.
    void EnterSaveArea() {
        const std::string area = GetSavePrePend();
        ASSERT_EQ(std::system(("mkdir -p '" + area + "'").c_str()), 0);
        ASSERT_EQ(chdir(area.c_str()), 0);
        const std::vector<uint8_t> wav = Wav(1.0);
        std::ofstream("boom.wav", std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                                          static_cast<std::streamsize>(wav.size()));
    }
    void TearDown() override {
        ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
        if (hadDataHome_) setenv("XDG_DATA_HOME", oldDataHome_.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        LoadSave_ResetAreas();
        AudioTest::TearDown();
    }
    kwtest::TempFolder dir_{"audio_files_"};
    std::string oldDataHome_, oldCwd_;
    bool hadDataHome_ = false;
};

TEST_F(SoundFiles, SoundsAddedAndReplacedFromFilesPlayAndAFailedAddKeepsItsIndex) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("base", w.AddWave(Wav(0.2))));
    StartGame(w);
    EnterSaveArea();

    // A missing file: -1, but the list grew and the index holds an empty sound named by the path.
    EXPECT_EQ(Call("sound_add", {Value("missing.wav"), Value(0.0), Value(1.0)}).Real(), -1.0);
    EXPECT_EQ(Sound_Count(), 2);
    EXPECT_TRUE(Sound_Exists(1));
    EXPECT_EQ(Call("sound_get_kind", {1}).Real(), -1.0);
    EXPECT_EQ(Call("sound_get_name", {1}).Text(), "missing.wav");
    // The next add takes the index after it.
    EXPECT_EQ(Call("sound_add", {Value("boom.wav"), Value(2.0), Value(0.0)}).Real(), 2.0);
    EXPECT_EQ(Call("sound_get_kind", {2}).Real(), 2.0);
    EXPECT_EQ(Call("sound_get_preload", {2}).Real(), 0.0);
    EXPECT_EQ(Sound_Get(2)->extension, ".wav");
    EXPECT_EQ(Sound_Get(2)->hardwareId, -1);
    Call("sound_play", {2});
    ASSERT_NE(SampleOf(2), nullptr) << Log();
    EXPECT_EQ(SourceInt(SampleOf(2)->sources[0], AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(Sound_Find("boom.wav"), 2);

    // Replacing keeps the name; a missing file leaves an empty sound.
    EXPECT_EQ(Call("sound_replace", {Value(0.0), Value("boom.wav"), Value(0.0), Value(1.0)}).Real(), 1.0);
    EXPECT_STREQ(Sound_GetName(0), "base");
    EXPECT_NE(SampleOf(0), nullptr);
    EXPECT_EQ(Call("sound_replace", {Value(0.0), Value("gone.wav"), Value(0.0), Value(1.0)}).Real(), 0.0);
    EXPECT_EQ(Sound_Get(0)->kind, -1);
    EXPECT_EQ(Call("sound_replace", {Value(9.0), Value("boom.wav"), Value(0.0), Value(1.0)}).Real(), 0.0);

    // Deleting: 1, then 0 with the report.
    EXPECT_EQ(Call("sound_exists", {2}).Real(), 1.0);
    EXPECT_EQ(Call("sound_delete", {2}).Real(), 1.0);
    EXPECT_EQ(Call("sound_exists", {2}).Real(), 0.0);
    EXPECT_EQ(Call("sound_delete", {2}).Real(), 0.0);
    ASSERT_EQ(loader_test::Reports().size(), 1u);
    EXPECT_EQ(loader_test::Reports()[0].message, "Trying to delete non-existing sound.");
    EXPECT_TRUE(LogLines("ALUT").empty()) << Log();
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
