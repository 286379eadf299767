/*
 * Turns byte ranges of script buffers into OpenAL buffers and streams them through play queues.
 * Queueing makes a buffer sound, then puts its OpenAL buffer on the queue's voice; the frame tick
 * later unqueues what the source has processed, finds the buffer sound again by its OpenAL buffer,
 * frees it and raises an event. Ids are a base plus a table slot, so the slot comes back by
 * subtraction. Creating a buffer sound raises the script buffer's in-use count and
 * Audio_FreeBufferSound lowers it, so the two must stay paired.
 */
#include "audio/AudioBufferSounds.h"

#include <AL/al.h>

#include <algorithm>
#include <memory>

#include "audio/AudioLog.h"
#include "audio/AudioSwitches.h"
#include "audio/AudioVoice.h"
#include "core/Console.h"
#include "core/IBuffer.h"
#include "game/ErrorReport.h"
#include "net/AsyncRequest.h"
#include "storage/Buffer.h"
#include "storage/DSFunctions.h"

namespace {
namespace KW_LOCAL {

constexpr int32_t kAsyncPlayQueue = 74;
constexpr int32_t kBufferSoundGrowth = 16;
constexpr int32_t kStereo = 1;
constexpr float kQueuePriority = 10.0f;

bool IsFormat(int32_t format) { return format == AUDIO_FORMAT_U8 || format == AUDIO_FORMAT_S16; }
// Of the three values only 1 gives two channels; 0 and 2 both become one-channel data in ALFormat
// and in the frame size.
bool IsChannels(int32_t channels) { return channels >= 0 && channels <= 2; }

ALenum ALFormat(int32_t format, int32_t channels) {
    if (format == AUDIO_FORMAT_U8) return channels == kStereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
    return channels == kStereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// The map is not destroyed here: it goes on with the event.
void QueueEvent(AudioSoundId queue, int32_t buffer, bool shutdown) {
    const int32_t map = DSMap_Create();
    DSMap_AddInt(map, "queue_id", queue);
    DSMap_AddInt(map, "buffer_id", buffer);
    DSMap_AddInt(map, "queue_shutdown", shutdown ? 1 : 0);
    AsyncEvent_Queue(map, kAsyncPlayQueue);
}

// Frees the buffer sound whose OpenAL buffer this is; its script buffer's index, -1 when none.
int32_t FreeBufferSoundOf(ALuint alBuffer) {
    AudioSoundTable& table = Audio_BufferSounds();
    for (int32_t i = 0; i < table.Count(); ++i) {
        const AudioSound* sound = table.Get(i);
        if (sound == nullptr || sound->alBuffer != static_cast<int32_t>(alBuffer)) continue;
        // Read before the free, which clears the table slot holding the sound.
        const int32_t buffer = sound->sourceBuffer;
        Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + i);
        return buffer;
    }
    return -1;
}

// Unqueues every buffer the source has finished with, handing each back.
void ReturnProcessedBuffers(ALuint source, AudioSoundId queue, bool report, bool shutdown) {
    // The count is taken once, so a buffer that finishes during the loop waits for the next call.
    ALint processed = 0;
    alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint k = 0; k < processed; ++k) {
        ALuint alBuffer = 0;
        // Taken one at a time, oldest first, so that each can be matched to its buffer sound and
        // the events keep the queue's order.
        alSourceUnqueueBuffers(source, 1, &alBuffer);
        // This is -1 when no buffer sound holds the OpenAL buffer any more; the event then carries
        // -1 as its buffer_id.
        const int32_t buffer = FreeBufferSoundOf(alBuffer);
        if (report) QueueEvent(queue, buffer, shutdown);
    }
}

}  // namespace KW_LOCAL
}  // namespace

int32_t Audio_CreateBufferSound(int32_t bufferIndex, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels) {
    using namespace KW_LOCAL;
    if (!IsFormat(format)) {
        ShowError("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferIndex);
    if (buffer == nullptr) {
        g_pMainConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferIndex);
        return -1;
    }
    if (buffer->m_UsedSize <= 0) {
        g_pMainConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferIndex);
        return -1;
    }
    // An odd rate is pulled into range, not refused: 500 becomes 1000 and 96000 becomes 48000.
    rate = std::clamp(rate, 1000, 48000);
    if (!IsChannels(channels)) {
        ShowError("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0) offset = 0;
    // In 64 bits: a large offset and length must not wrap round to a small sum.
    if (length < 0 || static_cast<int64_t>(offset) + length > buffer->m_UsedSize) {
        g_pMainConsole->Output("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                               offset, length);
        return -1;
    }
    // A length of 0 means the rest of the buffer: with 1000 bytes used and an offset of 100, it
    // becomes 900.
    if (length == 0) length = buffer->m_UsedSize - offset;
    // 16-bit stereo has 2 * 2 = 4 bytes a frame, so a length of 1003 is cut to 1000 below.
    const int32_t bytesPerSample = format == AUDIO_FORMAT_S16 ? 2 : 1;
    const int32_t channelCount = channels == kStereo ? 2 : 1;
    // OpenAL takes whole sample frames only.
    length -= length % (bytesPerSample * channelCount);

    AudioSoundTable& table = Audio_BufferSounds();
    const int32_t slot = table.TakeSlot(kBufferSoundGrowth);
    auto sound = std::make_unique<AudioSound>();
    ALuint alBuffer = 0;
    // Clears any error left by earlier calls, so that the checks below report only what happens
    // here.
    alGetError();
    alGenBuffers(1, &alBuffer);
    Audio_CheckALError("Audio_CreateBufferSound(1)");
    alBufferData(alBuffer, ALFormat(format, channels), buffer->m_pData + offset, length, rate);
    Audio_CheckALError("Audio_CreateBufferSound(2)");
    sound->alBuffer = static_cast<int32_t>(alBuffer);
    sound->channels = channelCount;
    sound->sampleRate = rate;
    // In seconds: 88200 bytes of 16-bit stereo are 22050 frames, which at 44100 a second last 0.5.
    sound->length = static_cast<float>(static_cast<double>(length) / (channelCount * bytesPerSample) / rate);
    sound->sourceBuffer = bufferIndex;
    // Counted only here, after the last early return, so a refused call leaves the script buffer's
    // count as it was.
    ++buffer->m_InUseCount;
    table.Set(slot, std::move(sound));
    return AUDIO_BUFFER_SOUND_BASE + slot;
}

int32_t Audio_FreeBufferSound(AudioSoundId id) {
    AudioSoundTable& table = Audio_BufferSounds();
    AudioSound* sound = id >= AUDIO_BUFFER_SOUND_BASE ? table.Get(id - AUDIO_BUFFER_SOUND_BASE) : nullptr;
    if (sound == nullptr) return 0;
    // Voices name their sound by id, so they are stopped while the id still leads to the sound.
    for (int32_t v = 0; v < Audio_VoiceCount(); ++v) {
        AudioVoice* voice = Audio_Voice(v);
        if (voice->soundId == id) AudioVoice_Stop(voice, true);
    }
    // Looked up again by index, since the sound keeps no pointer to the buffer; a buffer that is
    // not found is passed over, and the count never goes below 0.
    if (IBuffer* buffer = Buffer_Get(sound->sourceBuffer); buffer != nullptr && buffer->m_InUseCount > 0)
        --buffer->m_InUseCount;
    table.Set(id - AUDIO_BUFFER_SOUND_BASE, nullptr);
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels) {
    if (!KW_LOCAL::IsChannels(channels)) {
        ShowError("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (rate < 1000) rate = 1000;
    if (!KW_LOCAL::IsFormat(format)) {
        ShowError("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    // A queue is a sound without data of its own. It keeps the format, rate and channels, which
    // Audio_QueueBufferSound gives to each buffer sound it makes, so all the data on one source
    // has the same layout.
    auto queue = std::make_unique<AudioSound>();
    queue->alBuffer = 0;
    queue->sampleRate = std::min(rate, 48000);
    queue->queueFormat = format;
    queue->queueChannels = channels;
    queue->isQueue = true;
    return Audio_AddRunTimeSound(Audio_PlayQueues(), AUDIO_QUEUE_BASE, std::move(queue), "queue");
}

int32_t Audio_QueueBufferSound(AudioSoundId queueId, int32_t bufferIndex, int32_t offset, int32_t length) {
    if (!Audio_IsRunning()) return -1;
    AudioSound* queue = Audio_IsQueueId(queueId) ? Audio_GetSound(queueId) : nullptr;
    if (queue == nullptr) {
        g_pMainConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    // Done before a voice is looked for, so a bad range takes no voice.
    const int32_t bufferSound = Audio_CreateBufferSound(bufferIndex, queue->queueFormat, queue->sampleRate, offset,
                                                        length, queue->queueChannels);
    if (bufferSound < 0) {
        g_pMainConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", bufferSound);
        return -1;
    }
    // The voice is kept in the queue and reused by later calls, which therefore return the handle
    // of the same voice.
    if (queue->queueVoice == nullptr) queue->queueVoice = Audio_AllocQueueVoice(queueId, KW_LOCAL::kQueuePriority);
    if (queue->queueVoice == nullptr) {
        // No voice to be had: nothing is queued, and the new buffer sound goes again.
        Audio_FreeBufferSound(bufferSound);
        return -1;
    }
    const ALuint source = Audio_VoiceSource(queue->queueVoice);
    const AudioSound* sound = Audio_GetSound(bufferSound);
    if (sound->alBuffer != 0) {
        const ALuint alBuffer = static_cast<ALuint>(sound->alBuffer);
        alGetError();
        alSourceQueueBuffers(source, 1, &alBuffer);
        if (alGetError() != AL_NO_ERROR) g_pMainConsole->Output("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // OpenAL never counts the buffers of a looping source as processed, so with looping on
        // nothing would be handed back.
        alSourcei(source, AL_LOOPING, AL_FALSE);
    }
    if (alGetError() != AL_NO_ERROR) g_pMainConsole->Output("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return queue->queueVoice->playHandle;
}

int32_t Audio_FreePlayQueue(AudioSoundId id) {
    AudioSound* queue = Audio_IsQueueId(id) ? Audio_GetSound(id) : nullptr;
    if (queue == nullptr) return 0;
    if (AudioVoice* voice = queue->queueVoice) {
        // Played and stopped at once, every queued buffer counts as finished.
        const ALuint source = Audio_VoiceSource(voice);
        // OpenAL ignores a stop on a source that has never played, and its buffers would stay
        // unprocessed; playing first makes the stop count them all.
        alSourcePlay(source);
        alSourceStop(source);
        // Must come before the voice is stopped and the table entry cleared: it needs the source
        // with its buffers still queued, and the events need the queue's id.
        KW_LOCAL::ReturnProcessedBuffers(source, id, true, true);
        AudioVoice_Stop(voice, true);
    }
    Audio_PlayQueues().Set(id - AUDIO_QUEUE_BASE, nullptr);
    return 1;
}

void Audio_ProcessQueue(AudioVoice* voice, AudioSoundId queueId, bool shutdown) {
    if (voice == nullptr) return;
    // Whether to report depends on the sound the voice is playing, not on queueId: buffers of a
    // voice that plays something else are unqueued and freed without an event.
    AudioSound* queue = Audio_IsQueueId(voice->soundId) ? Audio_GetSound(voice->soundId) : nullptr;
    KW_LOCAL::ReturnProcessedBuffers(Audio_VoiceSource(voice), queueId, queue != nullptr && queue->isQueue, shutdown);
}

void Audio_TickPlayQueues() {
    AudioSoundTable& table = Audio_PlayQueues();
    for (int32_t i = 0; i < table.Count(); ++i) {
        if (table.Get(i) == nullptr) continue;
        // A queue that has had nothing queued has no voice yet; Audio_ProcessQueue returns at once
        // when given null.
        Audio_ProcessQueue(Audio_FindQueueVoice(AUDIO_QUEUE_BASE + i), AUDIO_QUEUE_BASE + i, false);
    }
}
