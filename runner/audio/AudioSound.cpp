/*
 * Sound assets pass through three steps in a fixed order: Audio_Load builds the records and names
 * from the SOND chunk, Audio_BindWaves points each record at its bytes in the AUDO chunk, and
 * AudioSound_Prepare makes an OpenAL buffer of those bytes or readies them for the Ogg engine.
 * Bound bytes are not copied, so Audio_UnbindWaves has to run before their file goes away. Sounds
 * made at run time skip these steps and enter one of the other tables through
 * Audio_AddRunTimeSound. Audio_GetSound turns an id of any table back into its record.
 */
#include "audio/AudioSound.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <cstring>
#include <optional>

#include "audio/AudioChunk.h"
#include "audio/AudioSwitches.h"
#include "audio/OggAudio.h"
#include "core/Console.h"
#include "game/DataFile.h"
#include "game/DataFileView.h"

namespace {
namespace KW_LOCAL {

// The last word read from a record starts at byte 32, so 36 bytes cover everything Audio_Load
// touches.
constexpr uint32_t kRecordBytes = 36;

AudioSoundTable g_Assets, g_BufferSounds, g_PlayQueues, g_Streams;
// Runs parallel to g_Assets under the same index; nullopt marks an empty entry, which keeps it
// apart from a sound whose name is an empty text.
std::vector<std::optional<std::string>> g_AssetNames;

// Reference 0 means no text and is no error. The flag is only ever cleared, so one flag can gather
// the outcome of several calls.
const char* Text(const DataFileView& view, uint32_t reference, bool* ok) {
    if (reference == 0) return nullptr;
    const char* text = view.Text(reference);
    if (text == nullptr) *ok = false;
    return text;
}

}  // namespace KW_LOCAL
}  // namespace

void AudioSound::LoadFromChunk(const char* file, int32_t flags, float volume, int32_t groupWord, int32_t audioIndexWord) {
    fileName = file != nullptr ? file : "";
    gain = volume;
    pitch = 1.0f;
    audioIndex = audioIndexWord;
    group = groupWord;
    alBuffer = 0;
    soundData = nullptr;
    fadeStep = 0.0f;
    fadeFrames = 0;
    length = -1.0f;
    sampleRate = 0;
    channels = 1;
    totalSamples = 0;
    startOffset = 0.0f;
    compressedData = nullptr;
    compressedSize = 0;
    resolvedPath.clear();
    // Flags 1 to 100 stream from a file, 102 stays compressed in memory and 103 is decoded whole
    // when prepared; other values, such as 0 or 101, take the WAV path. A streamed sound counts as
    // compressed too, while 103 sets neither, so IsOgg is false for it.
    streamed = (flags < 100 && flags > 0) || flags == 100;
    compressed = streamed || flags == 102;
    decompressOnLoad = flags == 103;
}

void AudioSound::Free() {
    fileName.clear();
    resolvedPath.clear();
    // Both 0 and -1 stand for no buffer, so a second call deletes nothing.
    if (alBuffer > 0) {
        const ALuint name = static_cast<ALuint>(alBuffer);
        alDeleteBuffers(1, &name);
    }
    alBuffer = -1;
    queueVoice = nullptr;
}

// Destroying a record does not delete its OpenAL buffer, so Free must come first. Only the path
// for a count of 0 or less does that; the other path is meant for growing, which moves the
// pointers but leaves the records at their addresses.
void AudioSoundTable::Resize(int32_t count) {
    if (count <= 0) {
        for (std::unique_ptr<AudioSound>& sound : entries_)
            if (sound) sound->Free();
        entries_.clear();
        return;
    }
    entries_.resize(static_cast<size_t>(count));
}

// A null sound empties the slot, and an index outside the table changes nothing.
void AudioSoundTable::Set(int32_t index, std::unique_ptr<AudioSound> sound) {
    if (index < 0 || index >= Count()) return;
    if (entries_[static_cast<size_t>(index)]) entries_[static_cast<size_t>(index)]->Free();
    entries_[static_cast<size_t>(index)] = std::move(sound);
}

// The slot is not marked as taken: the caller has to fill it before asking again, or the same
// index comes back. With three full entries and a growth of 1, the answer is 3 and the table then
// holds 4.
int32_t AudioSoundTable::TakeSlot(int32_t growth) {
    for (int32_t i = 0; i < Count(); ++i)
        if (entries_[static_cast<size_t>(i)] == nullptr) return i;
    const int32_t slot = Count();
    Resize(slot + growth);
    return slot;
}

// The lowest empty slot is used first, so the id of a freed sound can be given out again: slot 2
// of the streams is 300002 each time.
int32_t Audio_AddRunTimeSound(AudioSoundTable& table, AudioSoundId base, std::unique_ptr<AudioSound> sound,
                              const char* kind) {
    const int32_t slot = table.TakeSlot(1);
    table.Set(slot, std::move(sound));
    g_pMainConsole->Output("create %s %d\n", kind, base + slot);
    return base + slot;
}

AudioSoundTable& Audio_Assets() { return KW_LOCAL::g_Assets; }
AudioSoundTable& Audio_BufferSounds() { return KW_LOCAL::g_BufferSounds; }
AudioSoundTable& Audio_PlayQueues() { return KW_LOCAL::g_PlayQueues; }
AudioSoundTable& Audio_Streams() { return KW_LOCAL::g_Streams; }

bool Audio_Load(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("Audio_Load()\n");
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the SOND chunk's list of %u sounds runs past its chunk", count);
    // Resizing to 0 first frees the old records and their buffers; resizing straight to the new
    // count would keep them.
    g_Assets.Resize(0);
    g_Assets.Resize(static_cast<int32_t>(count));
    g_AssetNames.assign(count, std::nullopt);
    for (uint32_t i = 0; i < count; ++i) {
        // The list of offsets follows the 4-byte count, so entry 3 is read at chunk.offset + 16.
        // The index is widened first so that the product cannot wrap at 32 bits.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        // The entry stays empty but keeps its place, so later sounds keep their ids.
        if (offset == 0) continue;
        if (!view.Has(offset, kRecordBytes)) return DataFile_Fail("the SOND chunk's sound %u lies outside the file", i);
        bool ok = true;
        const char* name = Text(view, view.U32(offset), &ok);
        const char* file = Text(view, view.U32(offset + 12), &ok);
        // A sound must have a name, while a missing file text is accepted and becomes an empty
        // file name.
        if (!ok || name == nullptr) return DataFile_Fail("the SOND chunk's sound %u names a text outside the file", i);
        auto sound = std::make_unique<AudioSound>();
        sound->LoadFromChunk(file, view.I32(offset + 4), view.F32(offset + 20), view.I32(offset + 28),
                             view.I32(offset + 32));
        g_Assets.Set(static_cast<int32_t>(i), std::move(sound));
        g_AssetNames[i] = name;
    }
    return true;
}

bool Audio_BindWaves(const DataFileView& view, const DataChunk& chunk, int32_t group, bool grouped,
                     std::string* damage) {
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count)) {
        *damage = "the AUDO chunk's list of " + std::to_string(count) + " entries runs past its chunk";
        return false;
    }
    for (int32_t i = 0; i < KW_LOCAL::g_Assets.Count(); ++i) {
        AudioSound* sound = KW_LOCAL::g_Assets.Get(i);
        if (sound == nullptr) continue;
        if (!grouped) sound->group = 0;
        if (sound->group != group) continue;
        sound->soundData = nullptr;
        const int32_t index = sound->audioIndex;
        if (index < 0) continue;
        uint32_t bytes;
        if (static_cast<uint32_t>(index) >= count)
            *damage = "the AUDO chunk has no entry " + std::to_string(index) + " for sound " + std::to_string(i);
        else if (!AudioChunk_FindEntry(view, chunk, static_cast<uint32_t>(index), &sound->soundData, &bytes))
            *damage = "the AUDO chunk's entry " + std::to_string(index) + " lies outside the file";
        else
            continue;
        // A good entry has already moved on to the next sound; only the two errors arrive here,
        // and the sounds bound earlier in the loop are released again.
        Audio_UnbindWaves(group);
        return false;
    }
    return true;
}

// The compressed pointer refers to the same file bytes and has to go with them. OpenAL buffers
// stay, since they hold their own copy of the samples.
void Audio_UnbindWaves(int32_t group) {
    for (int32_t i = 0; i < KW_LOCAL::g_Assets.Count(); ++i) {
        AudioSound* sound = KW_LOCAL::g_Assets.Get(i);
        if (sound == nullptr || sound->group != group) continue;
        sound->soundData = nullptr;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
}

void AudioSound_Prepare(AudioSound* sound, int32_t group) {
    if (Audio_IsOff() || sound == nullptr || sound->group != group) return;
    if (sound->soundData == nullptr && !sound->streamed) return;
    if (sound->streamed) {
        // An empty path makes the file be looked up anew at its next use.
        sound->resolvedPath.clear();
        return;
    }
    uint32_t bytes;
    // Copied rather than read through a cast pointer, because the entry need not be aligned for a
    // 32-bit read.
    std::memcpy(&bytes, sound->soundData, 4);
    const uint8_t* data = sound->soundData + 4;
    // The libraries take the size as a signed 32-bit count.
    if (bytes > 0x7FFFFFFF) return;
    if (sound->decompressOnLoad || sound->compressed) {
        sound->compressedData = data;
        sound->compressedSize = static_cast<int32_t>(bytes);
        if (sound->decompressOnLoad) {
            const uint32_t buffer = g_OggAudioHooks.decompressOgg(sound);
            sound->alBuffer = buffer != 0 ? static_cast<int32_t>(buffer) : -1;
        }
        return;
    }
    // Clears errors left by earlier calls, so that the check below judges this buffer alone.
    alGetError();
    alutGetError();
    const ALuint buffer = alutCreateBufferFromFileImage(data, static_cast<ALsizei>(bytes));
    const bool failed = alutGetError() != ALUT_ERROR_NO_ERROR || alGetError() != AL_NO_ERROR;
    if (failed) {
        if (buffer != AL_NONE) alDeleteBuffers(1, &buffer);
        // When ALUT reported the failure, the check never reached alGetError, so a pending OpenAL
        // error is dropped here.
        alGetError();
        return;
    }
    sound->alBuffer = static_cast<int32_t>(buffer);
}

void Audio_FreeSounds() {
    KW_LOCAL::g_Assets.Resize(0);
    KW_LOCAL::g_AssetNames.clear();
    KW_LOCAL::g_BufferSounds.Resize(0);
    KW_LOCAL::g_PlayQueues.Resize(0);
    KW_LOCAL::g_Streams.Resize(0);
}

// Each base is subtracted to get the table index, so 300002 is stream 2. An id past the end of its
// table, or a play handle, gives null.
AudioSound* Audio_GetSound(AudioSoundId id) {
    if (id >= 0 && id < KW_LOCAL::g_Assets.Count()) return KW_LOCAL::g_Assets.Get(id);
    if (id >= AUDIO_BUFFER_SOUND_BASE && id - AUDIO_BUFFER_SOUND_BASE < KW_LOCAL::g_BufferSounds.Count())
        return KW_LOCAL::g_BufferSounds.Get(id - AUDIO_BUFFER_SOUND_BASE);
    if (id >= AUDIO_QUEUE_BASE && id - AUDIO_QUEUE_BASE < KW_LOCAL::g_PlayQueues.Count())
        return KW_LOCAL::g_PlayQueues.Get(id - AUDIO_QUEUE_BASE);
    if (id >= AUDIO_STREAM_BASE && id - AUDIO_STREAM_BASE < KW_LOCAL::g_Streams.Count()) {
        AudioSound* stream = KW_LOCAL::g_Streams.Get(id - AUDIO_STREAM_BASE);
        return stream != nullptr && !stream->destroyed ? stream : nullptr;
    }
    return nullptr;
}

int32_t Audio_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    // Counts down without the unsigned index passing below 0; an empty list never enters the loop.
    for (size_t i = g_AssetNames.size(); i-- > 0;)
        if (g_AssetNames[i] && *g_AssetNames[i] == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t Audio_GetAssetCount() { return KW_LOCAL::g_Assets.Count(); }

// The text belongs to the name list and is gone after the next Audio_Load or Audio_FreeSounds.
const char* Audio_GetAssetName(int32_t index) {
    using namespace KW_LOCAL;
    if (index < 0 || static_cast<size_t>(index) >= g_AssetNames.size() || !g_AssetNames[static_cast<size_t>(index)])
        return nullptr;
    return g_AssetNames[static_cast<size_t>(index)]->c_str();
}

int32_t Audio_GetType(AudioSoundId id) {
    if (Audio_IsOff()) return -1;
    const AudioSound* sound = Audio_GetSound(id);
    if (sound == nullptr) return -1;
    return sound->streamed ? 1 : 0;
}

double AudioSound_Length(AudioSound* sound) {
    // Written as a negation so that a length that is not a number is computed again as well.
    if (!(sound->length >= 0.0f)) {
        if (sound->IsOgg()) {
            g_OggAudioHooks.readOggInfo(sound);
        } else if (sound->alBuffer != -1) {
            const ALuint buffer = static_cast<ALuint>(sound->alBuffer);
            ALint size = 0, bits = 0, channels = 0, frequency = 0;
            alGetError();
            alGetBufferi(buffer, AL_SIZE, &size);
            alGetBufferi(buffer, AL_BITS, &bits);
            alGetBufferi(buffer, AL_CHANNELS, &channels);
            alGetBufferi(buffer, AL_FREQUENCY, &frequency);
            // Rejecting fewer than 8 bits also keeps bits / 8 from being 0. The stored length
            // stays unknown, so the next call tries again.
            if (alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0;
            // Bytes become samples per channel: 176400 bytes of 16-bit stereo are 44100 samples,
            // one second at 44100 a second.
            const int64_t samples = static_cast<int64_t>(size) / channels / (bits / 8);
            sound->length = static_cast<float>(static_cast<double>(samples) / frequency);
        }
    }
    return sound->length;
}
