// A sound of the legacy sound system: what the data file or a file added at run time says of it,
// and the slot of the platform layer it is prepared into.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

class CMemoryStream;

// Effect bits.
constexpr int32_t SOUND_EFFECT_NONE = 0;
constexpr int32_t SOUND_EFFECT_CHORUS = 1;
constexpr int32_t SOUND_EFFECT_ECHO = 2;
constexpr int32_t SOUND_EFFECT_FLANGER = 4;
constexpr int32_t SOUND_EFFECT_GARGLE = 8;
constexpr int32_t SOUND_EFFECT_REVERB = 16;
constexpr int32_t SOUND_EFFECT_COMPRESSOR = 32;
constexpr int32_t SOUND_EFFECT_EQUALIZER = 64;

// A sound record of the SOND chunk, its words read from the file.
struct SoundChunkRecord {
    int32_t kind = 0;
    const char* extension = nullptr;
    const char* fileName = nullptr;
    int32_t effects = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    bool preload = true;
    int32_t audioIndex = 0;
};

class SoundResource {
public:
    SoundResource();
    ~SoundResource();
    SoundResource(const SoundResource&) = delete;
    SoundResource& operator=(const SoundResource&) = delete;

    // Empties the record (kind -1) and releases its slot.
    void Free();
    void LoadFromChunk(const SoundChunkRecord& record);
    // Loads the file (from the save area, else the bundle area); false when it does not exist,
    // the record then stays empty.
    bool LoadFile(const char* path, int32_t kind, bool preload);
    // Prepares a slot for the sound (releasing one it held) and answers its number; -1 when
    // there is nothing to prepare.
    int32_t Prepare();
    void PrepareIfPreload();
    // The slot, prepared on first use; -1 when the sound cannot be prepared.
    int32_t GetHardwareId();
    // Releases the slot; the next use prepares a new one.
    void Discard();

    // The file name, or null when there is none.
    const char* FileNameOrNull() const { return fileName.empty() ? nullptr : fileName.c_str(); }

    int32_t kind = -1;  // 0 normal, 1 background music, 2 3-D, 3 multimedia
    std::string extension;
    std::string fileName;
    std::unique_ptr<CMemoryStream> stream;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t hardwareId = -1;
    // The sound's AUDO entry (a 32-bit byte count, then the bytes), checked against the file;
    // null when none.
    const uint8_t* waveData = nullptr;
    int64_t waveBytes = 0;  // the entry's whole size, count word included
    int32_t audioIndex = 0;

private:
    void ReleaseSlot();
};
