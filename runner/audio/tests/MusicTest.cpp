// Music through the media command-string device: MP3 and MIDI names played as the music (a
// MIDI name as an MP3 name), stop and query reaching the music by its name, the
// music volume, and the log when the device is absent.
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/MP3Player.h"
#include "storage/LoadSave.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

using Music = AudioTest;

TEST_F(Music, MusicNamesPlayThroughTheMediaDeviceUnderNumberedAliases) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("song", -1, 1, "song.mp3"));   // 0
    w.AddSound(SoundRecord("tune", -1, 3, "tune.midi"));  // 1
    w.AddSound(SoundRecord("old", -1, 3, "old.mid"));     // 2
    StartGame(w);
    // Music sounds get slots without samples.
    EXPECT_GE(Sound_Get(0)->hardwareId, 0);
    EXPECT_EQ(SampleOf(0), nullptr);
    const std::string folder = GetGameFolder();
    mci_->commands.clear();
    Call("sound_loop", {0});
    EXPECT_EQ(mci_->commands, (std::vector<std::string>{
                                  "open \"" + folder + "song.mp3\" type mpegvideo alias MediaFile1",
                                  "set MediaFile1 time format milliseconds",
                                  "set MediaFile1 seek exactly on",
                                  "play MediaFile1 repeat",
                                  "setaudio MediaFile1 volume to 1000",
                              }));
    // The query and the stop reach the music by its name.
    mci_->answers["status MediaFile1 mode"] = "Playing";
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 1.0);
    mci_->commands.clear();
    Call("sound_stop", {0});
    EXPECT_EQ(mci_->commands, (std::vector<std::string>{"status MediaFile1 mode", "seek MediaFile1 to start",
                                                        "stop MediaFile1", "close MediaFile1"}));
    EXPECT_EQ(MP3_Counter(), 0);
    // MIDI names play the name with its last three characters made "mp3" (".mid" becomes
    // ".mp3", ".midi" becomes ".mmp3"); a new file closes the one playing, so each opens as
    // MediaFile1.
    for (int32_t index : {1, 2}) {
        mci_->commands.clear();
        Call("sound_play", {static_cast<double>(index)});
        const std::string expected = std::string("open \"") + folder + (index == 1 ? "tune.mmp3" : "old.mp3") +
                                     "\" type mpegvideo alias MediaFile1";
        EXPECT_NE(std::find(mci_->commands.begin(), mci_->commands.end(), expected), mci_->commands.end()) << expected;
    }
    // The music volume fades frame by frame through the open file.
    mci_->commands.clear();
    Call("sound_volume", {1, 0.5});
    Tick();
    EXPECT_NE(std::find(mci_->commands.begin(), mci_->commands.end(), "setaudio MediaFile1 volume to 500"),
              mci_->commands.end());
}

// A file that played to its end stays open under its alias until the music stops or another
// file starts; both close it, so that the alias is free when the counter comes back to it (a
// file still open under it would keep the next one from opening and play in its place).
TEST_F(Music, AFileThatPlayedToItsEndIsClosedBeforeTheNextOne) {
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("song", -1, 1, "song.mp3"));  // 0
    w.AddSound(SoundRecord("next", -1, 1, "next.mp3"));  // 1
    StartGame(w);
    const std::string folder = GetGameFolder();
    Call("sound_play", {0});
    mci_->answers["status MediaFile1 mode"] = "stopped";
    mci_->commands.clear();
    Call("sound_play", {1});
    ASSERT_GE(mci_->commands.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(mci_->commands.begin(), mci_->commands.begin() + 5),
              (std::vector<std::string>{"status MediaFile1 mode", "seek MediaFile1 to start", "stop MediaFile1",
                                        "close MediaFile1",
                                        "open \"" + folder + "next.mp3\" type mpegvideo alias MediaFile1"}));
}

TEST_F(Music, ANameLongerThan255CharactersIsKept) {
    const std::string name = std::string(300, 'm') + ".mp3";
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("long", -1, 1, name));
    StartGame(w);
    Call("sound_play", {0});
    ASSERT_FALSE(mci_->commands.empty());
    EXPECT_NE(mci_->commands[0].find(name + "\" type mpegvideo"), std::string::npos);
    EXPECT_EQ(SoundHardware_MusicName(), name);
}

TEST_F(Music, WithoutAMediaDeviceEveryCommandFailsAndIsLogged) {
    Mci_SetDevice(nullptr);
    kwdata::DataFileWriter w;
    w.AddSound(SoundRecord("song", -1, 1, "song.mp3"));
    StartGame(w);
    Call("sound_play", {0});
    const std::string path = std::string(GetGameFolder()) + "song.mp3";
    EXPECT_NE(Log().find("error opening mp3 file " + path + " - "), std::string::npos) << Log();
    EXPECT_NE(Log().find("error playing file for " + path + " - "), std::string::npos) << Log();
    EXPECT_EQ(Call("sound_isplaying", {0}).Real(), 0.0);
    Value reply = Call("MCI_command", {Value("status cdaudio mode")});
    EXPECT_EQ(reply.Text(), "");
    EXPECT_EQ(Call("cd_present").Real(), 0.0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
