// Sounds made at run time: buffer sounds from script buffers, play queues handing their
// buffers back through event 74, and streams of Ogg files in the save or bundle area.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "AudioFixture.h"
#include "AudioRunTimeTools.h"
#include "OggEncode.h"
#include "audio/AudioBufferSounds.h"
#include "audio/AudioSound.h"
#include "audio/AudioVoice.h"
#include "core/DynValue.h"
#include "core/IBuffer.h"
#include "core/ProcessExit.h"
#include "core/tests/support/TempFolder.h"
#include "game/ErrorReport.h"
#include "storage/Buffer.h"
#include "storage/BufferFunctions.h"
#include "storage/LoadSave.h"

namespace audio_test {

namespace {
namespace KW_LOCAL {

// Arguments as scripts pass them, in doubles since Call takes numbers. kU8 means one byte per
// sample and kS16 two; the three-dimensional layout has no name here and appears as a bare 2.
constexpr double kU8 = 1, kS16 = 4, kMono = 0, kStereo = 1;

// SetUp changes global switches before the test calls Start. The tests then drive the script
// functions through Call and read the outcome from return values, Log and LastError; TearDown puts
// the globals back.
class AudioBufferSound : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        // Errors are shown without a form to answer.
        savedHeadless_ = g_RunHeadless;
        g_RunHeadless = true;
        g_GameDataHooks.registerBuiltins = [] {
            InitSoundFunctions();
            InitResourceFunctions();
            InitBufferFunctions();
        };
    }
    void TearDown() override {
        AudioTest::TearDown();
        g_RunHeadless = savedHeadless_;
        AsyncRequest_FreeAll();
        Buffer_DeleteAll();
        LoadSave_SetBundleFolder(nullptr);
        LoadSave_SetSaveFolder(nullptr);
    }
    void Start() {
        kwdata::DataFileWriter w;
        // The data file's one sound gets id 0 and lasts half a second; tests that need an ordinary
        // sound play it by that number.
        w.AddSound(SoundRecord("snd", w.AddWave(Wav(0.5, kLoopbackRate))));
        StartEngine(w);
    }
    // A fixed buffer of `bytes` bytes of a 16-bit square wave (or its high bytes for 8 bits).
    static int32_t SquareBuffer(int32_t bytes) {
        const int32_t handle = Buffer_CreateByType(bytes, BUFFER_FIXED, 1);
        IBuffer* buffer = Buffer_Get(handle);
        for (int32_t i = 0; i + 1 < bytes; i += 2) {
            // The sign flips every 40 bytes, that is 20 samples, so a full period is 40 samples:
            // about 1100 Hz when played as 16-bit mono at 44100. The level is far above the 1000
            // that the tests ask of FrameRms.
            const int16_t sample = (i / 40) % 2 ? 12000 : -12000;
            std::memcpy(buffer->m_pData + i, &sample, 2);
        }
        return handle;
    }
    static ALint BufferInt(AudioSoundId id, ALenum what) {
        ALint value = 0;
        alGetBufferi(static_cast<ALuint>(Audio_GetSound(id)->alBuffer), what, &value);
        return value;
    }
    static std::string LastError() {
        const char* text = DynValue_GetText(&g_LastError);
        return text != nullptr ? text : "";
    }
    bool savedHeadless_ = false;
};

// Expected seconds are bytes / bytes per frame / rate, with the rate first clamped to 1000..48000.
// For 88200 bytes, 16-bit mono gives 44100 frames, one second at 44100; stereo halves the frames
// and 8-bit doubles them. At rate 96000 the result is 44100 / 48000 = 0.91875.
TEST_F(AudioBufferSound, ABufferSoundLastsItsFramesOverItsRate) {
    Start();
    const int32_t buffer = SquareBuffer(88200);
    struct Case {
        double format, rate, channels;
        double seconds;
    };
    const Case cases[] = {
        {kS16, 44100, kMono, 1.0},   {kS16, 44100, kStereo, 0.5}, {kU8, 44100, kMono, 2.0},
        {kS16, 500, kMono, 44.1},    // a rate below 1000 is 1000
        {kS16, 96000, kMono, 0.91875},  // and one above 48000 is 48000
        {kS16, 22050, 2, 2.0},       // three-dimensional sounds are mono
    };
    for (const Case& c : cases) {
        const double id = Call("audio_create_buffer_sound", {double(buffer), c.format, c.rate, 0, 0, c.channels}).Real();
        ASSERT_GE(id, 100000.0) << c.rate;
        EXPECT_NEAR(Call("audio_sound_length", {id}).Real(), c.seconds, 1e-4) << c.format << " " << c.rate;
        EXPECT_EQ(Call("audio_free_buffer_sound", {id}).Real(), 1.0);
    }
    EXPECT_EQ(Call("audio_free_buffer_sound", {100000}).Real(), 0.0);

    const double id = Call("audio_create_buffer_sound", {double(buffer), kS16, 44100, 0, 0, kMono}).Real();
    const double handle = Call("audio_play_sound", {id, 1, 0}).Real();
    ASSERT_GE(handle, 400001.0);
    Tick();
    EXPECT_GT(FrameRms(), 1000.0);
}

// Offset and length count bytes of a 100-byte buffer. The range has to fit: 50 + 51 = 101 is
// refused. What remains is rounded down to whole frames, so offset 10 with 4-byte stereo frames
// leaves 90 bytes, cut to 88.
TEST_F(AudioBufferSound, TheRangeIsCheckedInSixtyFourBitsAndCutToWholeFrames) {
    Start();
    const int32_t buffer = SquareBuffer(100);
    const std::string notEnough = "audio_create_buffer_sound: not enough data in buffer to create sound with offset";
    struct Case {
        double offset, length, format, channels;
        int32_t bytes;  // -1: refused
    };
    const Case cases[] = {
        {10, 0, kU8, kMono, 90},         // length 0: to the end
        {-5, 0, kU8, kMono, 100},        // a negative offset is 0
        {10, 0, kS16, kStereo, 88},      // whole frames only
        {0, 7, kS16, kMono, 6},
        {50, 51, kU8, kMono, -1},
        {0, -4, kU8, kMono, -1},                 // a negative length
        {2147483647.0, 100, kU8, kMono, -1},     // a sum that would wrap in 32 bits
        {101, 0, kU8, kMono, -1},
    };
    for (const Case& c : cases) {
        // Searching from here makes each refused case log its own message instead of matching the
        // one of an earlier case.
        const size_t before = Log().size();
        const double id = Call("audio_create_buffer_sound", {double(buffer), c.format, 8000, c.offset, c.length, c.channels}).Real();
        if (c.bytes < 0) {
            EXPECT_EQ(id, -1.0) << c.offset << " " << c.length;
            EXPECT_NE(Log().find(notEnough, before), std::string::npos);
            continue;
        }
        ASSERT_GE(id, 100000.0) << c.offset << " " << c.length;
        EXPECT_EQ(BufferInt(static_cast<AudioSoundId>(id), AL_SIZE), c.bytes) << c.offset << " " << c.length;
        Call("audio_free_buffer_sound", {id});
    }
    EXPECT_EQ(Buffer_Get(buffer)->m_InUseCount, 0);
}

// Errors take two routes: an unsupported format or channel layout is read from LastError, while an
// unknown or empty buffer and an unknown queue are looked for in the log. Either way the call
// answers -1.
TEST_F(AudioBufferSound, BadArgumentsAreShownOrLogged) {
    Start();
    const int32_t buffer = SquareBuffer(100);
    const int32_t empty = Buffer_CreateByType(16, BUFFER_GROW, 1);
    Buffer_Get(empty)->m_UsedSize = 0;
    EXPECT_EQ(Call("audio_create_buffer_sound", {double(buffer), 2, 44100, 0, 0, kMono}).Real(), -1.0);
    EXPECT_EQ(LastError(), "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
    EXPECT_EQ(Call("audio_create_buffer_sound", {double(buffer), kS16, 44100, 0, 0, 3}).Real(), -1.0);
    EXPECT_EQ(LastError(), "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
    EXPECT_EQ(Call("audio_create_buffer_sound", {99, kS16, 44100, 0, 0, kMono}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_create_buffer_sound: Invalid buffer id: 99\n"), std::string::npos);
    EXPECT_EQ(Call("audio_create_buffer_sound", {double(empty), kS16, 44100, 0, 0, kMono}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_create_buffer_sound: not queueing data, buffer " + std::to_string(empty) + " is empty\n"),
              std::string::npos);
    EXPECT_EQ(Call("audio_create_play_queue", {3, 44100, kMono}).Real(), -1.0);
    EXPECT_EQ(LastError(), "audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
    EXPECT_EQ(Call("audio_create_play_queue", {kS16, 44100, -1}).Real(), -1.0);
    EXPECT_EQ(LastError(), "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
    EXPECT_EQ(Call("audio_queue_sound", {200005, double(buffer), 0, 0}).Real(), -1.0);
    // 200005 lies in the range of queue ids though no queue was made. The message names
    // audio_queue_buffer_sound, not the script function audio_queue_sound.
    EXPECT_NE(Log().find("audio_queue_buffer_sound : Invalid queue id: 200005\n"), std::string::npos);
}

// Each buffer sound keeps one use on its script buffer, and that count holds off buffer_delete.
// The table grows in steps of 16, so the seventeenth sound, id 100016, brings it to 32 entries.
TEST_F(AudioBufferSound, AScriptBufferInUseCannotBeDeletedAndTheTableGrowsBySixteen) {
    Start();
    const int32_t buffer = SquareBuffer(100);
    std::vector<double> ids;
    for (int i = 0; i < 17; ++i) ids.push_back(Call("audio_create_buffer_sound", {double(buffer), kU8, 8000, 0, 0, kMono}).Real());
    EXPECT_EQ(ids[0], 100000.0);
    EXPECT_EQ(ids[16], 100016.0);
    EXPECT_EQ(Audio_BufferSounds().Count(), 32);
    EXPECT_EQ(Buffer_Get(buffer)->m_InUseCount, 17);
    // Ids stay put; a freed slot is taken again first.
    Call("audio_free_buffer_sound", {ids[3]});
    // The new sound takes over the id in ids[3], so the loop below frees seventeen live sounds and
    // the use count returns to exactly 0.
    EXPECT_EQ(Call("audio_create_buffer_sound", {double(buffer), kU8, 8000, 0, 0, kMono}).Real(), 100003.0);

    Call("buffer_delete", {double(buffer)});
    EXPECT_NE(Buffer_Get(buffer), nullptr) << "in use";
    for (double id : ids) Call("audio_free_buffer_sound", {id});
    EXPECT_EQ(Buffer_Get(buffer)->m_InUseCount, 0);
    Call("buffer_delete", {double(buffer)});
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
}

// Each buffer of 4410 bytes is 2205 mono frames, 0.05 seconds. Queueing wraps it in a buffer sound
// that holds a use on the script buffer; once it has been played, event 74 names the buffer and
// the use is released.
TEST_F(AudioBufferSound, AQueueHandsBackEveryBufferItHasPlayed) {
    Start();
    const int32_t buffers[] = {SquareBuffer(4410), SquareBuffer(4410), SquareBuffer(4410)};
    const double queue = Call("audio_create_play_queue", {kS16, 44100, kMono}).Real();
    EXPECT_EQ(queue, 200000.0);
    EXPECT_NE(Log().find("create queue 200000\n"), std::string::npos);
    double handle = -1;
    for (int32_t b : buffers) handle = Call("audio_queue_sound", {queue, double(b), 0, 0}).Real();
    // Queueing already answers a play handle, although nothing is heard until the queue itself is
    // played.
    ASSERT_GE(handle, 400001.0) << Log();
    EXPECT_EQ(Buffer_Get(buffers[0])->m_InUseCount, 1);
    Tick();
    EXPECT_LT(FrameRms(), 100.0) << "queueing alone does not start it";
    ASSERT_GE(Call("audio_play_sound", {queue, 1, 0}).Real(), 400001.0);
    EXPECT_EQ(Call("audio_play_sound", {queue, 1, 0}).Real(), -1.0) << "already playing";
    Tick();
    EXPECT_GT(FrameRms(), 1000.0);
    std::vector<std::string> events;
    // The buffers may finish in different ticks, so events are gathered until three have come.
    // Their order must be the order of queueing.
    ASSERT_TRUE(TickUntil([&] {
        for (std::string& e : TakeQueuedEvents()) events.push_back(e);
        return events.size() >= 3;
    }));
    const std::string q = "queue_id=" + std::to_string(int(queue)) + " queue_shutdown=0";
    EXPECT_EQ(events, (std::vector<std::string>{"74 buffer_id=" + std::to_string(buffers[0]) + " " + q,
                                                "74 buffer_id=" + std::to_string(buffers[1]) + " " + q,
                                                "74 buffer_id=" + std::to_string(buffers[2]) + " " + q}));
    // Every buffer sound went with its event, so the script buffers can go.
    for (int32_t b : buffers) EXPECT_EQ(Buffer_Get(b)->m_InUseCount, 0);
    EXPECT_EQ(Audio_GetSound(100000), nullptr);
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).Real(), 1.0);
    EXPECT_TRUE(TakeQueuedEvents().empty());
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).Real(), 0.0);
}

// The queue is never played, so both buffers are still pending when it is freed. They come back at
// once, without a tick, in the order queued and marked queue_shutdown=1.
TEST_F(AudioBufferSound, FreeingAQueueHandsBackWhatIsStillQueued) {
    Start();
    const int32_t buffers[] = {SquareBuffer(4410), SquareBuffer(4410)};
    const double queue = Call("audio_create_play_queue", {kS16, 44100, kMono}).Real();
    for (int32_t b : buffers) ASSERT_GE(Call("audio_queue_sound", {queue, double(b), 0, 0}).Real(), 400001.0);
    TakeQueuedEvents();
    EXPECT_EQ(Call("audio_free_play_queue", {queue}).Real(), 1.0);
    const std::string q = "queue_id=" + std::to_string(int(queue)) + " queue_shutdown=1";
    EXPECT_EQ(TakeQueuedEvents(), (std::vector<std::string>{"74 buffer_id=" + std::to_string(buffers[0]) + " " + q,
                                                            "74 buffer_id=" + std::to_string(buffers[1]) + " " + q}));
    for (int32_t b : buffers) EXPECT_EQ(Buffer_Get(b)->m_InUseCount, 0);
    Tick(3);
    EXPECT_TRUE(TakeQueuedEvents().empty());
}

// Looping sounds at priority 100 hold both of the two channels, so the queue finds no voice. After
// the failed call no use may stay on the script buffer and no buffer sound may be left at 100000.
TEST_F(AudioBufferSound, AQueueThatGetsNoVoiceQueuesNothing) {
    Start();
    Call("audio_channel_num", {2});
    ASSERT_GE(Call("audio_play_sound", {0, 100, 1}).Real(), 400001.0);
    ASSERT_GE(Call("audio_play_sound", {0, 100, 1}).Real(), 400001.0);
    const int32_t buffer = SquareBuffer(4410);
    const double queue = Call("audio_create_play_queue", {kS16, 44100, kMono}).Real();
    EXPECT_EQ(Call("audio_queue_sound", {queue, double(buffer), 0, 0}).Real(), -1.0);
    EXPECT_EQ(Buffer_Get(buffer)->m_InUseCount, 0);
    EXPECT_EQ(Audio_GetSound(100000), nullptr);
}

// Adds Ogg files on disk. The same name can be written to both folders with different lengths, so
// the length also tells which file a stream has opened.
class AudioStream : public AudioBufferSound {
protected:
    void WriteOgg(const std::string& folder, double seconds) {
        const std::vector<uint8_t> bytes = OggVorbis(seconds);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before anything opens it.
        std::ofstream(folder + "/song.ogg", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // As members the folders outlive TearDown, which clears the storage settings that point to
    // them.
    kwtest::TempFolder save_{"kwagrp"}, bundle_{"kwagrp"};
};

// The save area wins when both hold the name. The path is resolved when the stream is created, so
// stream 300000 keeps the bundle file although a save file of that name appears later.
TEST_F(AudioStream, AStreamOpensTheSaveAreasFileBeforeTheBundleAreas) {
    Start();
    LoadSave_SetSaveFolder(save_.Path().c_str());
    LoadSave_SetBundleFolder(bundle_.Path().c_str());
    WriteOgg(bundle_.Path(), 1.0);
    const double fromBundle = Call("audio_create_stream", {Value("song.ogg")}).Real();
    EXPECT_EQ(fromBundle, 300000.0);
    EXPECT_NE(Log().find("create stream 300000\n"), std::string::npos);
    WriteOgg(save_.Path(), 2.0);
    const double fromSave = Call("audio_create_stream", {Value("song.ogg")}).Real();
    EXPECT_EQ(fromSave, 300001.0);
    EXPECT_EQ(Call("audio_get_type", {fromSave}).Real(), 1.0);
    EXPECT_NE(Audio_GetSound(300001)->resolvedPath.find(save_.Path()), std::string::npos);
    EXPECT_NE(Audio_GetSound(300000)->resolvedPath.find(bundle_.Path()), std::string::npos);

    const double handle = Call("audio_play_sound", {fromSave, 1, 0}).Real();
    ASSERT_GE(handle, 400001.0) << Log();
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();
    Call("audio_sound_get_track_position", {handle});
    EXPECT_NEAR(Call("audio_sound_length", {fromSave}).Real(), 2.0, 1e-6);

    EXPECT_EQ(Call("audio_create_stream", {Value("none.ogg")}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_create_stream : could not file file 'none.ogg'\n"), std::string::npos);
}

// The id dies at once but the slot does not: while the voice has not ended, slot 0 is held and a
// new stream gets 300001. Once ticks have ended the voice, the slot empties and 300000 is given
// out again.
TEST_F(AudioStream, ADestroyedStreamKeepsItsSlotUntilItsVoiceHasEnded) {
    Start();
    LoadSave_SetBundleFolder(bundle_.Path().c_str());
    WriteOgg(bundle_.Path(), 2.0);
    const double stream = Call("audio_create_stream", {Value("song.ogg")}).Real();
    // Looped, so the voice does not end by itself before the stream is destroyed.
    const double handle = Call("audio_play_sound", {stream, 1, 1}).Real();
    ASSERT_GE(handle, 400001.0);
    ASSERT_TRUE(TickUntil([] { return FrameRms() > 1000.0; })) << Log();

    EXPECT_EQ(Call("audio_destroy_stream", {stream}).Real(), 1.0);
    EXPECT_EQ(Audio_GetSound(static_cast<AudioSoundId>(stream)), nullptr) << "found by no id";
    EXPECT_EQ(Call("audio_destroy_stream", {stream}).Real(), -1.0);
    EXPECT_EQ(Call("audio_create_stream", {Value("song.ogg")}).Real(), 300001.0) << "its slot is still held";
    ASSERT_TRUE(TickUntil([] { return Audio_Streams().Get(0) == nullptr; }));
    EXPECT_EQ(Call("audio_create_stream", {Value("song.ogg")}).Real(), 300000.0);

    // 5 is outside the stream ids, while 300009 is inside them but names no stream; both answer
    // -1.
    EXPECT_EQ(Call("audio_destroy_stream", {5}).Real(), -1.0);
    EXPECT_NE(Log().find("audio_destroy_stream : Invalid stream id: 5\n"), std::string::npos);
    EXPECT_EQ(Call("audio_destroy_stream", {300009}).Real(), -1.0);
}

}  // namespace KW_LOCAL
}  // namespace
}  // namespace audio_test
