// One Ogg voice's decoder on a stream thread: the Vorbis decoder over a streamed sound's file or
// a compressed sound's bytes, the decode memory (two 64 KB halves) and the two OpenAL buffers
// that take turns on the voice's source. Only its stream thread opens, reads and closes the
// decoder and queues the buffers; the command fields and the active flag are shared with the
// main thread under the thread's lock.
#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>
#include <mutex>

struct AudioSound;
class COggStreamThread;

// Compressed bytes in memory as the decoder's data source.
struct OggMemorySource {
    const uint8_t* data = nullptr;
    int64_t size = 0;
    int64_t position = 0;
};

// The decoder's read, seek, close and tell over an OggMemorySource.
extern const ov_callbacks kOggMemoryCallbacks;

// Opens the decoder over the sound's bytes; the decoder's answer (0 when open). Streams of more
// than two channels are refused (OV_EIMPL), the decoder closed again.
int OggMemory_Open(OggVorbis_File* file, OggMemorySource* source, const AudioSound* sound);
// Opens the decoder over a file; the decoder's answer, or 1 when the file does not open.
int OggFile_Open(OggVorbis_File* file, const char* path);

constexpr int32_t kOggHalfBytes = 65536;

enum OggCommand : uint8_t {
    kOggPlay = 1,
    kOggLoop = 2,
    kOggPaused = 4,
    kOggStop = 8,
    kOggSeek = 16,
};

enum OggChannelState : int32_t { kOggIdle = 0, kOggPlaying = 1, kOggLooping = 2, kOggEnded = 3 };

struct SOggChannel {
    OggVorbis_File decoder{};
    OggMemorySource memory;
    int32_t rate = 0;
    int32_t channels = 1;
    std::unique_ptr<uint8_t[]> decodeMemory;
    uint8_t* halves[2] = {nullptr, nullptr};
    int32_t currentHalf = 0;
    uint32_t buffers[2] = {0, 0};
    bool buffersMade = false;
    uint32_t source = 0;
    int32_t sourceIndex = -1;
    AudioSound* sound = nullptr;
    int32_t state = kOggIdle;
    int32_t startOffsetMs = 0;

    // Shared with the main thread (under the thread's lock).
    bool active = false;
    uint8_t command = 0;
    AudioSound* commandSound = nullptr;
    int32_t buffersFinished = 0;
    float startOffsetSeconds = 0.0f;

    COggStreamThread* thread = nullptr;

    SOggChannel() = default;
    SOggChannel(const SOggChannel&) = delete;
    SOggChannel& operator=(const SOggChannel&) = delete;
    ~SOggChannel();

    // Makes the two OpenAL buffers and the decode memory for the source (none when `sourceIndex`
    // is outside the pool).
    void Init(COggStreamThread* owner, int32_t index);
    void Start(int32_t offsetMs, bool loop);
    void Seek(int32_t offsetMs);
    void Update(bool looping);
    // Decodes up to one half into the OpenAL buffer; the byte count (0: nothing more to play).
    int32_t FillBuffer(uint32_t buffer, bool looping);
    void Stop();

private:
    bool Open();
    // Fills and queues the first buffers and plays; false when there was nothing to play.
    bool QueueFirstBuffers();
    void UnqueueAll();
    void End();
};
