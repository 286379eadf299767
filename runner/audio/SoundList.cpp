/*
 * Holds the sounds in one vector whose positions are the sound indices. Sound_Init fills it from
 * the sound records, and Wave_Init then ties the records to their audio data, so it has to come
 * second. Adding appends an entry, while deleting empties one but leaves it in place, so that the
 * indices of the other sounds do not shift.
 */
#include "audio/SoundList.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/AudioChunk.h"
#include "audio/SoundResource.h"
#include "core/Console.h"
#include "game/DataFile.h"
#include "game/DataFileView.h"

namespace {
namespace KW_LOCAL {

// Nine words of four bytes; the last, at offset 32, ends at 36.
constexpr uint32_t kRecordBytes = 36;

// A null record marks an index without a sound, as left by a zero offset in the file or by
// Sound_Delete.
struct SoundEntry {
    std::unique_ptr<SoundResource> record;
    std::optional<std::string> name;
};
std::vector<SoundEntry> g_Sounds;

// A text word of a record: 0 is none; anything else must be a text of the file.
bool ReadText(const DataFileView& view, uint32_t reference, const char** text) {
    *text = nullptr;
    // Success with a null text is possible, so a caller that needs the text must test for null, as
    // Sound_Init does for the name.
    if (reference == 0) return true;
    *text = view.Text(reference);
    return *text != nullptr;
}

}  // namespace KW_LOCAL
}  // namespace

void Sound_Clear() { KW_LOCAL::g_Sounds.clear(); }

bool Sound_Init(const DataFileView& view, const DataChunk& chunk) {
    using namespace KW_LOCAL;
    g_pMainConsole->Output("Sound_Init()\n");
    uint32_t count;
    if (!ChunkListCount(view, chunk, &count))
        return DataFile_Fail("the SOND chunk's list of %u sounds runs past its chunk", count);
    g_Sounds.clear();
    g_Sounds.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // After the count word comes one offset per sound: number 2 is at the chunk's offset + 12.
        // The 64-bit product cannot wrap for a large count.
        const uint32_t offset = view.U32(chunk.offset + 4 + 4 * static_cast<uint64_t>(i));
        // The entry stays in the list as a hole, so the sounds after it keep their indices.
        if (offset == 0) continue;
        if (!view.Has(offset, kRecordBytes)) return DataFile_Fail("the SOND chunk's sound %u lies outside the file", i);
        const char* name = nullptr;
        SoundChunkRecord record;
        if (!ReadText(view, view.U32(offset), &name) || name == nullptr ||
            !ReadText(view, view.U32(offset + 8), &record.extension) ||
            !ReadText(view, view.U32(offset + 12), &record.fileName))
            return DataFile_Fail("the SOND chunk's sound %u names a text outside the file", i);
        record.kind = view.I32(offset + 4);
        record.effects = view.I32(offset + 16);
        record.volume = view.F32(offset + 20);
        record.pan = view.F32(offset + 24);
        record.preload = view.U32(offset + 28) != 0;
        record.audioIndex = view.I32(offset + 32);
        g_Sounds[i].record = std::make_unique<SoundResource>();
        g_Sounds[i].record->LoadFromChunk(record);
        g_Sounds[i].name = name;
    }
    return true;
}

bool Wave_Init(const DataFileView& view, const DataChunk& chunk) {
    g_pMainConsole->Output("Wave_Init()\n");
    uint32_t count;
    if (!AudioChunk_Count(view, chunk, &count)) return false;
    for (KW_LOCAL::SoundEntry& entry : KW_LOCAL::g_Sounds) {
        SoundResource* sound = entry.record.get();
        if (sound == nullptr) continue;
        sound->waveData = nullptr;
        sound->waveBytes = 0;
        const int32_t index = sound->audioIndex;
        if (index < 0 || static_cast<uint32_t>(index) >= count) continue;
        const uint8_t* data;
        uint32_t bytes;
        if (!AudioChunk_Entry(view, chunk, static_cast<uint32_t>(index), &data, &bytes)) return false;
        if (data == nullptr) continue;
        // Only the pointer is kept, so the audio data has to stay in memory as long as the sound
        // may load from it.
        sound->waveData = data;
        // The extra four bytes stand for a length word ahead of the sound, the layout
        // SoundPlatform_LoadSlotFromData reads: 1000 bytes of sound make a block of 1004.
        sound->waveBytes = static_cast<int64_t>(bytes) + 4;
    }
    return true;
}

bool Sound_PrepareAll() {
    for (KW_LOCAL::SoundEntry& entry : KW_LOCAL::g_Sounds)
        if (entry.record) entry.record->PrepareIfPreload();
    return true;
}

void Sound_FreeAll() {
    using namespace KW_LOCAL;
    for (SoundEntry& entry : g_Sounds) entry.record.reset();
    g_Sounds.clear();
}

int32_t Sound_Count() { return static_cast<int32_t>(KW_LOCAL::g_Sounds.size()); }

bool Sound_Exists(int32_t index) { return Sound_Get(index) != nullptr; }

// The record is held by pointer, so the result survives Sound_Add growing the list, but not the
// replacing or deleting of that sound.
SoundResource* Sound_Get(int32_t index) {
    if (index < 0 || index >= Sound_Count()) return nullptr;
    return KW_LOCAL::g_Sounds[static_cast<size_t>(index)].record.get();
}

// The pointer leads into the list's own string, so adding or deleting sounds can invalidate it;
// copy the text to keep it.
const char* Sound_GetName(int32_t index) {
    if (!Sound_Exists(index)) return "<undefined>";
    const std::optional<std::string>& name = KW_LOCAL::g_Sounds[static_cast<size_t>(index)].name;
    return name ? name->c_str() : "<undefined>";
}

int32_t Sound_Find(const char* name) {
    using namespace KW_LOCAL;
    if (name == nullptr) return -1;
    for (size_t i = 0; i < g_Sounds.size(); ++i)
        if (g_Sounds[i].record && g_Sounds[i].name && *g_Sounds[i].name == name) return static_cast<int32_t>(i);
    return -1;
}

int32_t Sound_Add(const char* path, int32_t kind, bool preload) {
    using namespace KW_LOCAL;
    g_Sounds.emplace_back();
    SoundEntry& entry = g_Sounds.back();
    entry.name = path != nullptr ? path : "";
    entry.record = std::make_unique<SoundResource>();
    const int32_t index = Sound_Count() - 1;
    return entry.record->LoadFile(path, kind, preload) ? index : -1;
}

bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload) {
    if (index < 0 || index >= Sound_Count()) return false;
    KW_LOCAL::SoundEntry& entry = KW_LOCAL::g_Sounds[static_cast<size_t>(index)];
    // The old sound is gone before the new file is tried, so a failed load does not bring it back.
    // The name is left as it was, and a deleted index is accepted too.
    entry.record = std::make_unique<SoundResource>();
    return entry.record->LoadFile(path, kind, preload);
}

bool Sound_Delete(int32_t index) {
    if (!Sound_Exists(index)) return false;
    KW_LOCAL::SoundEntry& entry = KW_LOCAL::g_Sounds[static_cast<size_t>(index)];
    entry.record.reset();
    entry.name.reset();
    return true;
}
