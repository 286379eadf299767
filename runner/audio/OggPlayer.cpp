// The engine's Ogg player: four stream threads, thread t serving the sources t, t + 4, t + 8 and
// so on (one channel each), each started by the first command for one of its sources. The main
// thread posts plays, stops and seeks under the thread's lock, pauses and resumes the sources
// directly, and each frame releases the voices whose channel has ended.
#include <AL/al.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "audio/AudioLog.h"
#include "audio/AudioSound.h"
#include "audio/AudioSources.h"
#include "audio/AudioVoice.h"
#include "audio/OggAudio.h"
#include "audio/OggDecode.h"
#include "audio/OggStreamThread.h"
#include "core/Console.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kThreadCount = 4;

struct COggAudio {
    std::unique_ptr<COggStreamThread[]> threads;
    int32_t threadCount = 0;
    int32_t channelTotal = 0;
};

COggAudio g_Ogg;

void Init(int32_t sources) {
    g_Ogg.threadCount = kThreadCount;
    g_Ogg.channelTotal = kThreadCount * ((sources + kThreadCount - 1) / kThreadCount);
    g_Ogg.threads = std::make_unique<COggStreamThread[]>(kThreadCount);
}

void Shutdown() {
    for (int32_t t = 0; t < g_Ogg.threadCount; ++t) g_Ogg.threads[t].Stop();
    g_Ogg.threads.reset();
    g_Ogg.threadCount = 0;
}

// The stream thread of a source, started when first needed; null when there is none or it
// could not start.
COggStreamThread* GetStreamThread(int32_t source) {
    if (source < 0 || g_Ogg.threadCount == 0) return nullptr;
    COggStreamThread& thread = g_Ogg.threads[source % kThreadCount];
    if (!thread.Started()) {
        if (thread.StartFailed()) return nullptr;
        if (!thread.Start(source % kThreadCount, kThreadCount, g_Ogg.channelTotal / kThreadCount)) return nullptr;
    }
    return &thread;
}

SOggChannel* FindChannel(int32_t source) {
    if (source < 0 || g_Ogg.threadCount == 0) return nullptr;
    COggStreamThread& thread = g_Ogg.threads[source % kThreadCount];
    return thread.Started() ? thread.Channel(source / kThreadCount) : nullptr;
}

int32_t PlaySound(int32_t source, AudioSound* sound, bool loop, float startOffset) {
    if (sound->streamed && sound->resolvedPath.empty()) OggDecode_ResolvePath(sound);
    if (sound->streamed && sound->resolvedPath.empty()) {
        g_pMainConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return -1;
    }
    COggStreamThread* thread = GetStreamThread(source);
    if (thread == nullptr || thread->Channel(source / kThreadCount) == nullptr) return -1;
    thread->PlayChannel(source / kThreadCount, sound, loop, startOffset);
    return source / kThreadCount;
}

// Runs `f` on the source's channel under its thread's lock (the thread started first).
template <typename F>
void WithChannel(int32_t source, F f) {
    COggStreamThread* thread = GetStreamThread(source);
    SOggChannel* channel = thread != nullptr ? thread->Channel(source / kThreadCount) : nullptr;
    if (channel == nullptr) return;
    std::lock_guard<std::mutex> guard(thread->lock);
    f(channel);
}

void StopChannel(int32_t source) {
    WithChannel(source, [](SOggChannel* channel) { channel->command = kOggStop; });
}

void SetChannelPosition(int32_t source, float seconds) {
    WithChannel(source, [seconds](SOggChannel* channel) {
        channel->command |= kOggSeek;
        channel->startOffsetSeconds = seconds;
    });
}

ALint SourceState(int32_t source) {
    ALint state = 0;
    alGetSourcei(Audio_Source(source), AL_SOURCE_STATE, &state);
    return state;
}

void PauseChannel(int32_t source) {
    const ALint state = SourceState(source);
    if (state == AL_PLAYING) {
        alSourcePause(Audio_Source(source));
        return;
    }
    if (state == AL_PAUSED) return;
    WithChannel(source, [](SOggChannel* channel) {
        if (channel->command & kOggPlay) channel->command |= kOggPaused;
    });
}

void ResumeChannel(int32_t source) {
    const ALint state = SourceState(source);
    if (state == AL_PAUSED) {
        alSourcePlay(Audio_Source(source));
        return;
    }
    if (state == AL_PLAYING) return;
    WithChannel(source, [](SOggChannel* channel) {
        if (channel->command & kOggPlay) channel->command &= static_cast<uint8_t>(~kOggPaused);
    });
}

// Where the voice is in its sound: the buffers played to the end plus the source's place in the
// current one, from where the channel started; past the end a looping voice wraps.
double ChannelPosition(const AudioVoice* voice, AudioSound* sound) {
    if (sound->sampleRate == 0) g_OggAudioHooks.readOggInfo(sound);
    SOggChannel* channel = FindChannel(voice->sourceIndex);
    ALint sampleOffset = 0;
    int32_t finished = 0, startMs = 0;
    {
        // The offset counts from the first buffer still queued; the thread takes a played buffer
        // off and counts it under its lock, so both are read under it too.
        std::unique_lock<std::mutex> guard;
        if (channel != nullptr) guard = std::unique_lock<std::mutex>(channel->thread->lock);
        alGetSourcei(Audio_VoiceSource(voice), AL_SAMPLE_OFFSET, &sampleOffset);
        if (channel != nullptr) {
            finished = channel->buffersFinished;
            startMs = channel->startOffsetMs;
        }
    }
    Audio_CheckALError("Audio_GetTrackPos");
    if (channel == nullptr || sound->sampleRate <= 0) return 0.0;
    const double framesPerBuffer = kOggHalfBytes / (sound->channels * 2.0);
    double position = (framesPerBuffer * finished + sampleOffset) / sound->sampleRate + startMs / 1000.0;
    const double length = sound->length;
    if (length > 0.0 && position > length) position = voice->loop ? std::fmod(position, length) : length;
    return position;
}

void ReleaseFinishedVoices() {
    for (int32_t t = 0; t < g_Ogg.threadCount; ++t) {
        COggStreamThread& thread = g_Ogg.threads[t];
        if (!thread.Started()) continue;
        thread.FlushLog();
        for (int32_t k = 0; k < thread.ChannelCount(); ++k) {
            SOggChannel* channel = thread.Channel(k);
            if (channel->sourceIndex >= Audio_VoiceCount()) break;
            AudioVoice* voice = Audio_Voice(channel->sourceIndex);
            if (voice == nullptr || !voice->active || !voice->ogg) continue;
            bool ended;
            {
                std::lock_guard<std::mutex> guard(thread.lock);
                ended = !channel->active;
            }
            if (ended) AudioVoice_Release(voice);
        }
    }
}

}  // namespace KW_LOCAL
}  // namespace

void OggAudio_Install() {
    using namespace KW_LOCAL;
    g_OggAudioHooks.playSound = PlaySound;
    g_OggAudioHooks.stopChannel = StopChannel;
    g_OggAudioHooks.pauseChannel = PauseChannel;
    g_OggAudioHooks.resumeChannel = ResumeChannel;
    g_OggAudioHooks.setChannelPosition = SetChannelPosition;
    g_OggAudioHooks.channelPosition = ChannelPosition;
    g_OggAudioHooks.readOggInfo = OggDecode_ReadInfo;
    g_OggAudioHooks.decompressOgg = DecompressOgg;
    g_OggAudioHooks.createChannels = Init;
    g_OggAudioHooks.shutdown = Shutdown;
    g_OggAudioHooks.releaseFinishedVoices = ReleaseFinishedVoices;
}
