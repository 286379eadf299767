/*
 * Mixes the members of a group into one OpenAL source fed by two alternating buffers. The main
 * thread posts sounds and command flags under the lock; Run takes over the sounds, and Pass takes
 * the flags and then starts, stops or refills the source. A refill unqueues a buffer, clears half
 * of the mix, adds each open member to it, uploads it and queues it again. Members find their
 * decoding place from the shared mixed sample count, which keeps them in step. The order of calls
 * is Start, AddSound, then StartPlaying.
 */
#include "audio/OggSyncGroup.h"

#include <AL/al.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "audio/AudioSound.h"
#include "audio/OggThreadControl.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kChunkBytes = 65536;
// 32768 values of 16 bits, counted over both channels: in stereo that is 16384 sample frames.
constexpr int32_t kChunkSamples = kChunkBytes / 2;
constexpr int32_t kPassMs = 16;
constexpr float kSilentGain = 0.01f;

}  // namespace KW_LOCAL
}  // namespace

void OggSync_MixInto(int16_t* mix, const int16_t* samples, int32_t count, float from, float to) {
    if (count <= 0) return;
    // The ramp stops one step short of the final gain, where the next chunk begins. From 0 to 1
    // over 4 samples the gains are 0, 0.25, 0.5 and 0.75.
    const double step = (static_cast<double>(to) - from) / count;
    for (int32_t i = 0; i < count; ++i) {
        const double gain = from + step * i;
        // The sum is made in 32 bits and clamped before it is narrowed: 30000 + 10000 gives 32767
        // instead of wrapping to a negative value.
        const int32_t value = static_cast<int32_t>(gain * samples[i]) + mix[i];
        mix[i] = static_cast<int16_t>(std::clamp(value, -32767, 32767));
    }
}

COggThread::~COggThread() {
    // After a run with the thread this has already freed the members, so the null test below skips
    // the loop.
    Stop();
    // Members opened without the thread.
    for (int32_t i = 0; members_ && i < capacity_; ++i)
        if (members_[i].open) ov_clear(&members_[i].decoder);
}

void COggThread::MakeMembers(int32_t capacity, bool loop) {
    using namespace KW_LOCAL;
    capacity_ = capacity;
    loop_ = loop;
    added_ = 0;
    members_ = std::make_unique<Member[]>(static_cast<size_t>(capacity));
    // One half of the mix per OpenAL buffer, while the decode buffer holds one member's chunk at a
    // time.
    mix_ = std::make_unique<int16_t[]>(2 * kChunkSamples);
    decode_ = std::make_unique<int16_t[]>(kChunkSamples);
}

bool COggThread::OpenMember(int32_t member, AudioSound* sound) {
    if (member < 0 || member >= capacity_) return false;
    members_[member].sound = sound;
    members_[member].gain = sound->gain;
    return Open(members_[member]);
}

// Here count is a number of members, not of samples. The result points into the mix buffer and is
// overwritten by the next call.
const int16_t* COggThread::MixChunk(int64_t at, int32_t count) {
    mixedSamples_ = at;
    currentHalf_ = 0;
    std::memset(mix_.get(), 0, KW_LOCAL::kChunkBytes);
    MixChannels(count);
    return mix_.get();
}

bool COggThread::Start(int32_t index, int32_t capacity, bool loop) {
    index_ = index;
    MakeMembers(capacity, loop);
    // The source and buffers have to exist before the thread does, as its first pass already
    // queries the source. The gain stays 0 until Pass has queued two chunks.
    alGenSources(1, &source_);
    alSourcef(source_, AL_GAIN, 0.0f);
    alGenBuffers(2, buffers_);
    currentHalf_ = 0;
    stopRequest_ = false;
    if (!thread_.Start(ThreadProc, this)) {
        g_pMainConsole->Output("Error %d creating ogg thread\n", thread_.m_LastError);
        alDeleteSources(1, &source_);
        alDeleteBuffers(2, buffers_);
        source_ = 0;
        members_.reset();
        // With no capacity left, a later AddSound is refused instead of touching the freed
        // members.
        capacity_ = 0;
        return false;
    }
    started_ = true;
    return true;
}

void COggThread::Stop() {
    if (!started_) return;
    OggThread_StopAndJoin(lock, stopRequest_, thread_);
    const std::string text = OggThread_TakeLog(lock, log_);
    if (!text.empty()) g_pMainConsole->Output("%s", text.c_str());
    // OpenAL refuses to delete a buffer that is still queued on a source, so the queue is detached
    // first.
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
    alDeleteBuffers(2, buffers_);
    alGetError();
    source_ = 0;
    members_.reset();
    started_ = false;
    playing_ = false;
}

int32_t COggThread::AddSound(AudioSound* sound) {
    // The count rises even when the group is full: with capacity 2 a third call returns -1 but
    // leaves it at 3. Loops over the members therefore use the smaller of the count and the
    // capacity.
    const int32_t member = added_++;
    if (member >= capacity_) {
        g_pMainConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    Member& m = members_[member];
    m.gain = sound->gain;
    std::lock_guard<std::mutex> guard(lock);
    // The thread's own sound pointer is left alone until Run copies this one. The decoder is
    // opened by the next start command, so a sound added during play is not heard before then.
    m.commandSound = sound;
    m.command = true;
    m.active = true;
    m.buffersFinished = 0;
    return member;
}

void COggThread::StartPlaying() {
    if (std::min(added_, capacity_) == 0) return;
    std::lock_guard<std::mutex> guard(lock);
    startCommand_ = true;
    playing_ = true;
}

void COggThread::StopPlaying() {
    std::lock_guard<std::mutex> guard(lock);
    stopCommand_ = true;
    playing_ = false;
}

void COggThread::Pause() {
    std::lock_guard<std::mutex> guard(lock);
    pauseCommand_ = true;
}

void COggThread::Resume() {
    std::lock_guard<std::mutex> guard(lock);
    resumeCommand_ = true;
}

// The source's offset counts from the front of its queue. With one stereo buffer given back and
// the source 100 samples into the next, the answer is 16384 + 100 = 16484.
int64_t COggThread::HeardSamples() {
    // Under the lock, so that a buffer is never counted both as finished and in the offset.
    std::lock_guard<std::mutex> guard(lock);
    ALint offset = 0;
    if (source_ != 0) alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    return finishedSamples_ + offset;
}

AudioSound* COggThread::MemberSound(int32_t member) {
    if (member < 0 || member >= std::min(added_, capacity_)) return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    // The posted pointer is the one guarded by the lock; the other belongs to the thread.
    return members_[member].commandSound;
}

// Must be called without the lock, which MemberSound takes for each member. A new gain is heard
// only after the chunks already queued.
void COggThread::UpdateGains() {
    for (int32_t i = 0; i < std::min(added_, capacity_); ++i)
        if (const AudioSound* sound = MemberSound(i)) members_[i].gain = sound->gain;
}

// A member counts from AddSound until the thread closes it or ends. StopPlaying alone does not
// release it, because Pass leaves the decoders open.
bool COggThread::Uses(const AudioSound* sound) {
    std::lock_guard<std::mutex> guard(lock);
    for (int32_t i = 0; i < std::min(added_, capacity_); ++i)
        if (members_[i].commandSound == sound && members_[i].active) return true;
    return false;
}

int64_t COggThread::MemberTotal(int32_t member) {
    return member >= 0 && member < capacity_ ? members_[member].totalSamples.load() : 0;
}

int64_t COggThread::MemberLastTarget(int32_t member) {
    return member >= 0 && member < capacity_ ? members_[member].lastTarget.load() : 0;
}

void COggThread::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OggThread_AppendLog(lock, log_, format, args);
    va_end(args);
}

int32_t COggThread::ThreadProc(CThread* thread) {
    static_cast<COggThread*>(thread->UserData())->Run();
    return 0;
}

void COggThread::Run() {
    for (;;) {
        const auto begun = std::chrono::steady_clock::now();
        bool quit;
        {
            std::lock_guard<std::mutex> guard(lock);
            quit = stopRequest_;
            // Sounds are taken over before Pass runs, so a start posted after AddSound finds them
            // in place.
            for (int32_t i = 0; i < capacity_; ++i) {
                if (!members_[i].command) continue;
                members_[i].sound = members_[i].commandSound;
                members_[i].command = false;
            }
        }
        if (quit) break;
        Pass();
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begun).count();
        if (elapsed < KW_LOCAL::kPassMs) Thread_Sleep(static_cast<int32_t>(KW_LOCAL::kPassMs - elapsed));
    }
    // The decoders are closed on the thread that reads them, before Stop frees the members.
    alSourceStop(source_);
    std::lock_guard<std::mutex> guard(lock);
    for (int32_t i = 0; i < capacity_; ++i) {
        if (members_[i].open) {
            ov_clear(&members_[i].decoder);
            members_[i].open = false;
        }
        members_[i].active = false;
    }
}

void COggThread::Pass() {
    using namespace KW_LOCAL;
    bool start, stop, pause, resume;
    {
        std::lock_guard<std::mutex> guard(lock);
        start = startCommand_;
        stop = stopCommand_;
        pause = pauseCommand_;
        resume = resumeCommand_;
        // Read and cleared in one locked step, so a command posted during this pass is kept for
        // the next.
        startCommand_ = stopCommand_ = pauseCommand_ = resumeCommand_ = false;
    }
    ALint state = AL_INITIAL;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (start) {
        {
            // Emptying the queue and zeroing the count under one lock keeps HeardSamples from
            // adding an old count to a new offset. The source must be stopped before its buffers
            // can be detached, and detached before they can be refilled.
            std::lock_guard<std::mutex> guard(lock);
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            finishedSamples_ = 0;
        }
        std::memset(mix_.get(), 0, 2 * kChunkBytes);
        mixedSamples_ = 0;
        int32_t count = 0;
        // One past the last member with a sound: an upper bound for the loops, which skip members
        // that are not open.
        for (int32_t i = 0; i < capacity_; ++i)
            if (members_[i].sound != nullptr) count = i + 1;
        currentHalf_ = 0;
        // Zero marks the format as undecided. If no member opens it stays 0, and nothing is queued
        // or played.
        rate_ = 0;
        OpenChannels(count);
        memberCount_ = rate_ > 0 ? count : 0;
        if (memberCount_ > 0) {
            // OpenChannels has already mixed the chunk for group time 0 into the first half.
            HandHalf(buffers_[0]);
            currentHalf_ = 1;
            // Moved on before mixing, since members decode from this time: in stereo the second
            // chunk starts at 16384, and the next refill at 32768.
            mixedSamples_ += samplesPerBuffer_;
            playedSamples_ = mixedSamples_.load();
            MixChannels(memberCount_);
            HandHalf(buffers_[1]);
            mixedSamples_ += samplesPerBuffer_;
            alSourceQueueBuffers(source_, 2, buffers_);
            playedSamples_ = mixedSamples_.load();
            alSourcef(source_, AL_GAIN, 1.0f);
            alSourcePlay(source_);
            // Buffer 0 finishes first, so its half is the next to be refilled.
            currentHalf_ = 0;
        }
    } else if (stop) {
        {
            // What it had played of the buffer in front stays counted: the group's position
            // stays where it stopped.
            std::lock_guard<std::mutex> guard(lock);
            ALint offset = 0;
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
            alSourceStop(source_);
            alSourcei(source_, AL_BUFFER, 0);
            finishedSamples_ += offset;
        }
        // Without members, the branch below does not take a source stopped on purpose for one that
        // ran dry.
        memberCount_ = 0;
    } else if ((memberCount_ > 0 && state == AL_STOPPED) || state == AL_PLAYING) {
        // A stopped source counts every buffer it holds as processed, even one queued after it
        // stopped. So the state is read again before each refill goes back: once the source
        // has run dry, all it still holds has been played, and only what is queued from then
        // on is new (read later, a refill queued onto the stopped source would count as played
        // and be mixed over unheard).
        bool stopped = state == AL_STOPPED;
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            {
                std::lock_guard<std::mutex> guard(lock);
                alSourceUnqueueBuffers(source_, 1, &buffer);
                finishedSamples_ += samplesPerBuffer_;
            }
            // Mixing still needs the chunk's start in mixedSamples_, so its end is kept here and
            // stored afterwards. The first stereo refill starts at 32768 and ends at 49152.
            const int64_t played = mixedSamples_ + samplesPerBuffer_;
            playedSamples_ = played;
            // Mixing adds to what is there, so the half has to start silent; members that have
            // ended simply leave it so.
            std::memset(mix_.get() + currentHalf_ * kChunkSamples, 0, kChunkBytes);
            MixChannels(memberCount_);
            HandHalf(buffer);
            currentHalf_ ^= 1;
            mixedSamples_ = played;
            if (!stopped) {
                ALint now = AL_INITIAL;
                alGetSourcei(source_, AL_SOURCE_STATE, &now);
                if (now == AL_STOPPED) {
                    // It ran dry while this chunk was mixed: the buffers it holds have all played.
                    stopped = true;
                    // Replaces the loop's count: with one buffer in hand the other is still
                    // queued, so this gives 1 and the loop refills that one too.
                    alGetSourcei(source_, AL_BUFFERS_QUEUED, &processed);
                }
            }
            alSourceQueueBuffers(source_, 1, &buffer);
        }
        // Restarted only once the refills are queued, so that it has something to play; the
        // counter records how often the source ran dry.
        if (stopped && memberCount_ > 0) {
            alSourcePlay(source_);
            ++fails_;
        }
    }
    if (pause && state == AL_PLAYING) alSourcePause(source_);
    if (resume && state == AL_PAUSED) alSourcePlay(source_);
    alGetError();
}

// Takes the lock for the flag that Uses reads, so the caller must not hold it.
void COggThread::Close(Member& member) {
    if (member.open) ov_clear(&member.decoder);
    member.open = false;
    std::lock_guard<std::mutex> guard(lock);
    member.active = false;
}

bool COggThread::Open(Member& member) {
    if (member.open) ov_clear(&member.decoder);
    member.open = false;
    const AudioSound* sound = member.sound;
    int answer = 1;
    if (sound->streamed) answer = OggFile_Open(&member.decoder, sound->resolvedPath.c_str());
    else answer = OggMemory_Open(&member.decoder, &member.memory, sound);
    if (answer != 0) {
        Log("ov_open error %d\n", answer);
        return false;
    }
    member.open = true;
    const vorbis_info* info = ov_info(&member.decoder, -1);
    member.channels = info->channels;
    member.rate = static_cast<int32_t>(info->rate);
    const ogg_int64_t total = ov_pcm_total(&member.decoder, -1);
    // A negative total means the length can't be told, as with a stream that can't seek; 0 stands
    // for that in MixBuffer.
    member.totalSamples = total > 0 ? total : 0;
    return true;
}

void COggThread::OpenChannels(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Member& member = members_[i];
        if (member.sound == nullptr) continue;
        if (!Open(member)) {
            Close(member);
            continue;
        }
        member.buffersFinished = 0;
        // The first member to open sets the rate and format of the whole group. Mixing neither
        // resamples nor converts channels, so the others are expected to match it.
        if (rate_ == 0) {
            rate_ = member.rate;
            format_ = member.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
            samplesPerBuffer_ = KW_LOCAL::kChunkSamples / member.channels;
        }
        // Starting the ramp at its end value makes the first chunk play at full gain instead of
        // fading in.
        member.previousGain = member.gain;
        if (member.gain < KW_LOCAL::kSilentGain) {
            member.previousGain = 0.0f;
            continue;
        }
        // No bytes means that nothing could be decoded, so the member is closed and later chunks
        // skip it.
        if (MixBuffer(member) == 0) Close(member);
    }
}

void COggThread::MixChannels(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        Member& member = members_[i];
        if (!member.open) continue;
        // A silent member stays open but isn't decoded. Its decoder falls behind, and MixBuffer
        // seeks to the group's time once it is audible again.
        if (member.gain < KW_LOCAL::kSilentGain) {
            // Raised again, it comes back in from silence.
            member.previousGain = 0.0f;
            continue;
        }
        if (MixBuffer(member) == 0) Close(member);
    }
}

int32_t COggThread::MixBuffer(Member& member) {
    using namespace KW_LOCAL;
    const int64_t total = member.totalSamples;
    // In a group that loops, a member plays at the group's time within its own loop. In one
    // that does not, it plays at the group's time itself, and once that has reached its end it
    // has ended: nothing is decoded, and the caller closes it (wrapped round, an ended member
    // would come back with a piece of its sound in every later chunk).
    int64_t target = 0;
    // A member of 50000 samples at group time 65536 decodes from 15536, in its second round.
    if (loop_) target = total > 0 ? mixedSamples_ % total : 0;
    else if (total > 0 && mixedSamples_ >= total) return 0;
    else target = total > 0 ? mixedSamples_.load() : ov_pcm_tell(&member.decoder);
    member.lastTarget = target;
    ++member.buffersFinished;
    // Consecutive chunks already stand at the right place; a seek is needed after silent chunks or
    // when the group's time and the decoder differ.
    if (ov_pcm_tell(&member.decoder) != target) ov_pcm_seek(&member.decoder, target);
    char* out = reinterpret_cast<char*>(decode_.get());
    int32_t bytes = 0;
    // A wrap back to the start that then reads nothing means there is nothing to loop.
    bool readSinceWrap = true;
    while (bytes < kChunkBytes) {
        int bitstream = 0;
        // Asks for little-endian, signed 16-bit samples. One call may return far less than
        // requested, hence the loop.
        const long n = ov_read(&member.decoder, out + bytes, kChunkBytes - bytes, 0, 2, 1, &bitstream);
        if (n < 0) {
            Log("ov_read error: %d\n", static_cast<int>(n));
            break;
        }
        if (n == 0) {
            // Without a loop the rest of the chunk stays silent, as only the bytes read are mixed.
            // With one, a short sound may wrap several times in a chunk.
            if (!loop_ || !readSinceWrap) break;
            const int error = ov_raw_seek(&member.decoder, 0);
            if (error != 0) {
                Log("ov_raw_seek error %d\n", error);
                break;
            }
            readSinceWrap = false;
            continue;
        }
        bytes += static_cast<int32_t>(n);
        readSinceWrap = true;
    }
    // Read once, because the main thread may change it meanwhile: the end of this ramp and the
    // start of the next must be the same value.
    const float gain = member.gain;
    OggSync_MixInto(mix_.get() + currentHalf_ * kChunkSamples, decode_.get(), bytes / 2, member.previousGain, gain);
    member.previousGain = gain;
    return bytes;
}

void COggThread::HandHalf(uint32_t buffer) {
    using namespace KW_LOCAL;
    // The full chunk is uploaded, silence included. OpenAL copies the data, so this half can be
    // reused at once.
    alBufferData(buffer, format_, mix_.get() + currentHalf_ * kChunkSamples, kChunkBytes, rate_);
}
