// The audio engine's life cycle with the new-audio option: the pool of sources, the distance
// model and the listener at start-up, the channel count, and shutdown.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/AudioEngine.h"
#include "audio/AudioSources.h"
#include "audio/AudioSwitches.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using AudioEngine = AudioTest;

// The third argument of StartGame sets the new-audio flag in the data file; without it the engine
// stays stopped and the pool is empty. The pool is read back through the counts and then directly
// from OpenAL, so the counts cannot hide a source that was never made.
TEST_F(AudioEngine, StartUpMakesTheSourcePoolAndPlacesTheListener) {
    kwdata::DataFileWriter w;
    StartGame(w, 30, true);
    EXPECT_TRUE(Audio_IsNewAudio());
    EXPECT_EQ(Audio_SourceCount(), 128);
    EXPECT_EQ(Audio_ChannelCount(), 128);
    for (int32_t i = 0; i < Audio_SourceCount(); ++i) EXPECT_TRUE(alIsSource(Audio_Source(i))) << i;
    EXPECT_EQ(alGetInteger(AL_DISTANCE_MODEL), AL_INVERSE_DISTANCE);
    float orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    // OpenAL gives the facing vector first and the up vector second. Its own default faces -z, so
    // +z here proves that the engine set the orientation.
    const float expected[6] = {0, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(orientation[i], expected[i]) << i;
    // Starts at 1 so that a query that writes nothing cannot pass for a listener at 0.
    float position[3] = {1, 1, 1};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 0.0f);
    EXPECT_EQ(position[2], 0.0f);
    Tick(3);
    EXPECT_EQ(Log().find("OpenAL error"), std::string::npos) << Log();
}

TEST_F(AudioEngine, TheChannelCountRebuildsThePoolWithAtLeastTwoSources) {
    kwdata::DataFileWriter w;
    StartGame(w, 30, true);
    struct Case {
        int32_t asked;
        int32_t sources;
        bool logged;
    };
    // The cases build on each other: from 128, asking for 1 gives 2 and logs; asking for 2 or 0
    // then finds 2 sources already there and logs nothing; 16 rebuilds.
    for (const Case& c : {Case{1, 2, true}, Case{2, 2, false}, Case{0, 2, false}, Case{16, 16, true}}) {
        // The search begins here because the first case's line would otherwise match for the next
        // two.
        const size_t start = Log().size();
        Audio_SetChannelCount(c.asked);
        EXPECT_EQ(Audio_SourceCount(), c.sources) << c.asked;
        const std::string line = "Audio setting channel count to " + std::to_string(c.sources) + "\n";
        EXPECT_EQ(Log().find(line, start) != std::string::npos, c.logged) << c.asked << "\n" << Log().substr(start);
    }
    for (int32_t i = 0; i < Audio_SourceCount(); ++i) EXPECT_TRUE(alIsSource(Audio_Source(i))) << i;
    Hooks_Audio().EndRun();
    EXPECT_EQ(Audio_SourceCount(), 0);
    EXPECT_EQ(Log().find("OpenAL error"), std::string::npos) << Log();
}

TEST_F(AudioEngine, TheLegacySystemLeavesTheEngineStoppedAndItsChannelCountAlone) {
    kwdata::DataFileWriter w;
    StartGame(w);
    EXPECT_FALSE(Audio_IsNewAudio());
    EXPECT_EQ(Audio_SourceCount(), 0);
    Audio_SetChannelCount(1);
    EXPECT_EQ(Audio_SourceCount(), 0);
    EXPECT_EQ(Log().find("Audio setting channel count"), std::string::npos);
}

TEST_F(AudioEngine, AudioOffClearsTheNewAudioOption) {
    // Must come before StartGame: SetUp has switched audio on, and the option is settled while the
    // game starts.
    g_CommandLine.audio = false;
    kwdata::DataFileWriter w;
    StartGame(w, 30, true);
    EXPECT_FALSE(Audio_IsNewAudio());
    EXPECT_EQ(Audio_SourceCount(), 0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
