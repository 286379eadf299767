// A sync group's thread: several Ogg sounds decoded by one thread and mixed, sample by sample,
// into 64 KB chunks that take turns in the two OpenAL buffers of the group's own source, so that
// they play in lock step. Each member follows its sound's gain (handed over by the main thread
// every frame), ramped across each chunk; a member shorter than the group's running time decodes
// from the matching place of its own loop. The main thread posts commands and member sounds
// under the lock; the thread takes them over at the start of each pass (about every 16 ms).
#pragma once
#include <vorbis/vorbisfile.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/OggChannel.h"
#include "core/Thread.h"

struct AudioSound;

// Adds gain-ramped samples into a mix: sample i of n gets the gain from + (to - from) * i / n,
// and the sum (whole, towards zero) is clamped to [-32767, 32767].
void OggSync_MixInto(int16_t* mix, const int16_t* samples, int32_t count, float from, float to);

class COggThread {
public:
    COggThread() = default;
    ~COggThread();
    COggThread(const COggThread&) = delete;
    COggThread& operator=(const COggThread&) = delete;

    // Makes `capacity` members, the group's source (at gain 0) and buffers, and starts the
    // thread; false ("Error %d creating ogg thread\n" logged) when the thread could not be made.
    bool Start(int32_t index, int32_t capacity, bool loop);
    // Ends the thread, writes out its log and frees the members.
    void Stop();

    // The new member's index; -1 (logged) when the group is full.
    int32_t AddSound(AudioSound* sound);
    // Start (only once a sound was added), stop, pause and resume, taken over by the next pass.
    void StartPlaying();
    void StopPlaying();
    void Pause();
    void Resume();
    bool IsPlaying() const { return playing_; }
    // The main thread's copy of every member sound's gain.
    void UpdateGains();
    // A member decodes the sound (its data must stay).
    bool Uses(const AudioSound* sound);

    int32_t Added() const { return added_; }
    int32_t Capacity() const { return capacity_; }
    AudioSound* MemberSound(int32_t member);
    uint32_t Source() const { return source_; }
    int64_t PlayedSamples() const { return playedSamples_.load(); }
    // The samples of the group its source has played since the start: those of the buffers it
    // has finished and given back, and its offset into the ones it holds. Unlike the played
    // samples, which run two chunks ahead (the chunks queued), this is what is being heard.
    int64_t HeardSamples();
    int64_t MixedSamples() const { return mixedSamples_.load(); }
    int32_t Fails() const { return fails_.load(); }
    // The member's stream length in samples (0 until it was opened) and the place its last
    // chunk was decoded from.
    int64_t MemberTotal(int32_t member);
    int64_t MemberLastTarget(int32_t member);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Mixing without the thread, source or buffers (benchmarks): members made, sounds opened
    // as members 0 upward, and one chunk mixed from group time `at`; the chunk's samples.
    void MakeMembers(int32_t capacity, bool loop);
    bool OpenMember(int32_t member, AudioSound* sound);
    const int16_t* MixChunk(int64_t at, int32_t count);

    std::mutex lock;

private:
    struct Member {
        OggVorbis_File decoder{};
        OggMemorySource memory;
        bool open = false;
        int32_t channels = 1;
        int32_t rate = 0;
        AudioSound* sound = nullptr;        // the thread's
        AudioSound* commandSound = nullptr; // posted under the lock
        bool command = false;
        bool active = false;                // under the lock
        std::atomic<float> gain{1.0f};      // the sound's gain, copied by the main thread
        float previousGain = 1.0f;
        std::atomic<int64_t> totalSamples{0};
        std::atomic<int64_t> lastTarget{0};
        int32_t buffersFinished = 0;
    };

    static int32_t ThreadProc(CThread* thread);
    void Run();
    void Pass();
    void Close(Member& member);
    bool Open(Member& member);
    void OpenChannels(int32_t count);
    void MixChannels(int32_t count);
    // Decodes up to one chunk of the member and adds it into the current half; the bytes read.
    int32_t MixBuffer(Member& member);
    void HandHalf(uint32_t buffer);

    std::unique_ptr<Member[]> members_;
    int32_t capacity_ = 0;
    int32_t added_ = 0;
    int32_t index_ = 0;
    int32_t memberCount_ = 0;  // the thread's
    bool loop_ = false;
    bool started_ = false;
    bool stopRequest_ = false;
    bool startCommand_ = false, stopCommand_ = false, pauseCommand_ = false, resumeCommand_ = false;
    std::atomic<bool> playing_{false};
    std::atomic<int64_t> playedSamples_{0};
    std::atomic<int64_t> mixedSamples_{0};
    int64_t finishedSamples_ = 0;  // under the lock, with the source's buffer queue
    std::atomic<int32_t> fails_{0};
    std::unique_ptr<int16_t[]> mix_;  // two halves
    std::unique_ptr<int16_t[]> decode_;
    int32_t currentHalf_ = 0;
    int32_t format_ = 0;
    int32_t rate_ = 0;
    int32_t samplesPerBuffer_ = 0;
    uint32_t buffers_[2] = {0, 0};
    uint32_t source_ = 0;
    std::string log_;
    CThread thread_;
};
