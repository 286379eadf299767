// The media-command device playing MP3 files through an OpenAL loopback output: a file plays to
// its end and stops there, plays over and over with "repeat", pauses, resumes, stops where it
// is and seeks; its volume reaches the output; closing the output closes the files; other
// devices, the CD drive among them, are absent; bad commands fail with their codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "Mp3Encode.h"
#include "core/tests/support/TempFolder.h"
#include "platform/audio/AudioDevice.h"
#include "platform/mci/MpegVideoDevice.h"

namespace {
namespace KW_LOCAL {

// The song is encoded at this rate and the loopback output is opened at it too, so one second of
// song is one second of output.
constexpr int32_t kRate = 44100;
// One rendered frame covers 44100 / 30 = 1470 samples, so the half-second song lasts 15 frames.
constexpr int32_t kFramesPerSecond = 30;

// Each test gets its own folder, song, loopback output and device. Nothing plays by itself here:
// the sound moves on as a test renders frames, which is why the tests wait with RenderUntil and
// not by sleeping.
class MpegVideo : public ::testing::Test {
protected:
    void SetUp() override {
        song_ = dir_.Path("song.mp3");
        ASSERT_TRUE(mp3_test::WriteMp3(song_, 0.5, kRate));
        // The loopback has to be chosen before the output is opened, and the output has to be open
        // before a song can be.
        AudioDevice_UseLoopback(kRate, 1);
        std::string error;
        ASSERT_TRUE(AudioDevice_Open(&error)) << error;
        device_ = std::make_unique<MpegVideoDevice>();
    }
    // Taken down in the reverse order of SetUp: the device goes while the output it plays through
    // is still open.
    void TearDown() override {
        device_.reset();
        AudioDevice_Close();
        AudioDevice_UseLoopback(0);
    }

    // The reply of a command that must succeed.
    std::string Send(const std::string& command) {
        // A failure is recorded but does not end the test, so the caller still gets a string,
        // perhaps an empty one.
        std::string reply;
        EXPECT_EQ(device_->Send(command, &reply), 0u) << command;
        return reply;
    }
    // For commands that are expected to fail: the reply is dropped and the code handed back for
    // comparison.
    uint32_t Code(const std::string& command) {
        std::string reply;
        return device_->Send(command, &reply);
    }
    // The path is quoted because it may hold spaces. Position() asks for the alias "song", so a
    // test that opens the file under another alias cannot use it.
    void OpenSong(const std::string& alias = "song") {
        Send("open \"" + song_ + "\" type mpegvideo alias " + alias);
    }
    // In milliseconds, also in the tests that set no time format: they expect the end of the
    // half-second song at 500. A reply without a number reads as 0.
    int64_t Position() { return std::strtoll(Send("status song position").c_str(), nullptr, 10); }

    // Mixes frames of 1/30 s until `done` holds; false when it still does not after minutes.
    // Each frame's loudness goes to `loudest`.
    bool RenderUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // The condition is asked before the first frame, so one that already holds renders nothing
        // and leaves `loudest_` as it was.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            AudioDevice_RenderFrame(kFramesPerSecond);
            loudest_ = std::max(loudest_, FrameRms());
            // The streaming thread refills the source between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Root of the mean square over the samples. A sine with a peak of 16384 gives about 11585,
    // which is why the tests take 10000 as the mark for full volume. An empty frame counts as
    // silence, which also avoids dividing by zero.
    static double FrameRms() {
        const std::vector<int16_t>& frame = AudioDevice_LastFrame();
        double sum = 0;
        for (int16_t s : frame) sum += static_cast<double>(s) * s;
        return frame.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(frame.size()));
    }

    // Declared first and so destroyed last: the song's folder outlasts the device that reads from
    // it.
    kwtest::TempFolder dir_{"mci_test_"};
    std::string song_;
    std::unique_ptr<MpegVideoDevice> device_;
    // The highest loudness since the test began or last set this to 0; it never falls by itself.
    double loudest_ = 0;
};

TEST_F(MpegVideo, AFilePlaysToItsEndAndStopsThere) {
    OpenSong();
    Send("set song time format milliseconds");
    Send("set song seek exactly on");
    EXPECT_EQ(Send("status song mode"), "stopped");
    EXPECT_EQ(Send("status song length"), "500");
    EXPECT_EQ(Send("status song position"), "0");
    Send("play song");
    EXPECT_EQ(Send("status song mode"), "playing");
    // The mode is polled after each frame. The song must stop by itself, as no stop command is
    // sent.
    ASSERT_TRUE(RenderUntil([&] { return Send("status song mode") == "stopped"; }));
    EXPECT_EQ(Send("status song position"), "500");
    // A half-scale sine has a loudness of 16384 / sqrt(2).
    EXPECT_GT(loudest_, 10000.0);
    // Played again from the end, it starts over.
    Send("play song");
    EXPECT_EQ(Send("status song mode"), "playing");
    Send("close song");
    EXPECT_EQ(Code("status song mode"), MCI_ERROR_NOT_OPEN);
}

TEST_F(MpegVideo, RepeatPlaysTheFileOverAndOver) {
    OpenSong();
    Send("play song repeat");
    // A new pass shows as a position below the highest one seen: after 466 and 499, a reading of
    // 33 ends the wait. The first reading equals `furthest` and so cannot end it.
    int64_t furthest = 0;
    ASSERT_TRUE(RenderUntil([&] {
        const int64_t at = Position();
        furthest = std::max(furthest, at);
        return at < furthest;
    }));
    // Past the middle of the 500 ms, so the drop was a return to the start and not a small step
    // back early in the song.
    EXPECT_GT(furthest, 250);
    EXPECT_EQ(Send("status song mode"), "playing");
    // Cleared so that the sound has to come from frames rendered after the wrap, not from the
    // first pass.
    loudest_ = 0;
    ASSERT_TRUE(RenderUntil([&] { return loudest_ > 10000.0; }));
}

TEST_F(MpegVideo, PauseResumeStopAndSeekKeepOrMoveThePosition) {
    OpenSong();
    Send("play song");
    ASSERT_TRUE(RenderUntil([&] { return Position() >= 100; }));
    Send("pause song");
    EXPECT_EQ(Send("status song mode"), "paused");
    const std::string paused = Send("status song position");
    // A frame is mixed while paused; a position that still moved would differ in the comparison
    // below.
    AudioDevice_RenderFrame(kFramesPerSecond);
    EXPECT_EQ(Send("status song position"), paused);
    Send("resume song");
    EXPECT_EQ(Send("status song mode"), "playing");
    const int64_t resumed = Position();
    // Strictly greater: the mode alone could say "playing" while nothing moves.
    ASSERT_TRUE(RenderUntil([&] { return Position() > resumed; }));
    Send("stop song");
    EXPECT_EQ(Send("status song mode"), "stopped");
    const int64_t stopped = Position();
    EXPECT_GT(stopped, resumed);
    // The same check as for the pause: stopping keeps the place and does not go back to the start.
    AudioDevice_RenderFrame(kFramesPerSecond);
    EXPECT_EQ(Position(), stopped);
    Send("seek song to 250");
    EXPECT_EQ(Send("status song position"), "250");
    Send("seek song to end");
    EXPECT_EQ(Send("status song position"), "500");
    Send("seek song to start");
    EXPECT_EQ(Send("status song position"), "0");
    EXPECT_EQ(Send("status song mode"), "stopped");
}

TEST_F(MpegVideo, TheVolumeReachesTheOutput) {
    OpenSong();
    // Set before playing, so that no frame at full volume gets into `loudest_`, where a single one
    // would fail the test.
    Send("setaudio song volume to 0");
    EXPECT_EQ(Send("status song volume"), "0");
    // Repeating keeps the song going past its half second, so there is still sound to measure once
    // the volume is raised.
    Send("play song repeat");
    ASSERT_TRUE(RenderUntil([&] { return Position() >= 100; }));
    // Silent, but for the output's dither of a bit.
    EXPECT_LT(loudest_, 2.0);
    Send("setaudio song volume to 1000");
    // `loudest_` needs no reset here, since it was just found to be below 2.
    ASSERT_TRUE(RenderUntil([&] { return loudest_ > 10000.0; }));
}

TEST_F(MpegVideo, ClosingTheOutputClosesTheFiles) {
    OpenSong();
    Send("play song");
    // The output is closed under a playing song. TearDown closes it once more, so closing has to
    // work on an output that is already closed.
    AudioDevice_Close();
    EXPECT_EQ(Code("status song mode"), MCI_ERROR_NOT_OPEN);
    EXPECT_EQ(Code("open \"" + song_ + "\" type mpegvideo alias song"), MCI_ERROR_NO_OUTPUT);
}

TEST_F(MpegVideo, OtherDevicesAreAbsentAndBadCommandsFail) {
    // The temporary stream is gone at the end of this statement, so the text is on disk before a
    // command opens the file.
    std::ofstream(dir_.Path("text.mp3")) << "not an MPEG stream\n";
    OpenSong("MediaFile1");
    struct Case {
        std::string command;
        uint32_t code;
    };
    // The cases run in order on one device with MediaFile1 open. None may disturb it: after them
    // it must still be there and stopped. The alias "mediafile1" is taken because aliases are
    // compared without regard to case.
    const Case cases[] = {
        {"open cdaudio", MCI_ERROR_NO_DEVICE},
        {"status cdaudio media present", MCI_ERROR_NO_DEVICE},
        {"set cdaudio door open", MCI_ERROR_NO_DEVICE},
        {"open \"" + dir_.Path("a.wav") + "\" type waveaudio alias wave", MCI_ERROR_NO_DEVICE},
        {"open \"" + dir_.Path("missing.mp3") + "\" type mpegvideo alias gone", MCI_ERROR_FILE},
        {"open \"" + dir_.Path("text.mp3") + "\" alias text", MCI_ERROR_FILE},
        {"open \"" + song_ + "\" type mpegvideo alias mediafile1", MCI_ERROR_ALIAS_IN_USE},
        {"status MediaFile2 mode", MCI_ERROR_NOT_OPEN},
        {"jump MediaFile1", MCI_ERROR_UNRECOGNISED},
        {"", MCI_ERROR_UNRECOGNISED},
        {"play MediaFile1 backwards", MCI_ERROR_BAD_ARGUMENT},
        {"set MediaFile1 time format frames", MCI_ERROR_BAD_ARGUMENT},
        {"setaudio MediaFile1 volume to loud", MCI_ERROR_BAD_ARGUMENT},
        {"seek MediaFile1 to -5", MCI_ERROR_BAD_ARGUMENT},
        {"status MediaFile1 colour", MCI_ERROR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) EXPECT_EQ(Code(c.command), c.code) << c.command;
    // Aliases and keywords in any case; "wait" changes nothing.
    EXPECT_EQ(Send("STATUS mediafile1 MODE wait"), "stopped");
    Send("close all");
    EXPECT_EQ(Code("status MediaFile1 mode"), MCI_ERROR_NOT_OPEN);
}

}  // namespace KW_LOCAL
}  // namespace
