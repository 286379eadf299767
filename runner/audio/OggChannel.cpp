#include "audio/OggChannel.h"

#include <AL/al.h>

#include <cstdio>
#include <cstring>

#include "audio/AudioLog.h"
#include "audio/AudioSound.h"
#include "audio/AudioSources.h"
#include "audio/OggStreamThread.h"

namespace {
namespace KW_LOCAL {

size_t MemoryRead(void* destination, size_t size, size_t count, void* data) {
    auto* source = static_cast<OggMemorySource*>(data);
    const int64_t left = source->size - source->position;
    if (left <= 0 || size == 0) return 0;
    int64_t n = static_cast<int64_t>(size * count);
    if (n > left) n = left;
    std::memcpy(destination, source->data + source->position, static_cast<size_t>(n));
    source->position += n;
    return static_cast<size_t>(n);
}

// A position past the data stops at its end and one before it at 0; both answer -1.
int MemorySeek(void* data, ogg_int64_t offset, int origin) {
    auto* source = static_cast<OggMemorySource*>(data);
    int64_t position;
    switch (origin) {
    case SEEK_SET: position = offset; break;
    case SEEK_CUR: position = source->position + offset; break;
    case SEEK_END: position = source->size + offset; break;
    default: return -1;
    }
    if (position < 0) {
        source->position = 0;
        return -1;
    }
    if (position > source->size) {
        source->position = source->size;
        return -1;
    }
    source->position = position;
    return 0;
}

int MemoryClose(void*) { return 0; }

long MemoryTell(void* data) { return static_cast<long>(static_cast<OggMemorySource*>(data)->position); }

// Streams of more than two channels cannot be queued as 16-bit mono or stereo.
int RefuseWideStreams(OggVorbis_File* file, int answer) {
    if (answer != 0) return answer;
    const vorbis_info* info = ov_info(file, -1);
    if (info != nullptr && info->channels >= 1 && info->channels <= 2 && info->rate > 0) return 0;
    ov_clear(file);
    return OV_EIMPL;
}

ALint SourceState(ALuint source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace KW_LOCAL
}  // namespace

extern const ov_callbacks kOggMemoryCallbacks = {KW_LOCAL::MemoryRead, KW_LOCAL::MemorySeek, KW_LOCAL::MemoryClose, KW_LOCAL::MemoryTell};

int OggMemory_Open(OggVorbis_File* file, OggMemorySource* source, const AudioSound* sound) {
    source->data = sound->compressedData;
    source->size = sound->compressedData != nullptr && sound->compressedSize > 0 ? sound->compressedSize : 0;
    source->position = 0;
    return KW_LOCAL::RefuseWideStreams(file, ov_open_callbacks(source, file, nullptr, 0, kOggMemoryCallbacks));
}

int OggFile_Open(OggVorbis_File* file, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return 1;
    const int answer = ov_open_callbacks(f, file, nullptr, 0, OV_CALLBACKS_DEFAULT);
    // The decoder keeps the file only when it opened.
    if (answer != 0) std::fclose(f);
    return KW_LOCAL::RefuseWideStreams(file, answer);
}

SOggChannel::~SOggChannel() {
    if (state != kOggIdle) ov_clear(&decoder);
    if (buffersMade) {
        if (source != 0) {
            alSourceStop(source);
            alSourcei(source, AL_BUFFER, 0);
        }
        alDeleteBuffers(2, buffers);
        alGetError();
    }
}

void SOggChannel::Init(COggStreamThread* owner, int32_t index) {
    thread = owner;
    sourceIndex = index;
    if (index < 0 || index >= Audio_SourceCount()) return;
    source = Audio_Source(index);
    Audio_CheckALError("SOggChannel before alGenBuffers");
    alGenBuffers(2, buffers);
    Audio_CheckALError("SOggChannel alGenBuffers");
    buffersMade = true;
    decodeMemory = std::make_unique<uint8_t[]>(2 * kOggHalfBytes);
    halves[0] = decodeMemory.get();
    halves[1] = decodeMemory.get() + kOggHalfBytes;
}

bool SOggChannel::Open() {
    if (sound == nullptr) return false;
    int answer;
    if (sound->streamed) {
        answer = OggFile_Open(&decoder, sound->resolvedPath.c_str());
        if (answer == 1) {
            thread->Log("Could not open Ogg file %s\n", sound->resolvedPath.c_str());
            return false;
        }
        if (answer != 0) thread->Log("ov_open error %d\n", answer);
    } else {
        answer = OggMemory_Open(&decoder, &memory, sound);
        if (answer != 0) thread->Log("ov_open_callbacks error %d\n", answer);
    }
    if (answer != 0) return false;
    const vorbis_info* info = ov_info(&decoder, -1);
    rate = static_cast<int32_t>(info->rate);
    channels = info->channels;
    return true;
}

void SOggChannel::End() {
    std::lock_guard<std::mutex> guard(thread->lock);
    active = false;
}

void SOggChannel::UnqueueAll() {
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    alGetError();
}

bool SOggChannel::QueueFirstBuffers() {
    currentHalf = 0;
    const bool looping = state == kOggLooping;
    if (FillBuffer(buffers[0], looping) == 0) return false;
    const int32_t queued = FillBuffer(buffers[1], looping) > 0 ? 2 : 1;
    alSourceQueueBuffers(source, queued, buffers);
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) thread->Log("AL Error %x queueing buffers\n", error);
    return true;
}

void SOggChannel::Start(int32_t offsetMs, bool loop) {
    if (source == 0 || !Open()) {
        End();
        return;
    }
    state = loop ? kOggLooping : kOggPlaying;
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        buffersFinished = 0;
    }
    alGetError();
    alSourcei(source, AL_BUFFER, 0);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) thread->Log("AL Error %x detaching buffer\n", error);
    alSourcei(source, AL_LOOPING, AL_FALSE);
    error = alGetError();
    if (error != AL_NO_ERROR) thread->Log("AL Error %x set looping to false\n", error);
    if (offsetMs > 0) ov_time_seek(&decoder, offsetMs / 1000.0);
    if (!QueueFirstBuffers()) {
        Stop();
        End();
    }
}

void SOggChannel::Seek(int32_t offsetMs) {
    if (state == kOggIdle) return;
    const ALint sourceState = KW_LOCAL::SourceState(source);
    UnqueueAll();
    {
        std::lock_guard<std::mutex> guard(thread->lock);
        buffersFinished = 0;
    }
    ov_time_seek(&decoder, offsetMs / 1000.0);
    if (!QueueFirstBuffers()) {
        Stop();
        End();
        return;
    }
    alSourcei(source, AL_SAMPLE_OFFSET, 0);
    if (sourceState == AL_PAUSED) alSourcePause(source);
    alGetError();
}

int32_t SOggChannel::FillBuffer(uint32_t buffer, bool looping) {
    uint8_t* half = halves[currentHalf];
    int32_t bytes = 0;
    // A wrap back to the start that then reads nothing means there is nothing to loop.
    bool readSinceWrap = true;
    while (bytes < kOggHalfBytes) {
        int bitstream = 0;
        const long n = ov_read(&decoder, reinterpret_cast<char*>(half + bytes), kOggHalfBytes - bytes, 0, 2, 1, &bitstream);
        if (n < 0) {
            thread->Log("ov_read error: %d\n", static_cast<int>(n));
            currentHalf ^= 1;
            return 0;
        }
        if (n == 0) {
            if (!looping || !readSinceWrap) break;
            const int error = ov_raw_seek(&decoder, 0);
            if (error != 0) {
                thread->Log("ov_raw_seek error %d\n", error);
                break;
            }
            readSinceWrap = false;
            continue;
        }
        bytes += static_cast<int32_t>(n);
        readSinceWrap = true;
    }
    if (bytes > 0) {
        // A whole number of sample frames (the decoder reads whole frames; this guards OpenAL).
        const int32_t frame = channels == 1 ? 2 : 4;
        bytes -= bytes % frame;
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, half, bytes, rate);
    }
    currentHalf ^= 1;
    return bytes;
}

void SOggChannel::Update(bool looping) {
    using namespace KW_LOCAL;
    // A stopped source counts every buffer it holds as processed, even one queued after it
    // stopped, and playing it again starts at its first buffer. So the source's state is read
    // before each refilled buffer goes back: once it has stopped (run dry before this pass, or
    // while the thread decoded), all it still holds has been played (a source stops only at the
    // end of its queue), and only what is queued from then on is new.
    for (;;) {
        bool stopped = SourceState(source) == AL_STOPPED;
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        int32_t queuedSinceStop = 0;
        while (processed > 0) {
            --processed;
            ALuint buffer = 0;
            {
                // Taken off and counted in one step: a position read between the two would miss it.
                std::lock_guard<std::mutex> guard(thread->lock);
                alSourceUnqueueBuffers(source, 1, &buffer);
                ++buffersFinished;
            }
            if (state == kOggEnded || FillBuffer(buffer, looping) == 0) {
                state = kOggEnded;
                continue;
            }
            if (!stopped && SourceState(source) == AL_STOPPED) {
                // It ran dry while this buffer was decoded: the buffers it holds have all played.
                stopped = true;
                alGetSourcei(source, AL_BUFFERS_QUEUED, &processed);
            }
            alSourceQueueBuffers(source, 1, &buffer);
            if (stopped) ++queuedSinceStop;
        }
        if (stopped) {
            if (queuedSinceStop > 0) {
                // It ran dry before the refill: it plays on from the new buffers.
                alSourcePlay(source);
            } else {
                // Nothing is left to play: the sound has been heard to its end.
                Stop();
                End();
            }
            break;
        }
        // Playing or paused it plays on; stopped since the last buffer went back, it has played
        // them all, and they are refilled at once.
        if (SourceState(source) != AL_STOPPED) break;
    }
    alGetError();
}

void SOggChannel::Stop() {
    if (state == kOggIdle) return;
    UnqueueAll();
    ov_clear(&decoder);
    state = kOggIdle;
    std::lock_guard<std::mutex> guard(thread->lock);
    buffersFinished = 0;
}
