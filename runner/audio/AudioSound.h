// The audio engine's sounds: one record per sound asset of the data file (SOND names and flags,
// AUDO bytes) and per sound made at run time, the four tables that hold them, and the one id
// space that addresses them and the playing voices:
//   0 upward          sound assets
//   100000 + i        buffer sounds
//   200000 + i        play queues
//   300000 + i        streams
//   400000 and above  play handles of voices (the first one given out is 400001)
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AudioVoice;
struct DataChunk;
struct DataFileView;

using AudioSoundId = int32_t;

constexpr AudioSoundId AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr AudioSoundId AUDIO_QUEUE_BASE = 200000;
constexpr AudioSoundId AUDIO_STREAM_BASE = 300000;
constexpr AudioSoundId AUDIO_PLAY_HANDLE_BASE = 400000;

inline bool Audio_IsPlayHandle(AudioSoundId id) { return id >= AUDIO_PLAY_HANDLE_BASE; }
inline bool Audio_IsQueueId(AudioSoundId id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

struct AudioSound {
    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    // The AUDO entry: a 32-bit byte count, then the sound file's bytes (WAV or Ogg Vorbis),
    // checked against its file when bound; null until bound.
    const uint8_t* soundData = nullptr;
    int32_t sourceBuffer = -1;  // buffer sounds: the script buffer the bytes came from
    int32_t audioIndex = -1;
    // The OpenAL buffer: 0 after loading, -1 in a record made at run time, set when prepared.
    int32_t alBuffer = -1;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedSize = 0;
    std::string resolvedPath;
    float length = 0.0f;  // seconds; -1 until first asked for an asset
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startOffset = 0.0f;  // where new voices of the sound start, in seconds
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueChannels = 0;
    AudioVoice* queueVoice = nullptr;
    bool isQueue = false;
    // A stream destroyed while a voice still decodes it: found by no id, freed when its last
    // voice has ended.
    bool destroyed = false;

    // Played by the Ogg engine (from its file or from memory) rather than from an OpenAL buffer.
    bool IsOgg() const { return streamed || compressed; }
    // Fills the record from a SOND entry's words.
    void LoadFromChunk(const char* file, int32_t flags, float volume, int32_t groupWord, int32_t audioIndexWord);
    // Deletes the OpenAL buffer (the record keeps -1) and forgets its texts and the queue voice.
    void Free();
};

// A table of one kind of sound; an entry may be empty.
class AudioSoundTable {
public:
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    AudioSound* Get(int32_t index) const {
        return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].get() : nullptr;
    }
    // Resizing to 0 frees every sound; growing keeps the entries.
    void Resize(int32_t count);
    void Set(int32_t index, std::unique_ptr<AudioSound> sound);
    // The first empty entry, growing the table by `growth` entries when there is none.
    int32_t TakeSlot(int32_t growth);

private:
    std::vector<std::unique_ptr<AudioSound>> entries_;
};

// Puts a sound made at run time into the first empty slot of its table (growing it by one) and
// logs "create <kind> <id>"; answers the id (base + slot).
int32_t Audio_AddRunTimeSound(AudioSoundTable& table, AudioSoundId base, std::unique_ptr<AudioSound> sound,
                              const char* kind);

AudioSoundTable& Audio_Assets();
AudioSoundTable& Audio_BufferSounds();
AudioSoundTable& Audio_PlayQueues();
AudioSoundTable& Audio_Streams();

// The SOND chunk; false (load error given) when a count, record or text lies outside the file.
bool Audio_Load(const DataFileView& view, const DataChunk& chunk);
// The AUDO list of a file (the data file, or an audio-group file): binds the sound data of every
// asset of `group`; false with the damage described when the list, an entry it names or an
// asset's audio index lies outside it, and then no asset of the group is left bound. A negative
// audio index leaves the asset without data. Without groups (`grouped` false) every asset is put
// in group 0 first.
bool Audio_BindWaves(const DataFileView& view, const DataChunk& chunk, int32_t group, bool grouped,
                     std::string* damage);
// Forgets the sound data of every asset of the group (its file is about to be freed).
void Audio_UnbindWaves(int32_t group);
// Prepares the sound for playing when it is in `group`: an OpenAL buffer of a WAV image, the Ogg
// bytes of a compressed sound (decoded whole when it decompresses on load); a streamed sound's
// file is found when it plays.
void AudioSound_Prepare(AudioSound* sound, int32_t group);
// Frees the four tables and the asset names.
void Audio_FreeSounds();

AudioSound* Audio_GetSound(AudioSoundId id);
// The last asset with exactly this name, -1 when none.
int32_t Audio_Find(const char* name);
int32_t Audio_GetAssetCount();
// The asset's name, null for an empty entry or an index outside the table.
const char* Audio_GetAssetName(int32_t index);
// 1 streamed, 0 not streamed, -1 no such sound.
int32_t Audio_GetType(AudioSoundId id);
// Seconds, computed on the first request (from the Ogg information or the OpenAL buffer); -1
// when the buffer cannot be read.
double AudioSound_Length(AudioSound* sound);
