/*
 * Keeps one legacy sound's record and turns it into a platform slot on demand. LoadFromChunk and
 * LoadFile both empty the record first and then fill it. Prepare loads the slot from waveData or,
 * failing that, from the loaded stream, then applies effects, volume and pan. GetHardwareId
 * prepares on first use, while Discard drops just the slot, so a later call can prepare it again.
 */
#include "audio/SoundResource.h"

#include <cstring>

#include "audio/SoundPlatform.h"
#include "core/MemoryManager.h"
#include "storage/FileName.h"
#include "storage/MemoryStream.h"

namespace {
namespace KW_LOCAL {

// Takes ownership of the text: it is copied, then given back with MEM_FREE; null becomes an empty
// string.
std::string TakeText(char* text) {
    std::string copy = text != nullptr ? text : "";
    if (text != nullptr) MEM_FREE(text);
    return copy;
}

}  // namespace KW_LOCAL
}  // namespace

SoundResource::SoundResource() { Free(); }

SoundResource::~SoundResource() { Free(); }

void SoundResource::ReleaseSlot() {
    if (hardwareId >= 0) SoundPlatform_ReleaseSlot(hardwareId);
    // With -1 stored, a second release does nothing, so Discard followed by the destructor is
    // fine.
    hardwareId = -1;
}

void SoundResource::Free() {
    kind = -1;
    extension.clear();
    fileName.clear();
    effects = 0;
    volume = 1.0;
    pan = 0.0;
    preload = true;
    stream.reset();
    ReleaseSlot();
}

void SoundResource::LoadFromChunk(const SoundChunkRecord& record) {
    Free();
    kind = record.kind;
    extension = record.extension != nullptr ? record.extension : "";
    fileName = record.fileName != nullptr ? record.fileName : "";
    effects = record.effects;
    volume = record.volume;
    pan = record.pan;
    preload = record.preload;
    audioIndex = record.audioIndex;
}

bool SoundResource::LoadFile(const char* path, int32_t newKind, bool newPreload) {
    Free();
    if (path == nullptr || !Support_FileExists(path)) return false;
    extension = KW_LOCAL::TakeText(FileName_GetExt(path));
    fileName = KW_LOCAL::TakeText(FileName_GetName(path));
    stream = std::make_unique<CMemoryStream>(0);
    stream->LoadFile(path, 0);
    kind = newKind;
    preload = newPreload;
    // The result says that the file was found, not that a slot could be prepared.
    if (preload) Prepare();
    return true;
}

int32_t SoundResource::Prepare() {
    // Compares the first four characters, lower case only, and returns before volume and pan are
    // applied.
    if (kind != 0 && extension.compare(0, 4, ".mp3") == 0) {
        // Music plays through its file name: a slot without a sample.
        ReleaseSlot();
        hardwareId = SoundPlatform_LoadSlotFromData(nullptr, 0, kind);
        return hardwareId;
    }
    if (kind >= 0 && kind <= 2) {
        // With no data at hand, the slot already held (or -1) is kept.
        if (waveData == nullptr && stream == nullptr) return hardwareId;
        ReleaseSlot();
        hardwareId = waveData != nullptr ? SoundPlatform_LoadSlotFromData(waveData, waveBytes, kind)
                                         : SoundPlatform_LoadSlotFromStream(stream.get(), kind);
    } else if (kind == 3) {
        ReleaseSlot();
        hardwareId = SoundPlatform_LoadSlotFromData(nullptr, 0, kind);
    }
    if (hardwareId >= 0) {
        if (effects > 0) SoundPlatform_SetEffects(hardwareId, effects);
        SoundPlatform_SetVolume(hardwareId, volume, 0);
        SoundPlatform_SetPan(hardwareId, pan);
    }
    return hardwareId;
}

void SoundResource::PrepareIfPreload() {
    if (preload) Prepare();
}

int32_t SoundResource::GetHardwareId() {
    if (hardwareId < 0) Prepare();
    return hardwareId;
}

void SoundResource::Discard() { ReleaseSlot(); }
