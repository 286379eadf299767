// The cd_ built-ins and MCI_command on a scripted media device: the command sequences, the
// replies read as numbers and times, and a disc that is not there.
#include <gtest/gtest.h>

#include "AudioFixture.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

// Fixture whose tests script the device's replies in mci_->answers, keyed by the full command
// text, call a built-in, then check its result or the commands it sent.
class CDAudio : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        kwdata::DataFileWriter w;
        StartGame(w);
    }
    // A disc of five tracks, at 02:03:14:20, in `mode`.
    void InsertDisc(const std::string& mode) {
        // A test can switch the disc's state later by overwriting a single answer; the other
        // replies stay as set here.
        mci_->answers["status cdaudio media present"] = "true";
        mci_->answers["status cdaudio number of tracks"] = "5";
        mci_->answers["status cdaudio position"] = "02:03:14:20";
        mci_->answers["status cdaudio mode"] = mode;
        mci_->commands.clear();
    }
    // Clears the record before the call, so the list holds just what this one built-in sent. The
    // result is a copy that later calls do not change; the built-in's own answer is dropped.
    std::vector<std::string> Sent(const char* name, std::initializer_list<double> args = {}) {
        mci_->commands.clear();
        Call(name, args);
        return mci_->commands;
    }
    // Compares whole commands and ignores order and repeats: "play cdaudio from 2" does not match
    // "play cdaudio from 2 to 3".
    static bool Has(const std::vector<std::string>& commands, const std::string& command) {
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
};

TEST_F(CDAudio, QueriesReadTheRepliesOfADisc) {
    InsertDisc("paused");
    struct Case {
        const char* name;
        double result;
    };
    // The position 02:03:14:20 reads as track 2 at 3 min 14 s: (3 * 60 + 14) * 1000 = 194000 ms.
    // The last field, 20 frames, adds nothing.
    for (const Case& c : {Case{"cd_present", 1}, Case{"cd_number", 5}, Case{"cd_playing", 0}, Case{"cd_paused", 1},
                          Case{"cd_track", 2}, Case{"cd_track_position", 194000}}) {
        EXPECT_EQ(Call(c.name).Real(), c.result) << c.name;
    }
    // A stopped disc counts as paused too; of the three modes tried, playing alone answers 0.
    mci_->answers["status cdaudio mode"] = "stopped";
    EXPECT_EQ(Call("cd_paused").Real(), 1.0);
    mci_->answers["status cdaudio mode"] = "playing";
    EXPECT_EQ(Call("cd_playing").Real(), 1.0);
    EXPECT_EQ(Call("cd_paused").Real(), 0.0);
    // Lengths switch to milliseconds and back.
    mci_->answers["status cdaudio length track 3"] = "61000";
    // The full sequence matters: the length is asked between the two format switches, so its reply
    // is in milliseconds, and tmsf is back afterwards for the position queries.
    EXPECT_EQ(Sent("cd_track_length", {3}),
              (std::vector<std::string>{"open cdaudio", "open cdaudio", "open cdaudio", "status cdaudio media present",
                                        "status cdaudio number of tracks", "open cdaudio",
                                        "set cdaudio time format milliseconds wait", "open cdaudio",
                                        "status cdaudio media present", "status cdaudio length track 3",
                                        "set cdaudio time format tmsf wait"}));
    EXPECT_EQ(Call("cd_track_length", {3}).Real(), 61000.0);
    // Track 0 asks no track count; a track beyond the disc answers 0.
    const std::vector<std::string> none = Sent("cd_track_length", {0});
    EXPECT_EQ(none, std::vector<std::string>{"open cdaudio"});
    EXPECT_EQ(Call("cd_track_length", {6}).Real(), 0.0);
}

TEST_F(CDAudio, PlayingARangeAndSettingATrackPosition) {
    InsertDisc("stopped");
    // Track 0 is raised to 1, and the end is the start of the track after the last one, 2 + 1 = 3,
    // so track 2 plays in full.
    EXPECT_TRUE(Has(Sent("cd_play", {0, 2}), "play cdaudio from 1 to 3"));
    // Track 5 is the disc's last, so there is no next track to name and the command has no end.
    EXPECT_TRUE(Has(Sent("cd_play", {2, 5}), "play cdaudio from 2"));
    std::vector<std::string> backwards = Sent("cd_play", {3, 2});
    EXPECT_TRUE(Has(backwards, "set cdaudio time format tmsf wait"));
    // With the last track before the first, setting the format is the final command, so no play
    // follows it.
    EXPECT_EQ(backwards.back(), "set cdaudio time format tmsf wait");

    mci_->answers["status cdaudio position"] = "04:00:10:00";
    mci_->answers["status cdaudio mode"] = "playing";
    // The track comes from the current position, 4, and the time from the argument: 75500 ms is 1
    // min 15 s, the half second dropped, giving 4:1:15.
    const std::vector<std::string> sent = Sent("cd_set_track_position", {75500});
    EXPECT_TRUE(Has(sent, "play cdaudio from 4:1:15")) << sent.size();
    EXPECT_EQ(sent.back(), "set cdaudio time format tmsf");
    mci_->answers["status cdaudio mode"] = "stopped";
    // The same target is sought instead of played when the disc is not playing.
    EXPECT_TRUE(Has(Sent("cd_set_track_position", {75500}), "seek cdaudio to 4:1:15"));
    EXPECT_TRUE(Has(Sent("cd_set_position", {1234}), "seek cdaudio to 1234"));
    EXPECT_TRUE(Has(Sent("cd_stop"), "stop cdaudio"));
    EXPECT_TRUE(Has(Sent("cd_pause"), "pause cdaudio"));
    EXPECT_TRUE(Has(Sent("cd_resume"), "play cdaudio"));
}

TEST_F(CDAudio, WithoutADiscQueriesAnswerZeroAndOnlyInitAndTheDoorSendCommands) {
    mci_->answers["status cdaudio media present"] = "false";
    for (const char* name : {"cd_present", "cd_number", "cd_playing", "cd_paused", "cd_track", "cd_length",
                             "cd_position", "cd_track_position"}) {
        EXPECT_EQ(Call(name).Real(), 0.0) << name;
    }
    // These ask for a disc first and send nothing more when the reply is "false".
    for (const char* name : {"cd_stop", "cd_pause", "cd_resume"}) {
        const std::vector<std::string> sent = Sent(name);
        EXPECT_EQ(sent, (std::vector<std::string>{"open cdaudio", "status cdaudio media present"})) << name;
    }
    EXPECT_EQ(Sent("cd_init"), (std::vector<std::string>{"close cdaudio", "open cdaudio"}));
    EXPECT_EQ(Sent("cd_open_door"), (std::vector<std::string>{"open cdaudio", "set cdaudio door open"}));
    EXPECT_EQ(Sent("cd_close_door"), (std::vector<std::string>{"open cdaudio", "set cdaudio door closed"}));
}

TEST_F(CDAudio, MediaCommandsAnswerTheirReplyOrNothing) {
    mci_->answers["sysinfo all quantity"] = std::string(300, '7');
    mci_->failing.push_back("bad command");
    // The 300-character reply comes back cut to its first 255 characters.
    EXPECT_EQ(Call("MCI_command", {Value("sysinfo all quantity")}).Text(), std::string(255, '7'));
    EXPECT_EQ(Call("MCI_command", {Value("bad command")}).Text(), "");
    // A failing command still reaches the device; just its answer is empty.
    EXPECT_EQ(mci_->commands.back(), "bad command");
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
