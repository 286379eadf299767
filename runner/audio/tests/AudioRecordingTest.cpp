// Recording from capture devices through a fed test source: the devices by name, recorders
// started and stopped by slot, and what they capture handed over as event 73 once more than a
// tenth of a second has gathered.
#include <gtest/gtest.h>

#include <cstring>

#include "AudioFixture.h"
#include "AudioRunTimeTools.h"
#include "core/IBuffer.h"
#include "platform/audio/AudioCapture.h"
#include "storage/Buffer.h"

namespace audio_test {
namespace {
namespace KW_LOCAL {

// Installs a capture source with two devices whose samples come from the tests' own Feed calls.
// Captured sound then reaches a test as requests on the AsyncRequest list.
class AudioRecording : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        auto capture = std::make_unique<FedAudioCapture>(std::vector<std::string>{"Mic A", "Mic B"});
        // The raw pointer is taken before the move, which leaves the local unique_ptr empty.
        // Ownership goes to AudioCapture_Set; the fixture keeps only this pointer to feed and
        // configure the source.
        capture_ = capture.get();
        AudioCapture_Set(std::move(capture));
    }
    void TearDown() override {
        AudioTest::TearDown();
        AudioCapture_Set(nullptr);
        // A test that ends early at a failed ASSERT leaves its request on the list, where the next
        // test would find it.
        AsyncRequest_FreeAll();
    }
    FedAudioCapture* capture_ = nullptr;
};

TEST_F(AudioRecording, DevicesAreListedByNameWithTheirFormat) {
    StartEngineWithOneSound(0.1);
    EXPECT_EQ(Call("audio_get_recorder_count").Real(), 2.0);
    // Two devices have the indexes 0 and 1, so 2 is the first past the end and -1 the last before
    // the start.
    for (double device : {2.0, -1.0}) {
        EXPECT_EQ(Call("audio_get_recorder_info", {device}).Real(), -1.0);
        EXPECT_NE(Log().find("audio_get_recorder_info: device " + std::to_string(int(device)) + " not available\n"),
                  std::string::npos);
    }
    const double map = Call("audio_get_recorder_info", {0}).Real();
    ASSERT_GE(map, 0.0);
    EXPECT_EQ(async_test::MapText(static_cast<int32_t>(map)),
              "channels=0 data_format=4 index=0 name=\"Mic A\" sample_rate=16000");
    EXPECT_EQ(Call("audio_start_recording", {5}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_start_recording: device 5 out of range\n"), std::string::npos);
    // Device 1 exists, so unlike device 5 it passes the range check, and the start fails only when
    // the device is opened.
    capture_->refused.push_back("Mic B");
    EXPECT_EQ(Call("audio_start_recording", {1}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_start_recording : Unable to open recording device 'Mic B'\n"), std::string::npos);
}

TEST_F(AudioRecording, ARecorderHandsOverWhatItCapturedEveryFourthFrameAtRoomSpeedThirty) {
    StartEngineWithOneSound(0.1);
    ASSERT_EQ(Call("audio_get_recorder_count").Real(), 2.0);
    EXPECT_EQ(Call("audio_start_recording", {0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_start_recording", {0}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_start_recording: device 0 already recording\n"), std::string::npos);
    // Empties the list, so that a request found in the loop can only come from the samples fed
    // there.
    TakeQueuedEvents();
    // 16000 samples a second arrive as 533 a frame: 1599 after three frames is not yet more
    // than a tenth of a second, 2132 after four is.
    std::vector<size_t> delivered;
    for (int frame = 1; frame <= 8; ++frame) {
        // Every sample of a frame carries the frame's number, which lets the check below tell
        // which feed a byte came from.
        capture_->Feed(533, static_cast<int16_t>(frame));
        Tick();
        HTTP_REQ_CONTEXT* request = AsyncRequest_Head();
        if (request == nullptr) continue;
        delivered.push_back(static_cast<size_t>(frame));
        int32_t map = -1;
        request->completion(request, request->userData, &map);
        const std::string text = async_test::MapText(map);
        EXPECT_NE(text.find("channel_index=0 data_len=4264"), std::string::npos) << text;
        // The buffer's index is the first value in the map's text; stoi stops at the first
        // character after its digits.
        const int32_t buffer = std::stoi(text.substr(text.find('=') + 1));
        const IBuffer* bytes = Buffer_Get(buffer);
        ASSERT_NE(bytes, nullptr);
        // Four feeds of 533 samples make 2132, at two bytes each 4264. The last sample therefore
        // starts at byte 4262 and must hold the current frame's number.
        EXPECT_EQ(bytes->m_UsedSize, 4264);
        int16_t last;
        std::memcpy(&last, bytes->m_pData + 4262, 2);
        EXPECT_EQ(last, frame);
        // Left on the list, the request would still be its head in the next frame and be counted
        // again.
        AsyncRequest_Remove(request);
    }
    // Gathering starts from nothing after each handover: frames 5 to 7 bring 1599 samples again,
    // and frame 8 passes the limit.
    EXPECT_EQ(delivered, (std::vector<size_t>{4, 8}));

    EXPECT_EQ(Call("audio_stop_recording", {0}).Real(), 0.0);
    EXPECT_EQ(Call("audio_stop_recording", {0}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_stop_recording : recorder 0 is not currently recording\n"), std::string::npos);
    // Stopped, the device can be started again.
    EXPECT_EQ(Call("audio_start_recording", {0}).Real(), 0.0);
}

// Stopping still answers -1 with audio off, while starting and counting leave the result value
// untouched.
TEST_F(AudioRecording, WithAudioOffOnlyStoppingAnswers) {
    g_CommandLine.audio = false;
    StartEngineWithOneSound(0.1);
    EXPECT_EQ(Call("audio_stop_recording", {0}).Real(), -1.0);
    EXPECT_TRUE(Call("audio_start_recording", {0}).LeftAsGiven());
    EXPECT_TRUE(Call("audio_get_recorder_count").LeftAsGiven());
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
